// Content managers and the generic template table.

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/DataEntityLoader.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAchievementEntity.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "datarecords/entities/record/DataStreams.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/MMapStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// The template manager is one shared instance that keeps the first entry of an id, so leftovers
// from another test would hide new ones; it is emptied on both sides of each test.
class ContentManagerTest : public EntityRecordTest {
protected:
    void SetUp() override {
        EntityRecordTest::SetUp();
        CTemplateManager::CreateInstance()->Clear();
    }
    void TearDown() override {
        CTemplateManager::CreateInstance()->Clear();
        EntityRecordTest::TearDown();
    }

    // Appends a template record of `tag` with the given id, category and name.
    void AddTemplate(Bytes& table, const char (&tag)[5], int id, int category, const std::string& name) {
        // The factory picks the concrete class from the tag, so the written record carries that
        // tag; the cast below holds only for tags of template types.
        std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag(tag));
        auto& t = static_cast<CTemplateEntity&>(*entity);
        t.SetId(id);
        t.SetCategory(category);
        t.SetName(name);
        // Both tracking values derive from the id, so a lookup proves which entry answered: id 12
        // must give 120 and 1200.
        t.SetTrackingItemId(id * 10);
        t.SetTrackingItemType(id * 100);
        const Bytes record = WriteRecord(t, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
};

TEST_F(ContentManagerTest, TemplateTableKeepsTheFirstOfEachIdInOneIdSpace) {
    Bytes table;
    AddTemplate(table, "DECT", 5301, 2, "first");
    AddTemplate(table, "PLAT", 12, 3, "plant");
    AddTemplate(table, "PROD", 5301, 2, "second");  // same id, other type: dropped
    CWormLevelEntity notATemplate;                  // no template: dropped, never cast
    notATemplate.SetId(77);
    const Bytes level = WriteRecord(notATemplate, kHeadIdSave);
    table.insert(table.end(), level.begin(), level.end());
    AddTemplate(table, "MOIT", 40, 2, "coins");
    // The record after this byte is intact, so its absence later shows that loading stops here
    // instead of searching for the next good record.
    table.push_back(0x99);  // damage: the table ends here
    AddTemplate(table, "CRET", 50, 2, "never read");

    CTemplateManager& manager = *CTemplateManager::CreateInstance();
    CRecordBufferInput in(table);
    // Kept are 5301, 12 and 40. The second 5301 and the level are dropped without ending the load.
    EXPECT_EQ(manager.LoadTemplates(in), 3);

    std::shared_ptr<CTemplateEntity> first = manager.GetItemById(5301);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->GetName(), "first");
    // The dropped duplicate had another type, so this too shows that the first record won.
    EXPECT_TRUE(first->IsDecoration());
    EXPECT_FALSE(manager.GetItemById(77));
    EXPECT_FALSE(manager.GetItemById(50));
    // One reference is the manager's, the other the temporary returned by the call.
    EXPECT_EQ(manager.GetItemById(12).use_count(), 2);  // the manager keeps its own reference

    std::vector<std::shared_ptr<CTemplateEntity>> found;
    manager.GetTemplatesByCategory(2, found);
    ASSERT_EQ(found.size(), 2u);
    // Results come in ascending id order, not load order: 5301 was loaded first but stands last.
    EXPECT_EQ(found[0]->GetId(), 40);
    EXPECT_EQ(found[1]->GetId(), 5301);
    found.clear();
    // Here -1 stands for every category.
    manager.GetTemplatesByCategory(-1, found);
    EXPECT_EQ(found.size(), 3u);
    found.clear();
    manager.GetTemplatesByCategory(found, 2, -1);
    EXPECT_EQ(found.size(), 2u);
    // The list is deliberately not emptied before this call; it still holds the two earlier
    // results, so an unchanged size means nothing was appended.
    manager.GetTemplatesByCategory(found, 2, 0);
    EXPECT_EQ(found.size(), 2u) << "a second filter other than -1 selects nothing";
    found.clear();
    const int limit = 100;
    // The callback has no captures, so the limit reaches it through the untyped pointer and must
    // stay alive during the call. Ids 12 and 40 lie below 100, 5301 does not.
    manager.GetTemplatesMatching(
        found, [](const void* below, int id) { return id < *static_cast<const int*>(below); }, &limit);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->GetId(), 12);
    EXPECT_EQ(found[1]->GetId(), 40);

    EXPECT_EQ(manager.GetTrackingItemId(12), 120);
    EXPECT_EQ(manager.GetTrackingItemType(12), 1200);
    // An unknown id gives 0, with no separate sign of failure.
    EXPECT_EQ(manager.GetTrackingItemId(13), 0);
    EXPECT_EQ(manager.GetTrackingItemType(13), 0);
}

TEST_F(ContentManagerTest, TemplateTableLoadsFromAFileOfTheStreamManager) {
    const kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir / "decorationtemplate.data";
    Bytes table;
    AddTemplate(table, "DECT", 7, 0, "a");
    AddTemplate(table, "DECT", 8, 0, "b");
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(table.data(), 1, table.size(), f);
    // Closing the file flushes its buffered bytes, so it has to happen before the load below.
    std::fclose(f);

    // The stream manager is shared by the whole process. The reset comes before the reference is
    // taken, and again at the end so that no later test finds a group pointing at this temporary
    // folder.
    kesto::stream::StreamManager::ResetForTests();
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String group("entitytest");
    ASSERT_TRUE(streams.AddFolder(group, dir.Path(), kesto::ci_string()));
    CTemplateManager& manager = *CTemplateManager::CreateInstance();
    // The requested name differs in case from the file on disk, so this also checks that the
    // lookup ignores case.
    EXPECT_EQ(manager.LoadTemplateFile(group, kesto::String("DecorationTemplate.data")), 2);
    EXPECT_EQ(manager.GetItemById(8)->GetName(), "b");
    // A file that isn't found gives -1, which can't be mistaken for a count of records.
    EXPECT_EQ(manager.LoadTemplateFile(group, kesto::String("missing.data")), -1);
    kesto::stream::StreamManager::ResetForTests();
}

TEST_F(ContentManagerTest, SaveBlocksTravelThroughEngineMemoryStreams) {
    kesto::stream::MemoryStream block;
    DataStreamWriter writer(block);
    CWormLevelEntity level;
    level.SetId(3);
    level.m_waveIds = {4, 5};
    ASSERT_TRUE(Registry().Write(writer, level, kHeadIdSave));
    std::unique_ptr<CEntity> tooLong = CreateEntityByTag(MakeEntityTag("TMPL"));
    // A string is stored behind a 16-bit length, which ends at 65535, so 70000 characters can't be
    // written and the record must fail.
    static_cast<CTemplateEntity&>(*tooLong).SetName(std::string(70000, 'x'));
    EXPECT_FALSE(Registry().Write(writer, *tooLong, kHeadIdSave));
    // The size has to equal that of the first record alone; remains of the failed one would sit in
    // front of whatever is written next.
    EXPECT_EQ(block.Size(), 31u + 8u);  // the failed record was cut away

    std::vector<uint8_t> stored(block.GetData(), block.GetData() + block.Size());
    stored.push_back(0x04);  // a stray byte after the block's record
    kesto::stream::MemLinkStream link(stored, kesto::String("block"));
    DataStreamReader reader(link);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(reader);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<CWormLevelEntity&>(*read).m_waveIds, (std::vector<int32_t>{4, 5}));
    // One byte is left, too few for a header, so no entity comes back and the position stays at
    // 39, the end of the good record.
    EXPECT_EQ(Registry().ReadEntity(reader), nullptr);
    EXPECT_EQ(reader.Tell(), 39);  // a read of more bytes than remain consumes nothing
}

std::vector<std::string> g_loaderLog;
void RecordLoaderLine(const char* line) {
    // The vector stores a copy of the text, so entries stay usable after the loader's own buffer
    // is gone.
    g_loaderLog.push_back(line);
}

TEST_F(ContentManagerTest, TheLoaderKeepsWhatPrecedesADamagedRecordAndLogsEachFileOnce) {
    const kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    const std::string path = dir / "wormlevel.data";
    // Five levels; the fifth has a field cut short, and a sixth follows it.
    Bytes table;
    // The ids are out of order, so nothing here depends on a sorted table.
    for (int id : {4, 1, 3, 2}) {
        CWormLevelEntity level;
        level.SetId(id);
        const Bytes record = WriteRecord(level, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
    // The key announces an int, but just two bytes of it follow. The header's length matches this
    // short body, so the damage lies in the field and not in the frame of the record.
    table = Concat({table, Record(kHeadIdSave, "WLEV", Concat({Key(2, 0), Hex("0900")}))});
    CWormLevelEntity sixth;
    sixth.SetId(6);
    // This record is well formed; it could be loaded if the loader skipped damage instead of
    // stopping.
    const Bytes after = WriteRecord(sixth, kHeadIdSave);
    table.insert(table.end(), after.begin(), after.end());
    FILE* f = std::fopen(path.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fwrite(table.data(), 1, table.size(), f);
    std::fclose(f);

    kesto::stream::StreamManager::ResetForTests();
    const kesto::String group("loadertest");
    ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(group, dir.Path(), kesto::ci_string()));
    g_loaderLog.clear();
    DataEntityLoader::SetLogSink(&RecordLoaderLine);

    DataEntityLoader loader;
    std::map<int, std::shared_ptr<CWormLevelEntity>> levels;
    EXPECT_EQ(loader.Load<CWormLevelEntity>(group, "wormlevel.data", levels), 4);
    EXPECT_EQ(levels.size(), 4u);
    EXPECT_EQ(levels.count(6), 0u);  // nothing after the damaged record
    ASSERT_EQ(g_loaderLog.size(), 1u);
    EXPECT_EQ(g_loaderLog[0], "wormlevel.data (loadertest): 4 records kept");

    // Missing file, unknown group: -1, the table as it was, nothing logged.
    const std::shared_ptr<CWormLevelEntity> first = levels[1];
    EXPECT_EQ(loader.Load<CWormLevelEntity>(group, "missing.data", levels), -1);
    EXPECT_EQ(loader.Load<CWormLevelEntity>("nosuchgroup", "wormlevel.data", levels), -1);
    EXPECT_EQ(loader.Load<CWormLevelEntity>("wormlevel.data", levels), -1);  // "main" has nothing
    EXPECT_EQ(levels.size(), 4u);
    EXPECT_EQ(g_loaderLog.size(), 1u);

    // A second load of the same file keeps the first entities and adds nothing.
    EXPECT_EQ(loader.Load<CWormLevelEntity>(group, "wormlevel.data", levels), 4);
    EXPECT_EQ(levels[1], first);
    EXPECT_EQ(g_loaderLog.back(), "wormlevel.data (loadertest): 0 records kept");

    // A line longer than the loader formats on its stack is logged whole.
    const std::string longGroup(300, 'g');
    ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(kesto::String(longGroup), dir.Path(),
                                                                      kesto::ci_string()));
    // An empty map is needed here, since the filled one would make the line count 0 records again.
    std::map<int, std::shared_ptr<CWormLevelEntity>> fresh;
    EXPECT_EQ(loader.Load<CWormLevelEntity>(kesto::String(longGroup), "wormlevel.data", fresh), 4);
    EXPECT_EQ(g_loaderLog.back(), "wormlevel.data (" + longGroup + "): 4 records kept");

    DataEntityLoader::SetLogSink(nullptr);
    kesto::stream::StreamManager::ResetForTests();
}

// Tables also come in downloaded packs: a record whose values lie outside
// their bounds is refused and logged, the records around it kept.
template <class TEntity>
void ExpectTheSpoiledRecordRefused(const char* tag, const std::function<void(TEntity&)>& spoil) {
    // Adds the tag to every failure message, because one test calls this helper for several types.
    SCOPED_TRACE(tag);
    const kesto_test::TempDir dir;
    Bytes table;
    // The bad record sits in the middle: a loader that stopped at it would return 1, and one that
    // accepted it would return 3.
    for (int id : {1, 2, 3}) {
        TEntity entity;
        entity.SetId(id);
        if (id == 2) spoil(entity);
        // Checks the setup itself: the untouched entities must be valid and the change must really
        // break the second.
        EXPECT_EQ(entity.IsValid(), id != 2);
        const Bytes record = WriteRecord(entity, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
    // ASSERT macros leave just this helper, not the calling test, and need it to return void.
    ASSERT_FALSE(dir.Put("table.data", table).empty());
    kesto::stream::StreamManager::ResetForTests();
    const kesto::String group("loadertest");
    ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(group, dir.Path(), kesto::ci_string()));
    g_loaderLog.clear();
    DataEntityLoader::SetLogSink(&RecordLoaderLine);
    DataEntityLoader loader;
    std::map<int, std::shared_ptr<TEntity>> loaded;
    EXPECT_EQ(loader.Load<TEntity>(group, "table.data", loaded), 2);
    EXPECT_EQ(loaded.count(1) + loaded.count(3), 2u);
    EXPECT_EQ(loaded.count(2), 0u);
    // The refusal is logged when the record is met, so it comes before the line that sums up the
    // file.
    ASSERT_EQ(g_loaderLog.size(), 2u);
    EXPECT_EQ(g_loaderLog[0],
              std::string("a \"") + tag + "\" record with values outside their bounds was refused");
    DataEntityLoader::SetLogSink(nullptr);
    kesto::stream::StreamManager::ResetForTests();
}

TEST_F(ContentManagerTest, RecordsOutsideTheirBoundsAreRefusedAndTheRestKept) {
    // The population is tried beyond both ends, far too large and below zero. The type is given
    // explicitly because a lambda can't be used to deduce it through std::function.
    ExpectTheSpoiledRecordRefused<CProductionBuildingTemplateEntity>(
        "PROD", [](auto& e) { e.SetPopulation(2147483647); });
    ExpectTheSpoiledRecordRefused<CProductionBuildingTemplateEntity>("PROD",
                                                                     [](auto& e) { e.SetPopulation(-1); });
    // 1 << 30 is 1073741824, which still fits a 32-bit int, so the value survives writing and
    // reading and it is the bounds that refuse it.
    ExpectTheSpoiledRecordRefused<CDecorationTemplateEntity>("DECT",
                                                             [](auto& e) { e.SetBonusRadius(1 << 30); });
    ExpectTheSpoiledRecordRefused<CAchievementEntity>("ACHT",
                                                      [](auto& e) { e.SetNotificationStep(1 << 30); });
    ExpectTheSpoiledRecordRefused<CPetFoodTemplateEntity>("PETF", [](auto& e) { e.SetFoodInt9(1 << 30); });
}

// A table loads the same whether it arrives whole in one read (a small file),
// through a mapped stream (a file over the read limit) or through a stream
// of another source (memory here, a packed library in the game).
TEST_F(ContentManagerTest, ATableLoadsTheSameWholeMappedOrThroughAStream) {
    Bytes small, large;
    for (int id = 1; id <= 3000; ++id) {
        CWormLevelEntity level;
        level.SetId(id);
        // The wave ids follow from the id, so the last entry can be checked for its own contents
        // and not merely for being there.
        level.m_waveIds = {id, id + 1};
        const Bytes record = WriteRecord(level, kHeadIdSave);
        // The small table is the first 40 records of the large one, so the sources differ in size
        // and route but not in format.
        if (id <= 40) small.insert(small.end(), record.begin(), record.end());
        large.insert(large.end(), record.begin(), record.end());
    }
    // Guards the test's purpose: at or below this limit the large file would no longer take the
    // mapped route, and the test would pass without covering it.
    ASSERT_GT(large.size(), kesto::stream::MMapStream::kReadLimit);
    const kesto_test::TempDir dir;
    ASSERT_FALSE(dir.Put("small.data", small).empty());
    ASSERT_FALSE(dir.Put("large.data", large).empty());
    auto memory = std::make_shared<kestotest::MemoryFiles>();
    memory->files[kesto::String("memory.data")] = large;

    kesto::stream::StreamManager::ResetForTests();
    const kesto::String group("loadertest");
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    ASSERT_TRUE(streams.AddFolder(group, dir.Path(), kesto::ci_string()));
    // Folder and memory serve the same group under different file names, so the name alone decides
    // which source is used.
    streams.AddFactory(group, memory);
    g_loaderLog.clear();
    DataEntityLoader::SetLogSink(&RecordLoaderLine);
    DataEntityLoader loader;
    for (const char* name : {"small.data", "large.data", "memory.data"}) {
        SCOPED_TRACE(name);
        // A new map per source is essential: the ids repeat, and entries already present would be
        // kept in place of the ones just read.
        std::map<int, std::shared_ptr<CWormLevelEntity>> levels;
        const int count = std::string(name) == "small.data" ? 40 : 3000;
        EXPECT_EQ(loader.Load<CWormLevelEntity>(group, name, levels), count);
        ASSERT_EQ(levels.size(), static_cast<size_t>(count));
        // The ids run from 1 without gaps, so the greatest key equals the count.
        EXPECT_EQ(levels.rbegin()->first, count);
        EXPECT_EQ(levels.rbegin()->second->m_waveIds, (std::vector<int32_t>{count, count + 1}));
        EXPECT_EQ(g_loaderLog.back(),
                  std::string(name) + " (loadertest): " + std::to_string(count) + " records kept");
    }
    EXPECT_EQ(g_loaderLog.size(), 3u);
    // The test shares ownership of the memory source, which is why its open streams can still be
    // inspected after loading.
    EXPECT_TRUE(memory->open.empty());  // every stream handed back
    DataEntityLoader::SetLogSink(nullptr);
    kesto::stream::StreamManager::ResetForTests();
}

// The default sink prints a file's line at the info level only: left out
// when the log shows warnings and up, shown when it shows info.
TEST_F(ContentManagerTest, TheDefaultLogShowsAFilesLineOnlyAtTheInfoLevel) {
    const kesto_test::TempDir dir;
    CWormLevelEntity level;
    level.SetId(5);
    ASSERT_FALSE(dir.Put("wormlevel.data", WriteRecord(level, kHeadIdSave)).empty());
    kesto::stream::StreamManager::ResetForTests();
    const kesto::String group("loadertest");
    ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(group, dir.Path(), kesto::ci_string()));
    // A null sink selects the default one, which prints to stderr; a recording sink would leave
    // nothing to capture.
    DataEntityLoader::SetLogSink(nullptr);
    // The threshold is process-wide, so it is saved here and put back at the end.
    const kesto::LogLevel threshold = kesto::GetLogThreshold();
    DataEntityLoader loader;
    for (const kesto::LogLevel shown : {kesto::LogLevel::kWarning, kesto::LogLevel::kInfo}) {
        kesto::SetLogThreshold(shown);
        // Created inside the loop so that the second pass adds its record again; a kept map would
        // make the line say 0.
        std::map<int, std::shared_ptr<CWormLevelEntity>> levels;
        testing::internal::CaptureStderr();
        EXPECT_EQ(loader.Load<CWormLevelEntity>(group, "wormlevel.data", levels), 1);
        const std::string printed = testing::internal::GetCapturedStderr();
        // The whole output is compared, including the newline, so any extra line at either level
        // fails the test.
        EXPECT_EQ(printed,
                  shown == kesto::LogLevel::kInfo ? "wormlevel.data (loadertest): 1 records kept\n" : "");
    }
    kesto::SetLogThreshold(threshold);
    kesto::stream::StreamManager::ResetForTests();
}

TEST_F(ContentManagerTest, StreamAdaptersReadAllOrNothingAndWriteOverEarlierBytes) {
    kesto::stream::MemoryStream memory;
    DataStreamWriter writer(memory);
    // The array also holds a terminating zero, so the length is passed as 19 and not taken from
    // sizeof.
    const char text[] = "abcdefghijklmnopqrs";  // 19 bytes
    EXPECT_EQ(writer.Write(text, 19), 19);
    // Seek takes a distance from the current position and returns the new one: 19 - 4 = 15.
    EXPECT_EQ(writer.Seek(-4), 15);  // moves back and says where it is
    // Positions 15 and 16 hold "p" and "q". Both are replaced in place, so the size stays at 19.
    EXPECT_EQ(writer.Write("XY", 2), 2);
    EXPECT_EQ(writer.Size(), 19);

    std::vector<uint8_t> bytes(memory.GetData(), memory.GetData() + memory.Size());
    EXPECT_EQ(std::string(bytes.begin() + 14, bytes.begin() + 18), "oXYr");
    kesto::stream::MemLinkStream link(bytes, kesto::String("adapter"));
    DataStreamReader reader(link);
    char buffer[16] = {};
    EXPECT_EQ(reader.Seek(9), 9);
    // A short read would return 10 here; the adapter refuses instead, so a caller can treat any
    // result other than the requested length as failure.
    EXPECT_EQ(reader.Read(buffer, 11), 0);  // 10 left: nothing read, nothing moved
    EXPECT_EQ(reader.Tell(), 9);
    EXPECT_EQ(reader.Read(buffer, 10), 10);
    EXPECT_EQ(reader.Tell(), 19);
    // A read of nothing also returns 0, the same value as a refused read.
    EXPECT_EQ(reader.Read(buffer, 0), 0);  // at the very end
    EXPECT_EQ(reader.Tell(), 19);
}

}  // namespace
