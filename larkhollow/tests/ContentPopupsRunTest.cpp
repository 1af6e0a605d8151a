// The restart notice and the new-content popup in a headless run of the
// program, over the own town of a player at level 4 past the tutorial: once
// the town shows, the game's restart-pending flag is set (as the town's
// content-pack prompts set it when installed packs wait); the idle tool
// raises the notice, its accept reloads the data at the next frame, and back
// in the town the new-content popup offers the shop's new items with the
// content-pack popup table's newest entry; its help button opens the shop.
// Both screenshots are kept and read back.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "game/application/ContentPopupsGui.h"
#include "game/application/Game.h"
#include "game/gui/GUIStack.h"
#include "game/player/MarketCategories.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

constexpr int kRestartFrame = 260;
constexpr int kNoticeShotFrame = 290;
// The notice's accept (data/gui/level7.json).
constexpr int kAcceptFrame = 300;
constexpr int kNewContentShotFrame = 640;
// The new-content popup's help (data/gui/level6.json).
constexpr int kShopFrame = 650;
constexpr int kFrames = 700;
constexpr int kCottage = 2003;

bool Shown(int layout) {
    return game::GUIStack::HasInstance() && game::GUIStack::GetInstance()->FindGuiByLayout(layout) != nullptr;
}

class ContentGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        const bool town = larktest::ShownTown(GetCurrentState()) != nullptr;
        if (frames == kRestartFrame) {
            townBeforeRestart = town;
            restartPending = true;
        }
        if (Shown(game::CLimitedRestartPopupGui::kLayoutIndex) && noticeFrame < 0) noticeFrame = frames;
        if (frames > kAcceptFrame && !town && reloadFrame < 0) reloadFrame = frames;
        // The reloaded tables' new items: the cottage, as a store catalogue
        // would tag it (an offline run lays none over the shop).
        CMarketNewCategory* fresh = CMarketNewCategory::GetInstance();
        if (frames > kAcceptFrame && fresh != nullptr && fresh->IndexOf(kCottage) < 0) fresh->Add(kCottage);
        if (Shown(game::CNewContentPopupGui::kLayoutIndex) && newContentFrame < 0) newContentFrame = frames;
        if (frames == kFrames - 1) shopOpen = larktest::FindShop(GetCurrentState()) != nullptr;
    }
    static inline int frames = 0;
    static inline bool townBeforeRestart = false;
    static inline int noticeFrame = -1;
    static inline int reloadFrame = -1;
    static inline int newContentFrame = -1;
    static inline bool shopOpen = false;
};

TEST(ContentPopupsRun, TheRestartNoticeReloadsAndTheNewContentPopupOpensTheShop) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    ASSERT_TRUE(larktest::CopyPreparedUser(LARK_RATE_USER_DIR, user));
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kNoticeShotFrame << " shot restart-notice\n"
                          << kAcceptFrame << " down 1 620 440\n"
                          << kAcceptFrame + 2 << " up 1 620 440\n"
                          << kNewContentShotFrame << " shot new-content\n"
                          << kShopFrame << " down 1 620 490\n"
                          << kShopFrame + 2 << " up 1 620 490\n";
    ASSERT_EQ(0, larktest::RunScripted(
                     kFrames, 16, std::string(LARK_SHOT_DIR) + "/content-popups-run.png", user, LARK_DATA_DIR,
                     script, [] { return larktest::WithServices(std::make_unique<ContentGame>()); }));
    ASSERT_TRUE(ContentGame::townBeforeRestart) << "the own town shows first";
    EXPECT_EQ(ContentGame::noticeFrame, kRestartFrame + 1) << "the idle tool's next update raises it";
    // The release is read in the step after it came; the reload runs the step after that.
    EXPECT_EQ(ContentGame::reloadFrame, kAcceptFrame + 4) << "the frame after the accept";
    EXPECT_GT(ContentGame::newContentFrame, ContentGame::reloadFrame);
    EXPECT_LT(ContentGame::newContentFrame, kNewContentShotFrame);
    EXPECT_TRUE(ContentGame::shopOpen) << "help opens the shop";

    // Both popups: their light frame, the green accept or help button and the
    // blue later button, over the dimmed town.
    const Colour frame{0xf0, 0xe0, 0xc0}, green{0x60, 0xa0, 0x40}, blue{0x50, 0x80, 0xb0};
    const Shot notice(std::string(LARK_SHOT_DIR) + "/restart-notice.png");
    ASSERT_TRUE(notice.Valid());
    EXPECT_GT(notice.Count(180, 140, 780, 400, frame, 8), 100000) << "no notice frame";
    EXPECT_GT(notice.Count(220, 180, 740, 360, Colour{0x40, 0x20, 0x10}, 24), 300) << "no notice text";
    EXPECT_GT(notice.Count(520, 410, 720, 470, green, 8), 8000) << "no accept button";
    EXPECT_GT(notice.Count(240, 410, 440, 470, blue, 8), 8000) << "no later button";
    const Shot offer(std::string(LARK_SHOT_DIR) + "/new-content.png");
    ASSERT_TRUE(offer.Valid());
    EXPECT_GT(offer.Count(180, 90, 780, 440, frame, 8), 100000) << "no popup frame";
    EXPECT_GT(offer.Count(220, 105, 740, 155, Colour{0x40, 0x20, 0x10}, 24), 200) << "no title";
    EXPECT_GT(offer.Count(520, 460, 720, 520, green, 8), 8000) << "no help button";
    EXPECT_GT(offer.Count(240, 460, 440, 520, blue, 8), 8000) << "no later button";
}

}  // namespace
