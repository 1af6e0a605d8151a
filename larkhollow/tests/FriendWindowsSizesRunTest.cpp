// The gift grid, the friend window and the social block warning as the
// program draws them over the demo town on a wide screen (1136 x 640) and a
// tablet (1024 x 768): five gifts a row, the locked ones with their lock
// sprites, the friend window without a logged-in network (its send button
// hidden, its "nobody yet" cell shown), the warning with its OK button; the
// places read from the layouts on that screen. The screenshots are kept and
// read back. One program run per process.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "game/application/Game.h"
#include "game/application/TableManagers.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/online/friends/SelectFriendGui.h"
#include "game/online/friends/SelectGiftGui.h"
#include "game/online/notices/BlockGui.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::sns::CBlockGui;
using game::sns::CSelectFriendGui;
using game::sns::CSelectGiftGui;
using larktest::Colour;
using larktest::Shot;

// Drives three windows through one headless run and judges them by counting coloured pixels in
// saved pictures. SizesGame::Frame works by frame number: it opens each window in turn and stores
// the places of its elements in static members, since the test has no handle on the game object
// that the factory creates inside the run. RunAndCheck writes an input script that takes each
// picture 20 frames after its window opens, at 420, 450 and 480, then compares the pictures with
// the stored rectangles. Moving one of these frame numbers means moving the script's shots too.
constexpr int kGiftFrame = 400, kFriendFrame = 430, kWarningFrame = 460, kFrames = 490;

// A rectangle in screen pixels: x, y, width, height.
struct Rect {
    // GetElementRect fills the four values in place. A rectangle that the run never fills stays
    // zero and covers no pixels.
    float r[4] = {};
};

class SizesGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        // Counted after the base class has run, so a step for frame 400 acts once the 400th game
        // frame is over and its window first takes part in frame 401.
        ++frames;
        game::GUIStack* stack = game::GUIStack::GetInstance();
        // Without a shown town no gift window is made. The two later steps that open windows
        // depend on the one before, so they are skipped as well, and perRow stays 0.
        if (frames == kGiftFrame && larktest::ShownTown(GetCurrentState()) != nullptr) {
            CSelectGiftGui::Gifts gifts;
            for (const auto& [id, gift] : CFreeGiftManager::GetInstance()->GetItems()) gifts.push_back(gift);
            giftWindow = std::make_unique<CSelectGiftGui>(std::move(gifts), nullptr, nullptr);
            // The static unique_ptr keeps the window and the stack gets only a raw pointer, so the
            // window has to leave the stack before it is destroyed.
            giftWindow->SetOwnership(game::WindowOwnership::kOwner);
            stack->AddGui(giftWindow.get());
            perRow = giftWindow->GetGiftsPerRow();
            game::GUILayout* layout = game::GUIMgr::GetInstance()->GetLayout(CSelectGiftGui::kLayout);
            layout->GetElementRect(giftWindow->GetColumnElement(), column.r);
            // Turns distances given in layout units into screen pixels when the test works out
            // where the gift cells are.
            scale = layout->GetScale();
        }
        if (frames == kFriendFrame && giftWindow != nullptr) {
            // Taken off first, so that the friend window does not share the next picture with the
            // gift grid.
            stack->RemoveGui(giftWindow.get());
            friendWindow = std::make_unique<CSelectFriendGui>(GetSession(), nullptr, nullptr);
            friendWindow->SetOwnership(game::WindowOwnership::kOwner);
            stack->AddGui(friendWindow.get());
            game::GUILayout* layout = game::GUIMgr::GetInstance()->GetLayout(CSelectFriendGui::kLayout);
            layout->GetElementRect(CSelectFriendGui::kSend, send.r);
            layout->GetElementRect(CSelectFriendGui::kSelectAll, selectAll.r);
            layout->GetElementRect(friendWindow->GetSelectedCellElement(), selectedCells.r);
        }
        if (frames == kWarningFrame && friendWindow != nullptr) {
            stack->RemoveGui(friendWindow.get());
            CBlockGui::GetInstance().Show(false);
        }
        // Read one frame after Show, when a whole game frame has run with the warning open.
        if (frames == kWarningFrame + 1) {
            game::GUIMgr::GetInstance()->GetLayout(CBlockGui::kLayout)->GetElementRect(CBlockGui::kOk, ok.r);
        }
        // The windows are destroyed while the game still runs, with one frame left. Left to the
        // static pointers, they would go only at process exit, after the game.
        if (frames == kFrames - 1) {
            CBlockGui::GetInstance().Close();
            friendWindow.reset();
            giftWindow.reset();
        }
    }

    static inline int frames = 0;
    static inline unsigned perRow = 0;
    static inline float scale = 1.0f;
    static inline Rect column, send, selectAll, selectedCells, ok;
    static inline std::unique_ptr<CSelectGiftGui> giftWindow;
    static inline std::unique_ptr<CSelectFriendGui> friendWindow;
};

// The name prefixes every picture, which keeps the files of the two sizes apart in the shared
// folder. The function returns void because the ASSERT macros need that; a failed one leaves only
// this function, which is the last step of each test.
void RunAndCheck(const std::string& size, const std::string& name) {
    SizesGame::frames = 0;
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shot = std::string(LARK_SHOT_DIR) + "/" + name + "-run.png";
    const std::string script = dir / "input.txt";
    // The temporary stream closes at the end of this statement, so the script is complete on disk
    // before the run reads it.
    std::ofstream(script) << "420 shot " << name << "-gifts\n450 shot " << name << "-friends\n480 shot "
                          << name << "-warning\n";
    const std::string frames = std::to_string(kFrames);
    ASSERT_EQ(
        0, larktest::RunInProcess({"--headless", "--frames", frames.c_str(), "--draw-every", "10", "--size",
                                   size.c_str(), "--screenshot", shot.c_str(), "--user-dir", user.c_str(),
                                   "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                  [] { return larktest::WithServices(std::make_unique<SizesGame>()); }));
    // Also stops here when the town did not show in time, as perRow is then 0 and the column
    // rectangle was never read.
    ASSERT_EQ(SizesGame::perRow, 5u) << "five gifts a row";

    // select_gift_ui.json: the gift faces, the lock sprites of the three
    // locked gifts; the one row sits at the list's end (210 below its start).
    const Colour face{0xf4, 0xe4, 0xc0}, lock{0x50, 0x50, 0x50};
    const Shot gifts(std::string(LARK_SHOT_DIR) + "/" + name + "-gifts.png");
    ASSERT_TRUE(gifts.Valid());
    const float s = SizesGame::scale;
    const int x0 = static_cast<int>(SizesGame::column.r[0]),
              y0 = static_cast<int>(SizesGame::column.r[1] + 210 * s);
    // At scale 1 the cells start at x0, x0 + 150, x0 + 300 and so on.
    const int cell = static_cast<int>(150 * s);
    // The box is 136 x 192, about 26,100 pixels, so under a third of it has to show the face
    // colour; the gift's picture and text may cover the rest.
    EXPECT_GT(gifts.Count(x0 + 7, y0 + 4, x0 + 143, y0 + 196, face, 12), 8000) << "the unlocked gift";
    EXPECT_LT(gifts.Count(x0 + 96, y0 + 20, x0 + 144, y0 + 76, lock, 12), 50) << "no lock on it";
    // Gifts 1 to 3 are the locked ones. At scale 1 their lock boxes start at x0 + 246, x0 + 396
    // and x0 + 546, each 48 x 56 or 2,688 pixels.
    for (int c = 1; c < 4; ++c) {
        const int x = x0 + c * cell + 96;
        EXPECT_GT(gifts.Count(x, y0 + 20, x + 48, y0 + 76, lock, 12), 1000) << "lock of gift " << c;
    }
    EXPECT_LT(gifts.Count(x0 + 4 * cell + 7, y0 + 4, x0 + 4 * cell + 143, y0 + 196, face, 12), 50)
        << "four gifts: the fifth cell empty";

    // Turns x, y, width and height into the two corners that Count takes: 100, 50, 200, 60 is
    // counted from (100, 50) to (300, 110).
    const auto count = [](const Shot& picture, const Rect& rect, const Colour& colour) {
        return picture.Count(static_cast<int>(rect.r[0]), static_cast<int>(rect.r[1]),
                             static_cast<int>(rect.r[0] + rect.r[2]), static_cast<int>(rect.r[1] + rect.r[3]),
                             colour, 12);
    };
    const Shot friends(std::string(LARK_SHOT_DIR) + "/" + name + "-friends.png");
    ASSERT_TRUE(friends.Valid());
    // The layout still gives the hidden button's place, so its absence shows as a near-zero count
    // of its blue there.
    EXPECT_LT(count(friends, SizesGame::send, Colour{0x1b, 0x52, 0x8a}), 100) << "no send button";
    EXPECT_GT(count(friends, SizesGame::selectAll, Colour{0x2f, 0x7e, 0x44}), 4000) << "select all";
    EXPECT_GT(count(friends, SizesGame::selectedCells, Colour{0xc0, 0xb0, 0x90}), 8000) << "nobody yet";

    const Shot warning(std::string(LARK_SHOT_DIR) + "/" + name + "-warning.png");
    ASSERT_TRUE(warning.Valid());
    EXPECT_GT(count(warning, SizesGame::ok, Colour{0x2f, 0x7e, 0x44}), 8000) << "the OK button";
}

TEST(FriendWindowsSizesRun, OnAWideScreen) {
    LARK_TEST_SET_ONLY();
    RunAndCheck("1136x640", "wide");
}

TEST(FriendWindowsSizesRun, OnATablet) {
    LARK_TEST_SET_ONLY();
    RunAndCheck("1024x768", "tablet");
}

}  // namespace
