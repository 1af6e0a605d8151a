// From the demo town to the world map and back in a headless run of the
// program: scripted taps on the HUD's menu button and the menu bar's
// friend-world entry take the town to the world map; there, with the network up and no friend cached, a
// scripted tap on the random-friend island opens the add-friends popup, which is closed; a tap on the dream
// island loads its sample town after the balloon travel screen's second, the town host's return-to-world call
// from there (the plain friend-town window has no way back yet) returns to the world map and a tap on the own
// island goes home. Screenshots of the world map, the popup and both towns are kept beside the test binary
// and read back. Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/gui/GUIStack.h"
#include "game/gui/ShireHudGui.h"
#include "game/gui/ShireMenuGui.h"
#include "game/gui/WorldGui.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/player/Player.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_World.h"
#include "game/world/HexGrid.h"
#include "game/world/WorldGrid.h"
#include "larkhollow/tests/CaptionPoint.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/RunTracking.h"
#include "larkhollow/tests/Screenshot.h"
#include "larkhollow/tests/WorldCells.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// The own town shows by refresh 230 on a cold start, the world map about 55
// refreshes after the friend-world entry's tap. The world camera starts over the own island:
// the dream island's cell (5, 18) at (776, 591), the own island's (3, 16) at
// (517, 377) on a 960 x 640 screen.
constexpr int kReturningFrame = 380;
constexpr int kMenuFrame = 410;
constexpr int kWorldShotFrame = 540;
constexpr int kPopupFrame = 590;
constexpr int kSampleLeaveFrame = 880;
constexpr int kFrames = 1120;
constexpr float kRandomX = 776.0f, kRandomY = 164.0f;
constexpr float kDreamX = 776.0f, kDreamY = 591.0f;
constexpr float kHomeX = 517.0f, kHomeY = 377.0f;
// data/gui/level31.json (the HUD: the menu button at the bottom right) and
// level29.json (the menu bar: the friend-world entry at (896, 294)). The
// random-friend island with no friend cached opens the add-friends popup;
// its second button (data/gui/level18.json, "cancel"), tapped on its
// caption, closes it.
std::string Script() {
    return "385 down 1 896 568\n"
           "387 up 1 896 568\n"
           "415 down 1 896 294\n"
           "417 up 1 896 294\n"
           "540 shot world-map\n"
           "560 down 1 776 164\n"
           "562 up 1 776 164\n"
           "590 shot add-friends\n" +
           larktest::TapAt(600, larktest::CaptionCentre("level18.json", "second_caption")) +
           "620 down 1 776 591\n"
           "622 up 1 776 591\n"
           "860 shot sample-town\n"
           "1020 down 1 517 377\n"
           "1022 up 1 517 377\n"
           "1110 shot home-town\n";
}

class TripGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::GameState* state = GetCurrentState();
        auto* town = dynamic_cast<game::GS_Shire*>(state);
        const bool inWorld = dynamic_cast<game::GS_World*>(state) != nullptr;
        const std::string screen = town != nullptr ? "town " + std::to_string(town->GetVisitMode())
                                   : inWorld       ? "world"
                                                   : "";
        if (!screen.empty() && (screens.empty() || screens.back() != screen)) screens.push_back(screen);
        if (frames == kReturningFrame && town != nullptr) {
            // A returning player: the tutorial holds neither the menu's
            // entries nor the islands' taps.
            if (CPlayer* player = CPlayer::GetInstance())
                player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        }
        if (frames == kMenuFrame && town != nullptr)
            menuOpen = town->GetHud() != nullptr && town->GetHud()->IsMenuOpen();
        if (frames == kWorldShotFrame && inWorld) {
            random = larktest::CellPoint(5, 14);
            dream = larktest::CellPoint(5, 18);
            home = larktest::CellPoint(3, 16);
            hudShown = game::GUIStack::GetInstance()->FindGuiByLayout(game::CWorldGui::kLayout) != nullptr;
            for (const auto& music : game::SoundMgr::GetInstance()->GetMusicList())
                worldMusic.push_back(music.name.c_str());
        }
        if (frames == kPopupFrame && inWorld) {
            const auto* world = static_cast<game::GS_World*>(state);
            popupShown = world->GetAddFriendsPopup() != nullptr &&
                         world->GetCurrentSubState() == world->GetAddFriendsPopup();
        }
        if (frames == kSampleLeaveFrame && town != nullptr && town->GetVisitMode() == 2)
            session->townHost.RequestReturnToWorld();
    }
    static inline int frames = 0;
    static inline std::vector<std::string> screens;
    static inline kesto::core::Vector2f random{0.0f, 0.0f};
    static inline kesto::core::Vector2f dream{0.0f, 0.0f};
    static inline kesto::core::Vector2f home{0.0f, 0.0f};
    static inline bool menuOpen = false;
    static inline bool hudShown = false;
    static inline std::vector<std::string> worldMusic;
    static inline bool popupShown = false;
};

TEST(WorldTripRun, FromTheTownToTheWorldMapToTheDreamIslandAndHome) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/world-trip-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << Script();
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "16",
                                         "--size", "960x640", "--screenshot", shot.c_str(), "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        [] {
                                            static larktest::PlayingEngine engine;
                                            Game::Services services;
                                            services.isNetworkReachable = [] { return true; };
                                            services.soundEngine = &engine;
                                            return larktest::WithServices(std::make_unique<TripGame>(),
                                                                          services);
                                        }));
    // The script taps where the islands are.
    EXPECT_NEAR(TripGame::random.x, kRandomX, 2.0f);
    EXPECT_NEAR(TripGame::random.y, kRandomY, 2.0f);
    EXPECT_NEAR(TripGame::dream.x, kDreamX, 2.0f);
    EXPECT_NEAR(TripGame::dream.y, kDreamY, 2.0f);
    EXPECT_NEAR(TripGame::home.x, kHomeX, 2.0f);
    EXPECT_NEAR(TripGame::home.y, kHomeY, 2.0f);
    EXPECT_TRUE(TripGame::menuOpen) << "the HUD's menu button";
    EXPECT_TRUE(TripGame::hudShown);
    EXPECT_EQ(TripGame::worldMusic, std::vector<std::string>{"music_world.mpc"});
    EXPECT_TRUE(TripGame::popupShown);
    EXPECT_EQ(TripGame::screens, (std::vector<std::string>{"town 0", "world", "town 2", "world", "town 0"}));

    std::vector<int> actions;
    for (const Json::Value& event : larktest::LastRunRecords().events) {
        if (event["type"].asInt() == game::GS_World::kNavigationEvent)
            actions.push_back(event["data"]["action"].asInt());
    }
    EXPECT_EQ(actions, (std::vector<int>{game::CShireHudGui::kMenuCode, game::CShireMenuGui::kFriendWorldCode,
                                         game::GS_World::kRandomFriendCode,
                                         game::GS_World::kSpecialIslandCode, game::GS_World::kHomeCode}));

    // The world map's sea under its islands, with the HUD's menu button
    // (bottom right) and no promotion button (bottom left: the program's
    // store is not available); the towns' grass.
    const larktest::Colour sea{119, 153, 187}, menu{51, 86, 140}, promotion{225, 188, 79}, grass{84, 147, 63};
    const larktest::Shot world(std::string(LARK_SHOT_DIR) + "/world-map.png");
    ASSERT_TRUE(world.Valid());
    EXPECT_GT(world.Count(0, 0, 960, 640, sea), 20000) << "clouds drift over part of it";
    EXPECT_GT(world.Count(812, 568, 948, 628, menu, 20), 4000);
    EXPECT_LT(world.Count(12, 568, 148, 628, promotion, 20), 100);
    // The own island's name plate (data/sprites/hud_ui.json, frame 74) around
    // (517, 328): the player's level is drawn in its level zone, right of the
    // name, so part of that zone is ink on the plate.
    const larktest::Colour plate{240, 226, 192};
    EXPECT_GT(world.Count(420, 312, 614, 344, plate, 16), 4000);
    const int levelZone = world.Count(577, 312, 609, 344, plate, 16);
    EXPECT_GT(levelZone, 32 * 32 / 2);
    EXPECT_LT(levelZone, 32 * 32 - 20) << "the level in its zone";
    for (const char* name : {"sample-town", "home-town"}) {
        const larktest::Shot town(std::string(LARK_SHOT_DIR) + "/" + name + ".png");
        ASSERT_TRUE(town.Valid()) << name;
        EXPECT_GT(town.Count(0, 0, 960, 640, grass, 30), 150000) << name;
        EXPECT_LT(town.Count(0, 0, 960, 640, sea), 1000) << name;
    }
}

}  // namespace
