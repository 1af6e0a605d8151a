// The town name entry in headless runs of the program: from an empty user
// folder the own town comes up; a scripted tap on the info bar's town name
// opens the name popup holding the current name, and typed text (the
// script's text line, through the device keyboard) goes after it. OK on a
// name that fits keeps it with the town (larktool dumps the saved town); OK
// on one over 24 bytes shows the too-long popup (the name popup hides
// itself under it). The screenshots are kept beside the test binary and
// read back. Its own binary: one program run per case.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/Keyboard.h"
#include "game/application/Game.h"
#include "larkhollow/ShellKeyboard.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/ProgramRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The layouts' text colour (data/gui/level10.json) and the popups' paper.
const Colour kInk{0x40, 0x20, 0x10};
const Colour kPaper{0xf0, 0xe0, 0xc0};

// The own town is up after about 400 frames. data/gui/level19.json: the
// town name at (340, 2, 146 x 24); data/gui/level10.json: the OK zone at
// (380, 370, 200 x 60).
std::string Script(const std::string& typed, const std::string& shot) {
    return "430 down 1 413 14\n432 up 1 413 14\n450 text " + typed + "\n466 shot " + shot +
           "\n470 down 1 480 400\n472 up 1 480 400\n";
}

// Runs the program over `user` with the script; the device keyboard it made is kept.
void RunProgram(const kesto_test::TempDir& dir, const std::string& user, const std::string& script,
                std::unique_ptr<app::CDeviceKeyboard>& device) {
    const std::string scriptPath = dir / "input.txt";
    std::ofstream(scriptPath) << script;
    // Named shots go beside the last frame's.
    const std::string last = std::string(LARK_SHOT_DIR) + "/name-entry-last.png";
    game::ShellKeyboard keyboard;
    ASSERT_EQ(0, larktest::RunScripted(500, 8, last, user, LARK_DATA_DIR, scriptPath, [&device, &keyboard] {
                  Game::Services services;
                  services.createKeyboard = [&device] {
                      device = std::make_unique<app::CDeviceKeyboard>(960, 640, 1);
                  };
                  services.keyboard = &keyboard;
                  return larktest::WithServices(std::make_unique<Game>(), services);
              }));
}

using larktest::ReadText;

TEST(NameEntryRun, TheInfoBarOpensTheNamePopupAndTheTypedNameIsSavedWithTheTown) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string popupPath = std::string(LARK_SHOT_DIR) + "/name-popup.png";
    std::remove(popupPath.c_str());
    std::unique_ptr<app::CDeviceKeyboard> device;
    RunProgram(dir, user, Script("shire", "name-popup"), device);
    ASSERT_NE(device, nullptr);
    EXPECT_FALSE(device->IsActive()) << "OK hid the keyboard";

    const Shot popup(popupPath);
    ASSERT_TRUE(popup.Valid());
    // The name in its field (290, 270, 380 x 56), the title and the description.
    EXPECT_GT(popup.Count(290, 270, 670, 326, kInk, 40), 40) << "typed name";
    EXPECT_GT(popup.Count(250, 145, 710, 195, kInk, 40), 40) << "title";
    EXPECT_GT(popup.Count(250, 200, 710, 260, kInk, 40), 40) << "description";
    EXPECT_GT(popup.Count(230, 130, 730, 460, kPaper, 30), 50000) << "frame";

    // The town saved with the name.
    const std::string dump = dir / "town.json";
    larktest::ProgramRun tool;
    ASSERT_TRUE(larktest::Start({LARKTOOL_EXE, "town", "dump", user + "/documents/gamemap1"}, dump, tool));
    ASSERT_EQ(larktest::Finish(tool), 0) << ReadText(dump);
    EXPECT_NE(ReadText(dump).find("\"TownName\" : \"My Townshire\""), std::string::npos) << ReadText(dump);
}

TEST(NameEntryRun, ANameOverTwentyFourBytesGetsTheTooLongPopup) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/name-too-long.png";
    std::remove(shotPath.c_str());
    std::unique_ptr<app::CDeviceKeyboard> device;
    // "My Town" and eighteen narrow letters: 25 bytes that fit the field.
    RunProgram(dir, user, Script("iiiiiiiiiiiiiiiiii", "name-typed") + "490 shot name-too-long\n", device);
    ASSERT_NE(device, nullptr);

    const Shot popup(shotPath);
    ASSERT_TRUE(popup.Valid());
    // data/gui/level68.json: the popup's backdrop and its text.
    EXPECT_GT(popup.Count(200, 140, 760, 500, kPaper, 30), 100000) << "popup";
    EXPECT_GT(popup.Count(240, 220, 720, 290, kInk, 40), 50) << "popup text";
}

}  // namespace
