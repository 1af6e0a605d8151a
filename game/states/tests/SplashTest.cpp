// The splash screen on the headless game: its picture in the frame of the
// screen class, drawn through the sprite cache on a headless GL context; the
// tap, the two seconds, the storage alert and the first loading.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/LoadingStateFactory.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/GUIStack.h"
#include "game/gui/NativePopupMgr.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/states/GS_Splash.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/StateFakes.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/Sprite.h"
#include "master_libs/Pellis/SpriteBatch.h"

namespace {

using game::GS_Splash;
using game::harness::HeadlessGame;
using kesto::Pellis::SpriteBatch;

// One frame per screen class, each of its own size: 1 (tablet) 40 x 30,
// 2 (3:2 phone) 48 x 40, 3 (wide phone) 50 x 40; frame 0 is not used.
const char* const kSplashSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 8, "height": 8}, {"x": 0, "y": 0, "width": 40, "height": 30},
              {"x": 0, "y": 0, "width": 48, "height": 40}, {"x": 0, "y": 0, "width": 50, "height": 40}],
  "frameModules": [{"module": 0}, {"module": 1}, {"module": 2}, {"module": 3}],
  "frames": [{"count": 1}, {"count": 1}, {"count": 1}, {"count": 1}]
})";

const char* const kTexts = "STR_POP_NO_SPACE#$#No room left\n#$#STR_BUT_OK#$#OK\n";

using statefakes::Loading;
using statefakes::RecordingLoadings;

// Sounds that play until they are stopped.
struct PlayingEngine : game::NullSoundEngine {
    game::SoundDataHandle LoadDataSource(int, const game::SoundMemoryBlock&, int, int) override {
        return {0};
    }
    // The emitter's id is its index in stopFades, so two sounds get ids 0 and 1. The entry starts
    // at -1, which IsDone reads as still playing; Stop later writes its fade, 0 or more, into the
    // same place.
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle, std::uint32_t) override {
        stopFades.push_back(-1.0f);
        return {static_cast<std::int64_t>(stopFades.size() - 1)};
    }
    bool Play(game::SoundEmitterHandle, bool, float) override { return true; }
    bool IsDone(game::SoundEmitterHandle e) override {
        return stopFades[static_cast<std::size_t>(e.id)] >= 0;
    }
    void Stop(game::SoundEmitterHandle e, float fade) override {
        stopFades[static_cast<std::size_t>(e.id)] = fade;
    }
    std::vector<float> stopFades;
};

// Fixture for one game at a time. The game's machine owns the splash that m_splash points to, so
// the pointer is dead once the splash is popped or the game is reset. m_loadings belongs to the
// fixture and outlives the games the tests hold in local variables, whose options carry its
// address.
class SplashTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        PutSprite("ui/splash.bsprite", kSplashSprite);
        PutSolidTexture("ui/splash.tga", 64, {255, 255, 255, 255});
    }

    // A game whose machine holds a splash; the loading states are recorded.
    std::unique_ptr<HeadlessGame> Start(HeadlessGame::Options options) {
        options.texts = kTexts;
        options.loadingStates = &m_loadings;
        auto game = std::make_unique<HeadlessGame>(options);
        m_splash = new GS_Splash(*game);
        game->Machine().PushState(m_splash);
        return game;
    }
    // Null while the splash is still on top, because the cast fails for a state that is not a
    // Loading. A non-null result is thus the tests' proof that the loading has begun.
    const Loading* Top(HeadlessGame& game) { return dynamic_cast<const Loading*>(game.GetCurrentState()); }

    RecordingLoadings m_loadings;
    GS_Splash* m_splash = nullptr;
};

TEST_F(SplashTest, ShowsTheFrameOfTheScreenClassCoveringTheScreen) {
    struct Case {
        float width, height;
        int frame;
        float scale, x, y;  // where the frame lands
    };
    // The scale is the larger of the two ratios of screen to frame, so no strip of the screen
    // stays bare. For 960 x 640 they are 960 / 48 = 20 and 640 / 40 = 16; at 20 the picture is 800
    // high and centring gives (640 - 800) / 2 = -80. For 1136 x 640 the width gives 1136 / 50 =
    // 22.72, the height becomes 908.8, and aligning the bottom edges gives 640 - 908.8 = -268.8.
    const Case cases[] = {
        {1024, 768, 1, 25.6f, 0.0f, 0.0f},      // tablet: both sides fit
        {960, 640, 2, 20.0f, 0.0f, -80.0f},     // 3:2 phone: centred
        {1136, 640, 3, 22.72f, 0.0f, -268.8f},  // wide phone: the bottom edge in view
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        HeadlessGame::Options options;
        options.screenWidth = c.width;
        options.screenHeight = c.height;
        auto game = Start(options);
        EXPECT_EQ(m_splash->GetPictureFrame(), c.frame);
        EXPECT_FLOAT_EQ(m_splash->GetPictureScale(), c.scale);
        EXPECT_FLOAT_EQ(m_splash->GetPictureX(), c.x);
        EXPECT_NEAR(m_splash->GetPictureY(), c.y, 1e-3);
        ASSERT_NE(m_splash->GetPicture(), nullptr);
        EXPECT_EQ(m_splash->GetPicture()->GetUseCount(), 1);

        game->Render();
        const SpriteBatch& batch = SpriteBatch::Instance();
        // Render leaves the quad in the batch, so its corners can still be read here: 4 vertices
        // are a single quad, with index 0 at the top left and index 3 at the opposite corner.
        ASSERT_EQ(batch.GetVertexCount(), 4);
        EXPECT_NEAR(batch.GetPositions()[0].x, c.x, 1e-3);
        EXPECT_NEAR(batch.GetPositions()[0].y, c.y, 1e-3);
        // The far corner is the screen's (or beyond it, on the side that does not fit).
        EXPECT_NEAR(batch.GetPositions()[3].x,
                    c.x + (c.frame == 1   ? 40
                           : c.frame == 2 ? 48
                                          : 50) *
                              c.scale,
                    1e-2);
        EXPECT_NEAR(batch.GetPositions()[3].y, c.y + (c.frame == 1 ? 30 : 40) * c.scale, 1e-2);
        // The batch is a singleton shared by the cases; without the flush the next case would find
        // these 4 vertices in front of its own.
        SpriteBatch::Instance().Flush();

        // The pointer is taken before the game goes, as m_splash dies with it. Reading the count
        // afterwards relies on the sprite object itself outliving its last use.
        kesto::Pellis::Sprite* picture = m_splash->GetPicture();
        game.reset();
        EXPECT_EQ(picture->GetUseCount(), 0);
    }
}

TEST_F(SplashTest, ProceedsAfterTwoSecondsIntoTheLoadingOfTheTown) {
    for (const bool finished : {true, false}) {
        SCOPED_TRACE(finished ? "intro story finished" : "intro story never finished");
        HeadlessGame::Options options;
        options.introStoryFinished = finished;
        auto game = Start(options);
        EXPECT_FALSE(game->townActive);
        EXPECT_FALSE(game->questWindowShown);
        EXPECT_EQ(game::GUIStack::GetInstance()->GetBackgroundReceiver(), m_splash->GetReceiver());

        // The time mark is the resume: 117 steps are 1989 ms, 118 are 2006.
        for (int i = 0; i < 117; ++i) game->Frame();
        EXPECT_EQ(game->GetCurrentState(), m_splash);
        game->Frame();
        const Loading* loading = Top(*game);
        ASSERT_NE(loading, nullptr);
        EXPECT_EQ(loading->request.mapName, finished ? "gamemap1" : "dreamland");
        EXPECT_EQ(loading->request.introPending, !finished);
        EXPECT_EQ(loading->request.mode, 1);
        EXPECT_FALSE(loading->request.resetMarketAndWorld);
        EXPECT_TRUE(loading->request.stopSounds);
        EXPECT_TRUE(loading->request.stopMusic);
        EXPECT_EQ(loading->request.followUp, nullptr);
        EXPECT_TRUE(game->alertBox.shown.empty());

        // The loading state removes the splash: the window stack forgets it.
        game->Machine().PopAllPrevStates();
        // The loading was pushed over the splash rather than in its place, so two states stood
        // here before the pop. From here on m_splash dangles.
        EXPECT_EQ(game->Machine().GetStateCount(), 1u);
        EXPECT_EQ(game::GUIStack::GetInstance()->GetBackgroundReceiver(), nullptr);
        game.reset();
        m_loadings.made.clear();
    }
}

TEST_F(SplashTest, ATapProceedsOnItsRelease) {
    auto game = Start({});
    game->TouchBegin(4, 100, 100);
    game->Frame();
    game->Frame();
    EXPECT_EQ(game->GetCurrentState(), m_splash);  // a finger resting does nothing
    // The finger has moved 20 units by its release, which still counts as a tap.
    game->TouchMove(4, 120, 100);
    game->TouchEnd(4, 120, 100);
    game->Frame();
    game->Frame();
    ASSERT_NE(Top(*game), nullptr);
    EXPECT_EQ(m_loadings.made.size(), 1u);
    // Four frames of 17 ms are 68 ms, so it was the release and not the two seconds that began the
    // loading.
    EXPECT_LT(game->NowMillis() - HeadlessGame::Options{}.startMillis, 2000);
}

TEST_F(SplashTest, ATapAndTheEndOfTheTwoSecondsInOneUpdateLoadOnce) {
    auto game = Start({});
    // 116 steps are 1972 ms, which leaves the press for the 117th and puts the release in the
    // 118th, the first step past two seconds.
    for (int i = 0; i < 116; ++i) game->Frame();
    game->TouchBegin(1, 10, 10);
    game->Frame();  // 1989 ms: the press
    game->TouchEnd(1, 10, 10);
    game->Frame();  // 2006 ms: the release and the time in the same update
    // Both triggers fire, yet one request is made; a second one would show as 2 requests and a
    // third state on the stack.
    EXPECT_EQ(m_loadings.made.size(), 1u);
    EXPECT_EQ(game->Machine().GetStateCount(), 2u);
}

TEST_F(SplashTest, TooLittleFreeStorageQueuesTheAlertAndLoadsAllTheSame) {
    struct Case {
        std::uint64_t freeBytes;
        bool alert;
    };
    // The limit is inclusive: 41943040 bytes, 40 x 1024 x 1024, still raises the alert and a
    // single byte more does not.
    for (const Case c : {Case{41943040, true}, Case{41943039, true}, Case{41943041, false}}) {
        SCOPED_TRACE(c.freeBytes);
        HeadlessGame::Options options;
        options.freeStorageBytes = c.freeBytes;
        auto game = Start(options);
        // Tap queues a press and a release, which are handled in successive updates, hence the two
        // frames.
        game->Tap(0, 1, 1);
        game->Frame();
        game->Frame();
        ASSERT_NE(Top(*game), nullptr);
        ASSERT_EQ(game->alertBox.shown.size(), c.alert ? 1u : 0u);
        if (c.alert) {
            // One button, which runs no callback and ends the alert.
            const platform::AlertContent& alert = game->alertBox.shown[0];
            EXPECT_EQ(alert.message, "No room left");
            EXPECT_EQ(alert.cancelCaption, "OK");
            EXPECT_FALSE(alert.hasOtherButton);
            EXPECT_FALSE(game->alertBox.PressButton(1));
            EXPECT_TRUE(game->alertBox.PressButton(0));
            EXPECT_FALSE(game::NativePopupMgr::GetInstance()->IsShowing());
            EXPECT_TRUE(game::NativePopupMgr::GetInstance()->GetQueue().empty());
        }
    }
}

TEST_F(SplashTest, SoundsStillPlayingStopAtTheFirstUpdate) {
    // The engine is declared before the game, so it outlives the game that was given its address.
    PlayingEngine engine;
    m_files->files[kesto::String("sounds/sfx_chime.wav")] = {1, 2, 3};
    HeadlessGame::Options options;
    options.soundEngine = &engine;
    // Built by hand instead of through Start, because the sounds have to be playing before the
    // splash is pushed.
    auto game = std::make_unique<HeadlessGame>(options);
    game::SoundMgr* sound = game::SoundMgr::GetInstance();
    ASSERT_GE(sound->PlaySound("sfx_chime.wav", kesto::stream::StreamManager::GetMainGroup()), 0);
    ASSERT_GE(sound->PlaySound("sfx_chime.wav", kesto::stream::StreamManager::GetMainGroup()), 0);
    game->Machine().PushState(new GS_Splash(*game));
    // Pushing the splash stops nothing: both entries are still -1. The first update then stops
    // both with a fade of 0.
    EXPECT_EQ(engine.stopFades, (std::vector<float>{-1.0f, -1.0f}));
    game->Update();
    EXPECT_EQ(engine.stopFades, (std::vector<float>{0.0f, 0.0f}));
}

}  // namespace
