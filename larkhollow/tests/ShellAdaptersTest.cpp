// The program's adapters reach the one audio engine and tracking client.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "larkhollow/GameTracking.h"
#include "larkhollow/ShellAudio.h"
#include "larkhollow/ShellTracking.h"
#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(&device);
    }
    void TearDown() override {
        aurik::Engine::DestroyInstance();
        aurik::Engine::SetOutputDevice(nullptr);
    }
    aurik::Engine& engine() { return *aurik::Engine::GetInstance(); }

    aurik_test::ManualDevice device;
};

TEST_F(EngineTest, TheShellReachesTheOneEngine) {
    using namespace aurik_test;
    aurik::ShellAudio shell;
    ASSERT_TRUE(engine().Initialize());
    shell.SuspendOutput();
    EXPECT_EQ(device.stops, 1);
    shell.ResumeOutput();
    EXPECT_EQ(device.starts, 2);
    shell.SetMasterGain(3.0f, 0.0f);
    EXPECT_FLOAT_EQ(shell.GetMasterGain(), 1.0f);
    const std::vector<std::uint8_t> wav = MakeWav(1, 1, 8000, 16, Pcm16(std::vector<float>(800, 0.1f)));
    const aurik::EmitterHandle e = engine().CreateEmitter(Load(engine(), wav, 1), 0, 0);
    engine().SetGroup(e, 2);
    engine().Play(e, true, 0.0f);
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

TEST(GameTrackingTest, TheGamesEventsKeepTheirValuesInOrderUnsignedOnesWhole) {
    ovot::TrackingManager::ResetForTests();
    ovot::GameTracking tracking;
    tracking.SendEvent(13035, {13067, 4000000000});
    const auto events = ovot::TrackingManager::GetInstance()->GetPendingEvents();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].eventId, 13035);
    EXPECT_EQ(events[0].values, (std::vector<ovot::EventValue>{ovot::EventValue(std::int64_t{13067}),
                                                               ovot::EventValue(std::int64_t{4000000000})}));
    ovot::TrackingManager::ResetForTests();
}

TEST(GameTrackingTest, TheApplicationsEndIsTheClientsPause) {
    ovot::TrackingManager::ResetForTests();
    kesto_test::TempDir user;
    ovot::TrackingHost host;
    host.userFolder = user.Path();
    ovot::SetTrackingHost(host);
    ovot::TrackingManager::GetInstance();
    const std::string markers = user.Path() + "/" + ovot::kMarkersFile;
    ovot::Markers stored;
    ASSERT_EQ(ovot::LoadMarkersFile(markers, stored).result, 0);
    EXPECT_EQ(stored.pM, 0);
    ovot::GameTracking tracking;
    tracking.OnApplicationPause();
    ASSERT_EQ(ovot::LoadMarkersFile(markers, stored).result, 0);
    EXPECT_EQ(stored.pM, 1);
    ovot::TrackingManager::ResetForTests();
}

}  // namespace
