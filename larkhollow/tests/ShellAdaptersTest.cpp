// The program's adapters reach the one audio engine and tracking client.

#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "larkhollow/GameTracking.h"
#include "larkhollow/ShellAudio.h"
#include "larkhollow/ShellTracking.h"
#include "lib/aurik/src/Engine.h"
#include "lib/aurik/src/testing/AudioTestUtil.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/testing/RecordReadBack.h"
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

// The client over a fresh folder, configured by the game's adapter as the game does.
class AdapterTrackingTest : public ::testing::Test {
protected:
    void SetUp() override {
        ovot::TrackingManager::ResetForTests();
        ovot::TrackingHost host;
        host.userFolder = mUser.Path();
        ovot::SetTrackingHost(host);
        mGame.SetupEventParameters("2000:7:1.0.0:ios:appstore", R"({"events": {
            "51813": {"name": "post", "params": [{"p": "level"}]},
            "13035": {"name": "pause", "params": [{"p": "code"}, {"p": "big"}]},
            "13032": {"name": "launch", "params": [{"p": "coins"}, {"p": "language"}, {"p": "country"}]}}})");
    }
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }
    // The records of the adapters' events, without the client's own launch and device events.
    std::vector<Json::Value> Written() {
        std::vector<Json::Value> events;
        for (const Json::Value& event : ovot_test::ReadBackRecords(mUser / ovot::kWriteEventsFile)) {
            const int type = event["type"].asInt();
            if (type != ovot::kLaunchEvent && type != ovot::kDeviceEvent) events.push_back(event);
        }
        return events;
    }
    // The launch types of the client's launch events, in order.
    std::vector<int> Launches() {
        std::vector<int> types;
        for (const Json::Value& event : ovot_test::ReadBackRecords(mUser / ovot::kWriteEventsFile)) {
            if (event["type"].asInt() == ovot::kLaunchEvent)
                types.push_back(event["data"]["launch_type"].asInt());
        }
        return types;
    }

    kesto_test::TempDir mUser;
    ovot::GameTracking mGame;
};

TEST_F(AdapterTrackingTest, AnEventOfTheShellReachesTheOneClientWithItsValue) {
    ASSERT_TRUE(ovot::TrackingManager::GetInstance()->IsInitialised());
    ovot::ShellTracking shell;
    shell.AddEvent(51813, 12);
    const auto events = Written();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["type"].asInt(), 51813);
    EXPECT_EQ(events[0]["data"]["level"], Json::Value(12));
}

TEST_F(AdapterTrackingTest, TheShellsBackgroundAndForegroundAreTheClientsPauseAndResume) {
    ovot::ShellTracking shell;
    EXPECT_EQ(Launches(), std::vector<int>{ovot::kLaunchFirst});
    shell.OnEnterBackground();
    EXPECT_EQ(ovot::TrackingManager::GetInstance()->GetMarkers().pM, 1);
    shell.OnEnterForeground();
    EXPECT_EQ(ovot::TrackingManager::GetInstance()->GetMarkers().pM, 0);
    EXPECT_EQ(ovot::TrackingManager::GetInstance()->GetSessionNumber(), 2u);
    EXPECT_EQ(Launches(), (std::vector<int>{ovot::kLaunchFirst, ovot::kLaunchResume}));
}

TEST_F(AdapterTrackingTest, TheGamesEventsKeepTheirValuesInOrderUnsignedOnesWholeTextsAsTexts) {
    mGame.SendEvent(13035, {13067, 4000000000});
    mGame.SendEventValues(13032, {game::TrackingValue(1450), game::TrackingValue(std::string("fr")),
                                  game::TrackingValue(std::string("CA"))});
    const auto events = Written();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["type"].asInt(), 13035);
    EXPECT_EQ(events[0]["data"]["code"], Json::Value(13067));
    EXPECT_EQ(events[0]["data"]["big"], Json::Value("4000000000"));
    EXPECT_EQ(events[1]["data"]["coins"], Json::Value(1450));
    EXPECT_EQ(events[1]["data"]["language"], Json::Value("fr"));
    EXPECT_EQ(events[1]["data"]["country"], Json::Value("CA"));
}

TEST_F(AdapterTrackingTest, ARefusedConfigurationLeavesEveryEventRefused) {
    ovot::TrackingManager::ResetForTests();
    ovot::TrackingHost host;
    host.userFolder = mUser.Path();
    ovot::SetTrackingHost(host);
    mGame.SetupEventParameters("2000:7:1.0.0:ios:appstore", R"({"events": {"1": {"name": "n"}}})");
    EXPECT_FALSE(ovot::TrackingManager::GetInstance()->IsInitialised());
    mGame.SendEvent(13035, {1, 2});
    // Refused, and reported with an error record. Without a configuration
    // the reader knows no type: each record comes back as 57265 naming it.
    std::vector<std::string> unknown;
    for (const Json::Value& event : ovot_test::ReadBackRecords(mUser / ovot::kWriteEventsFile)) {
        ASSERT_EQ(ovot_test::ReadErrorOf(event), 57265);
        const std::string reason = event["data"]["reason"].asString();
        unknown.push_back(reason.substr(0, reason.find(',')));
    }
    EXPECT_EQ(std::count(unknown.begin(), unknown.end(), "event:13035"), 0);
    EXPECT_EQ(std::count(unknown.begin(), unknown.end(), "event:51885"), 1);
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
