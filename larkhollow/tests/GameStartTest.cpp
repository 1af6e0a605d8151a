// The program's game object on the headless host: a cold start shows the
// splash picture before the rest of the start-up loads, runs the whole
// start-up, shows the splash, writes the first-start marker, and tears down
// with nothing left behind (the sanitizer checks the leaks at exit).

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/tamsa/RecordDB.h"
#include "game/application/Game.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/StbImage.h"
#include "game/fonts/FontMgr.h"
#include "game/input/SoundMgr.h"
#include "game/input/TouchManager.h"
#include "game/player/GameConfig.h"
#include "game/states/GS_Splash.h"
#include "larkhollow/tests/HeadlessRun.h"
#include "larkhollow/tests/Screenshot.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

struct Seen {
    bool splash = false;
    bool sparks = false;
    bool tables = false;
    bool managers = false;
    // The fonts of the preferred language, loaded at start-up.
    std::size_t fonts = 0;
    // What layout text boxes draw with: the first font of French, and how
    // wide a text is in it.
    std::string layoutFont;
    float layoutTextWidth = 0.0f;
    // The session's text drawing (the game's adapter, which outlives it).
    game::IFontText* fontText = nullptr;
    float width = 0.0f;
    int frames = 0;
    std::int64_t gameTime = 0;
    std::int64_t timeRatio = 0;
    // The shipped game configuration's ratio, and whether the session's clock is the game's.
    std::int64_t configRatio = 0;
    bool gamesClock = false;
};

TEST(GameStart, AHeadlessColdStartShowsTheSplashAndMarksTheFirstStart) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string shot = dir / "shot.png";
    const std::string user = dir / "user";
    Seen seen;
    const app::ApplicationFactory factory = [&seen] {
        Game::Services services;
        services.onFirstFrame = [&seen] {
            Game* running = Game::GetInstance();
            seen.splash = dynamic_cast<game::GS_Splash*>(running->GetCurrentState()) != nullptr;
            seen.sparks = running->sparks != nullptr;
            seen.tables = CTemplateManager::GetInstance() != nullptr &&
                          !CTemplateManager::GetInstance()->GetItems().empty();
            seen.managers = game::TouchManager::HasInstance() && game::SoundMgr::HasInstance();
            seen.fonts = game::FontMgr::HasInstance() ? game::FontMgr::GetInstance()->GetFontCount() : 0;
            seen.fontText = &running->session->fontText;
            seen.layoutFont = seen.fontText->GetFontName(0, 1);
            seen.layoutTextWidth =
                seen.fontText->GetStringWidthScaled(seen.layoutFont, "Larkhollow", 0xFFFF, 1.0f);
            seen.width = running->screenWidth;
            seen.frames = running->renderCount;
            const game::GameClock& clock = running->GetSession().clock;
            seen.gameTime = clock.GetGameTime();
            seen.timeRatio = clock.GetTimeRatio();
            seen.configRatio =
                CGameConfig::GetInstance() != nullptr ? CGameConfig::GetInstance()->GetTimeRatio() : 0;
            seen.gamesClock = &clock == &running->m_clock;
        };
        return larktest::WithServices(std::make_unique<Game>(), services, "fr");
    };
    // The virtual clock starts at a given time, and the game's clock reads it.
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", "20", "--size", "512x384", "--screenshot", shot.c_str(),
                      "--user-dir", user.c_str(), "--data", LARK_DATA_DIR, "--start-time", "1700000000000"},
                     factory));

    EXPECT_TRUE(seen.splash);
    EXPECT_TRUE(seen.sparks);
    EXPECT_TRUE(seen.tables);
    EXPECT_TRUE(seen.managers);
    EXPECT_EQ(6u, seen.fonts);
    EXPECT_FALSE(game::FontMgr::HasInstance());
    EXPECT_FALSE(seen.layoutFont.empty());
    EXPECT_GT(seen.layoutTextWidth, 20.0f);
    // Gone with the game: the session's text drawing finds no font.
    ASSERT_NE(nullptr, seen.fontText);
    EXPECT_EQ("", seen.fontText->GetFontName(0, 1));
    EXPECT_EQ(512.0f, seen.width);
    EXPECT_EQ(1, seen.frames);
    EXPECT_EQ(1700000000 * seen.timeRatio, seen.gameTime) << "the game's clock is the virtual one";
    EXPECT_TRUE(seen.gamesClock);
    EXPECT_GT(seen.configRatio, 1) << "the shipped configuration speeds time up";
    EXPECT_EQ(seen.configRatio, seen.timeRatio) << "the session's clock reads the game configuration";
    EXPECT_EQ(nullptr, Game::GetInstance());
    EXPECT_FALSE(game::TouchManager::HasInstance());

    // The 4:3 screen shows the tablet frame of the splash: its colour inside the rim.
    std::ifstream file(shot, std::ios::binary);
    const std::vector<unsigned char> png((std::istreambuf_iterator<char>(file)),
                                         std::istreambuf_iterator<char>());
    int width = 0, height = 0, channels = 0;
    unsigned char* pixels =
        LarkImageDecode(png.data(), static_cast<int>(png.size()), &width, &height, &channels);
    ASSERT_NE(nullptr, pixels);
    ASSERT_EQ(512, width);
    ASSERT_EQ(384, height);
    ASSERT_GE(channels, 3);
    const int expected[3] = {0x2f, 0x66, 0x90};  // data/sprites/splash.json, frame 1
    for (const auto& [x, y] : {std::pair{30, 30}, std::pair{480, 350}}) {
        const unsigned char* p = pixels + (static_cast<std::size_t>(y) * width + x) * channels;
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(expected[k], p[k], 12) << x << "," << y << " channel " << k;
    }
    LarkImageFree(pixels);

    tamsa::RecordDB settings(user + "/documents/gamesettings");
    ASSERT_EQ(1, settings.Load());
    EXPECT_EQ(tamsa::Record::TYPE_INT, settings.Get("LaunchedFirstTime").GetType());
    EXPECT_EQ(0, settings.Get("LaunchedFirstTime").GetInt(-1));
}

// A file's bytes, empty when it does not read.
std::string FileBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(GameStart, TheLaunchFrameShowsTheSplashPictureBeforeTheRestLoads) {
    LARK_TEST_SET_ONLY();
    const kesto_test::TempDir dir;
    const std::string user = dir / "user";
    // The frame shown when the first refresh starts (the launch frame), and
    // at the end the splash screen's own first frame.
    const std::string script = dir / "shots.txt";
    std::ofstream(script) << "0 shot launch\n";
    const std::string shot = dir / "splash.png";
    struct AtLaunch {
        int calls = 0;
        bool shown = false;
        bool stateShown = true;
        bool tables = true;
        bool fonts = true;
        bool firstFrameBefore = true;
    } launch;
    bool firstFrame = false;
    const app::ApplicationFactory factory = [&launch, &firstFrame] {
        Game::Services services;
        services.onLaunchFrame = [&launch, &firstFrame](bool shown) {
            ++launch.calls;
            launch.shown = shown;
            launch.stateShown = Game::GetInstance()->GetCurrentState() != nullptr;
            launch.tables = CTemplateManager::GetInstance() != nullptr &&
                            !CTemplateManager::GetInstance()->GetItems().empty();
            launch.fonts = game::FontMgr::HasInstance();
            launch.firstFrameBefore = firstFrame;
        };
        services.onFirstFrame = [&firstFrame] { firstFrame = true; };
        return larktest::WithServices(std::make_unique<Game>(), services);
    };
    ASSERT_EQ(0, larktest::RunInProcess(
                     {"--headless", "--frames", "2", "--size", "960x640", "--screenshot", shot.c_str(),
                      "--input", script.c_str(), "--user-dir", user.c_str(), "--data", LARK_DATA_DIR},
                     factory));
    EXPECT_EQ(1, launch.calls);
    EXPECT_TRUE(launch.shown);
    EXPECT_FALSE(launch.stateShown) << "no state exists yet";
    EXPECT_FALSE(launch.tables) << "the tables load behind the launch frame";
    EXPECT_FALSE(launch.fonts) << "the fonts load behind the launch frame";
    EXPECT_FALSE(launch.firstFrameBefore);
    EXPECT_TRUE(firstFrame) << "the splash screen still renders its own first frame";

    // The 3:2 screen shows the phone frame of the splash picture, not the
    // black of a frame drawn before it.
    const larktest::Shot launched(dir / "launch.png");
    ASSERT_TRUE(launched.Valid());
    ASSERT_EQ(960, launched.width);
    ASSERT_EQ(640, launched.height);
    EXPECT_TRUE(launched.Near(480, 320, {0x9c, 0x4f, 0x2c}));  // data/sprites/splash.json, frame 2
    const std::string launchBytes = FileBytes(dir / "launch.png");
    EXPECT_FALSE(launchBytes.empty());
    EXPECT_TRUE(launchBytes == FileBytes(shot))
        << "the launch frame is the splash screen's first frame, byte for byte";
}

}  // namespace
