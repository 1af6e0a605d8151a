// Achievement progress: levels reached and paid through the unlocked popup,
// the progress overlay between levels, trophies, the story of the third
// level, the meta achievement and the silent setter; and the progress's
// round trip through the save block.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "game/contracts/AchievementWindows.h"
#include "game/player/tests/PlayerTestSupport.h"

namespace {

using playertest::PlayerTest;

constexpr int kPlain = 40;     // thresholds 5, 20, 50; step 25; trophy 3
constexpr int kNoTrophy = 41;  // thresholds 1, 2, 3; trophy -1
constexpr int kMeta = CPlayer::kMetaAchievement;
constexpr int kRewardItem = 77;

struct Windows : game::IAchievementWindows {
    void OpenUnlocked(CAchievementSaveEntity& entry) override {
        unlocked.emplace_back(entry.GetAchievementId(), entry.GetProgress());
    }
    void ShowProgress(CAchievementSaveEntity& entry, float x, float y, int displayMs,
                      int direction) override {
        progress.push_back({entry.GetAchievementId(), entry.GetProgress(), x, y, displayMs, direction});
    }
    struct Shown {
        int id, value;
        float x, y;
        int displayMs, direction;
    };
    std::vector<std::pair<int, int>> unlocked;  // id, progress when opened
    std::vector<Shown> progress;
};

struct Tablet : game::NoGameHost {
    float GetScreenWidth() const override { return 2048.0f; }
    float GetScreenHeight() const override { return 1536.0f; }
    std::int32_t GetScreenType() const override { return game::kScreenTablet; }
};

class AchievementProgressTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        CAchievementEntityManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        Add(kPlain, {5, 20, 50}, 25, 3, {kRewardItem});
        Add(kNoTrophy, {1, 2, 3}, 25, -1, {});
        Add(kMeta, {1, 2, 3}, 0, 9, {});
        auto item = std::make_shared<CTemplateEntity>();
        item->SetId(kRewardItem);
        item->SetTrackingItemId(7700);
        CTemplateManager::CreateInstance()->Insert(kRewardItem, item);
        UseSession(game::NullGameHost());
    }
    void TearDown() override {
        CAchievementEntityManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        PlayerTest::TearDown();
    }
    static void Add(int id, std::vector<int> thresholds, int step, int trophy, std::vector<int> items) {
        auto a = std::make_shared<CAchievementEntity>();
        a->SetId(id);
        a->SetTextId("STR_ACH_" + std::to_string(id));
        a->SetTrackingItemId(id * 10);
        a->m_tierThresholds = std::move(thresholds);
        a->m_rewardItems = std::move(items);
        a->SetNotificationStep(step);
        a->SetTrophyIndex(trophy);
        a->SetTier1RewardKind(0);
        a->SetTier1RewardAmount(100);
        a->SetTier2RewardKind(1);
        a->SetTier2RewardAmount(7);
        a->SetTier3RewardKind(0);
        a->SetTier3RewardAmount(900);
        CAchievementEntityManager::CreateInstance()->Insert(id, a);
    }
    void UseSession(game::IGameHost& host) {
        m_achievementSession = std::make_unique<game::Session>(game::Session{.achievementWindows = m_windows,
                                                                             .clock = m_clock,
                                                                             .gameHost = host,
                                                                             .socialNetworks = m_stories});
        CPlayer::Services services;
        services.host = &m_host;
        services.tracking = &m_tracking;
        services.crm = &m_crm;
        services.session = m_achievementSession.get();
        m_player->SetServices(services);
    }
    std::vector<std::string> Pointcuts() const {
        std::vector<std::string> out;
        for (const auto& p : m_crm.pointcuts)
            if (p.first == "unlock_achievement") out.push_back(p.second);
        return out;
    }

    Windows m_windows;
    playertest::RecordingStories m_stories;
    std::unique_ptr<game::Session> m_achievementSession;
};

// Each row adds its amounts in turn to the plain achievement (5, 20, 50,
// step 25) from 0, then reads what the last addition raised.
TEST_F(AchievementProgressTest, LevelsReachedAndStepsBetweenThem) {
    const struct {
        std::vector<int> amounts;
        int progress;          // after all
        int popups;            // unlocked popups of the last addition
        int overlays;          // progress overlays of the last addition
        int level;             // 13912 + level of the last event 13047; -1: none
        const char* pointcut;  // of the last addition; "" none
    } cases[] = {
        {{5}, 5, 1, 0, 0, R"({"trophy":3,"first_time":true})"},
        {{5, 5}, 10, 0, 1, -1, ""},                                 // N = 20, step 5: 10 shows the overlay
        {{5, 5, 3}, 13, 0, 0, -1, ""},                              // 13 is no multiple of 5
        {{25}, 25, 1, 0, 1, R"({"trophy":3,"first_time":false})"},  // over two: level 2 only
        // Capped at the maximum; completed, it also opens the meta's popup.
        {{60}, 50, 2, 0, 2, R"({"trophy":3,"first_time":false})"},
        {{50, 9}, 50, 0, 0, -1, ""},  // at the maximum: nothing more
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.amounts.size()) + " additions to " + std::to_string(c.progress));
        MakePlayer();
        UseSession(game::NullGameHost());
        for (std::size_t k = 0; k < c.amounts.size(); ++k) {
            if (k + 1 == c.amounts.size()) {
                m_windows = {};
                m_crm.pointcuts.clear();
                m_tracking.events.clear();
            }
            m_player->AddAchievementProgress(kPlain, c.amounts[k]);
        }
        EXPECT_EQ(m_player->GetAchievementProgress(kPlain), c.progress);
        EXPECT_EQ(static_cast<int>(m_windows.unlocked.size()), c.popups);
        EXPECT_EQ(static_cast<int>(m_windows.progress.size()), c.overlays);
        const std::vector<int64_t> event = m_tracking.Last(13047);
        if (c.level < 0) {
            EXPECT_TRUE(event.empty());
        } else {
            ASSERT_EQ(event.size(), 7u);
            EXPECT_EQ(event[3], 13912 + c.level);
        }
        const std::vector<std::string> pointcuts = Pointcuts();
        EXPECT_EQ(pointcuts.empty() ? std::string() : pointcuts.back(), c.pointcut);
    }
}

TEST_F(AchievementProgressTest, AJumpOverTwoLevelsPaysTheSecondOnly) {
    m_player->GetRecord().SetRubies(4);
    m_player->AddAchievementProgress(kPlain, 25);
    // Rubies, coins, item, level, rubies reward, the achievement's and the level's tracking values.
    EXPECT_EQ(m_tracking.Last(13047), (std::vector<int64_t>{4, 0, 0, 13913, 7, kPlain * 10, 0}));
    EXPECT_TRUE(m_stories.posted.empty());
    EXPECT_TRUE(m_host.trophies.empty());
}

TEST_F(AchievementProgressTest, TheLastLevelPostsTheStoryReportsTheTrophyAndCountsTheMetaFirst) {
    m_player->AddAchievementProgress(kPlain, 20);
    m_windows = {};
    m_player->AddAchievementProgress(kPlain, 30);
    EXPECT_EQ(m_stories.posted, std::vector<std::string>{"0/0&name=STR_ACH_40"});
    EXPECT_EQ(m_host.trophies, (std::vector<std::pair<int, bool>>{{3, false}}));
    EXPECT_EQ(m_player->GetAchievementProgress(kMeta), 1);
    // The meta achievement's popup opens before the one that triggered it.
    EXPECT_EQ(m_windows.unlocked, (std::vector<std::pair<int, int>>{{kMeta, 1}, {kPlain, 50}}));
    const std::vector<int64_t> event = m_tracking.Last(13047);
    ASSERT_EQ(event.size(), 7u);
    EXPECT_EQ(event[1], 900);   // coins of level 3
    EXPECT_EQ(event[2], 7700);  // the first reward item's tracking id
    EXPECT_EQ(event[3], 13914);
}

TEST_F(AchievementProgressTest, NoTrophyAndTheMetaItselfCountNothingInTheMeta) {
    m_player->AddAchievementProgress(kNoTrophy, 3);
    EXPECT_TRUE(m_host.trophies.empty());
    EXPECT_EQ(m_player->GetAchievementProgress(kMeta), 0);
    m_player->AddAchievementProgress(kMeta, 3);
    EXPECT_EQ(m_player->GetAchievementProgress(kMeta), 3);
    // Completing the meta (trophy 9) reports its trophy but does not count itself.
    EXPECT_EQ(m_host.trophies, (std::vector<std::pair<int, bool>>{{9, false}}));
    EXPECT_EQ(m_windows.unlocked, (std::vector<std::pair<int, int>>{{kNoTrophy, 3}, {kMeta, 3}}));
}

TEST_F(AchievementProgressTest, UnknownIdsRecordNothingAndStepZeroShowsNoOverlay) {
    m_player->AddAchievementProgress(999, 5);
    m_player->SetAchievementProgress(999, 5);
    EXPECT_EQ(m_player->GetAchievements().count(999), 0u);
    EXPECT_EQ(m_player->GetAchievementProgress(999), 0);
    // A step of 0: between the levels nothing is shown (and nothing divides by 0).
    Add(50, {2, 4, 6}, 0, 9, {});
    m_player->AddAchievementProgress(50, 1);
    EXPECT_TRUE(m_windows.progress.empty());
    EXPECT_TRUE(m_windows.unlocked.empty());
}

TEST_F(AchievementProgressTest, TheOverlayStartsAtTheEdgeOfTheScreenClass) {
    m_player->AddAchievementProgress(kPlain, 10);  // level 1 then... 10 from 0 crosses 5
    m_windows = {};
    m_player->AddAchievementProgress(kPlain, 5);  // 15: step 5, the overlay
    ASSERT_EQ(m_windows.progress.size(), 1u);
    EXPECT_EQ(m_windows.progress[0].y, 0.0f);
    EXPECT_EQ(m_windows.progress[0].direction, 1);
    EXPECT_EQ(m_windows.progress[0].displayMs, 3000);
    Tablet tablet;
    UseSession(tablet);
    m_windows = {};
    m_player->AddAchievementProgress(kPlain, 3);   // 18: nothing
    m_player->AddAchievementProgress(kPlain, 12);  // 30: level 2, and N = 50, step 12... nothing
    m_player->AddAchievementProgress(kPlain, 6);   // 36: 36 % 12 == 0
    ASSERT_EQ(m_windows.progress.size(), 1u);
    EXPECT_EQ(m_windows.progress[0].value, 36);
    EXPECT_EQ(m_windows.progress[0].y, 768.0f);  // half the height on a 2048-wide screen
    EXPECT_EQ(m_windows.progress[0].direction, -1);
}

TEST_F(AchievementProgressTest, TheSilentSetterCountsACompletionWithATrophyOnly) {
    m_player->SetAchievementProgress(kPlain, 99);
    EXPECT_EQ(m_player->GetAchievementProgress(kPlain), 50);
    EXPECT_EQ(m_player->GetAchievementProgress(kMeta), 1);
    m_player->SetAchievementProgress(kPlain, 10);  // lowered
    EXPECT_EQ(m_player->GetAchievementProgress(kPlain), 10);
    m_player->SetAchievementProgress(kNoTrophy, 3);
    m_player->SetAchievementProgress(kMeta, 3);
    EXPECT_EQ(m_player->GetAchievementProgress(kMeta), 3);
    m_player->SetAchievementProgress(kPlain, 50);  // again: capped at the meta's maximum
    EXPECT_EQ(m_player->GetAchievementProgress(kMeta), 3);
    EXPECT_TRUE(m_windows.unlocked.empty());
    EXPECT_TRUE(m_windows.progress.empty());
    EXPECT_TRUE(m_host.trophies.empty());
    EXPECT_TRUE(m_crm.pointcuts.empty());
    EXPECT_EQ(m_tracking.Count(13047), 0);
}

TEST_F(AchievementProgressTest, ProgressSurvivesTheSaveAndTheTownViewCounts) {
    m_player->Load();
    m_player->GetTownView().AddAchievementProgress(kPlain, 13);
    ASSERT_TRUE(m_player->Save());
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetTownView().GetAchievementProgress(kPlain), 13);
    EXPECT_EQ(m_player->GetAchievementProgress(kNoTrophy), 0);
}

}  // namespace
