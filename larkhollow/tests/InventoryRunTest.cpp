// The inventory window in a headless run of the program over the demo town,
// from a user folder holding a decoration, a building, a gemstone and a
// potion: a scripted tap on the info bar's avatar opens the window on its
// avatars tab, a tap on the tab bar's third button shows the stored items
// (the gemstone, the decoration, the building, padded to three rows of
// three); a tap on the lower part of the lowest tab, as the 3:2 screen draws
// it, selects that tab. The screenshots are kept beside the test binary and
// read back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/states/InventoryGui.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/InventoryWindow.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kOpenFrame = 500;
constexpr int kItemsFrame = 540;
constexpr int kLowestFrame = 600;
constexpr int kFrames = 610;
// The day's reward window's OK (data/gui/level8.json); data/gui/level19.json:
// the avatar box; level27.json: tabs 150 x 84 every 90 from (12, 16), drawn on
// this 3:2 screen at 0.87 of that from (12, 25) every 78, each tapped 6
// pixels above its drawn bottom, where its name leaves the background free.
constexpr const char* kScript =
    "440 down 1 524 482\n"
    "442 up 1 524 482\n"
    "470 down 1 302 35\n"
    "472 up 1 302 35\n"
    "510 down 1 130 249\n"
    "512 up 1 130 249\n"
    "558 shot inventory-items\n"
    "570 down 1 130 484\n"
    "572 up 1 130 484\n"
    "598 shot inventory-lowest-tab\n";

class InventoryGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        game::CInventoryGui* window = larktest::ShownInventory(*this);
        if (frames == kOpenFrame && window != nullptr) {
            openedOn = window->GetTab();
            onStack = game::GUIStack::GetInstance()->Contains(window);
        }
        if (frames == kItemsFrame && window != nullptr) {
            itemsTab = window->GetTab();
            for (const auto& cell : window->GetItemCells()) order.push_back(cell->GetItemId());
            slots = window->GetSlotCount();
        }
        if (frames == kLowestFrame && window != nullptr) lowestTab = window->GetTab();
    }

    static inline int frames = 0;
    static inline int openedOn = -1;
    static inline bool onStack = false;
    static inline int itemsTab = -1;
    static inline std::vector<int> order;
    static inline int slots = 0;
    static inline int lowestTab = -1;
};

TEST(InventoryRun, TheAvatarOpensTheInventoryWhoseItemsTabShowsTheStoredItems) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    std::filesystem::create_directories(user);
    std::filesystem::copy(LARK_INVENTORY_USER_DIR, user + "/documents",
                          std::filesystem::copy_options::recursive);
    const std::string shot = std::string(LARK_SHOT_DIR) + "/inventory-run.png";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kScript;
    const std::string frames = std::to_string(kFrames);
    game::CInventoryGui::ResetLastPosition();
    ASSERT_EQ(
        0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "16", "--size",
                                   "960x640", "--screenshot", shot.c_str(), "--user-dir", user.c_str(),
                                   "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                  [] { return larktest::WithServices(std::make_unique<InventoryGame>()); }));
    EXPECT_EQ(InventoryGame::openedOn, 0) << "the avatar opens the avatars tab";
    EXPECT_TRUE(InventoryGame::onStack);
    EXPECT_EQ(InventoryGame::itemsTab, 2) << "the tab bar's tap";
    // The gemstone (an inventory item), the decoration, the building; the potion has its own tab.
    EXPECT_EQ(InventoryGame::order, (std::vector<int>{4511, 1001, 2001}));
    EXPECT_EQ(InventoryGame::slots, 9);

    const Shot picture(std::string(LARK_SHOT_DIR) + "/inventory-items.png");
    ASSERT_TRUE(picture.Valid());
    // data/sprites/inventory_ui.json: three cells in the first row, six empty slots below.
    const Colour cell{0xf0, 0xe2, 0xc0};
    const Colour empty{0x34, 0x44, 0x4f};
    for (int column = 0; column < 3; ++column) {
        const int x = 196 + 230 * column;
        EXPECT_GT(picture.Count(x, 104, x + 218, 268, cell, 12), 8000) << "cell " << column;
        EXPECT_GT(picture.Count(x, 450, x + 218, 614, empty, 12), 8000) << "empty slot " << column;
    }
    // The title and the tab's name in white over the backdrop.
    const Colour white{255, 255, 255};
    EXPECT_GT(picture.Count(330, 10, 630, 50, white, 40), 50) << "the title";
    EXPECT_GT(picture.Count(190, 60, 490, 94, white, 40), 30) << "the tab's name";
    // The selected tab's background, under the tap too.
    const Colour selected{0xc8, 0xa8, 0x60};
    EXPECT_GT(picture.Count(20, 190, 135, 250, selected, 12), 3000) << "the items tab";
    EXPECT_GT(picture.Count(124, 243, 140, 254, selected, 12), 120) << "the tapped part";

    EXPECT_EQ(InventoryGame::lowestTab, 5) << "the lowest tab's lower part";
    const Shot lowest(std::string(LARK_SHOT_DIR) + "/inventory-lowest-tab.png");
    ASSERT_TRUE(lowest.Valid());
    EXPECT_GT(lowest.Count(20, 420, 135, 489, selected, 12), 3000) << "the gifts tab";
    EXPECT_GT(lowest.Count(124, 478, 140, 489, selected, 12), 120) << "the tapped part";
    EXPECT_EQ(lowest.Count(20, 190, 135, 250, selected, 12), 0) << "the items tab no longer selected";
}

}  // namespace
