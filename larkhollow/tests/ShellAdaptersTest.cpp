// The program's adapters reach the one audio engine and tracking client.

#include <gtest/gtest.h>

#include "larkhollow/ShellAudio.h"
#include "larkhollow/ShellTracking.h"
#include "lib/aurik/src/Engine.h"
#include "lib/ovot/src/TrackingManager.h"

namespace {

class CountingDriver : public aurik::OutputDriver {
public:
    void Start() override { ++starts; }
    void Stop() override { ++stops; }
    int starts = 0;
    int stops = 0;
};

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override { aurik::Engine::ResetForTests(); }
    void TearDown() override { aurik::Engine::ResetForTests(); }
    aurik::Engine& engine() { return *aurik::Engine::GetInstance(); }
};

TEST_F(EngineTest, TheShellReachesTheOneEngine) {
    aurik::ShellAudio shell;
    CountingDriver driver;
    engine().Init(&driver);
    shell.SuspendOutput();
    EXPECT_EQ(driver.stops, 1);
    shell.ResumeOutput();
    EXPECT_EQ(driver.starts, 2);
    shell.SetMasterGain(3.0f, 0.0f);
    EXPECT_FLOAT_EQ(shell.GetMasterGain(), 1.0f);
    const int e = engine().CreateEmitter(2);
    engine().Play(e);
    shell.PauseGroup(1u << 2, 0.0f);
    EXPECT_EQ(engine().GetState(e), aurik::EmitterState::Paused);
}

TEST(ShellTrackingTest, AnEventReachesTheOneClientWithItsValue) {
    ovot::TrackingManager::ResetForTests();
    ovot::ShellTracking shell;
    shell.AddEvent(51813, 12);
    const auto events = ovot::TrackingManager::GetInstance()->GetPendingEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, 51813);
    EXPECT_EQ(events[0].values, std::vector<ovot::EventValue>{ovot::EventValue(12)});
    ovot::TrackingManager::ResetForTests();
}

}  // namespace
