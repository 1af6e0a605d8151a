// The parts the program wires into the game session, watched from inside a
// headless run over the demo town with the same real forms the program
// gives (larkhollow/main.cpp): the town map and its state answer the game,
// the shop guides and hides the flying icons while it covers the town, the
// back key closes it, and the buildings find their spells.
// Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/core/BuildingServices.h"
#include "game/core/Game.h"
#include "game/map/BuildingActions.h"
#include "game/map/ElementScreens.h"
#include "game/map/GameMap.h"
#include "game/rewards/FlyingIconManager.h"
#include "game/states/GS_MarketWindowState.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// The own town shows by refresh 420 on a cold start; the script opens the
// shop through the info bar's coin button and closes it by the back key.
constexpr int kTownFrame = 425;
constexpr int kShopFrame = 448;
constexpr int kClosedFrame = 460;
constexpr int kFrames = 462;
constexpr int kCottage = 2003;
// data/tables/spell.json: spell 1 finishes a construction (kind 1) of type 1.
constexpr int kSpell = 1;
constexpr const char* kScript =
    "430 down 1 70 12\n"
    "432 up 1 70 12\n"
    "450 key back\n";

game::TownMapServices g_map;
game::TownGuiServices g_gui;

game::GS_MarketWindowState* Shop(game::GameState* state) {
    for (int depth = 0; state != nullptr && depth < 4; ++depth) {
        if (auto* shop = dynamic_cast<game::GS_MarketWindowState*>(state)) return shop;
        auto* composite = dynamic_cast<game::CompositeGameState*>(state);
        state = composite != nullptr ? composite->GetCurrentSubState() : nullptr;
    }
    return nullptr;
}

bool IconsHidden() {
    const game::CFlyingIconManager* icons = game::CFlyingIconManager::GetInstance();
    return icons != nullptr && icons->IsHidden();
}

class WiredGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kTownFrame) {
            townState = g_map.HasTownState();
            subStateType = g_map.GetTownSubStateType();
            population = g_map.GetPopulation();
            if (const game::CGameMap* map = game::CGameMap::GetInstance())
                recordPopulation = map->GetTownRecord().GetPopulation();
            game::SSpellInfo found;
            if (game::GetBuildingActions().FindSpell(kSpell, found)) spell = found;
            screensFound = game::GetElementScreens().FindSpell(kSpell, screensKind, screensTarget);
        }
        if (frames == kShopFrame) {
            game::GS_MarketWindowState* shop = Shop(GetCurrentState());
            shopOpen = shop != nullptr;
            hiddenUnderShop = IconsHidden();
            if (shop != nullptr) shop->GuideToItem(kCottage);
            guided = GetGuidedItemId();
        }
        if (frames == kClosedFrame) {
            shopClosed = Shop(GetCurrentState()) == nullptr;
            hiddenAfter = IconsHidden();
        }
    }

    static inline int frames = 0;
    static inline bool townState = false;
    static inline int subStateType = -1;
    static inline int population = -1;
    static inline int recordPopulation = -2;
    static inline bool shopOpen = false;
    static inline bool hiddenUnderShop = false;
    static inline int guided = -1;
    static inline bool shopClosed = false;
    static inline bool hiddenAfter = true;
    static inline game::SSpellInfo spell;
    static inline bool screensFound = false;
    static inline int screensKind = -1;
    static inline int screensTarget = -1;
};

TEST(Wiring, TheTownMapTheShopAndTheBuildingsAnswerTheGameInARun) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    game::GameBuildingActions actions;
    game::GameElementScreens screens;
    game::SetBuildingActions(&actions);
    game::SetElementScreens(&screens);
    const std::string frames = std::to_string(kFrames);
    const int code = larktest::RunInProcess(
        {"--headless", "--frames", frames.c_str(), "--draw-every", "60", "--size", "960x640", "--user-dir",
         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
        [] {
            Game::Services services;
            services.map = &g_map;
            services.gui = &g_gui;
            return larktest::WithServices(std::make_unique<WiredGame>(), services);
        });
    game::SetElementScreens(nullptr);
    game::SetBuildingActions(nullptr);
    ASSERT_EQ(code, 0);

    {
        SCOPED_TRACE("the town map and its state");
        EXPECT_TRUE(WiredGame::townState);
        EXPECT_EQ(WiredGame::subStateType, game::kStateTypeIdleTool);
        EXPECT_GT(WiredGame::population, 0) << "the demo town's houses";
        EXPECT_EQ(WiredGame::population, WiredGame::recordPopulation);
    }
    {
        SCOPED_TRACE("the shop over the town, closed by the back key");
        ASSERT_TRUE(WiredGame::shopOpen);
        EXPECT_TRUE(WiredGame::hiddenUnderShop) << "the flying icons show under the shop";
        EXPECT_EQ(WiredGame::guided, kCottage) << "the game does not see the shop's guided item";
        EXPECT_TRUE(WiredGame::shopClosed) << "the back key left the shop open";
        EXPECT_FALSE(WiredGame::hiddenAfter) << "the flying icons stayed hidden";
    }
    {
        SCOPED_TRACE("the buildings' spells");
        EXPECT_EQ(WiredGame::spell.kind, 1);
        EXPECT_EQ(WiredGame::spell.targetType, 1);
        EXPECT_TRUE(WiredGame::screensFound);
        EXPECT_EQ(WiredGame::screensKind, 1);
        EXPECT_EQ(WiredGame::screensTarget, 1);
    }
}

}  // namespace
