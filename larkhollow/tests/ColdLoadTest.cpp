// The program's cold start on the headless host from an empty user folder:
// after the splash the first loading shows the splash picture with the
// progress bar and the loading text, read back from a screenshot; the intro
// town and then the player's own town are loaded.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/ShellServices.h"
#include "game/core/Game.h"
#include "game/states/GS_Loading.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/host/ShellHost.h"
#include "renderer/GLES20DriverFactory.h"

namespace {

using larktest::Colour;
using larktest::Shot;

// Runs the program headless for `frames` display refreshes at 512 x 384 from
// the user folder; the game's state on top at the last frame is recorded.
struct HeadlessRun {
    HeadlessRun(const kesto_test::TempDir& dir, const std::string& user, int frames, const char* name)
        : shot(dir / name) {
        const std::string count = std::to_string(frames);
        const char* const argv[] = {"larkhollow", "--headless", "--frames",     count.c_str(),
                                    "--size",     "512x384",    "--screenshot", shot.c_str(),
                                    "--user-dir", user.c_str(), "--data",       LARK_DATA_DIR};
        kesto::System::SetDriverFactory(&kesto::video::GLES20DriverFactory::Instance());
        const app::ApplicationFactory factory = []() -> std::unique_ptr<kesto::Application> {
            auto game = std::make_unique<Game>();
            Game::Services services;
            services.preferredLanguage = [] { return std::string("en"); };
            game->SetServices(services);
            return game;
        };
        result = app::RunLarkhollow(static_cast<int>(std::size(argv)), argv, factory, app::ShellServices());
        kesto::System::SetDriverFactory(nullptr);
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

// From an empty user folder: the first loading brings the sample town with
// the intro story, whose end loads the player's own town: two loadings finish.
TEST(ColdLoad, AColdStartLoadsTheIntroTownThenThePlayersOwnTown) {
    const kesto_test::TempDir dir;
    testing::internal::CaptureStdout();
    const HeadlessRun run(dir, dir / "user", 400, "town.png");
    const std::string out = testing::internal::GetCapturedStdout();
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
}

}  // namespace
