// The send cycle against larkserver: a start that does not know what the
// server has asks first; packages of at most 99 events and 4999 characters,
// filled one event an update, reach the tracking service, each event once;
// an acknowledgement that does not read is asked three times, then waits;
// an event no package can take is skipped and the ones after it arrive.
#include <gtest/gtest.h>
#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovot/src/EventPackage.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/ServerClientFixture.h"

namespace {

constexpr const char* kUploadCycleConfiguration =
    R"({"events": {"20": {"name": "numbered", "params": [{"p": "n"}]}}})";

class UploadCycleTest : public ovot_test::ServerClientTest {
protected:
    void SetUp() override {
        ServerClientTest::SetUp();
        mIdentity = [] { return ovot::DeviceIdentity{"u-1", "v-1", "x86_64", "6.1.0", "de", "AT"}; };
    }
    // A second start over the folder (the first one's events stay), online
    // with the server's clock known.
    ovot::TrackingManager* StartAgainOnline() {
        Start(kUploadCycleConfiguration);
        ovot::TrackingManager::ResetForTests();
        ovot::TrackingManager* tracking = Start(kUploadCycleConfiguration);
        EXPECT_EQ(ConnectOnline(tracking, 1700000000), 1);
        EXPECT_TRUE(tracking->IsResyncNeeded());
        return tracking;
    }
    // One update a second of up time; while an answer is awaited, the
    // transfer gets a moment (a guard bounds the run, no time is asserted).
    void Step(ovot::TrackingManager* tracking) {
        mUpTime += 1000;
        tracking->Update();
        const int state = tracking->GetSendState();
        if (state == 3 || state == 5) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Json::Value Kept() {
        Json::Value kept;
        EXPECT_TRUE(server.control("GET", "/tracking/events", Json::Value(), &kept));
        return kept["events"];
    }
};

TEST_F(UploadCycleTest, TheServerIsAskedFirstThenGetsEveryEventOnceInBoundedPackages) {
    ovot::TrackingManager* tracking = StartAgainOnline();
    for (int n = 1; n <= 150; ++n) ASSERT_EQ(tracking->AddEvent(20, {n}), 0);
    const std::uint64_t since = server.lastSeq();
    int largestStep = 0;
    const auto numbered = [this] {
        std::size_t count = 0;
        for (const Json::Value& entry : Kept()) count += entry["event"]["type"].asInt() == 20 ? 1 : 0;
        return count;
    };
    for (int i = 0; i < 5000 && (i % 20 != 0 || numbered() < 150u); ++i) {
        const ovot::EventPackage* before = tracking->GetPendingPackage();
        const int had = before != nullptr ? before->GetEventCount() : 0;
        Step(tracking);
        const ovot::EventPackage* after = tracking->GetPendingPackage();
        if (after != nullptr) largestStep = std::max(largestStep, after->GetEventCount() - had);
    }
    // The last answer is handed over by the updates after it came.
    for (int i = 0; i < 5000 && tracking->GetSendState() != 0; ++i) Step(tracking);
    EXPECT_EQ(largestStep, 1) << "a package takes one event an update";
    // The numbered events each once, in order; the launch and device events of both starts beside them.
    std::vector<int> numbers;
    std::set<int> types;
    for (const Json::Value& entry : Kept()) {
        const Json::Value& event = entry["event"];
        types.insert(event["type"].asInt());
        if (event["type"].asInt() == 20) numbers.push_back(event["data"]["n"].asInt());
    }
    ASSERT_EQ(numbers.size(), 150u);
    for (int n = 1; n <= 150; ++n) EXPECT_EQ(numbers[n - 1], n);
    EXPECT_EQ(types, (std::set<int>{20, ovot::kLaunchEvent, ovot::kDeviceEvent}));

    const std::vector<larkserver_test::LoggedRequest> requests = server.requests(since);
    ASSERT_GE(requests.size(), 3u);
    EXPECT_EQ(requests[0].path, "/get_last_sent_package_id.php");
    for (std::size_t i = 1; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].path, "/") << i;
        Json::Value package;
        std::string error;
        ASSERT_TRUE(ovot::ParseJsonText(requests[i].body.data(),
                                        requests[i].body.data() + requests[i].body.size(), package, error))
            << error;
        EXPECT_LE(package["events"].size(), 99u) << i;
        EXPECT_LE(requests[i].body.size(), ovot::kLongestPackageText) << i;
    }
    const ovot::Markers markers = tracking->GetMarkers();
    EXPECT_EQ(markers.l_So, markers.l_Ro);
    EXPECT_FALSE(tracking->IsResyncNeeded());
}

TEST_F(UploadCycleTest, AnAcknowledgementThatDoesNotReadIsAskedThreeTimesThenWaits) {
    ovot::TrackingManager* tracking = StartAgainOnline();
    ASSERT_GT(server.addScript(R"({"path": "/get_last_sent_package_id.php", "status": 200, "body": "200"})"),
              0);
    const std::uint64_t since = server.lastSeq();
    for (int i = 0; i < 5000 && (i % 10 != 0 || server.requests(since).size() < 3u); ++i) Step(tracking);
    // The third answer is handed over by the next updates.
    for (int i = 0; i < 5000 && tracking->GetSendState() != 0; ++i) Step(tracking);
    EXPECT_EQ(server.requests(since).size(), 3u);
    EXPECT_EQ(tracking->GetSendState(), 0);
    EXPECT_TRUE(tracking->IsResyncNeeded());
    // It waits the period (less the few steps since), not retrying at once.
    EXPECT_GT(tracking->GetInternalTimer(), 250000);
    // Nothing was sent meanwhile.
    for (const larkserver_test::LoggedRequest& request : server.requests(since))
        EXPECT_EQ(request.path, "/get_last_sent_package_id.php");
}

TEST_F(UploadCycleTest, TheServersAnswerToAPackageDecidesWhetherItIsSentAgain) {
    struct Case {
        int status;
        const char* body;
        bool resent;  // kept and sent again after the acknowledgement
        bool resync;  // the server's position is asked before anything else
        bool suspended;
        bool recordingStopped;
    };
    const Case cases[] = {
        {200, "404", false, false, false, false}, {200, "500", true, true, false, false},
        {503, "busy", true, true, false, false},  {200, "412", false, true, true, true},
        {200, "702", false, false, true, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        ovot::TrackingManager::ResetForTests();
        for (const auto& entry : std::filesystem::directory_iterator(mDir.Path()))
            std::filesystem::remove_all(entry);
        const std::string udid = "u-" + std::to_string(++round);
        mIdentity = [udid] { return ovot::DeviceIdentity{udid, "v", "x86_64", "6.1.0", "de", "AT"}; };
        mOnline.initialized = false;
        ovot::TrackingManager* tracking = StartAgainOnline();
        ASSERT_EQ(tracking->AddEvent(20, {round}), 0);
        Json::Value script;
        script["path"] = "/";
        script["times"] = 1;
        script["status"] = c.status;
        script["body"] = c.body;
        ASSERT_GT(server.addScript(script), 0);
        const std::uint64_t since = server.lastSeq();
        const auto packages = [&] {
            std::size_t count = 0;
            for (const larkserver_test::LoggedRequest& request : server.requests(since))
                count += request.path == "/";
            return count;
        };
        // Up to the step that handles the package's answer (the one leaving state 5).
        bool sending = false;
        for (int i = 0; i < 5000; ++i) {
            Step(tracking);
            if (tracking->GetSendState() == 5) sending = true;
            if (sending && tracking->GetSendState() != 5) break;
        }
        ASSERT_TRUE(sending);
        EXPECT_EQ(packages(), 1u);
        EXPECT_EQ(tracking->IsSendingSuspended(), c.suspended);
        EXPECT_EQ(tracking->IsRecordingStopped(), c.recordingStopped);
        EXPECT_EQ(tracking->IsResyncNeeded(), c.resync);
        // Resent packages reach the server once the cycle goes on.
        for (int i = 0; i < 5000 && c.resent && (i % 10 != 0 || packages() < 2); ++i) Step(tracking);
        for (int i = 0; i < 5000 && tracking->GetSendState() != 0; ++i) Step(tracking);
        std::size_t kept = 0;
        for (const Json::Value& entry : Kept())
            kept += entry["udid"].asString() == udid && entry["event"]["data"]["n"].asInt() == round;
        EXPECT_EQ(kept, c.resent ? 1u : 0u);
        if (!c.resent && !c.suspended) {
            const ovot::Markers markers = tracking->GetMarkers();
            EXPECT_EQ(markers.l_So, markers.l_Ro);
            EXPECT_GT(markers.l_So, 0u);
        }
        if (c.recordingStopped) {
            const std::size_t before = WrittenEvents().size();
            EXPECT_EQ(tracking->AddEvent(20, {99}), 0);
            EXPECT_EQ(WrittenEvents().size(), before);
        }
    }
}

TEST_F(UploadCycleTest, AnEventNoPackageCanTakeIsSkippedAndTheOnesAfterItArrive) {
    ovot::TrackingManager* tracking = StartAgainOnline();
    ASSERT_EQ(tracking->AddEvent(20, {1}), 0);
    // A thousand control characters: a small record, six thousand characters of JSON.
    ASSERT_EQ(tracking->AddEvent(20, {std::string(1000, '\x01')}), 0);
    for (int n = 2; n <= 4; ++n) ASSERT_EQ(tracking->AddEvent(20, {n}), 0);
    const auto numbered = [this] {
        std::vector<Json::Value> values;
        for (const Json::Value& entry : Kept())
            if (entry["event"]["type"].asInt() == 20) values.push_back(entry["event"]["data"]["n"]);
        return values;
    };
    for (int i = 0; i < 5000 && (i % 20 != 0 || numbered().size() < 4u); ++i) Step(tracking);
    for (int i = 0; i < 5000 && tracking->GetSendState() != 0; ++i) Step(tracking);
    const std::vector<Json::Value> values = numbered();
    ASSERT_EQ(values.size(), 4u);
    for (int n = 1; n <= 4; ++n) EXPECT_EQ(values[n - 1], Json::Value(n)) << n;
    // The skip is an error event naming the event's type and size.
    const std::vector<int> codes = ErrorCodes();
    ASSERT_EQ(std::count(codes.begin(), codes.end(), ovot::kOversizeEventError), 1);
    bool named = false;
    for (const auto& error : mRecorder.Errors())
        named |= error.code == ovot::kOversizeEventError && error.text.rfind("type(20) size(", 0) == 0;
    EXPECT_TRUE(named);
    const ovot::Markers markers = tracking->GetMarkers();
    EXPECT_EQ(markers.l_So, markers.l_Ro);
    for (const larkserver_test::LoggedRequest& request : server.requests(0))
        EXPECT_LE(request.body.size(), ovot::kLongestPackageText);
}

}  // namespace
