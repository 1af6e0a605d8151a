// The pack manager: its list, mounting, texts, and loading a table from every
// usable pack and the base data.

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "datarecords/entities/DLCTemplateManager.h"
#include "game/online/PackList.h"
#include "game/online/PackManager.h"
#include "game/online/testing/PackTestSupport.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackManager;

// The pack manager, the template manager, the registered stream folders and the today source are
// all process-wide, so each test clears them on both sides of its run. Today is 2027-03-15
// throughout, which is what makes a pack expired or valid here.
class PackManagerTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::stream::StreamManager::ResetForTests();
        Pack::SetTodaySource(&packtest::FixedToday);
    }
    void TearDown() override {
        PackManager::DestroyInstance();
        TDLCTemplateManager::DestroyInstance();
        Pack::SetTodaySource(nullptr);
        kesto::stream::StreamManager::ResetForTests();
    }

    // A table of two records, id 1 and `ownId`, both naming `source`.
    std::vector<uint8_t> Table(const std::string& source, int ownId) {
        // Record 1 is in every table, so its text tells which source won the clash. The own record
        // tells that a table was read at all, even when its record 1 lost.
        CDLCTemplateEntity shared, own;
        shared.SetId(1);
        shared.SetString1(source);
        own.SetId(ownId);
        own.SetString1(source);
        return packtest::TableBytes({&shared, &own});
    }
    // Registers a folder holding a table under `group`.
    void AddSource(const std::string& group, int ownId) {
        // The group name is also the folder name and the text in the records, so a loaded record
        // can be traced back to its source.
        m_folder.Put(group + "/dlctemplate.data", Table(group, ownId));
        ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
            kesto::String(group), m_folder / group, kesto::ci_string()));
    }

    // As a member it is destroyed after TearDown, so the files outlast the managers that read
    // them.
    kesto_test::TempDir m_folder;
};

// Ids 3, 9, 5 and 3 come back as b, d, a, c. The two packs of id 3 show that the sort is stable.
TEST_F(PackManagerTest, TheListIsReadFromItsFolderInDescendingIdAndNewerVersionsReplace) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(game::DLC::WritePackList({packtest::MakePack("a", 3, 1, 0), packtest::MakePack("b", 9, 1, 0),
                                          packtest::MakePack("c", 3, 1, 0), packtest::MakePack("d", 5, 1, 0)},
                                         bytes));
    m_folder.Put("packs.dat", bytes);
    // The constructor installs the new object as the instance, which the next line checks. The
    // tests therefore call DestroyInstance before making another manager instead of deleting the
    // pointer.
    PackManager* packs = new PackManager(m_folder.Path() + "/");
    ASSERT_EQ(PackManager::GetInstance(), packs);
    std::vector<std::string> order;
    for (const Pack& pack : packs->GetPacks()) order.push_back(pack.name);
    EXPECT_EQ(order, (std::vector<std::string>{"b", "d", "a", "c"}));  // equal ids keep their order

    // Packs are matched by name and compared by version alone; the different id of 1 does not make
    // this one newer.
    EXPECT_FALSE(packs->AddPack(packtest::MakePack("d", 1, 1, 0)));  // not newer: kept as it was
    // The replacement brings its own id, so d falls from second place (id 5) to last (id 1), and
    // the list still holds four packs.
    EXPECT_TRUE(packs->AddPack(packtest::MakePack("d", 1, 2, 0)));   // newer: replaces, and sorts anew
    order.clear();
    for (const Pack& pack : packs->GetPacks()) order.push_back(pack.name + std::to_string(pack.version));
    EXPECT_EQ(order, (std::vector<std::string>{"b1", "a1", "c1", "d2"}));

    // Saved and read again by a new manager.
    ASSERT_TRUE(packs->SaveList());
    PackManager::DestroyInstance();
    EXPECT_EQ(PackManager::GetInstance(), nullptr);
    packs = new PackManager(m_folder.Path() + "/");
    EXPECT_EQ(packs->GetPacks().size(), 4u);
    PackManager::DestroyInstance();

    // A damaged or missing list is an empty list.
    bytes.pop_back();
    // The bytes are still those of the list written at the start, now one byte short. They
    // overwrite the file SaveList left.
    m_folder.Put("packs.dat", bytes);
    EXPECT_TRUE((new PackManager(m_folder.Path() + "/"))->GetPacks().empty());
    PackManager::DestroyInstance();
    m_folder.Remove("packs.dat");
    EXPECT_TRUE((new PackManager(m_folder.Path() + "/"))->GetPacks().empty());
}

// A trailing "+" marks a mount with refresh set, so one list checks the order, the names and the
// flag together.
struct MountRecorder : game::DLC::IPackMountObserver {
    void OnPackMounted(const Pack& pack, bool refresh) override {
        mounted.push_back(pack.name + (refresh ? "+" : ""));
    }
    std::vector<std::string> mounted;
};

// Both kinds start out loadable, and mounting a language pack ends that for language packs only.
// The packs are const, so the changed answer of IsLoadable comes from the manager's state and not
// from the pack.
TEST_F(PackManagerTest, MountingRegistersThePackFolderAndALanguagePackEndsLanguageLoading) {
    PackManager* packs = new PackManager(m_folder.Path() + "/");
    MountRecorder recorder;
    packs->SetMountObserver(&recorder);
    const Pack sound = packtest::MakePack("extra_sound", 4, 1, Pack::kSound);
    const Pack lang = packtest::MakePack("lang", 3, 1, Pack::kLanguage);
    const Pack other = packtest::MakePack("other", 2, 1, 0);
    EXPECT_TRUE(sound.IsLoadable());
    EXPECT_TRUE(lang.IsLoadable());
    EXPECT_FALSE(other.IsLoadable());

    EXPECT_FALSE(packs->MountPack(sound, true));  // no folder yet
    // The empty name and ".." lead to folders that do exist, the list's own and its parent, so
    // they must be refused for the name itself and not for a missing folder.
    for (const char* name : {"..", "../extra_sound", "a/b", ""}) {
        EXPECT_FALSE(packs->MountPack(packtest::MakePack(name, 1, 1, 0), true)) << name;
    }
    m_folder.Put("extra_sound/dlctemplate.data", Table("extra_sound", 40));
    m_folder.Put("lang/dlctemplate.data", Table("lang", 30));
    EXPECT_TRUE(packs->MountPack(sound, true));
    EXPECT_TRUE(packs->MountPack(sound, false));  // again: registered once
    // Still loadable after the sound mount: only a language pack changes the answer.
    EXPECT_TRUE(lang.IsLoadable());
    EXPECT_TRUE(packs->MountPack(lang, false));
    EXPECT_TRUE(packs->HasMountedLanguagePack());
    EXPECT_FALSE(lang.IsLoadable());
    EXPECT_TRUE(sound.IsLoadable());
    // Refused mounts are not reported, while mounting the same pack again is, here without the
    // refresh mark.
    EXPECT_EQ(recorder.mounted, (std::vector<std::string>{"extra_sound+", "extra_sound", "lang"}));

    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    kesto::stream::IStream* stream = streams.Open("extra_sound", "dlctemplate.data");
    ASSERT_NE(stream, nullptr);
    streams.Close("extra_sound", stream);
}

// All calls go into one list, so the order between clearing, loading and setting the language can
// be checked. Every load reports success.
struct TextRecorder : game::DLC::ITextTable {
    void Clear() override { calls.push_back("clear"); }
    bool LoadTextFileFromFolder(const kesto::String& group, const kesto::String& file) override {
        calls.push_back(std::string(group.c_str()) + ":" + file.c_str());
        return true;
    }
    bool LoadTextFile(const kesto::String& file) override {
        calls.push_back(std::string("main:") + file.c_str());
        return true;
    }
    void SetLanguage(int language) override { calls.push_back("language " + std::to_string(language)); }
    std::vector<std::string> calls;
};

// By id the list is old (9), high (5), low (2). The first ends today and is skipped; the other two
// are read in that order, though they were added the other way round. The language is set only
// after the last file.
TEST_F(PackManagerTest, TextsComeFromEveryValidPackInListOrderThenTheBaseData) {
    PackManager* packs = new PackManager(m_folder.Path() + "/");
    Pack expired = packtest::MakePack("old", 9, 1, 0);
    expired.endDate = packtest::FixedToday();
    packs->AddPack(packtest::MakePack("low", 2, 1, 0));
    packs->AddPack(expired);
    packs->AddPack(packtest::MakePack("high", 5, 1, Pack::kLanguage));
    TextRecorder texts;
    packs->SetTextTable(&texts);
    packs->LoadTexts(4);
    EXPECT_EQ(texts.calls, (std::vector<std::string>{"clear", "high:texts_de", "low:texts_de",
                                                     "main:texts_de", "language 4"}));
    EXPECT_STREQ(PackManager::GetTextFileName(0), "texts_en");
    EXPECT_STREQ(PackManager::GetTextFileName(9), "texts_ru");
}

// Which packs a table is read from: the sources whose records reach the table
// and the source of the record of id 1 that both the packs and the base hold.
struct SourceCase {
    const char* what;
    std::vector<Pack> packs;
    std::set<std::string> sources;
    std::string winner;
};

// Takes the pack by value so that it can wrap a MakePack call inside the case table. An end date
// of today is already too late.
Pack Expired(Pack pack) {
    pack.endDate = packtest::FixedToday();
    return pack;
}

// Packs are read in list order and the base last, and the first record read for an id stays, so
// record 1 names the earliest source. A loadable pack named exactly lang or lang_2 (extra_sound or
// extra_sound_2) hands its turn to the newest valid pack with lang_2 (extra_sound_2) in its name;
// other packs read their own table.
TEST_F(PackManagerTest, ATableComesFromEveryUsablePackThenTheBaseWithLanguageAndSoundRedirection) {
    using packtest::MakePack;
    const int kLang = Pack::kLanguage, kSound = Pack::kSound;
    // In the case of equal versions, lang (id 9) looks for a source and finds a_lang_2 and
    // b_lang_2, both at version 3; the higher id, 5, is taken. Those two then read themselves,
    // since their names only contain lang_2, so both appear among the sources.
    const std::vector<SourceCase> cases = {
        {"no packs", {}, {"main"}, "main"},
        {"higher id wins", {MakePack("a", 3, 9, 0), MakePack("b", 7, 1, 0)}, {"a", "b", "main"}, "b"},
        {"an invalid pack is not read",
         {MakePack("a", 3, 1, 0), Expired(MakePack("b", 7, 1, 0))},
         {"a", "main"},
         "a"},
        {"lang and lang_2 read the newest lang_2",
         {MakePack("lang", 9, 1, kLang), MakePack("lang_2", 8, 2, kLang),
          MakePack("new_lang_2", 4, 5, kLang)},
         {"new_lang_2", "main"},
         "new_lang_2"},
        {"extra_sound and extra_sound_2 read the newest extra_sound_2",
         {MakePack("extra_sound", 9, 1, kSound), MakePack("extra_sound_2", 8, 1, kSound),
          MakePack("extra_sound_2b", 2, 4, kSound)},
         {"extra_sound_2b", "main"},
         "extra_sound_2b"},
        {"equal versions: the higher id is the source",
         {MakePack("lang", 9, 1, kLang), MakePack("a_lang_2", 5, 3, kLang),
          MakePack("b_lang_2", 4, 3, kLang)},
         {"a_lang_2", "b_lang_2", "main"},
         "a_lang_2"},
        {"a pack that is not loadable reads itself",
         {MakePack("lang", 9, 1, 0), MakePack("x_lang_2", 4, 1, kLang)},
         {"lang", "x_lang_2", "main"},
         "lang"},
        {"lang_3 reads itself",
         {MakePack("lang_3", 9, 1, kLang), MakePack("x_lang_2", 4, 1, kLang)},
         {"lang_3", "x_lang_2", "main"},
         "lang_3"},
        {"the source is read at the redirected pack's turn",
         {MakePack("lang", 9, 1, kLang), MakePack("middle", 5, 1, 0), MakePack("zz_lang_2", 2, 1, kLang)},
         {"zz_lang_2", "middle", "main"},
         "zz_lang_2"},
        {"a source need not be loadable itself",
         {MakePack("lang", 9, 1, kLang), MakePack("old_lang_2", 3, 1, 0)},
         {"old_lang_2", "main"},
         "old_lang_2"},
        {"an invalid lang_2 is no source",
         {MakePack("lang", 9, 1, kLang), Expired(MakePack("new_lang_2", 3, 5, kLang))},
         {"lang", "main"},
         "lang"},
    };
    for (const SourceCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case registers "main" and often the same pack names again. The files of earlier
        // cases stay in the folder, but without their registration they are out of reach.
        kesto::stream::StreamManager::ResetForTests();
        AddSource("main", 1000);
        PackManager::DestroyInstance();
        PackManager* packs = new PackManager(m_folder.Path() + "/");
        // Own ids run from 100 for the packs and are 1000 for the base, so only record 1 can
        // clash.
        int ownId = 100;
        for (const Pack& pack : c.packs) {
            // The folder is registered directly and not through MountPack: a mounted language pack
            // would make the language packs unloadable and so switch off the redirection under
            // test.
            AddSource(pack.name, ownId++);
            packs->AddPack(pack);
        }
        // This also drops the records of the previous case, which would otherwise win over the new
        // ones.
        TDLCTemplateManager::DestroyInstance();
        packs->LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");  // no manager: nothing happens
        TDLCTemplateManager& table = *TDLCTemplateManager::CreateInstance();
        packs->LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");
        std::set<std::string> sources;
        // The own records never clash, so this set holds every source that was read, not just the
        // winner.
        for (const auto& entry : table.GetItems()) sources.insert(entry.second->GetString1());
        EXPECT_EQ(sources, c.sources);
        // Asserted because the next line dereferences the record.
        ASSERT_NE(table.GetItemById(1), nullptr);
        EXPECT_EQ(table.GetItemById(1)->GetString1(), c.winner);

        // A second call changes nothing.
        const auto before = table.GetItems();
        packs->LoadFromAllPacks<TDLCTemplateManager>("dlctemplate.data");
        // The map holds pointers, so equality means the second load kept the very same record
        // objects, not equal copies.
        EXPECT_EQ(table.GetItems(), before);
    }
}

}  // namespace
