// The program's cold start on the headless host from an empty user folder:
// after the splash the first loading shows the splash picture with the
// progress bar and the loading text, read back from a screenshot; the intro
// town and then the player's own town are loaded, and the own town's frame
// shows the town's elements on its land under the plain HUD windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "game/application/Game.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/TownWindows.h"
#include "game/states/GS_Loading.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// Runs the program headless for `frames` display refreshes (512 x 384 unless
// given) from the user folder, with a screenshot of the last frame; the
// frames before it are drawn every 16th only.
struct HeadlessRun {
    HeadlessRun(const kesto_test::TempDir& dir, const std::string& user, int frames, const char* name,
                const char* size = "512x384")
        : HeadlessRun(dir / name, user, frames, size) {}
    // `verbose`: the log shows its info lines (the loadings' on standard error).
    HeadlessRun(std::string path, const std::string& user, int frames, const char* size, bool verbose = false)
        : shot(std::move(path)) {
        const std::string count = std::to_string(frames);
        std::vector<const char*> args{"--headless", "--frames", count.c_str(),  "--draw-every", "16",
                                      "--size",     size,       "--screenshot", shot.c_str(),   "--user-dir",
                                      user.c_str(), "--data",   LARK_DATA_DIR};
        if (verbose) args.push_back("--verbose");
        result =
            larktest::RunInProcess(args, [] { return larktest::WithServices(std::make_unique<Game>()); });
    }
    std::string shot;
    int result = -1;
};

TEST(ColdLoad, TheFirstLoadingShowsTheSplashPictureWithTheBarAndTheLoadingText) {
    const kesto_test::TempDir dir;
    // Two seconds of splash at 60 frames a second, then into the 700 ms the
    // first loading holds its screen. (One program run per process.)
    const HeadlessRun loading(dir, dir / "user", 150, "loading.png");
    ASSERT_EQ(0, loading.result);
    const Shot shot(loading.shot);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(512, shot.width);

    // The 4:3 screen shows the tablet frame of the splash picture.
    const Colour tablet{0x2f, 0x66, 0x90};  // data/sprites/splash.json, frame 1
    EXPECT_TRUE(shot.Near(30, 30, tablet));
    // The bar's empty pieces sit in the lowest fifteenth of the screen; the
    // white loading text is centred on the bar, low enough to pass under
    // the labels of the placeholder pieces.
    const Colour empty{0x22, 0x22, 0x33};  // data/sprites/productionicons.json, animations 47 to 49
    const int barTop = 384 - 384 / 15 - 2;
    EXPECT_GT(shot.Count(0, barTop, 512, 384, empty), 500) << "no progress bar";
    EXPECT_EQ(shot.Count(0, 0, 512, barTop - 40, empty), 0) << "bar colour elsewhere";
    const Colour white{255, 255, 255};
    const int textTop = (barTop + 384) / 2;
    // The splash picture has no white there.
    EXPECT_EQ(shot.Count(156, textTop - 150, 356, textTop - 130, white, 80), 0);
    EXPECT_GT(shot.Count(156, textTop, 356, 384, white, 80), 50) << "no loading text";
}

// The screen rectangles of a shipped window layout's sized elements on a
// width x height screen.
std::vector<std::array<float, 4>> LayoutRects(int number, float width, float height) {
    game::LayoutScreen::SetCurrent(game::LayoutScreen::For(width, height, 1.0f));
    std::ifstream file(std::string(LARK_DATA_DIR) + "/gui/level" + std::to_string(number) + ".layers",
                       std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    kesto::stream::MemoryStream stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()),
                                       kesto::String());
    game::GUILayout layout;
    std::vector<std::array<float, 4>> rects;
    if (bytes.empty() || !layout.Load(stream)) return rects;
    for (int e = 0; e < layout.GetElementCount(); ++e) {
        float r[4];
        if (layout.GetElementRect(e, r)) rects.push_back({r[0], r[1], r[2], r[3]});
    }
    game::LayoutScreen::ResetForTests();
    return rects;
}

// The share of an outline's pixels (sampled along the middle of each side's
// stroke) that have the colour.
double OutlineShare(const Shot& shot, const std::array<float, 4>& r, Colour c) {
    const float half = game::PlainWindowColours::kOutline / 2.0f;
    const int x0 = static_cast<int>(r[0] + half), y0 = static_cast<int>(r[1] + half);
    const int x1 = static_cast<int>(r[0] + r[2] - half), y1 = static_cast<int>(r[1] + r[3] - half);
    if (x0 < 0 || y0 < 0 || x1 >= shot.width || y1 >= shot.height || x1 <= x0 || y1 <= y0) return 0.0;
    int hits = 0;
    int total = 0;
    for (int x = x0; x <= x1; ++x) {
        hits += (shot.Near(x, y0, c) ? 1 : 0) + (shot.Near(x, y1, c) ? 1 : 0);
        total += 2;
    }
    for (int y = y0; y <= y1; ++y) {
        hits += (shot.Near(x0, y, c) ? 1 : 0) + (shot.Near(x1, y, c) ? 1 : 0);
        total += 2;
    }
    return static_cast<double>(hits) / total;
}

Colour FromArgb(std::uint32_t argb) {
    return {static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF),
            static_cast<int>(argb & 0xFF)};
}

// From an empty user folder: the first loading brings the sample town with
// the intro story, whose end loads the player's own town: two loadings
// finish. The own town's frame, at 1024 x 768 (a tablet's 4:3): the camera
// opens over the demo town's land, its elements are drawn over the terrain,
// and the plain HUD and shortcut windows stand at their layouts'
// rectangles. The screenshot stays in the test's output folder.
TEST(ColdLoad, AColdStartLoadsTheIntroTownThenShowsTheOwnTownUnderItsHud) {
    const kesto_test::TempDir dir;
    testing::internal::CaptureStderr();
    const HeadlessRun run(std::string(LARK_TEST_OUTPUT_DIR) + "/own-town.png", dir / "user", 400, "1024x768",
                          true);
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(0, run.result);
    std::vector<std::size_t> loaded;
    for (std::size_t at = out.find("INFO: successfully loaded"); at != std::string::npos;
         at = out.find("INFO: successfully loaded", at + 1))
        loaded.push_back(at);
    ASSERT_EQ(loaded.size(), 2u) << out;
    // The first made the intro town with its story, before the second.
    const std::size_t story = out.find("introscript.xml");
    ASSERT_NE(story, std::string::npos);
    EXPECT_LT(story, loaded[1]);

    const Shot shot(run.shot);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(1024, shot.width);

    // The demo town's three elements (data/towns/defaultisomap.json), in their
    // placeholder colours (data/sprites/deco_fountain.json, prod_lemonade.json,
    // deco_rose_arch.json), each a disc of 96 pixels across.
    const struct {
        const char* name;
        Colour colour;
    } elements[] = {{"fountain", {0xc0, 0x50, 0x4d}},
                    {"lemonade stand", {0x80, 0x64, 0xa2}},
                    {"rose arch", {0x9b, 0xbb, 0x59}}};
    for (const auto& element : elements) {
        EXPECT_GT(shot.Count(0, 0, 1024, 768, element.colour, 10), 2000) << element.name << " not drawn";
    }
    // The town's land under the middle of the screen: owned grass, not the
    // empty frame (data/terrain/atlases/map_tiles_grass.json, lighter when owned).
    const Colour grass{0x5a, 0x9a, 0x3c};
    EXPECT_GT(shot.Count(312, 234, 712, 534, grass, 24), 20000) << "no land in the middle";

    // Each shown plain window has an element whose outline lies whole at its
    // layout's rectangle, in the window's colour (the player status is the
    // info bar's own window).
    using L = game::TownWindowLayouts;
    using C = game::PlainWindowColours;
    const struct {
        int layout;
        std::uint32_t colour;
    } windows[] = {{L::kHudTablet, C::kHud}, {L::kShortcutTablet, C::kShortcut}};
    for (const auto& window : windows) {
        const std::vector<std::array<float, 4>> rects = LayoutRects(window.layout, 1024.0f, 768.0f);
        ASSERT_FALSE(rects.empty()) << "layout " << window.layout;
        double best = 0.0;
        for (const std::array<float, 4>& r : rects)
            best = std::max(best, OutlineShare(shot, r, FromArgb(window.colour)));
        EXPECT_GT(best, 0.9) << "layout " << window.layout << " not at its rectangles";
    }
}

}  // namespace
