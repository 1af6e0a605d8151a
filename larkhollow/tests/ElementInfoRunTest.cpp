// The town's two windows over the map in headless runs of the program. The
// element information window: the opening of a first day in the demo town
// (scripts/town-day.txt: the shop, the cottage, its placement, two build
// taps and the population achievement's popup the cottage's inhabitants
// bring, closed), then a tap on the cottage while it produces; the window shows
// beside it with the cottage's progress and the price of finishing it now,
// and the screenshot shows its panel, its bar and its completion button.
// The land expansion popup: a returning player taps an offered block twice;
// the popup stays over the dimmed town.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <utility>

#include "game/application/Game.h"
#include "game/gui/ElementInfoGui.h"
#include "game/gui/ExpansionPopupGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/player/Player.h"
#include "game/states/GS_DefaultToolState.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kCottage = 2003;
// The cottage produces from about refresh 975 to 1275; the tap lands inside.
constexpr int kTapFrame = 1100;
constexpr int kSeenFrame = 1118;
constexpr int kFrames = 1124;

// The script's opening up to the achievement popup's close, then the tap on the cottage.
std::string Script() {
    std::string script = larktest::ScriptOpening(std::string(LARK_SCRIPT_DIR) + "/town-day.txt");
    script += std::to_string(kTapFrame) + " down 1 480 440\n";
    script += std::to_string(kTapFrame + 2) + " up 1 480 440\n";
    script += std::to_string(kSeenFrame) + " shot info\n";
    return script;
}

class InfoGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames != kSeenFrame) return;
        const game::CElementInfoGUI* window = game::CElementInfoGUI::GetCurrent();
        onStack = window != nullptr && game::GUIStack::GetInstance()->Contains(window);
        if (window == nullptr) return;
        const game::CMapElement* element = window->GetElement();
        templateId = element != nullptr ? element->GetTemplateId() : -1;
        price = window->GetInfo().skipCost;
        timed = !window->GetInfo().visitors;
        const game::GUILayout* layout = window->GetLayout();
        panelX = static_cast<int>(layout->GetOffsetX());
        panelY = static_cast<int>(layout->GetOffsetY());
    }

    static inline int frames = 0;
    static inline bool onStack = false;
    static inline int templateId = -1;
    static inline int price = -1;
    static inline bool timed = false;
    static inline int panelX = -1;
    static inline int panelY = -1;
};

TEST(ElementInfoRun, ATapOnTheProducingCottageShowsItsInformationWindow) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << Script();
    const std::string last = std::string(LARK_SHOT_DIR) + "/info-last.png";
    ASSERT_EQ(0, larktest::RunScripted(kFrames, 16, last, dir / "user", LARK_DATA_DIR, script,
                                       [] { return larktest::WithServices(std::make_unique<InfoGame>()); }));
    ASSERT_TRUE(InfoGame::onStack) << "no information window by refresh " << kSeenFrame;
    EXPECT_EQ(InfoGame::templateId, kCottage);
    EXPECT_TRUE(InfoGame::timed);
    EXPECT_EQ(InfoGame::price, 1) << "under ten minutes left";

    // The panel (data/sprites/elementinfo.json, drawn in RGBA 4444), 260 x 200
    // from its origin: cream, with the timer bar (productionicons 41-46) and
    // the green completion button.
    const larktest::Shot shot(std::string(LARK_SHOT_DIR) + "/info.png");
    ASSERT_TRUE(shot.Valid());
    const int x = InfoGame::panelX, y = InfoGame::panelY;
    ASSERT_GE(x, 0);
    ASSERT_LE(x + 260, shot.width);
    ASSERT_GE(y, 0);
    ASSERT_LE(y + 200, shot.height);
    EXPECT_GT(shot.Count(x, y, x + 260, y + 200, larktest::Colour{0xee, 0xee, 0xcc}, 12), 15000) << "panel";
    // The bar's dark back and orange fill, where the panel is cream.
    int bar = 0;
    for (int by = y + 68; by < y + 88; ++by) {
        for (int bx = x + 20; bx < x + 240; ++bx) {
            const larktest::Colour c = shot.At(bx, by);
            bar += c.g < 0xee - 60 ? 1 : 0;
        }
    }
    EXPECT_GT(bar, 2500) << "bar";
    EXPECT_GT(shot.Count(x + 30, y + 118, x + 230, y + 182, larktest::Colour{0x44, 0xaa, 0x55}, 16), 6000)
        << "completion button";
}

// The own town shows by refresh 420; then the player is past the tutorial
// and the camera stands over the middle of an offered block.
constexpr int kReadyFrame = 440;
constexpr int kFirstTap = 450, kSecondTap = 470, kPopupFrame = 500, kExpansionFrames = 504;

class ExpansionGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        if (frames == kReadyFrame) Prepare();
        if (block.first < 0) return;
        const game::CIsoRenderer* iso = game::CGameMap::GetInstance()->GetIsoRenderer();
        for (int tap : {kFirstTap, kSecondTap}) {
            if (frames != tap && frames != tap + 2) continue;
            // The block's middle on the screen.
            const kesto::core::Vector2f p = iso->TileToIso(block.first + 10, block.second + 10);
            const int x = static_cast<int>(iso->GetOriginX() + iso->GetZoom() * p.x);
            const int y = static_cast<int>(iso->GetOriginY() + iso->GetZoom() * p.y);
            tapped = {x, y};
            if (frames == tap) OnTouchPressed(1, x, y);
            if (frames == tap + 2) OnTouchReleased(1, x, y);
        }
        if (frames == kPopupFrame) {
            const auto* popup = dynamic_cast<const game::CExpansionPopupGui*>(
                game::GUIStack::GetInstance()->FindGuiByLayout(game::CExpansionPopupGui::kLayout));
            shown = popup != nullptr;
            coins = popup != nullptr ? popup->GetCoinPrice() : -1;
            rubies = popup != nullptr ? popup->GetRubyPrice() : -1;
            if (const CPlayer* player = CPlayer::GetInstance())
                game::CExpansionPopupGui::PriceExpansion(player->GetRecord().GetExpansionCount(),
                                                         expectedCoins, expectedRubies);
        }
    }

    static inline int frames = 0;
    static inline std::pair<int, int> block{-1, -1};
    static inline std::pair<int, int> tapped{-1, -1};
    static inline bool shown = false;
    static inline int coins = -1;
    static inline int rubies = -1;
    static inline int expectedCoins = -2;
    static inline int expectedRubies = -2;

private:
    void Prepare() {
        game::CGameMap* map = game::CGameMap::GetInstance();
        CPlayer* player = CPlayer::GetInstance();
        if (map == nullptr || player == nullptr) return;
        player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
        for (int row = -20; row < 60 && block.first < 0; row += 20) {
            for (int column = -20; column < 60 && block.first < 0; column += 20) {
                int x = 0, y = 0;
                game::GS_DefaultToolState::GetBlockCorner(column, row, x, y);
                if (game::GS_DefaultToolState::IsBlockOffered(x, y)) block = {x, y};
            }
        }
        if (block.first < 0) return;
        game::CMapCamera& view = *map->GetCamera();
        view.SetZoom(1.0f);
        view.SetPosition(map->GetIsoRenderer()->TileToIso(block.first + 10, block.second + 10));
        view.UpdateDrawables();
    }
};

// Mean brightness (r + g + b) of the shot's rectangle.
double Brightness(const larktest::Shot& shot, int x0, int y0, int x1, int y1) {
    double sum = 0.0;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x) {
            const larktest::Colour c = shot.At(x, y);
            sum += c.r + c.g + c.b;
        }
    return sum / ((x1 - x0) * (y1 - y0));
}

TEST(ExpansionRun, TwoTapsOnAnOfferedBlockKeepThePopupOverTheDimmedTown) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kFirstTap << " shot before-expansion\n" << kPopupFrame << " shot expansion\n";
    const std::string last = std::string(LARK_SHOT_DIR) + "/expansion-last.png";
    ASSERT_EQ(0, larktest::RunScripted(kExpansionFrames, 16, last, dir / "user", LARK_DATA_DIR, script, [] {
                  return larktest::WithServices(std::make_unique<ExpansionGame>());
              }));
    ASSERT_GE(ExpansionGame::block.first, 0) << "no block offered beside the demo town's land";
    ASSERT_TRUE(ExpansionGame::shown) << "no popup after two taps at " << ExpansionGame::tapped.first << ", "
                                      << ExpansionGame::tapped.second;
    // The next expansion's prices for the player's count so far.
    EXPECT_EQ(ExpansionGame::coins, ExpansionGame::expectedCoins);
    EXPECT_EQ(ExpansionGame::rubies, ExpansionGame::expectedRubies);
    EXPECT_GT(ExpansionGame::coins, 0);

    // Layout 10 (data/gui/level11.json): the cream panel with the green coins
    // and red rubies buttons; around it the town, dimmed.
    const larktest::Shot before(std::string(LARK_SHOT_DIR) + "/before-expansion.png");
    const larktest::Shot popup(std::string(LARK_SHOT_DIR) + "/expansion.png");
    ASSERT_TRUE(before.Valid() && popup.Valid());
    EXPECT_GT(popup.Count(250, 220, 710, 290, larktest::Colour{0xf4, 0xe6, 0xc4}, 8), 20000) << "panel";
    EXPECT_GT(popup.Count(280, 310, 460, 430, larktest::Colour{0x4c, 0xaf, 0x50}, 8), 10000) << "coins";
    EXPECT_GT(popup.Count(500, 310, 680, 430, larktest::Colour{0xd0, 0x30, 0x48}, 8), 10000) << "rubies";
    const double lit = Brightness(before, 0, 120, 220, 600);
    const double dimmed = Brightness(popup, 0, 120, 220, 600);
    EXPECT_LT(dimmed, lit * 0.7) << "the town is not dimmed";
    EXPECT_GT(dimmed, lit * 0.4) << "the town is covered";
}

}  // namespace
