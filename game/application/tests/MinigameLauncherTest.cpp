// The minigame launcher over the demo town's worm garden (template 3902
// hosting minigame 809) with the game's own tables and the shipped launcher
// and popup layouts: the free timer's boundary, the play-now offer, the
// whirl shop's limit and its charges kept in the user folder, the pond
// minigame that only informs, and the round's no-rubies popup once the
// launcher that started it is gone.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/application/Game.h"
#include "game/application/tests/ShippedGame.h"
#include "game/application/tests/ShippedLayouts.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/map/TownElementKinds.h"
#include "game/map/TownGroundMap.h"
#include "game/minigames/whackaworm/MinigameLauncher.h"
#include "game/minigames/whackaworm/WhackAWormScreen.h"
#include "game/onlinecore/PackManager.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TownNeighbours.h"
#include "game/states/TownSessions.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/testing/PopupAnswers.h"
#include "game/states/testing/TownVisit.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

using game::CStartMinigameGui;
using game::GS_StartMinigame;

constexpr int kGardenTemplate = 3902;
constexpr int kCooldownMinutes = 30;
// data/gui/level80.json: the play button's face and its wait mark.
constexpr int kPlayFace = 1;
constexpr int kWaitMark = 9;

class MinigameLauncherTest : public apptest::ShippedTownTest {
protected:
    void SetUp() override {
        EnterDemoTown(
            [] {
                CWormLevelEntityTemplateManager::CreateInstance();
                TWormWaveTemplateManager::CreateInstance();
                CWormEnemyEntityTemplateManager::CreateInstance();
            },
            CStartMinigameGui::kLayout,
            [](int index) {
                return index == CStartMinigameGui::kLayout || index == game::CPopupGui::kLayout;
            });
        for (const auto& element : m_map->GetElements()) {
            if (element->GetTemplateId() == kGardenTemplate) m_garden = element.get();
        }
        ASSERT_NE(m_garden, nullptr) << "the demo town's worm garden";
    }
    void TearDown() override {
        LeaveDemoTown([] {
            CWormEnemyEntityTemplateManager::DestroyInstance();
            TWormWaveTemplateManager::DestroyInstance();
            CWormLevelEntityTemplateManager::DestroyInstance();
        });
    }

    // The garden's launcher for `minigameId`, its cooldown begun `elapsed`
    // seconds ago, shown and updated once.
    CStartMinigameGui& Open(int minigameId, std::int64_t elapsed) {
        const double start =
            static_cast<double>(m_session.clock.GetGameTime()) - static_cast<double>(elapsed);
        EXPECT_TRUE(
            GS_StartMinigame::Open(m_session, nullptr, *m_garden, start, kCooldownMinutes, minigameId));
        m_game->Update();
        auto* window = dynamic_cast<CStartMinigameGui*>(
            game::GUIStack::GetInstance()->FindGuiByLayout(CStartMinigameGui::kLayout));
        EXPECT_NE(window, nullptr);
        window->Update(game::harness::HeadlessGame::kStepMillis);
        return *window;
    }
    // The whack-a-worm round's window, if one is shown.
    static game::CWhackAWormGui* Round() {
        for (game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
            if (auto* round = dynamic_cast<game::CWhackAWormGui*>(window)) return round;
        }
        return nullptr;
    }
    // The question on top of the launcher, or null.
    static game::CPopupGui* Question() {
        for (game::CGui* window : game::GUIStack::GetInstance()->GetWindows()) {
            if (auto* popup = dynamic_cast<game::CPopupGui*>(window)) return popup;
        }
        return nullptr;
    }
    // Answers yes (the question's second button, captioned "Yes" by default)
    // on the question on top of the launcher.
    static bool Confirm() {
        game::CPopupGui* popup = Question();
        if (popup == nullptr) return false;
        popup->OnButtonClicked(game::CPopupGui::kSecondZone);
        return true;
    }

    game::CMapElement* m_garden = nullptr;
};

// Free play only once more than the cooldown's seconds went by.
TEST_F(MinigameLauncherTest, FreePlayOnlyAfterTheWholeCooldown) {
    const std::int64_t cooldown = kCooldownMinutes * 60;
    const struct {
        std::int64_t elapsed;
        bool free;
        const char* timer;
    } cases[] = {{0, false, "00:30:00"},
                 {cooldown - 1, false, "00:00:01"},
                 {cooldown, false, "00:00:00"},
                 {cooldown + 1, true, "00:00:00"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.elapsed);
        CStartMinigameGui& launcher = Open(CStartMinigameGui::kWhackAWorm, c.elapsed);
        EXPECT_EQ(c.free, launcher.IsFreePlayAvailable());
        EXPECT_EQ(c.free, launcher.GetLayout()->IsElementEnabled(CStartMinigameGui::kPlayButton));
        // Not yet free: the play button looks disabled, its wait mark a
        // visible veil over all of it; free: no veil.
        game::GUILayout& layout = *launcher.GetLayout();
        float button[4] = {}, veil[4] = {};
        ASSERT_TRUE(layout.GetElementRect(kPlayFace, button));
        ASSERT_EQ(layout.GetType(kWaitMark), game::kLayoutColourBox);
        ASSERT_TRUE(layout.GetElementRect(kWaitMark, veil));
        EXPECT_EQ(layout.GetWord(kWaitMark, game::layout_word::kColourVisible) != 0, !c.free);
        EXPECT_GE(layout.GetElementColour(kWaitMark) >> 24, 0x80u) << "a veil one cannot see";
        EXPECT_TRUE(veil[0] <= button[0] && veil[1] <= button[1] &&
                    veil[0] + veil[2] >= button[0] + button[2] && veil[1] + veil[3] >= button[1] + button[3])
            << "the veil leaves part of the button";
        EXPECT_EQ(c.timer, launcher.GetTimerText());
        EXPECT_FALSE(GS_StartMinigame::CanOpen());
        launcher.CloseWindow();
        m_game->Update();
        EXPECT_TRUE(GS_StartMinigame::CanOpen());
    }
}

// Play now takes the price and reports it, from exactly the price up; one
// ruby short asks nothing and takes nothing.
TEST_F(MinigameLauncherTest, PlayNowTakesThePriceOnce) {
    const struct {
        int extra;
        bool plays;
    } cases[] = {{0, true}, {5, true}, {-1, false}};
    for (const auto& c : cases) {
        CStartMinigameGui& launcher = Open(CStartMinigameGui::kWhackAWorm, 0);
        const int price = launcher.GetPlayNowPrice();
        ASSERT_GT(price, 1) << "several rubies";
        SCOPED_TRACE(price + c.extra);
        m_purse.rubies = price + c.extra;
        m_tracking.events.clear();
        launcher.OnButtonClicked(CStartMinigameGui::kPlayNowButton);
        // Short of rubies no question is asked.
        EXPECT_EQ(c.plays, Confirm());
        EXPECT_EQ(c.plays ? 1 : 0, m_tracking.Count(CStartMinigameGui::kPlayNowEvent));
        EXPECT_EQ(c.plays ? c.extra : price + c.extra, m_purse.rubies);
        if (c.plays) {
            EXPECT_EQ(price, m_tracking.events.front().second.at(2));
        }
        // The town is loaded again for the next case: no launcher stays on the old one.
        if (!c.plays) launcher.CloseWindow();
        m_game->Update();
        EXPECT_TRUE(GS_StartMinigame::CanOpen());
        EXPECT_EQ(c.plays, Round() != nullptr) << "the round started";
        game::harness::EnterShippedTown(*m_game, m_map, "defaultisomap", 0);
        for (const auto& element : m_map->GetElements()) {
            if (element->GetTemplateId() == kGardenTemplate) m_garden = element.get();
        }
    }
}

// The shop sells up to 99 charges, then its button is off; a new launcher
// reads the charges back from the user folder.
TEST_F(MinigameLauncherTest, TheWhirlShopStopsAtTheMostAndKeepsTheCharges) {
    CStartMinigameGui::SavePowerUpCount(CStartMinigameGui::kMostCharges - 1);
    m_purse.rubies = 10;
    CStartMinigameGui& launcher = Open(CStartMinigameGui::kWhackAWorm, 0);
    EXPECT_TRUE(launcher.GetLayout()->IsElementEnabled(CStartMinigameGui::kBuyButton));
    launcher.OnButtonClicked(CStartMinigameGui::kBuyButton);
    ASSERT_TRUE(Confirm());
    launcher.Update(game::harness::HeadlessGame::kStepMillis);
    EXPECT_EQ(CStartMinigameGui::kMostCharges, launcher.GetWhirlCharges());
    EXPECT_EQ(1, m_tracking.Count(CStartMinigameGui::kBuyEvent));
    EXPECT_FALSE(launcher.GetLayout()->IsElementEnabled(CStartMinigameGui::kBuyButton));
    launcher.CloseWindow();
    m_game->Update();

    int stored = 0;
    CStartMinigameGui::LoadPowerUpCount(&stored);
    EXPECT_EQ(CStartMinigameGui::kMostCharges, stored);
    EXPECT_EQ(CStartMinigameGui::kMostCharges, Open(CStartMinigameGui::kWhackAWorm, 0).GetWhirlCharges());
}

// A charge bought and its rubies are one durable save of the purse: the
// charges file goes in the purse's set with the price, not alone before or
// after it (a kill between would keep the one without the other).
TEST_F(MinigameLauncherTest, ABoughtChargeIsSavedInThePursesSaveWithItsPrice) {
    CStartMinigameGui::SavePowerUpCount(1);
    m_purse.rubies = 10;
    CStartMinigameGui& launcher = Open(CStartMinigameGui::kWhackAWorm, 0);
    const std::string charges = kesto::System::GetUserFolder(game::save::kWhirlChargesRecord);
    launcher.OnButtonClicked(CStartMinigameGui::kBuyButton);
    ASSERT_TRUE(Confirm());
    ASSERT_EQ(1u, m_purse.changes.size());
    EXPECT_EQ(1, m_purse.heldChanges) << "the price is not held for the charge's save";
    ASSERT_EQ(1u, m_purse.saves.size()) << "no save of the purse after the purchase";
    int saved = -1;
    for (const kesto::stream::FileContent& file : m_purse.saves[0]) {
        if (file.path == charges) {
            EXPECT_EQ(game::save::BlockRead::kLoaded,
                      game::save::DecodeIntBlock(game::save::kWhirlChargesRecord, file.bytes, saved));
        }
    }
    EXPECT_EQ(2, saved) << "the charges file is not in the purse's save";
    EXPECT_TRUE(m_purse.parts.empty()) << "the charges stay in the purse's saves after the purchase";
    launcher.CloseWindow();
    m_game->Update();
}

// The question's no (its first button), its corner zone and the back key
// buy nothing; only its yes pays.
TEST_F(MinigameLauncherTest, TheQuestionsNoCornerAndBackKeyBuyNothing) {
    CStartMinigameGui::SavePowerUpCount(0);
    m_purse.rubies = 10;
    CStartMinigameGui& launcher = Open(CStartMinigameGui::kWhackAWorm, 0);
    const int charges = launcher.GetWhirlCharges();
    using game::harness::PopupAnswer;
    for (const PopupAnswer answer :
         {PopupAnswer::kFirstButton, PopupAnswer::kCorner, PopupAnswer::kBackKey}) {
        SCOPED_TRACE(static_cast<int>(answer));
        launcher.OnButtonClicked(CStartMinigameGui::kBuyButton);
        game::CPopupGui* question = Question();
        ASSERT_NE(question, nullptr);
        EXPECT_EQ(question->GetType(), game::CPopupGui::kQuestion);
        game::harness::Answer(*question, answer);
        m_game->Update();
        launcher.Update(game::harness::HeadlessGame::kStepMillis);
        EXPECT_EQ(charges, launcher.GetWhirlCharges());
        EXPECT_EQ(10, m_purse.rubies);
        EXPECT_EQ(0, m_tracking.Count(CStartMinigameGui::kBuyEvent));
    }
    launcher.OnButtonClicked(CStartMinigameGui::kBuyButton);
    ASSERT_TRUE(Confirm());
    launcher.Update(game::harness::HeadlessGame::kStepMillis);
    EXPECT_GT(launcher.GetWhirlCharges(), charges);
    EXPECT_LT(m_purse.rubies, 10);
    launcher.CloseWindow();
    m_game->Update();
}

// The pond's minigame shows its information: no play now and play starts nothing.
TEST_F(MinigameLauncherTest, ThePondMinigameOnlyInforms) {
    CStartMinigameGui& launcher = Open(CStartMinigameGui::kPond, kCooldownMinutes * 60 + 1);
    EXPECT_FALSE(launcher.GetLayout()->IsElementEnabled(CStartMinigameGui::kPlayNowButton));
    launcher.OnButtonClicked(CStartMinigameGui::kPlayButton);
    m_game->Update();
    EXPECT_TRUE(m_tracking.events.empty());
    EXPECT_EQ(&launcher, game::GUIStack::GetInstance()->FindGuiByLayout(CStartMinigameGui::kLayout));
}

// The round the free play starts outlives its launcher: buying a whirl
// there without rubies still reaches the no-rubies popup.
TEST_F(MinigameLauncherTest, TheRoundAsksForRubiesAfterTheLauncherClosed) {
    Open(CStartMinigameGui::kWhackAWorm, kCooldownMinutes * 60 + 1)
        .OnButtonClicked(CStartMinigameGui::kPlayButton);
    m_game->Update();
    ASSERT_TRUE(GS_StartMinigame::CanOpen()) << "the launcher is gone";
    game::CWhackAWormGui* round = Round();
    ASSERT_NE(round, nullptr);
    const std::size_t windows = game::GUIStack::GetInstance()->GetWindows().size();
    m_tracking.events.clear();
    round->OnButtonClicked(game::CWhackAWormGui::kBuyButton);
    m_game->Update();
    EXPECT_EQ(0, m_tracking.Count(game::CWhackAWormGui::kBuyEvent));
    EXPECT_EQ(0, m_purse.rubies);
    EXPECT_GT(game::GUIStack::GetInstance()->GetWindows().size(), windows) << "the no-rubies popup";
}

}  // namespace
