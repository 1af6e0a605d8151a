// The player record and the tables around it: the level table's rules, the
// tracking level a level change saves, the world map's visit mode, hex
// animation numbers, friend entries, help-list order and the choice of a
// language's font set.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "datarecords/entities/types/CGamePlayerEntity.h"
#include "datarecords/entities/types/CHelpItemEntity.h"
#include "datarecords/entities/types/CHexaTemplateEntity.h"
#include "datarecords/entities/types/CLanguageTemplateEntity.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "datarecords/tamsa/Record.h"
#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/ShellHooks.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// A shell whose documents folder is a fresh folder of the test's.
class FolderShell : public kesto::ShellHooks {
public:
    explicit FolderShell(const std::string& folder) : m_folder(folder) {}
    std::string GetDocumentsFolder() override { return m_folder; }
    std::string GetCachesFolder() override { return m_folder; }
    void PresentFrame() override {}
    void* GetLoaderContext() override { return nullptr; }
    bool MakeContextCurrent(void*) override { return false; }
    void GetFramebufferSize(int& width, int& height) override { width = height = 0; }

private:
    std::string m_folder;
};

class PlayerEntitiesTest : public EntityRecordTest {
protected:
    void SetUp() override {
        EntityRecordTest::SetUp();
        CLevelUpEntityManager::DestroyInstance();
        ASSERT_FALSE(m_dir.Path().empty());
        m_folder = m_dir.Path() + "/";
        m_shell = std::make_unique<FolderShell>(m_folder);
        kesto::System::SetShell(m_shell.get());
    }
    void TearDown() override {
        kesto::System::SetShell(nullptr);
        CLevelUpEntityManager::DestroyInstance();
        EntityRecordTest::TearDown();
    }

    // Rows of levels 1.. with the given energy caps, experience and tracking values.
    static void LoadLevels(const std::vector<int>& energy, const std::vector<int>& xp) {
        for (size_t i = 0; i < energy.size(); ++i) {
            auto row = std::make_shared<CLevelUpInfoEntity>();
            const int level = static_cast<int>(i) + 1;
            row->SetId(100 + level);
            row->SetLevel(static_cast<int16_t>(level));
            row->SetMaxEnergy(energy[i]);
            row->SetXpRequired(xp[i]);
            row->SetTrackingLevel(10 + level);
            CLevelUpEntityManager::CreateInstance()->Insert(row->GetId(), row);
        }
    }

    // The "leveldata" record of the saved "level" database; -999 when none.
    int SavedTrackingLevel() const {
        tamsa::RecordDB db(m_folder + "level");
        if (db.Load() != 1 || !db.Has("leveldata")) return -999;
        return db.Get("leveldata").GetInt();
    }

    kesto_test::TempDir m_dir;
    std::string m_folder;
    std::unique_ptr<FolderShell> m_shell;
};

TEST_F(PlayerEntitiesTest, TheLevelTableGivesCapsAndThresholds) {
    LoadLevels({20, 0, 25, -1, 0}, {0, 100, 250, 500, 900});
    const CLevelUpEntityManager& levels = *CLevelUpEntityManager::GetInstance();
    EXPECT_EQ(levels.GetLevelCount(), 5);

    // The cap of the nearest row at or below the level that has a positive one.
    const std::vector<std::pair<int, int>> caps{{0, 10}, {1, 20}, {2, 20}, {3, 25},
                                                {4, 25}, {5, 25}, {9, 25}};
    for (const auto& c : caps) EXPECT_EQ(levels.GetEnergyCap(c.first), c.second) << c.first;

    const std::vector<std::pair<int, int>> required{{-3, 0}, {0, 0}, {1, 0}, {3, 250}, {5, 900}, {6, -1}};
    for (const auto& c : required) EXPECT_EQ(levels.GetXpRequired(c.first), c.second) << c.first;
    EXPECT_EQ(levels.GetXpForNextLevel(2), 250);
    EXPECT_EQ(levels.GetXpForNextLevel(5), 900);  // the highest level: its own
    EXPECT_EQ(levels.GetXpCap(), 900);

    EXPECT_EQ(levels.GetLevelTrackingValue(3), 13);
    EXPECT_EQ(levels.GetLevelTrackingValue(9), -1);
    ASSERT_NE(levels.GetLevelEntry(4), nullptr);
    EXPECT_EQ(levels.GetLevelEntry(4)->GetId(), 104);
    EXPECT_TRUE(levels.FindMissingLevels().empty());
    // A row lost from the middle is reported and its lookups find nothing.
    CLevelUpEntityManager::GetInstance()->GetTable().erase(103);
    EXPECT_EQ(levels.FindMissingLevels(), (std::vector<int>{3}));
    EXPECT_EQ(levels.GetLevelEntry(3), nullptr);
    EXPECT_EQ(levels.GetXpRequired(3), -1);

    CLevelUpEntityManager::GetInstance()->Clear();
    LoadLevels({0, 0}, {0, 50});
    EXPECT_EQ(levels.GetEnergyCap(2), CLevelUpEntityManager::kDefaultEnergyCap);
}

TEST_F(PlayerEntitiesTest, ALevelChangeHandsTheLevelsTrackingValueToTracking) {
    CGamePlayerEntity player;
    SetTrackingLevelValue(0);
    std::remove((m_folder + "level").c_str());

    // Without a level table only the level changes.
    player.SetLevel(3);
    EXPECT_EQ(player.GetLevel(), 3);
    EXPECT_EQ(GetTrackingLevelValue(), 0);
    EXPECT_EQ(SavedTrackingLevel(), -999);

    LoadLevels({20, 20, 20}, {0, 100, 200});
    EXPECT_TRUE(player.SetLevel(3));
    EXPECT_EQ(player.GetLevel(), 3);
    EXPECT_EQ(GetTrackingLevelValue(), 13);
    EXPECT_EQ(SavedTrackingLevel(), 13);

    // A level the table does not have is tracked as -1.
    player.SetLevel(8);
    EXPECT_EQ(GetTrackingLevelValue(), -1);
    EXPECT_EQ(SavedTrackingLevel(), -1);

    // The generated setter only stores.
    CGamePlayerGenEntity plain;
    plain.SetLevel(2);
    EXPECT_EQ(GetTrackingLevelValue(), -1);
}

TEST_F(PlayerEntitiesTest, TheCurrentIslandFollowsTheVisitMode) {
    CWorldStateEntity world;
    world.SetHomeIslandId(1);
    world.SetVisitMode(0, 7);
    EXPECT_EQ(world.GetCurrentIslandId(), 1);
    EXPECT_EQ(world.GetVisitedIslandId(), 0);
    world.SetVisitMode(1, 7);
    EXPECT_EQ(world.GetVisitMode(), 1);
    EXPECT_EQ(world.GetCurrentIslandId(), 7);
    world.SetVisitMode(2, 9);  // only mode 1 remembers an island
    EXPECT_EQ(world.GetVisitMode(), 2);
    EXPECT_EQ(world.GetCurrentIslandId(), 7);

    // The visit is not part of the record.
    const Bytes record = WriteRecord(world, kHeadIdSave);
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(static_cast<CWorldStateEntity&>(*read).GetCurrentIslandId(), 1);
}

TEST_F(PlayerEntitiesTest, HexWorldAnimationNumbers) {
    CHexaTemplateEntity hex;
    for (const auto& c :
         std::vector<std::pair<const char*, int>>{{"12", 12}, {"0x1A", 26}, {"x", 0}, {"", 0}}) {
        hex.SetWorldAnimation(c.first);
        EXPECT_EQ(hex.GetWorldAnimationNumber(), c.second) << c.first;
    }
}

TEST_F(PlayerEntitiesTest, AFriendEntryNeedsAFriendId) {
    CFriendCacheDataEntity friendEntry;
    friendEntry.SetDisplayName("Ada");
    friendEntry.SetLevel(12);
    EXPECT_FALSE(friendEntry.IsValid());
    friendEntry.SetFriendId("ada01");
    EXPECT_TRUE(friendEntry.IsValid());
}

TEST_F(PlayerEntitiesTest, HelpItemsSortBySortOrder) {
    CHelpItemEntity a, b, c;
    a.SetSortOrder(3);
    b.SetSortOrder(-1);
    c.SetSortOrder(2);
    std::vector<const CHelpItemEntity*> items{&a, &b, &c};
    std::sort(items.begin(), items.end(), CompareHelpItemsBySortOrder);
    EXPECT_EQ(items, (std::vector<const CHelpItemEntity*>{&b, &c, &a}));
}

TEST_F(PlayerEntitiesTest, ALanguageTakesTheFontSetOfItsScreenClassWithTheHighestPriority) {
    std::vector<std::unique_ptr<CLanguageTemplateEntity>> owned;
    const auto add = [&owned](int id, int language, int scaling, int priority) {
        auto entry = std::make_unique<CLanguageTemplateEntity>();
        entry->SetId(id);
        entry->SetLanguage(static_cast<int8_t>(language));
        entry->SetTargetScaling(static_cast<int8_t>(scaling));
        entry->SetPriority(static_cast<int8_t>(priority));
        owned.push_back(std::move(entry));
    };
    add(1, 0, 0, 1);
    add(2, 0, 1, 5);
    add(3, 0, 0, 3);
    add(4, 2, 1, 0);  // language 2 has the other screen class only
    add(5, 2, 1, 4);
    add(6, 3, 0, 2);
    add(7, 3, 0, 2);  // equal priority: either may win
    std::vector<const CLanguageTemplateEntity*> entries;
    for (const auto& e : owned) entries.push_back(e.get());

    const auto pick = [&entries](int language, int scaling) {
        const CLanguageTemplateEntity* entry = SelectLanguageTemplate(entries, language, scaling);
        return entry != nullptr ? entry->GetId() : 0;
    };
    EXPECT_EQ(pick(0, 0), 3);
    EXPECT_EQ(pick(0, 1), 2);
    EXPECT_EQ(pick(2, 0), 5);  // the fallback ignores the screen class
    EXPECT_TRUE(pick(3, 0) == 6 || pick(3, 0) == 7);
    EXPECT_EQ(pick(1, 0), 0);  // no entry: the language is unavailable
}

}  // namespace
