// The town name entry in a headless run of the program: from an empty user
// folder the own town comes up; a scripted tap on the info bar's town name
// opens the name window holding the current name, typed text (the script's
// text line, through the device keyboard) goes after it, and OK on a name
// over 24 bytes shows the too-long popup (the window hides itself under it). Both screenshots are kept beside
// the test binary and read back. Its own binary: one program run per
// process.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "app/Keyboard.h"
#include "game/application/Game.h"
#include "larkhollow/ShellKeyboard.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The layouts' text colour (data/gui/level10.json) and the popup's backdrop.
const Colour kInk{0x40, 0x20, 0x10};
const Colour kPaper{0xf0, 0xe0, 0xc0};

TEST(NameEntryRun, TheInfoBarOpensTheNameWindowAndATooLongNameGetsItsPopup) {
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/name-too-long.png";
    const std::string windowPath = std::string(LARK_SHOT_DIR) + "/name-window.png";
    std::remove(windowPath.c_str());
    const std::string script = dir / "input.txt";
    // The own town is up after about 400 frames. data/gui/level19.json: the
    // town name at (340, 2, 146 x 24); data/gui/level10.json: the OK zone at
    // (664, 322, 172 x 60). "My Town" and the typed text make 38 bytes.
    std::ofstream(script) << "430 down 1 413 14\n432 up 1 413 14\n"
                          << "450 text Oakby Hollow upon the Larkwater\n"
                          << "466 shot name-window\n"
                          << "470 down 1 750 352\n472 up 1 750 352\n";
    std::unique_ptr<app::CDeviceKeyboard> device;
    game::ShellKeyboard keyboard;
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", "500", "--draw-every", "8", "--size",
                                         "960x640", "--screenshot", shotPath.c_str(), "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        [&device, &keyboard] {
                                            Game::Services services;
                                            services.createKeyboard = [&device] {
                                                device = std::make_unique<app::CDeviceKeyboard>(960, 640, 1);
                                            };
                                            services.keyboard = &keyboard;
                                            return larktest::WithServices(std::make_unique<Game>(), services);
                                        }));
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsActive()) << "OK hid the keyboard";

    const Shot window(windowPath);
    ASSERT_TRUE(window.Valid());
    // The typed name in the name text (304, 82, 172 x 60), the title and the
    // description's right end, which the popup leaves uncovered.
    EXPECT_GT(window.Count(304, 82, 476, 142, kInk, 40), 20) << "typed name";
    EXPECT_GT(window.Count(484, 82, 656, 142, kInk, 40), 20) << "title";
    EXPECT_GT(window.Count(780, 62, 836, 142, kInk, 40), 5) << "description";

    const Shot popup(shotPath);
    ASSERT_TRUE(popup.Valid());
    // data/gui/level68.json: the popup's backdrop and its text.
    EXPECT_GT(popup.Count(200, 140, 760, 500, kPaper, 30), 100000) << "popup";
    EXPECT_GT(popup.Count(240, 220, 720, 290, kInk, 40), 50) << "popup text";
}

}  // namespace
