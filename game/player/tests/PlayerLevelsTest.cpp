// Experience and levels (thresholds, several levels in one gain, the energy
// cap, the rate rule, a table with a gap) and the tutorial step's actions
// and its rewrites on load and save.

#include "game/player/SaveBlocks.h"
#include "game/player/tests/PlayerTestSupport.h"

namespace {

using playertest::PlayerTest;

TEST_F(PlayerTest, ALargeGainRaisesSeveralLevelsOnceEach) {
    // The first list holds the XP thresholds from level 1 up, the second the energy caps. Level 3
    // begins at 250, so 300 XP lies inside it. Adding 500 gives 800, which passes 450 (level 4)
    // and 700 (level 5), and the total is held at 700, the last threshold.
    LoadLevels({0, 100, 250, 450, 700}, {10});
    m_player->GetRecord().SetLevel(3);
    m_player->GetRecord().SetXP(300);
    m_player->AddXp(500, false);
    EXPECT_EQ(m_player->GetXp(), 700);
    EXPECT_EQ(m_player->GetLevel(), 5);
    // Levels 4 and 5 are reported separately and in order, so a jump straight to the final level
    // would fail here.
    EXPECT_EQ(m_crm.pointcuts, (std::vector<std::pair<std::string, std::string>>{
                                   {"level_up", "{\"level\":4}"}, {"level_up", "{\"level\":5}"}}));
    EXPECT_EQ(m_popups.added, (std::vector<std::pair<int32_t, int32_t>>{{0, 4}, {0, 5}}));
    EXPECT_EQ(m_host.saves, 2);
    EXPECT_EQ(m_player->GetLevelSession()->GetName(), "level_5");
    EXPECT_EQ(GetTrackingLevelValue(), 5);

    // At the last level nothing more is added.
    m_player->AddXp(10, false);
    EXPECT_EQ(m_player->GetXp(), 700);
    // At the last level the next threshold equals the current one, 700. A level past the table,
    // such as 6, gives -1, while level 0 gives 0.
    EXPECT_EQ(m_player->GetNextLevelXp(), 700);
    EXPECT_EQ(m_player->GetCurrentLevelXp(), 700);
    EXPECT_EQ(m_player->GetLevelXp(0), 0);
    EXPECT_EQ(m_player->GetLevelXp(6), -1);
}

TEST_F(PlayerTest, TheEnergyCapComesFromTheNearestLevelThatGivesOne) {
    EXPECT_EQ(m_player->ComputeMaxEnergy(), 10);  // no table
    // A cap of 0 means the level gives none, and the search goes downwards: level 3 takes 10 from
    // level 1, although level 4 with its 15 is closer.
    LoadLevels({0, 10, 20, 30}, {10, 0, 0, 15});
    for (const auto& [level, cap] :
         std::vector<std::pair<int16_t, int32_t>>{{1, 10}, {2, 10}, {3, 10}, {4, 15}}) {
        m_player->GetRecord().SetLevel(level);
        EXPECT_EQ(m_player->ComputeMaxEnergy(), cap) << level;
    }
}

TEST_F(PlayerTest, TheRateRuleOffersOnItsLevelsUnlessAnswered) {
    game::RateGameRule rule{5, 5, 30, false};
    const struct {
        int level;
        // The range 5 to 30 includes both ends. Level 7 is off the step of 5, and 35 is on it but
        // past the end.
        bool offered;
    } cases[] = {{4, false}, {5, true}, {7, false}, {10, true}, {30, true}, {35, false}};
    for (const auto& c : cases) EXPECT_EQ(rule.Accepts(c.level), c.offered) << c.level;
    // A step of 0 offers at the first level only.
    rule.every = 0;
    EXPECT_TRUE(rule.Accepts(5));
    EXPECT_FALSE(rule.Accepts(10));
    rule.every = 5;

    LoadLevels({0, 10, 20, 30, 40, 50}, {10});
    m_player->SetRateGameRule(rule);
    // 40 XP is exactly the threshold of level 5, so the gain passes levels 2 to 4, which the rule
    // refuses, and prompts once at 5.
    m_player->AddXp(40, true);
    EXPECT_EQ(m_player->GetLevel(), 5);
    EXPECT_EQ(m_ratePrompt.shown, 1);
    m_player->GetRecord().SetRateGameAnswered(1);
    // XP is still 40, so the check meets level 5 again from level 4, this time with the answer
    // recorded.
    m_player->GetRecord().SetLevel(4);
    m_player->CheckLevelUp();
    EXPECT_EQ(m_ratePrompt.shown, 1);
}

TEST_F(PlayerTest, ALevelWithoutARowIsNeverReached) {
    LoadLevels({0, 100, 250, 450}, {10});
    // 1000 XP is beyond level 4's threshold of 450, yet the climb stops at the first missing row
    // instead of skipping it. The next threshold then reads -1, which TopUpXp must not take for a
    // reachable amount.
    CLevelUpEntityManager::GetInstance()->GetTable().erase(3);
    m_player->GetRecord().SetLevel(1);
    m_player->AddXp(1000, false);
    EXPECT_EQ(m_player->GetLevel(), 2);
    EXPECT_EQ(m_player->GetNextLevelXp(), -1);
    m_player->TopUpXp();
    EXPECT_EQ(m_player->GetLevel(), 2);
}

TEST_F(PlayerTest, TheFinishedTutorialActsEachTimeButLaunchesOnce) {
    m_player->Load();
    m_tracking.events.clear();
    m_player->SetTutorialStep(12);
    AdvanceSeconds(30);
    m_player->SetTutorialStep(12);
    EXPECT_EQ(m_tracking.Count(13043), 2);
    EXPECT_EQ(PointcutCount("launch"), 1);
    // The stamp carries the time of the second call, so repeating the step renews it even though
    // the launch pointcut is not sent again.
    EXPECT_EQ(m_player->GetRecord().GetLastExpansionTime(), kStart + 30);
    // A save at step 12 restores the step without acting again.
    ASSERT_TRUE(m_player->Save());
    EXPECT_EQ(m_tracking.Count(13043), 2);
    EXPECT_EQ(m_player->GetTutorialStep(), 12);

    struct Host : playertest::FakeHost {
        bool GetPlaySeconds(int64_t& seconds) const override {
            // A distinctive value that must reappear as the second field of event 51903 below.
            seconds = 42;
            return true;
        }
    } host;
    CPlayer::Services services;
    services.host = &host;
    services.tracking = &m_tracking;
    services.ageGate = &m_ageGate;
    m_player->SetServices(services);
    m_ageGate.fresh = false;
    m_player->SetTutorialStep(0);
    EXPECT_EQ(m_tracking.Count(51903), 0);  // not a fresh install
    m_ageGate.fresh = true;
    m_player->SetTutorialStep(0);
    EXPECT_EQ(m_tracking.Last(51903), (std::vector<int64_t>{108490, 42, GetTrackingLevelValue()}));
}

TEST_F(PlayerTest, TheTutorialStepIsRewrittenOnLoadAndSave) {
    LoadLevels({0, 100}, {10});
    m_player->Load();
    // Rewrites can happen on either side: 3 and 5 change as they are written, 10 and 12 change as
    // they are read, and 7 passes through untouched.
    const struct {
        int16_t inMemory;
        int16_t saved;
        int16_t loaded;
        bool fresh;
        int townReset;  // the guided house goes back to its first step in the written town
    } cases[] = {{3, 1, 1, true, -1},
                 {5, 4, 4, true, 644},
                 {10, 10, 8, true, -1},
                 {12, 12, 13, false, -1},
                 {7, 7, 7, true, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.inMemory);
        // Setting the step on the record bypasses CPlayer::SetTutorialStep, so the step's actions
        // do not run.
        m_player->GetRecord().SetTutorialStep(c.inMemory);
        ASSERT_TRUE(m_player->Save());
        EXPECT_EQ(m_player->GetTutorialStep(), c.inMemory);
        EXPECT_EQ(m_player->GetTownSaveReset(), c.townReset);
        std::vector<uint8_t> blob;
        // Decoding the file directly separates the two rewrites: step 10 is still 10 on disk and
        // becomes 8 in the load below.
        ASSERT_EQ(game::save::ReadBlockFile(Path("gameplayer"), "gameplayer", blob),
                  game::save::BlockRead::kLoaded);
        game::save::GamePlayerBlock block;
        ASSERT_TRUE(game::save::DecodeGamePlayer(blob, block));
        EXPECT_EQ(block.record.GetTutorialStep(), c.saved);

        // Cleared first, so a true value afterwards can come only from the new player's creation
        // and load.
        m_ageGate.fresh = false;
        MakePlayer();
        m_player->Load();
        EXPECT_EQ(m_player->GetTutorialStep(), c.loaded);
        EXPECT_EQ(m_ageGate.fresh, c.fresh);
    }
}

}  // namespace
