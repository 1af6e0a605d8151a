// The upload connection against larkserver: the two POSTs of JSON reach the
// tracking service and their answers come back through the owner's pump; a
// lost connection answers status 0 and the next request replaces it; only
// https (or http to this machine) is spoken to.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "lib/ovot/src/TrackingConnection.h"
#include "lib/ovot/src/tests/ServerClientFixture.h"

namespace {

constexpr const char* kDevice = R"({"ogid":7,"proto_ver":"3","udid":"u"})";
// The server hands this pkg_id back in its next acknowledgement, which the first test relies on.
constexpr const char* kPackage =
    R"({"anon_id":"","events":[{"type":700,"data":{"n":1}}],"ogid":7,"pkg_id":"96 | 1400000000","udid":"u"})";

// The server is started by the base SetUp, which also puts its address into mOnline, so the client
// may only be started after that.
class TrackingConnectionTest : public ovot_test::ServerClientTest {
protected:
    void SetUp() override {
        ServerClientTest::SetUp();
        Start();
    }
    // Each answer is appended to answers in the order it is handed over. The callback holds this,
    // so a connection must not outlive the fixture; the tests keep theirs as locals.
    bool Init(ovot::TrackingConnection& connection, const std::string& url) {
        return connection.Init(
            url,
            [this](int status, const std::string& body, ovot::TrackingManager*) {
                answers.emplace_back(status, body);
            },
            ovot::TrackingManager::GetExisting());
    }
    // Pumps until the started request's answer was handed over (a guard, not a time to meet).
    void Answer(ovot::TrackingConnection& connection) {
        // The limit only keeps a lost answer from hanging the run. Both Pump and Update are called
        // in each round, as the test stands in for the owner whose loop drives the connection.
        const auto guard = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (connection.IsWaiting() && std::chrono::steady_clock::now() < guard) {
            connection.Pump();
            connection.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_FALSE(connection.IsWaiting()) << "no answer came";
    }

    std::vector<std::pair<int, std::string>> answers;
};

// Sends the acknowledgement request, the package and the acknowledgement request again. The first
// finds no package and is answered with "0 | 0"; after the package the same request returns its
// id, 96 | 1400000000, so the server has taken it in between.
TEST_F(TrackingConnectionTest, BothRequestsArePostsOfJsonAnsweredThroughThePump) {
    ovot::TrackingConnection connection;
    ASSERT_TRUE(Init(connection, server.servicesUrl()));
    // Taken before the first send, so that the list below holds only what this test caused.
    const std::uint64_t since = server.lastSeq();
    ASSERT_TRUE(connection.Send(kDevice, ovot::TrackingConnection::kAcknowledgement));
    // One request at a time.
    EXPECT_FALSE(connection.Send(kPackage, ovot::TrackingConnection::kPackage));
    Answer(connection);
    ASSERT_TRUE(connection.Send(kPackage, ovot::TrackingConnection::kPackage));
    Answer(connection);
    ASSERT_TRUE(connection.Send(kDevice, ovot::TrackingConnection::kAcknowledgement));
    Answer(connection);
    // Nothing more is handed over without a request.
    connection.Pump();
    connection.Update();
    const std::vector<std::pair<int, std::string>> expected{
        {200, "200|0 | 0"}, {200, "200"}, {200, "200|96 | 1400000000"}};
    EXPECT_EQ(answers, expected);

    const std::vector<larkserver_test::LoggedRequest> requests = server.requests(since);
    // Three, not four: the send refused while a request was running never reached the server.
    ASSERT_EQ(requests.size(), 3u);
    const char* paths[] = {"/get_last_sent_package_id.php", "/", "/get_last_sent_package_id.php"};
    for (std::size_t i = 0; i < requests.size(); ++i) {
        EXPECT_EQ(requests[i].method, "POST");
        EXPECT_EQ(requests[i].path, paths[i]);
        EXPECT_EQ(requests[i].header("Content-Type"), "application/json");
    }
    // The package arrives byte for byte as it was given, and the service has unpacked its one
    // event.
    EXPECT_EQ(requests[1].body, kPackage);
    Json::Value kept;
    ASSERT_TRUE(server.control("GET", "/tracking/events", Json::Value(), &kept));
    ASSERT_EQ(kept["events"].size(), 1u);
    EXPECT_EQ(kept["events"][0]["event"]["data"]["n"].asInt(), 1);
}

// One connection object lives through both requests without a second Init. The loss is told as
// status 0 with an empty body, so the owner gets an answer for each request it started.
TEST_F(TrackingConnectionTest, ALostConnectionAnswersZeroAndTheNextRequestGoesOnAFreshOne) {
    ovot::TrackingConnection connection;
    ASSERT_TRUE(Init(connection, server.servicesUrl()));
    // The server closes on the next request to "/" and, with times at 1, on that one only.
    ASSERT_GT(server.addScript(R"({"path": "/", "close": true, "times": 1})"), 0);
    ASSERT_TRUE(connection.Send(kPackage, ovot::TrackingConnection::kPackage));
    Answer(connection);
    // A long answer is reported and still handed over whole.
    const std::string longBody = "200|" + std::string(12000, '0');
    Json::Value script;
    script["path"] = "/get_last_sent_package_id.php";
    script["status"] = 200;
    script["body"] = longBody;
    ASSERT_GT(server.addScript(script), 0);
    ASSERT_TRUE(connection.Send(kDevice, ovot::TrackingConnection::kAcknowledgement));
    Answer(connection);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0], std::make_pair(0, std::string()));
    EXPECT_EQ(answers[1], std::make_pair(200, longBody));
    EXPECT_EQ(ErrorCodes().back(), 57267);
    EXPECT_EQ(mRecorder.Errors().back().text, "12004 > 10000");
}

TEST_F(TrackingConnectionTest, OnlyHttpsOrThisMachinesHttpIsSpokenTo) {
    struct Case {
        std::string url;
        bool taken;
    };
    // Plain http is taken for the local address alone, and https needs a host after the slashes.
    // Nothing is sent to the accepted addresses, so the test needs no network.
    const Case cases[] = {{"http://example.com", false}, {"ftp://127.0.0.1/x", false},
                          {"http://127.0.0.1:1", true},  {"https://example.com", true},
                          {"https://", false},           {"", false}};
    for (const Case& c : cases) {
        // A new object for each address, so an earlier success cannot count for a later one.
        ovot::TrackingConnection connection;
        EXPECT_EQ(Init(connection, c.url), c.taken) << c.url;
        EXPECT_EQ(connection.IsInitialised(), c.taken) << c.url;
        if (!c.taken) {
            EXPECT_FALSE(connection.Send(kDevice, ovot::TrackingConnection::kPackage)) << c.url;
        }
    }
    // The table ends with a refused address, so the last error is the one of a refusal.
    EXPECT_EQ(ErrorCodes().back(), 57208);
}

}  // namespace
