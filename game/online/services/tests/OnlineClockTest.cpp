// The online session manager's clock against a game clock of ratio 12: its
// waits, polls and time-outs count real seconds, while the game clock keeps
// its ratio.
#include <gtest/gtest.h>

#include <cstdint>

#include "game/core/framework/GameClock.h"
#include "game/core/framework/GameConfigServices.h"
#include "game/online/services/OnlineServices.h"
#include "game/online/session/SyndraManager.h"
#include "master_libs/Kesto/System.h"

namespace {

struct RatioTwelve : game::IGameConfig {
    std::uint16_t GetTimeRatio() const override { return 12; }
};

std::int64_t g_wallMillis = 0;
std::int64_t Wall() {
    return g_wallMillis;
}

class OnlineClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_wallMillis = 1'800'000'000'000;
        kesto::SystemImpl::SetTimeSource(&Wall);
    }
    void TearDown() override { kesto::SystemImpl::SetTimeSource(nullptr); }
};

TEST_F(OnlineClockTest, TheSessionManagerCountsRealSecondsTheGameClockItsRatio) {
    const RatioTwelve config;
    const game::GameClock clock(config);
    game::sns::OnlineServices online(clock);
    online.CreateOperationQueues();
    ASSERT_NE(online.Syndra(), nullptr);
    const std::uint32_t before = online.Syndra()->Now();
    const std::int64_t gameBefore = clock.GetGameTime();
    g_wallMillis += 10'000;
    EXPECT_EQ(online.Syndra()->Now() - before, 10u);
    EXPECT_EQ(clock.GetGameTime() - gameBefore, 120);
    online.DestroyOperationQueues();
}

}  // namespace
