// The simulated networks' transport against a larkserver the test starts:
// an answer over the client's limit is cut off as it arrives and comes as no
// answer; one within it arrives whole. An answer read as JSON is read off
// the pumping thread and handed over as the plain answer plus its reading.
#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/social/SimNetTransport.h"
#include "server/testing/ServerFixture.h"
#include "webtools/RequestsInFlight.h"

namespace {

TEST(SimNetTransport, AnAnswerOverTheClientsLimitComesAsNoAnswer) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    const struct {
        const char* path;
        std::size_t bytes;
        bool reached;
    } cases[] = {{"/simnet/big", 200u << 10, false}, {"/simnet/small", 20u << 10, true}};
    platform::SimNetTransportSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    settings.answerLimit = 64u << 10;
    platform::SimNetTransport transport(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Json::Value script(Json::objectValue);
        script["path"] = c.path;
        script["status"] = 200;
        script["body"] = std::string(c.bytes, 'x');
        ASSERT_GT(server.addScript(script), 0) << server.lastError();
        bool answered = false, reached = false;
        std::size_t size = 0;
        transport.Send("GET", c.path, "", "", "", [&](int, const std::string& body, bool got) {
            answered = true;
            reached = got;
            size = body.size();
        });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!answered && std::chrono::steady_clock::now() < until) {
            transport.Pump();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        ASSERT_TRUE(answered);
        EXPECT_EQ(reached, c.reached);
        EXPECT_EQ(size, c.reached ? c.bytes : 0u);
    }
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

// Pumps until `done` or a deadline.
bool PumpUntil(platform::SimNetTransport& transport, const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done() && std::chrono::steady_clock::now() < until) {
        transport.Pump();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
}

TEST(SimNetTransport, AnAnswerReadAsJsonIsReadOffThePumpAndGivesWhatThePlainAnswerGave) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    constexpr std::size_t kLimit = 64u << 10;
    const std::string atLimit = "\"" + std::string(kLimit - 2, 'x') + "\"";
    const struct {
        const char* path;
        int status;
        std::string body;
    } cases[] = {
        {"/simnet/good", 200, R"({"balance": 12, "items": [1, 2]})"},
        {"/simnet/refused", 403, R"({"error": "no"})"},
        {"/simnet/malformed", 200, R"({"balance": )"},
        {"/simnet/trailing", 200, R"({"a": 1} x)"},
        {"/simnet/empty", 204, ""},
        {"/simnet/at-limit", 200, atLimit},
        {"/simnet/over-limit", 200, atLimit + " "},
    };
    std::mutex lock;
    std::set<std::thread::id> parsers;
    platform::SimNetTransportSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    settings.answerLimit = kLimit;
    settings.parse = [&](const std::string& body, Json::Value& value) {
        {
            std::lock_guard<std::mutex> hold(lock);
            parsers.insert(std::this_thread::get_id());
        }
        return platform::ParseAnswerJson(body, value);
    };
    platform::SimNetTransport transport(settings);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        Json::Value script(Json::objectValue);
        script["path"] = c.path;
        script["status"] = c.status;
        script["body"] = c.body;
        ASSERT_GT(server.addScript(script), 0) << server.lastError();
        // The plain answer, read here as a client read it.
        bool plainDone = false, plainReached = false, plainJson = false;
        int plainStatus = -1;
        std::string plainBody;
        Json::Value plainValue;
        transport.Send("GET", c.path, "", "", "", [&](int status, const std::string& body, bool reached) {
            plainDone = true;
            plainStatus = status;
            plainBody = body;
            plainReached = reached;
            plainJson = platform::ParseAnswerJson(body, plainValue);
        });
        ASSERT_TRUE(PumpUntil(transport, [&] { return plainDone; }));
        bool readDone = false;
        platform::SimNetAnswer read;
        std::thread::id caller;
        transport.Send("GET", c.path, "", "", "", [&](const platform::SimNetAnswer& answer) {
            readDone = true;
            read = answer;
            caller = std::this_thread::get_id();
        });
        ASSERT_TRUE(PumpUntil(transport, [&] { return readDone; }));
        EXPECT_EQ(caller, std::this_thread::get_id());
        EXPECT_EQ(read.status, plainStatus);
        EXPECT_EQ(read.reached, plainReached);
        EXPECT_EQ(read.body, plainBody);
        EXPECT_EQ(read.json, plainJson);
        EXPECT_EQ(read.value, plainJson ? plainValue : Json::Value());
    }
    std::lock_guard<std::mutex> hold(lock);
    // Every read was made, none on the pumping thread.
    EXPECT_FALSE(parsers.empty());
    EXPECT_EQ(parsers.count(std::this_thread::get_id()), 0u);
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

// On the virtual clock a frame's pump must hand out the same answers in every
// run: one read off the pump reaches its owner at the pump after the one that
// collected it, however soon the reading thread is done (before, a quick
// reading was sometimes heard in the same pump, a frame early).
TEST(SimNetTransport, AnAnswerReadOffThePumpReachesItsOwnerAtThePumpAfterTheOneThatCollectedIt) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    Json::Value script(Json::objectValue);
    script["path"] = "/simnet/tiny";
    script["status"] = 200;
    script["body"] = R"({"a": 1})";
    ASSERT_GT(server.addScript(script), 0) << server.lastError();
    ovwebtools::RequestsInFlight inFlight;
    platform::SimNetTransportSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    settings.inFlight = &inFlight;
    platform::SimNetTransport transport(settings);
    int early = 0, late = 0;
    for (int round = 0; round < 100; ++round) {
        bool heard = false;
        transport.Send("GET", "/simnet/tiny", "", "", "",
                       [&](const platform::SimNetAnswer& answer) { heard = answer.json; });
        // The transfer's end, as the frame driver waits for it; then the pump
        // that collects it, and the one after.
        inFlight.WaitForAnswers();
        transport.Pump();
        early += heard ? 1 : 0;
        inFlight.WaitForAnswers();
        transport.Pump();
        late += heard ? 0 : 1;
    }
    EXPECT_EQ(early, 0) << "rounds heard in the pump that collected their answer";
    EXPECT_EQ(late, 0) << "rounds not heard at the pump after";
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

TEST(SimNetTransport, WorkPostedAfterAnAnswerRunsAfterItAndAReadThatThrowsIsAFailedRead) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_GT(server.addScript(R"({"path": "/simnet/slow", "status": 200, "body": "[1]"})"), 0);
    std::atomic<bool> release{false}, entered{false};
    platform::SimNetTransportSettings settings;
    settings.serverUrl = server.servicesUrl();
    settings.caFile = server.caFile();
    // The read waits until the test lets it go, then fails as a reader of
    // outside input must never do to its caller.
    settings.parse = [&](const std::string&, Json::Value&) -> bool {
        entered = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!release.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        throw std::runtime_error("unreadable");
    };
    platform::SimNetTransport transport(settings);
    std::vector<std::string> order;
    platform::SimNetAnswer read;
    transport.Send("GET", "/simnet/slow", "", "", "", [&](const platform::SimNetAnswer& answer) {
        order.push_back("answer");
        read = answer;
    });
    // Wait for the answer to arrive and its read to start.
    ASSERT_TRUE(PumpUntil(transport, [&] { return entered.load(); }));
    transport.Post([&] { order.push_back("posted"); });
    for (int i = 0; i < 5; ++i) transport.Pump();
    EXPECT_TRUE(order.empty());  // the posted work keeps its place behind the answer
    release = true;
    ASSERT_TRUE(PumpUntil(transport, [&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"answer", "posted"}));
    EXPECT_TRUE(read.reached);
    EXPECT_EQ(read.status, 200);
    EXPECT_EQ(read.body, "[1]");
    EXPECT_FALSE(read.json);
    EXPECT_TRUE(read.value.isNull());
    EXPECT_TRUE(server.stop()) << server.errorOutput();
}

}  // namespace
