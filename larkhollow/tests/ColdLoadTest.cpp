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
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/StoryWindows.h"
#include "game/gui/TownWindows.h"
#include "game/states/GS_Loading.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// The runs' clock (ms since 1970): fixed, so the town's walkers and quest
// givers, drawn from the generator it seeds, stand where they stood before.
constexpr const char* kStartTime = "1800000000000";
// The story's run: its quest givers stand clear of the demo town's elements.
constexpr const char* kStoryStartTime = "1700000000000";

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
                                      user.c_str(), "--data",   LARK_DATA_DIR,  "--start-time", kStartTime};
        if (verbose) args.push_back("--verbose");
        result =
            larktest::RunInProcess(args, [] { return larktest::WithServices(std::make_unique<Game>()); });
    }
    std::string shot;
    int result = -1;
};

TEST(ColdLoad, TheFirstLoadingShowsTheSplashPictureWithTheBarAndTheLoadingText) {
    LARK_TEST_SET_ONLY();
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
    // data/sprites/productionicons.json, animations 47 to 49: #2b2b33 on a
    // 4444 page, drawn at their own height.
    const Colour empty{0x33, 0x33, 0x33};
    const int barTop = 384 - 384 / 15 - 2;
    EXPECT_GT(shot.Count(0, barTop, 512, 384, empty), 500) << "no progress bar";
    EXPECT_EQ(shot.Count(0, 0, 512, barTop - 40, empty), 0) << "bar colour elsewhere";
    const Colour white{255, 255, 255};
    const int textTop = (barTop + 384) / 2;
    // The splash picture has no white there.
    EXPECT_EQ(shot.Count(156, textTop - 150, 356, textTop - 130, white, 80), 0);
    EXPECT_GT(shot.Count(156, textTop, 356, 384, white, 80), 50) << "no loading text";
}

// The intro's story windows as they come: the frame each one has faded in.
class StoryGame : public Game {
public:
    void Frame() override {
        Game::Frame();
        ++frames;
        const auto* page =
            game::GUIStack::HasInstance()
                ? dynamic_cast<const game::CScriptStoryGui*>(
                      game::GUIStack::GetInstance()->FindGuiByLayout(game::CScriptStoryGui::kLayout))
                : nullptr;
        // A window is told by its fading in, not by its address: a freed
        // window's memory may serve the next one.
        const bool fullyShown = page != nullptr && !page->IsClosing() && page->GetCoverAlpha() == 0;
        if (fullyShown && !wasShown) shown.push_back(frames);
        wasShown = fullyShown;
    }
    static inline int frames = 0;
    static inline bool wasShown = false;
    static inline std::vector<int> shown;
};

// The intro story's next button (data/gui/level25.json) on a 1024 x 768
// screen, tapped once each of its three windows has faded in; the first
// window is kept as a screenshot.
constexpr const char* kStoryTaps =
    "318 shot intro-story\n"
    "320 down 1 800 660\n"
    "322 up 1 800 660\n"
    "500 down 1 800 660\n"
    "502 up 1 800 660\n"
    "665 down 1 800 660\n"
    "667 up 1 800 660\n";

// From an empty user folder: the first loading brings the sample town with
// the intro story; its three windows are read and closed with their next
// button, and the story's end loads the player's own town: two loadings
// finish. The own town's frame, at 1024 x 768 (a tablet's 4:3): the camera
// opens over the demo town's land and its elements are drawn over the
// terrain (the HUD's own shots are HudShotTest's). The screenshots stay in
// the test's output folder.
TEST(ColdLoad, AColdStartPlaysTheIntroStoryThenShowsTheOwnTownUnderItsHud) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string script = dir / "input.txt";
    std::ofstream(script) << kStoryTaps;
    const std::string shotPath = std::string(LARK_TEST_OUTPUT_DIR) + "/own-town.png";
    const std::string user = dir / "user";
    // The story is played; the day's reward, collected, leaves the town in view.
    ASSERT_TRUE(larktest::CollectTodaysDailyReward(user + "/documents", std::stoll(kStoryStartTime)));
    testing::internal::CaptureStderr();
    const int result = larktest::RunInProcess(
        {"--headless", "--frames", "1000", "--draw-every", "16", "--size", "1024x768", "--screenshot",
         shotPath.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--input", script.c_str(),
         "--start-time", kStoryStartTime, "--verbose"},
        [] { return larktest::WithServices(std::make_unique<StoryGame>()); }, app::ShellServices(), false);
    const std::string out = testing::internal::GetCapturedStderr();
    ASSERT_EQ(0, result);
    // Every clock read the game configuration's time ratio.
    EXPECT_EQ(out.find("no \"timeRatio\""), std::string::npos) << out;
    // Each window faded in, read and closed in turn (the taps come after the fade-ins).
    EXPECT_EQ(StoryGame::shown, (std::vector<int>{313, 489, 656}));
    std::vector<std::size_t> loaded;
    for (std::size_t at = out.find("INFO: successfully loaded"); at != std::string::npos;
         at = out.find("INFO: successfully loaded", at + 1))
        loaded.push_back(at);
    ASSERT_EQ(loaded.size(), 2u) << out;
    // The first made the intro town with its story, before the second.
    const std::size_t story = out.find("story script introscript.xml: 6 frames");
    ASSERT_NE(story, std::string::npos) << out;
    EXPECT_LT(story, loaded[1]);

    // The first window over the intro town: the parchment band low on the
    // screen (data/gui/level25.json) with the story's dark letters on it.
    const Shot page(std::string(LARK_TEST_OUTPUT_DIR) + "/intro-story.png");
    ASSERT_TRUE(page.Valid());
    EXPECT_GT(page.Count(170, 470, 850, 680, Colour{0xf3, 0xe6, 0xc4}, 30), 80000) << "no story band";
    EXPECT_GT(page.Count(190, 470, 830, 600, Colour{0x40, 0x20, 0x10}, 40), 300) << "no story text";

    const Shot shot(shotPath);
    ASSERT_TRUE(shot.Valid());
    ASSERT_EQ(1024, shot.width);

    // Three of the demo town's elements (data/towns/defaultisomap.json), in their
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
}

}  // namespace
