// The element information window in a headless run of the program: the
// opening of a first day in the demo town (scripts/town-day.txt: the shop,
// the cottage, its placement and two build taps), then a tap on the cottage
// while it produces. The window shows beside it with the cottage's progress
// and the price of finishing it now; the screenshot shows its panel, its
// bar and its completion button.

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/gui/ElementInfoGui.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/map/MapElement.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

constexpr int kCottage = 2003;
// The cottage produces from about refresh 975 to 1275; the tap lands inside.
constexpr int kTapFrame = 1100;
constexpr int kSeenFrame = 1118;
constexpr int kFrames = 1124;

// The script's opening up to its second build tap, then the tap on the cottage.
std::string Script() {
    std::ifstream file(std::string(LARK_SCRIPT_DIR) + "/town-day.txt");
    std::string script;
    std::string line;
    while (std::getline(file, line)) {
        if (line.rfind("wait", 0) == 0) break;
        script += line + "\n";
    }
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

}  // namespace
