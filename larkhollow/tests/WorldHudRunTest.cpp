// The world map's HUD and its menu, and the balloon travel screen, in a
// headless run of the program: scripted taps on the town HUD's menu button
// and the menu bar's friend-world entry take the demo town to the world map,
// where the world HUD shows its menu button (no promotion: the program's
// store is not available); a tap on it opens the world menu. The guidance
// of a quest task leading to the world menu, raised in the town, marks the
// HUD's menu button until the menu opens, and the menu's gifts entry. The way to a
// made-up neighbour's island (on the map only for a child-protected player)
// is taken from the world state: the balloon travel screen shows for a
// second, then the neighbour's sample town loads. Screenshots of the world
// map with its HUD, with its open menu and of the balloon screen are kept
// beside the test binary and read back. A second run makes the own town's
// island a minigame island: the town shows the menu panel instead of its
// HUD, and a scripted tap on the panel's button opens the pause menu, which
// pauses the minigame while the panel darkens the screen.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/MenuPanelGui.h"
#include "game/gui/ShireHudGui.h"
#include "game/gui/ShireMenuGui.h"
#include "game/gui/WorldGui.h"
#include "game/map/GameMap.h"
#include "game/player/Player.h"
#include "game/quests/QuestManager.h"
#include "game/states/GS_BalloonTravel.h"
#include "game/states/GS_Loading.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_World.h"
#include "game/states/GameState.h"
#include "game/states/GameStateMachine.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// As in the world trip: the own town by refresh 230, the world map about 55
// refreshes after the friend-world entry's tap. data/gui/level98.json puts
// the world HUD's menu button at (812, 568)-(948, 628); level95.json the
// world menu's panel at (772, 232)-(948, 560) with its four entries.
constexpr int kReturningFrame = 380;
constexpr int kWorldFrame = 540;
constexpr int kMenuFrame = 600;
constexpr int kTravelFrame = 620;
constexpr int kBalloonFrame = 650;
constexpr int kFrames = 820;
constexpr int kWorldTask = 1079;
constexpr const char* kScript =
    "385 down 1 896 568\n"
    "387 up 1 896 568\n"
    "415 down 1 896 294\n"
    "417 up 1 896 294\n"
    "540 shot world-hud\n"
    "560 down 1 880 598\n"
    "562 up 1 880 598\n"
    "600 shot world-menu\n"
    "650 shot balloon-travel\n"
    "810 shot fake-neighbour\n";

class HudGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GameState* state = GetCurrentState();
        auto* town = dynamic_cast<game::GS_Shire*>(state);
        auto* world = dynamic_cast<game::GS_World*>(state);
        auto* balloon = dynamic_cast<game::GS_BalloonTravel*>(state);
        if (const auto* loading = dynamic_cast<game::GS_Loading*>(state);
            loading != nullptr && frames > kTravelFrame && loaded.empty())
            loaded = loading->GetMapName();
        const std::string screen = town != nullptr      ? "town " + std::to_string(town->GetVisitMode())
                                   : world != nullptr   ? "world"
                                   : balloon != nullptr ? "balloon " + balloon->GetMapName()
                                                        : "";
        if (!screen.empty() && (screens.empty() || screens.back() != screen)) screens.push_back(screen);
        if (frames == kReturningFrame && town != nullptr) {
            if (CPlayer* player = CPlayer::GetInstance())
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
            // data/tables/tasktemplate.json: task 1079 is of the world-menu kind.
            if (CQuestManager* quests = CQuestManager::GetInstance()) quests->HighlightTask(kWorldTask, true);
        }
        auto* hud = world != nullptr ? dynamic_cast<game::CWorldGui*>(world->GetWorldHud()) : nullptr;
        if (frames == kWorldFrame && hud != nullptr) {
            hudShown = game::GUIStack::GetInstance()->Contains(hud);
            promotionShown = hud->IsPromotionShown();
            menuSparkle = game::CWorldGui::IsMenuHighlighted();
            float button[4] = {0.0f, 0.0f, 0.0f, 0.0f};
            if (hud->GetLayout() != nullptr)
                hud->GetLayout()->GetElementRect(game::CWorldGui::kMenuButton, button);
            sparkleAtButton = hud->GetHighlightX() == button[0] + button[2] / 2.0f &&
                              hud->GetHighlightY() == button[1] + button[3] / 2.0f && button[2] > 0.0f;
        }
        if (frames == kMenuFrame && hud != nullptr) {
            menuShown = game::GUIStack::GetInstance()->Contains(hud->GetMenu());
            menuSparkleAfterOpening = game::CWorldGui::IsMenuHighlighted();
            giftsSparkle = game::CWorldMenuGui::IsGiftsHighlighted();
        }
        if (frames == kTravelFrame && world != nullptr) world->TravelToSpecialIsland(5);
        if (frames == kFrames - 1 && town != nullptr) {
            const game::CGameMap* map = game::CGameMap::GetInstance();
            townName = map != nullptr ? map->GetTownName() : "";
        }
    }
    static inline int frames = 0;
    static inline std::vector<std::string> screens;
    static inline bool hudShown = false, promotionShown = true, menuShown = false;
    static inline bool menuSparkle = false, sparkleAtButton = false, menuSparkleAfterOpening = true,
                       giftsSparkle = false;
    static inline std::string loaded, townName;
};

TEST(WorldHudRun, TheWorldHudOpensItsMenuAndTheBalloonCarriesThePlayerToANeighbour) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string shot = std::string(LARK_SHOT_DIR) + "/world-hud-run.png";
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 10, shot, user, LARK_DATA_DIR, script, [] {
                  Game::Services services;
                  services.isNetworkReachable = [] { return true; };
                  return larktest::WithServices(std::make_unique<HudGame>(), services);
              }));
    EXPECT_TRUE(HudGame::hudShown);
    EXPECT_FALSE(HudGame::promotionShown);
    EXPECT_TRUE(HudGame::menuShown) << "the world HUD's menu button";
    EXPECT_TRUE(HudGame::menuSparkle) << "the quest's guidance";
    EXPECT_TRUE(HudGame::sparkleAtButton);
    EXPECT_FALSE(HudGame::menuSparkleAfterOpening);
    EXPECT_TRUE(HudGame::giftsSparkle);
    EXPECT_EQ(HudGame::screens,
              (std::vector<std::string>{"town 0", "world", "balloon fake_friend_0", "town 2"}));
    EXPECT_EQ(HudGame::loaded, "fake_friend_0");
    EXPECT_EQ(HudGame::townName, "Willowmere") << "data/towns/fake_friend_0.json";

    std::vector<int> actions;
    for (const Json::Value& event : larktest::LastRunRecords().events) {
        if (event["type"].asInt() == game::GS_World::kNavigationEvent)
            actions.push_back(event["data"]["action"].asInt());
    }
    EXPECT_EQ(actions, (std::vector<int>{game::CShireHudGui::kMenuCode, game::CShireMenuGui::kFriendWorldCode,
                                         game::CWorldGui::kMenuCode}));

    // The HUD's blue menu button; its menu's parchment panel with four blue
    // entries above it; the promotion's yellow nowhere.
    const larktest::Colour blue{51, 86, 140}, parchment{240, 226, 192}, promotion{225, 188, 79};
    const larktest::Shot hud(std::string(LARK_SHOT_DIR) + "/world-hud.png");
    ASSERT_TRUE(hud.Valid());
    EXPECT_GT(hud.Count(812, 568, 948, 628, blue, 20), 4000);
    EXPECT_LT(hud.Count(12, 568, 148, 628, promotion, 20), 100);
    EXPECT_LT(hud.Count(780, 284, 940, 548, blue, 20), 1000) << "the menu is closed";
    const larktest::Shot menu(std::string(LARK_SHOT_DIR) + "/world-menu.png");
    ASSERT_TRUE(menu.Valid());
    for (int row = 0; row < 4; ++row) {
        const int top = 284 + 68 * row;
        EXPECT_GT(menu.Count(780, top, 940, top + 60, blue, 20), 4000) << "entry " << row;
    }
    EXPECT_GT(menu.Count(772, 232, 948, 560, parchment, 24), 3000);
    EXPECT_GT(menu.Count(812, 568, 948, 628, blue, 20), 4000) << "the HUD stays under its menu";
    // The sparkles (data/sprites/tutorial_arrow.json, animations 2 and 3): on
    // the menu button until the menu opens, then on the gifts entry.
    const larktest::Colour menuSparkle{255, 221, 102}, giftsSparkle{255, 238, 170};
    EXPECT_GT(hud.Count(850, 570, 910, 626, menuSparkle, 8), 150);
    EXPECT_LT(menu.Count(850, 570, 910, 626, menuSparkle, 8), 20);
    EXPECT_GT(menu.Count(830, 355, 890, 410, giftsSparkle, 8), 150);

    // The balloon screen: the travel background's sea over the whole screen,
    // the balloon at two thirds of the width and half the height at scale
    // 1.0 (960 pixels wide), the connecting text's ink at (20, 20).
    const larktest::Colour sea{119, 153, 187}, balloonRed{204, 85, 68}, ink{27, 82, 138};
    const larktest::Shot balloon(std::string(LARK_SHOT_DIR) + "/balloon-travel.png");
    ASSERT_TRUE(balloon.Valid());
    EXPECT_GT(balloon.Count(0, 60, 960, 160, sea), 90000);
    EXPECT_GT(balloon.Count(600, 270, 680, 370, balloonRed, 16), 1500);
    EXPECT_LT(balloon.Count(0, 270, 560, 370, balloonRed, 16), 50)
        << "the balloon stands right of the middle";
    EXPECT_GT(balloon.Count(20, 20, 175, 45, ink, 24), 40);
    const larktest::Colour grass{84, 147, 63};
    const larktest::Shot neighbour(std::string(LARK_SHOT_DIR) + "/fake-neighbour.png");
    ASSERT_TRUE(neighbour.Valid());
    EXPECT_GT(neighbour.Count(0, 0, 960, 640, grass, 30), 150000);
}

// A state over the town for one update: the town resumes under it after.
struct Cover : game::GameState {
    void ResumeState() override {}
    void UpdateState() override { PopState(true); }
    void RenderState() override {}
};

// data/gui/level55.json: the panel's menu button at (812, 568)-(948, 628).
constexpr int kIslandFrame = 380;
constexpr int kPanelFrame = 420;
constexpr int kPanelMenuFrame = 470;
constexpr int kPanelFrames = 480;
constexpr const char* kPanelScript =
    "420 shot minigame-panel\n"
    "430 down 1 880 598\n"
    "432 up 1 880 598\n"
    "470 shot minigame-menu\n";

class PanelGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        auto* town = dynamic_cast<game::GS_Shire*>(GetCurrentState());
        game::CGameMap* map = game::CGameMap::GetInstance();
        if (frames == kIslandFrame && town != nullptr && map != nullptr) {
            if (CPlayer* player = CPlayer::GetInstance())
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
            map->SetIsland(map->GetIslandIndex(), game::GS_Shire::kMinigameIslandKind);
            GetStateMachine()->PushState(new Cover());
        }
        if (frames == kPanelFrame && town != nullptr) {
            game::CGui* panel = town->GetMinigamePanelWindow();
            panelShown = panel != nullptr && game::GUIStack::GetInstance()->Contains(panel) &&
                         dynamic_cast<game::CMenuPanelGui*>(panel) != nullptr;
            hudShown = game::GUIStack::GetInstance()->Contains(town->GetHudWindow());
        }
        if (frames == kPanelMenuFrame && town != nullptr) {
            auto* panel = dynamic_cast<game::CMenuPanelGui*>(town->GetMinigamePanelWindow());
            menuShown = panel != nullptr && panel->IsSubWindowOpen();
            paused = map != nullptr && map->IsPaused();
        }
    }
    static inline int frames = 0;
    static inline bool panelShown = false, hudShown = true, menuShown = false, paused = false;
};

TEST(WorldHudRun, OnAMinigameIslandThePanelOpensThePauseMenuAndDarkensTheTown) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kPanelScript;
    const std::string shot = std::string(LARK_SHOT_DIR) + "/minigame-panel-run.png";
    ASSERT_EQ(0, larktest::RunScripted(kPanelFrames, 10, shot, dir / "user", LARK_DATA_DIR, script,
                                       [] { return larktest::WithServices(std::make_unique<PanelGame>()); }));
    EXPECT_TRUE(PanelGame::panelShown);
    EXPECT_FALSE(PanelGame::hudShown) << "the panel stands in for the HUD";
    EXPECT_TRUE(PanelGame::menuShown) << "the panel's menu button";
    EXPECT_TRUE(PanelGame::paused);
    std::vector<int> actions;
    for (const Json::Value& event : larktest::LastRunRecords().events) {
        if (event["type"].asInt() == game::CMenuPanelGui::kButtonEvent)
            actions.push_back(event["data"]["action"].asInt());
    }
    EXPECT_EQ(actions, std::vector<int>{game::CMenuPanelGui::kMenuCode});

    const larktest::Colour blue{51, 86, 140};
    const larktest::Shot panel(std::string(LARK_SHOT_DIR) + "/minigame-panel.png");
    const larktest::Shot menu(std::string(LARK_SHOT_DIR) + "/minigame-menu.png");
    ASSERT_TRUE(panel.Valid());
    ASSERT_TRUE(menu.Valid());
    EXPECT_GT(panel.Count(812, 568, 948, 628, blue, 20), 4000) << "the panel's button";
    // The town's grass under the darkening: black at alpha 112 over it.
    const larktest::Colour grass{85, 153, 68}, darkened{48, 86, 38};
    EXPECT_GT(panel.Count(0, 80, 960, 560, grass, 8), 20000);
    EXPECT_GT(menu.Count(0, 80, 960, 560, darkened, 8), 4 * panel.Count(0, 80, 960, 560, darkened, 8));
    EXPECT_LT(menu.Count(0, 80, 960, 560, grass, 8), 500);
}

}  // namespace
