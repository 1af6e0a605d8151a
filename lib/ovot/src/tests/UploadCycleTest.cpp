// The send cycle against larkserver: a start that does not know what the
// server has asks first; packages of at most 99 events and 4999 characters,
// filled one event an update, reach the tracking service, each event once;
// an acknowledgement that does not read is asked three times, then waits;
// every kind of failed send is waited out longer each time and loses
// nothing; an event no package can take is skipped and the ones after it
// arrive.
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
    // A tenth of a second of up time an update, none while an answer is
    // awaited: the game's clock only moves between requests.
    void Tick(ovot::TrackingManager* tracking) {
        const int state = tracking->GetSendState();
        if (state == 3 || state == 5) {
            for (int i = 0; i < 20000 && tracking->GetSendState() == state; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                tracking->Update();
            }
            ASSERT_NE(tracking->GetSendState(), state) << "no answer came";
            return;
        }
        mUpTime += 100;
        tracking->Update();
    }
    // A fresh folder and device for each case of a table; the events of
    // case `round` are kept under their own udid.
    std::string FreshDevice(int round) {
        ovot::TrackingManager::ResetForTests();
        for (const auto& entry : std::filesystem::directory_iterator(mDir.Path()))
            std::filesystem::remove_all(entry);
        const std::string udid = "u-" + std::to_string(round);
        mIdentity = [udid] { return ovot::DeviceIdentity{udid, "v", "x86_64", "6.1.0", "de", "AT"}; };
        mOnline.initialized = false;
        return udid;
    }
    // How many of the events kept for `udid` carry the number `n`.
    std::size_t KeptNumbered(const std::string& udid, int n) {
        std::size_t kept = 0;
        for (const Json::Value& entry : Kept())
            kept += entry["udid"].asString() == udid && entry["event"]["type"].asInt() == 20 &&
                    entry["event"]["data"]["n"].asInt() == n;
        return kept;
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
        {200, "404", false, false, false, false},
        {200, "500", true, true, false, false},
        {503, "busy", true, true, false, false},
        {200, "412", false, true, true, true},
        {200, "702", false, false, true, false},
        // Only a body starting with a number is the server's code.
        {200, "<html>gateway</html>", true, true, false, false},
        {200, "", true, true, false, false},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
        const std::string udid = FreshDevice(++round);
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
        EXPECT_EQ(KeptNumbered(udid, round), c.resent ? 1u : 0u);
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

TEST_F(UploadCycleTest, EveryKindOfFailedSendWaitsLongerEachTimeAndTheEventsArriveOnceAfter) {
    // The jitter at its least: the waits are 5, 10, 20 and 40 s.
    mJitter = [] { return 0.0; };
    struct Case {
        const char* failure;
        const char* script;
        std::size_t packages;  // package requests in the minute (4 sends: at 0, 5, 15 and 35 s)
        std::size_t acknowledgements;
    };
    const Case cases[] = {
        {"HTTP 500", R"({"path": "/", "status": 500, "body": "busy"})", 4, 4},
        {"server code 503", R"({"path": "/", "status": 200, "body": "503 busy"})", 4, 4},
        {"a page in place of a code", R"({"path": "/", "status": 200, "body": "<html>busy</html>"})", 4, 4},
        {"an empty answer", R"({"path": "/", "status": 200, "body": ""})", 4, 4},
        // Closed on a kept-alive connection, each package is tried once
        // more by the transport on a fresh one.
        {"the connection closed", R"({"path": "/", "close": true})", 8, 4},
        // The third failed acknowledgement in a row waits the period.
        {"acknowledgements refused", R"({"path": "/get_last_sent_package_id.php", "status": 503})", 0, 3},
    };
    int round = 100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure);
        const std::string udid = FreshDevice(++round);
        ovot::TrackingManager* tracking = StartAgainOnline();
        ASSERT_EQ(tracking->AddEvent(20, {round}), 0);
        const int script = server.addScript(c.script);
        ASSERT_GT(script, 0) << server.lastError();
        const std::uint64_t since = server.lastSeq();
        const std::int64_t end = mUpTime + 60000;
        while (mUpTime < end) ASSERT_NO_FATAL_FAILURE(Tick(tracking));
        std::size_t packages = 0, acknowledgements = 0;
        for (const larkserver_test::LoggedRequest& request : server.requests(since)) {
            packages += request.path == "/";
            acknowledgements += request.path == "/get_last_sent_package_id.php";
        }
        EXPECT_EQ(packages, c.packages);
        EXPECT_EQ(acknowledgements, c.acknowledgements);

        EXPECT_GE(tracking->GetSendFailures(), 3);
        EXPECT_EQ(KeptNumbered(udid, round), 0u);

        // The service recovers: the event arrives, once, within the period's wait.
        ASSERT_TRUE(server.removeScript(script));
        for (int i = 0; i < 400 && (i % 10 != 0 || KeptNumbered(udid, round) == 0); ++i) Step(tracking);
        for (int i = 0; i < 5000 && tracking->GetSendState() != 0; ++i) Step(tracking);
        EXPECT_EQ(KeptNumbered(udid, round), 1u);
        EXPECT_EQ(tracking->GetSendFailures(), 0);
        const ovot::Markers markers = tracking->GetMarkers();
        EXPECT_EQ(markers.l_So, markers.l_Ro);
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
