// The town progress the game registers, over a real profile: entering the
// own town on a new day makes a daily reward due, showing the reward window
// collects it, and a gift the profile receives is the town's new-gifts
// notice.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/DailyRewardWindow.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/GameConfigServices.h"
#include "game/player/DailyRewards.h"
#include "game/player/Player.h"
#include "game/quests/QuestTownProgress.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

// Shared by the tests of this file, so SetUp sets it again each time and a day added by one test
// does not reach the next.
std::atomic<int64_t> g_nowMs{0};
int64_t Now() {
    return g_nowMs.load();
}

// With a factor of 1 game time is not scaled, so a day is 86400 seconds on both clocks.
struct RatioOne : game::IGameConfig {
    uint16_t GetTimeRatio() const override { return 1; }
};

// Once shown it counts as shown for the rest of the test, as nothing here closes it.
struct CountingWindow : game::IDailyRewardWindow {
    void Show() override { ++shown; }
    bool IsShown() const override { return shown > 0; }
    int shown = 0;
};

class TownProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        kesto::System::SetShell(&m_shell);
        // In milliseconds, this is 23 days, 3 hours, 33 minutes and 20 seconds after the epoch.
        // Being hours away from midnight UTC, a step of 24 hours lands clearly in the next day.
        g_nowMs = 2000000000LL;
        kesto::SystemImpl::SetTimeSource(&Now);
        auto stats = std::make_shared<CDailyRewardsAddingStatsTemplateEntity>();
        stats->SetId(1);
        stats->SetRewardType(CDailyRewardsAddingStatsTemplateEntity::kCoins);
        stats->SetQuantity(100);
        CDailyRewardsAddingStatsManager::CreateInstance()->Insert(1, stats);
        auto day = std::make_shared<CDailyRewardsDaysTemplateEntity>();
        day->SetId(1);
        day->SetMinLevel(1);
        day->SetDay(1);
        // Refers to the reward with id 1 above, so day 1 pays 100 coins.
        day->SetStatsReward1(1);
        CDailyRewardsDaysManager::CreateInstance()->Insert(1, day);
        // Groups are built from the rows in the table, so this has to follow the insert.
        CDailyRewardsDaysManager::GetInstance()->BuildGroups();
        auto gift = std::make_shared<CTemplateEntity>();
        // The gift test hands out this template, so it has to exist in the table.
        gift->SetId(4501);
        CTemplateManager::CreateInstance()->Insert(4501, gift);
        m_player = std::make_unique<CPlayer>();
        CPlayer::Services services;
        services.session = &m_session;
        m_player->SetServices(services);
        // Comes last: by now the shell points at the empty temporary folder, so the profile is a
        // new one, and the tables, clock and session are in place.
        m_player->Load();
    }
    void TearDown() override {
        // The player goes before the tables and the shell it works with. Resetting it again is
        // harmless when a test has already done so.
        m_player.reset();
        CDailyRewardsDaysManager::DestroyInstance();
        CDailyRewardsAddingStatsManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        kesto::SystemImpl::SetTimeSource(nullptr);
        kesto::System::SetShell(nullptr);
    }

    // Members are constructed in this order and destroyed in reverse: the shell needs the folder,
    // the clock its ratio, and the session refers to the clock and the window.
    kesto_test::TempDir m_dir;
    kesto_test::UserFolderShell m_shell{m_dir.Path() + "/"};
    RatioOne m_ratio;
    game::GameClock m_clock{m_ratio};
    CountingWindow m_window;
    game::Session m_session{.clock = m_clock, .dailyRewardWindow = m_window};
    std::unique_ptr<CPlayer> m_player;
    game::CQuestTownProgress m_progress;
};

TEST_F(TownProgressTest, ANewDayOnEnteringTheTownMakesItsRewardDueUntilTheWindowCollectsIt) {
    // A new player without the tutorial: day 1 is due on the first entry.
    m_progress.CheckNewDay();
    EXPECT_TRUE(m_progress.IsDailyRewardAvailable());
    EXPECT_TRUE(m_progress.IsDailyRewardAvailable()) << "stays due";
    // Read before the window opens, so the check covers the gain of 100 and does not depend on
    // what a new player starts with.
    const int32_t coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    m_progress.ShowDailyRewardWindow();
    EXPECT_EQ(m_window.shown, 1);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 100);
    EXPECT_FALSE(m_progress.IsDailyRewardAvailable());
    EXPECT_EQ(m_player->GetDailyRewards().GetState().currentDay, 1u);

    // The next day's a day later.
    g_nowMs += 86400LL * 1000;
    // The table has a row for day 1 alone, yet on the next date day 2 is due as well.
    m_progress.CheckNewDay();
    EXPECT_TRUE(m_progress.IsDailyRewardAvailable());
    EXPECT_EQ(m_player->GetDailyRewards().GetState().currentDay, 2u);
}

TEST_F(TownProgressTest, AGiftTheProfileReceivesIsTheTownsNotice) {
    EXPECT_FALSE(m_progress.HasNewGifts());
    m_player->AddGift("Pal", 4501, "vk:5");
    // Storing the gift and raising the notice are separate calls on the profile.
    m_player->SetNewGifts();
    EXPECT_TRUE(m_progress.HasNewGifts());
    m_progress.ClearNewGifts();
    // Asked of the player rather than of the progress, to show that clearing reaches the profile's
    // own flag.
    EXPECT_FALSE(m_player->HasNewGifts());
    EXPECT_EQ(m_player->GetGifts().size(), 1u) << "the gift stays for the inventory";

    // Without a profile there is nothing to notice or collect.
    m_player.reset();
    // The progress object was not handed the player, so it has to find the profile anew on each
    // call and cope with there being none.
    EXPECT_FALSE(m_progress.HasNewGifts());
    EXPECT_FALSE(m_progress.IsDailyRewardAvailable());
    m_progress.ShowDailyRewardWindow();
    EXPECT_EQ(m_window.shown, 0);
}

}  // namespace
