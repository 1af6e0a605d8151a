// The player info bar over the demo town in a headless run of the program:
// from an empty user folder the own town comes up with the bar (avatar, town
// name, population, level, the experience and energy bars, the coin and ruby
// balances); a scripted tap on the bar's level shows the energy popup. The
// screenshot is kept and read back. Its own binary: one program run per
// process.

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

#include "game/application/Game.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// Colours of data/sprites/hud_ui.json and avatars.json; white text.
const Colour kEnergyFill{0x40, 0xc0, 0x60};
const Colour kCoin{0xf0, 0xc0, 0x30};
const Colour kRuby{0xe0, 0x30, 0x50};
const Colour kVillager{0xd8, 0xa0, 0x70};  // avatar 50001, the default
const Colour kWhite{255, 255, 255};

TEST(InfoBarShot, TheOwnTownShowsTheBarWithItsAvatarAndTheEnergyPopup) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // Kept beside the test binary for a look.
    const std::string shotPath = std::string(LARK_SHOT_DIR) + "/infobar.png";
    const std::string script = dir / "input.txt";
    // The own town is up after about 400 frames; the level (element 36)
    // only shows the popup.
    std::ofstream(script) << "430 down 1 514 35\n432 up 1 514 35\n";
    // Only the screenshot is read: the run draws every 8th frame and the last two.
    ASSERT_EQ(0, larktest::RunInProcess({"--headless", "--frames", "470", "--draw-every", "8", "--size",
                                         "960x640", "--screenshot", shotPath.c_str(), "--user-dir",
                                         user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str()},
                                        [] { return larktest::WithServices(std::make_unique<Game>()); }));

    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(960, shot.width);
    // data/gui/level19.json: the balances at the top left, the coin's
    // amount near (50, 10) where reward icons end.
    EXPECT_GT(shot.Count(16, 1, 36, 21, kCoin), 100) << "coin icon";
    EXPECT_GT(shot.Count(146, 1, 166, 21, kRuby), 30) << "ruby icon";
    EXPECT_GT(shot.Count(40, 0, 140, 22, kWhite, 40), 20) << "coin balance";
    EXPECT_GT(shot.Count(170, 0, 260, 22, kWhite, 40), 10) << "ruby balance";
    // The default avatar, fitted into its box.
    EXPECT_GT(shot.Count(270, 3, 334, 67, kVillager), 1000) << "avatar";
    EXPECT_GT(shot.Count(340, 2, 486, 26, kWhite, 40), 20) << "town name";
    EXPECT_GT(shot.Count(340, 26, 486, 46, kWhite, 40), 5) << "population";
    EXPECT_GT(shot.Count(490, 2, 538, 32, Colour{0xff, 0xe0, 0x70}, 40), 10) << "level";
    // Both bars on their tracks; a new player has no experience in the level
    // and full energy: the whole energy bar.
    const Colour track{0x20, 0x28, 0x30};
    EXPECT_GT(shot.Count(562, 4, 686, 24, track), 1000) << "experience bar";
    EXPECT_EQ(shot.Count(564, 6, 684, 22, Colour{0xe8, 0xb8, 0x30}), 0) << "no experience yet";
    EXPECT_GT(shot.Count(564, 30, 684, 46, kEnergyFill), 1000) << "energy bar";
    // The popup under the bar's right end: experience total, energy and "Energy full".
    EXPECT_GT(shot.Count(534, 116, 714, 146, kWhite, 40), 20) << "energy over its cap";
    EXPECT_GT(shot.Count(534, 146, 714, 174, Colour{0xc8, 0xf0, 0xff}, 40), 20) << "energy full text";
}

}  // namespace
