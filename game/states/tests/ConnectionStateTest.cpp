// The connecting screen: its first resume fetches the other player's town
// through the online manager; the answer loads that town ("online" or
// "dream", with the received save) or, without a town record, the world map
// at once; a failure, a suspend while waiting or the time limit load the
// world map after 3000 ms of frames; a late answer after the state went is
// dropped. The screen itself is drawn on a headless GL context at 480 and
// 2048 pixels wide, read back by pixels and kept beside the test binary.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/states/GS_BalloonTravel.h"
#include "game/states/GS_Connection.h"
#include "game/states/GameStateMachine.h"
#include "game/states/TravelBalloons.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/StateFakes.h"
#include "master_libs/Pellis/SpriteBatch.h"
#include "platform/host/Screenshot.h"
#include "renderer/gl/GLCalls.h"

namespace {

using game::GS_Connection;
using game::harness::HeadlessGame;
using statefakes::FakeOnlineManager;
using statefakes::RecordingLoadings;

// Pushed over the connecting state to suspend it, and doing nothing of its own.
struct Cover : game::InputGameState {
    void ResumeState() override {}
    void UpdateState() override {}
    void RenderState() override {}
};

class ConnectionStateTest : public ::testing::Test {
protected:
    // The session is declared last because it refers to the members before it, so it is handed to
    // the game here, once everything is built.
    ConnectionStateTest() { m_game.UseSession(m_session); }

    // The push runs the state's first resume, so the fetch has been asked for when this returns,
    // without an update. The machine owns the state and the pointer ends with it.
    GS_Connection* Push(const std::string& friendId, bool dream,
                        std::int32_t limit = GS_Connection::kDefaultTimeLimitMillis) {
        auto* connection = new GS_Connection(friendId, dream, limit);
        m_game.Machine().PushState(connection);
        return connection;
    }
    // Update steps until a loading is asked for; the milliseconds they took.
    int MillisUntilLoading(int limitMs) {
        // The test clears the loadings before this, or the loop ends at 0 ms. On no loading the
        // result is limitMs or slightly more, which fails the caller's upper bound.
        int ms = 0;
        while (m_loadings.made.empty() && ms < limitMs) {
            m_game.Update();
            ms += HeadlessGame::kStepMillis;
        }
        return ms;
    }

    FakeOnlineManager m_online;
    RecordingLoadings m_loadings;
    HeadlessGame m_game;
    game::Session m_session{.gameHost = m_game, .loadingStateFactory = m_loadings, .onlineManager = m_online};
};

TEST_F(ConnectionStateTest, TheAnswerLoadsTheReceivedTownOrWithoutOneTheWorldMap) {
    const struct {
        bool dream;
        bool withTown;
        const char* loading;
    } cases[] = {
        {false, true, "online mode 1"}, {true, true, "dream mode 1"}, {false, false, "world mode 2"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.loading);
        m_online.fetches.clear();
        m_loadings.made.clear();
        m_loadings.requests.clear();
        GS_Connection* connection = Push("sns:7", c.dream);
        ASSERT_EQ(m_online.fetches.size(), 1u);
        EXPECT_EQ(m_online.fetches[0].friendId, "sns:7");
        EXPECT_EQ(m_online.fetches[0].dream, c.dream);
        EXPECT_EQ(m_online.fetches[0].save, connection->GetSaveGame());
        EXPECT_EQ(connection->GetStatus(), GS_Connection::kRequestSent);
        m_game.Update();
        EXPECT_TRUE(m_loadings.made.empty());

        // The answer is handled inside this call, so the loading is checked with no update
        // between.
        m_online.Answer(c.withTown);
        ASSERT_EQ(m_loadings.requests, std::vector<std::string>{c.loading});
        EXPECT_EQ(m_loadings.made[0].saveGame, c.withTown ? connection->GetSaveGame() : nullptr);
        EXPECT_FALSE(connection->IsRequestPending());
        m_game.Machine().PopAllStates();
        EXPECT_TRUE(m_online.cancelled.empty()) << "an answered fetch is not cancelled";
    }
}

// Four ways to fail, one common end: status failed, no request pending, then the world map after
// the wait. The limit is 1000 ms, so that the time limit case stays short.
TEST_F(ConnectionStateTest, EveryFailureGoesBackToTheWorldMapAfterThreeSecondsOfFrames) {
    enum How { kError, kSuspend, kTimeLimit, kOffline };
    const struct {
        const char* name;
        How how;
    } cases[] = {{"error", kError}, {"suspend", kSuspend}, {"time limit", kTimeLimit}, {"offline", kOffline}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The checks below expect id 1 in more than one case, so the fake's list is emptied for
        // its numbering to begin again.
        m_online.fetches.clear();
        m_online.cancelled.clear();
        m_loadings.made.clear();
        m_loadings.requests.clear();
        // This session names no online manager. It lives for one round of the loop, so the game is
        // given m_session again before the round ends.
        game::Session offline{.gameHost = m_game, .loadingStateFactory = m_loadings};
        // Has to come before the push, which already asks for the fetch.
        if (c.how == kOffline) m_game.UseSession(offline);
        GS_Connection* connection = Push("sns:7", false, 1000);
        if (c.how == kError) m_online.fetches.back().onFailed("refused");
        if (c.how == kSuspend) {
            // Being covered is what fails the request: the fetch is cancelled, and the 3000 ms
            // begin to count after the cover is popped, as the failed time of 0 shows.
            m_game.Machine().PushState(new Cover());
            // Covered, the state counts no time.
            for (int i = 0; i < 300; ++i) m_game.Update();
            EXPECT_EQ(connection->GetFailedTime(), 0);
            m_game.Machine().PopState(false);
            EXPECT_EQ(m_online.fetches.size(), 1u) << "a resume does not fetch again";
            EXPECT_EQ(m_online.cancelled, std::vector<int>{1});
        }
        if (c.how == kTimeLimit) {
            // Starting at one step stops the loop one update short of the limit. With steps of 16
            // ms it would run 62 times, reaching 992 ms, and the single update after it would pass
            // 1000.
            for (int ms = HeadlessGame::kStepMillis; ms < 1000; ms += HeadlessGame::kStepMillis)
                m_game.Update();
            EXPECT_EQ(connection->GetStatus(), GS_Connection::kRequestSent);
            EXPECT_TRUE(m_online.cancelled.empty());
            m_game.Update();
            EXPECT_EQ(m_online.cancelled, std::vector<int>{1});
        }
        EXPECT_EQ(connection->GetStatus(), GS_Connection::kFailed);
        EXPECT_FALSE(connection->IsRequestPending());

        const int ms = MillisUntilLoading(10000);
        // Time advances in whole steps, so the wait may end past 3000 ms; the check grants less
        // than two steps.
        EXPECT_GE(ms, GS_Connection::kFailedWaitMillis);
        EXPECT_LT(ms, GS_Connection::kFailedWaitMillis + 2 * HeadlessGame::kStepMillis);
        EXPECT_EQ(m_loadings.requests, std::vector<std::string>{"world mode 2"});
        m_game.Update();
        EXPECT_EQ(m_loadings.requests.size(), 1u) << "the world map is loaded once";
        m_game.Machine().PopAllStates();
        m_game.UseSession(m_session);
    }
}

// Both callbacks are tried. The fake still holds the fetch after it was cancelled, so answering it
// calls what the deleted state once registered, and that must touch nothing.
TEST_F(ConnectionStateTest, AnAnswerAfterTheStateWentIsDropped) {
    for (const bool succeeded : {true, false}) {
        SCOPED_TRACE(succeeded);
        m_online.fetches.clear();
        m_online.cancelled.clear();
        m_loadings.made.clear();
        Push("sns:7", false);
        m_game.Machine().PopAllStates();
        EXPECT_EQ(m_online.cancelled, std::vector<int>{1});
        // The manager answers anyway: nothing reaches the deleted state.
        if (succeeded) {
            m_online.Answer(true);
        } else {
            m_online.fetches.back().onFailed("late");
        }
        EXPECT_TRUE(m_loadings.made.empty());
    }
}

// A travel screen (the connecting screen, the balloon travel screen) at one
// width: the sea background covers it, the back balloon (40 pixels square,
// red) and the front one (16, green) are centred on their place at the
// width's scale, and the text is asked for at (20, 20).
struct TravelScreen {
    int width;
    bool balloonTravel;
};

// Draws a travel screen with small generated textures in plain colours, so that a few pixels tell
// where the balloons are and how large.
class ConnectingScreenTest : public gametest::GraphicsTest,
                             public ::testing::WithParamInterface<TravelScreen> {
protected:
    // Records text instead of drawing it, so no letters disturb the pixels being read.
    struct Fonts : game::NoFontText {
        std::string GetFontName(int, int) override { return "font0"; }
        void DrawString(const std::string& font, const std::string& text, const game::TextDraw& d) override {
            drawn.push_back({font, text, d});
        }
        struct Drawn {
            std::string font, text;
            game::TextDraw draw;
        };
        std::vector<Drawn> drawn;
    };

    void SetUp() override {
        // The 4:3 frame size is set before the base SetUp runs: 480 gives 360 lines, 2048 gives
        // 1536.
        m_frameWidth = GetParam().width;
        m_frameHeight = GetParam().width * 3 / 4;
        GraphicsTest::SetUp();
        PutSprite(game::TravelBalloons::kBackground, R"({
          "modules": [{"x": 0, "y": 0, "width": 48, "height": 32}],
          "frameModules": [{"module": 0}], "frames": [{"count": 1}]})");
        PutSolidTexture("world/clouds_rocks_bridge.tga", 64, kSea);
        // The frame modules are shifted by half their size, -20 for the 40 pixel balloon and -8
        // for the 16 pixel one, so drawing at a point centres them on it.
        PutSprite(game::TravelBalloons::kFile, R"({
          "modules": [{"x": 0, "y": 0, "width": 40, "height": 40}, {"x": 64, "y": 0, "width": 16, "height": 16}],
          "frameModules": [{"module": 0, "x": -20, "y": -20}, {"module": 1, "x": -8, "y": -8}],
          "frames": [{"count": 1}, {"count": 1}],
          "animationFrames": [{"frame": 0, "time": 4}, {"frame": 1, "time": 4}],
          "animations": [{"count": 1}, {"count": 1}]})");
        // Split at column 64, where the second module starts, so the back balloon samples red and
        // the front one green.
        PutTexture("world/traveling_ballom.tga", 128, 64,
                   [](std::uint32_t x, std::uint32_t) { return x < 64 ? kBack : kFront; });
    }

    static constexpr gametest::Pixel kSea = {0, 0, 120, 255};
    static constexpr gametest::Pixel kBack = {255, 0, 0, 255};
    static constexpr gametest::Pixel kFront = {0, 255, 0, 255};
};

TEST_P(ConnectingScreenTest, BalloonsAndTextFollowTheScreensWidthOverAPendingFetch) {
    const float width = static_cast<float>(m_frameWidth);
    const float height = static_cast<float>(m_frameHeight);
    // Written out here as the expected scale: 2048 gives 2, 1024 gives 1 and 480 falls to 0.5.
    const float b = m_frameWidth == 2048 ? 2.0f : m_frameWidth == 1024 ? 1.0f : 0.5f;
    ASSERT_FLOAT_EQ(game::TravelBalloons::ScaleFor(width), b);
    FakeOnlineManager online;
    Fonts fonts;
    HeadlessGame::Options options;
    options.screenWidth = width;
    options.screenHeight = height;
    HeadlessGame game(options);
    game::Session session{.fontText = fonts, .gameHost = game, .onlineManager = online};
    game.UseSession(session);
    if (GetParam().balloonTravel) {
        game.Machine().PushState(new game::GS_BalloonTravel("fake_friend_1"));
        game.Update();
    } else {
        game.Machine().PushState(new GS_Connection("sns:7", false));
        game.Update();
        ASSERT_EQ(online.fetches.size(), 1u);
    }

    ClearFramebuffer();
    game.Render();
    // Sprites are collected in a batch; without the flush the pixels read back could miss them.
    kesto::Pellis::SpriteBatch::Instance().Flush();
    std::vector<unsigned char> frame(static_cast<std::size_t>(m_frameWidth) * m_frameHeight * 4);
    kesto::video::gl::ReadPixels(0, 0, m_frameWidth, m_frameHeight, kesto::video::gl::RGBA,
                                 kesto::video::gl::UNSIGNED_BYTE, frame.data());
    const std::string shot = std::string(LARK_STATES_SHOT_DIR) +
                             (GetParam().balloonTravel ? "/balloon_" : "/connecting_") +
                             std::to_string(m_frameWidth) + ".png";
    EXPECT_TRUE(app::WritePng(shot, frame, m_frameWidth, m_frameHeight)) << shot;

    // Two thirds across and halfway down: at 2048 by 1536 this is 1365, 768, at 480 by 360 it is
    // 320, 180.
    const int cx = static_cast<int>(width * 2.0f / 3.0f);
    const int cy = static_cast<int>(height / 2.0f);
    // Steps left of the centre by a distance given at scale 1. The front balloon reaches 8 and the
    // back one 20, so 14 lands on red and 24 on sea. At 480 these become 7 and 12 pixels, against
    // edges at 4 and 10.
    const auto x = [&](float half) { return cx - static_cast<int>(half * b); };
    EXPECT_EQ(At(cx, cy), kFront);
    EXPECT_EQ(At(x(14.0f), cy), kBack) << "between the front and the back balloon's edges";
    EXPECT_EQ(At(x(24.0f), cy), kSea) << "beyond the back balloon";
    EXPECT_EQ(At(cx, cy - static_cast<int>(24.0f * b)), kSea);
    EXPECT_EQ(At(2, 2), kSea);
    EXPECT_EQ(At(m_frameWidth - 3, m_frameHeight - 3), kSea);

    ASSERT_EQ(fonts.drawn.size(), 1u);
    EXPECT_EQ(fonts.drawn[0].font, "font0");
    EXPECT_EQ(fonts.drawn[0].text, game::TravelBalloons::kText);
    // The text keeps its place at 20, 20 at the widths tested; its size follows the scale.
    EXPECT_FLOAT_EQ(fonts.drawn[0].draw.x, 20.0f);
    EXPECT_FLOAT_EQ(fonts.drawn[0].draw.y, 20.0f);
    EXPECT_EQ(fonts.drawn[0].draw.flags, 0u);
    EXPECT_EQ(fonts.drawn[0].draw.colour, game::TravelBalloons::kTextColour);
    EXPECT_FLOAT_EQ(fonts.drawn[0].draw.size, b);
}

INSTANTIATE_TEST_SUITE_P(Widths, ConnectingScreenTest,
                         ::testing::Values(TravelScreen{480, false}, TravelScreen{2048, false},
                                           TravelScreen{480, true}, TravelScreen{1024, true},
                                           TravelScreen{2048, true}));

}  // namespace
