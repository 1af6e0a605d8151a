// The game's own alert box in a headless run of the program: the splash's
// storage alert shows over the splash, and the scripted input presses it.
// Its own binary: one program run per process.

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/alerts/AlertPresenter.h"
#include "renderer/gl/GLCalls.h"

namespace {

// The game, with the colour in the middle of the alert box's left edge read
// back in the first frame the alert box shows, and in the last frame.
class WatchedGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        platform::AlertPresenter* alerts = platform::GetScriptedAlertTarget();
        const bool showing = alerts != nullptr && alerts->IsShowing();
        if (showing && shownFrame < 0) {
            shownFrame = renderCount;
            shown = Pixel();
        }
        if (!showing && shownFrame >= 0 && goneFrame < 0) goneFrame = renderCount;
        last = Pixel();
    }
    // 60 pixels in, half way down a 512 x 384 frame (rows bottom first).
    static std::array<int, 3> Pixel() {
        unsigned char rgba[4] = {};
        kesto::video::gl::ReadPixels(60, 192, 1, 1, kesto::video::gl::RGBA, kesto::video::gl::UNSIGNED_BYTE,
                                     rgba);
        return {rgba[0], rgba[1], rgba[2]};
    }
    static inline int shownFrame = -1;
    static inline int goneFrame = -1;
    static inline std::array<int, 3> shown{};
    static inline std::array<int, 3> last{};
};

// The splash's storage alert on a cold start with too little storage: a tap
// on the splash brings it in the game's own alert box over the splash; the
// scripted input presses its button and the splash shows again.
TEST(GameStart, TheStorageAlertShowsInTheGamesAlertBoxAndScriptedInputPressesIt) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string script = dir / "input.txt";
    std::ofstream(script) << "2 down 1 100 100\n4 up 1 100 100\n9 alert 0\n";
    const app::ApplicationFactory factory = [] {
        Game::Services services;
        services.hasFreeStorage = [](std::uint64_t) { return false; };
        return larktest::WithServices(std::make_unique<WatchedGame>(), services);
    };
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", "14", "--size", "512x384", "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        factory));

    // Shown after the tap's release, gone after the scripted press.
    EXPECT_GE(WatchedGame::shownFrame, 4);
    EXPECT_LT(WatchedGame::shownFrame, 9);
    EXPECT_GE(WatchedGame::goneFrame, 9);
    const int box[3] = {0xf4, 0xee, 0xdc};     // the alert box
    const int splash[3] = {0x2f, 0x66, 0x90};  // data/sprites/splash.json, frame 1
    for (int k = 0; k < 3; ++k) {
        EXPECT_NEAR(box[k], WatchedGame::shown[k], 12) << "channel " << k;
        EXPECT_NEAR(splash[k], WatchedGame::last[k], 12) << "channel " << k;
    }
}

}  // namespace
