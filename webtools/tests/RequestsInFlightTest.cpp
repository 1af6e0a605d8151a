// The count of outstanding requests: tickets, the cap after which a request
// no longer holds the clock, the wait for answers; and the transport's
// requests against a larkserver the test starts, each counted from its start
// to its end on every path (answered, held then released, cancelled, a
// refused connection). Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include "server/testing/ServerFixture.h"
#include "webtools/ErrorCodes.h"
#include "webtools/OvWebTools.h"
#include "webtools/RequestsInFlight.h"
#include "webtools/tests/TransportTestSupport.h"

namespace webtools_test {
namespace {

using namespace ovwebtools;
using namespace std::chrono_literals;

// Until `done` holds, up to 20 s.
template <typename Done>
bool Eventually(Done done) {
    const auto until = std::chrono::steady_clock::now() + 20s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

TEST(RequestsInFlight, TicketsHoldTheClockUntilTheirEndOrTheCap) {
    RequestsInFlight count(200ms);
    EXPECT_FALSE(count.HoldsClock());
    // Judged at a time no later than the starts, so a slow step here cannot
    // carry the check past the cap.
    const auto begun = std::chrono::steady_clock::now();
    const std::uint64_t first = count.Begin();
    const std::uint64_t second = count.Begin();
    EXPECT_NE(first, 0u);
    EXPECT_NE(first, second);
    EXPECT_EQ(count.Outstanding(), 2);
    EXPECT_TRUE(count.HoldsClock(begun));
    count.End(first);
    count.End(first);  // given back once
    count.End(0);
    EXPECT_EQ(count.Outstanding(), 1);
    // Past the cap the old request still counts but no longer holds the clock.
    EXPECT_FALSE(count.HoldsClock(std::chrono::steady_clock::now() + 201ms));
    EXPECT_TRUE(count.HoldsClock(begun));
    count.End(second);
    EXPECT_EQ(count.Outstanding(), 0);
    EXPECT_FALSE(count.HoldsClock());
    {
        const InFlightTicket ticket(&count);
        EXPECT_TRUE(ticket.Held());
        EXPECT_EQ(count.Outstanding(), 1);
    }
    EXPECT_EQ(count.Outstanding(), 0) << "a ticket gives itself back when it goes";
    const InFlightTicket none(nullptr);
    EXPECT_FALSE(none.Held());
}

TEST(RequestsInFlight, TheWaitEndsAtTheAnswerOrAtTheCap) {
    RequestsInFlight count(60s);
    EXPECT_EQ(count.WaitForAnswers(), 0ms) << "nothing outstanding: no wait";
    const std::uint64_t ticket = count.Begin();
    std::thread answer([&] {
        std::this_thread::sleep_for(20ms);
        count.End(ticket);
    });
    // Far below the cap: the answer ended it.
    EXPECT_LT(count.WaitForAnswers(), 30s);
    answer.join();
    EXPECT_EQ(count.Outstanding(), 0);

    // The cap counts from the request's start, not from the wait's: judge it from before Begin.
    RequestsInFlight capped(50ms);
    const auto begun = std::chrono::steady_clock::now();
    capped.Begin();  // never answered
    capped.WaitForAnswers();
    EXPECT_GE(std::chrono::steady_clock::now() - begun, 50ms);
    EXPECT_EQ(capped.Outstanding(), 1);
    EXPECT_FALSE(capped.HoldsClock());
}

// A worker that steps with the frames: each frame gives it one turn, and the
// clock waits for that turn's end as for an answer; with no frame it goes on
// after its patience; leaving ends the turn it held.
TEST(RequestsInFlight, AWorkerSteppingWithTheFramesRunsOneHeldTurnAFrame) {
    RequestsInFlight count(10s);
    std::atomic<int> turns{0};
    std::atomic<bool> stop{false};
    std::atomic<bool> framesGone{false};
    std::thread worker([&] {
        while (!stop) {
            count.AwaitFrame(framesGone ? 20ms : 20s);
            if (stop) break;
            // The turn's work takes a while: the clock waits for it.
            std::this_thread::sleep_for(30ms);
            ++turns;
        }
        count.LeaveFrames();
    });
    for (int frame = 1; frame <= 4; ++frame) {
        SCOPED_TRACE(frame);
        ASSERT_TRUE(Eventually([&] { return count.WaitingForFrames() == 1; }));
        const int before = turns;
        count.FrameAdvanced();
        EXPECT_TRUE(count.HoldsClock()) << "the turn holds the clock";
        count.WaitForAnswers();
        EXPECT_EQ(turns.load(), before + 1) << "the wait ended before the frame's turn did";
        EXPECT_EQ(count.Outstanding(), 0);
    }
    EXPECT_EQ(count.Frames(), 4u);
    // No more frames: the worker goes on at its patience.
    ASSERT_TRUE(Eventually([&] { return count.WaitingForFrames() == 1; }));
    framesGone = true;
    count.FrameAdvanced();
    count.WaitForAnswers();
    const int seen = turns;
    EXPECT_TRUE(Eventually([&] { return turns.load() >= seen + 2; })) << "a worker without frames waits on";
    stop = true;
    worker.join();
    EXPECT_EQ(count.Outstanding(), 0) << "leaving ended its turn";
    EXPECT_EQ(count.WaitingForFrames(), 0);
}

class CountedTransport : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        OvWebTools::CreationSettings settings;
        settings.inFlight = &count;
        ASSERT_EQ(tools.Initialize(settings), kOk);
    }
    void TearDown() override {
        if (tools.IsInitialized()) {
            EXPECT_EQ(tools.Shutdown(), kOk);
        }
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    UrlConnection Start(const std::string& url) {
        UrlConnection::CreationSettings settings;
        settings.caFile = server.caFile();
        UrlConnection connection = tools.CreateUrlConnection(settings);
        UrlRequest request = tools.CreateUrlRequest();
        EXPECT_EQ(request.SetUrl(url.c_str(), 0), kOk);
        EXPECT_EQ(connection.StartRequest(request), kOk);
        return connection;
    }

    RequestsInFlight count;
    larkserver_test::ServerFixture server;
    OvWebTools tools;
};

TEST_F(CountedTransport, EachRequestCountsFromItsStartToItsEnd) {
    ASSERT_GT(server.addScript(R"({"path": "/held", "status": 200, "body": "late", "hold": true})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/quick", "status": 200, "body": "at once"})"), 0);

    UrlConnection held = Start(server.servicesUrl() + "/held");
    EXPECT_EQ(count.Outstanding(), 1) << "counted from its start, before a worker took it";
    ASSERT_TRUE(server.waitHeld(1)) << server.lastError();
    EXPECT_EQ(count.Outstanding(), 1) << "still counted while the server holds the answer";
    EXPECT_TRUE(count.HoldsClock());

    // A ticket goes just after its answer is published (with the notices):
    // the count is read once it settles.
    UrlConnection quick = Start(server.servicesUrl() + "/quick");
    ASSERT_TRUE(WaitWhileRunning(quick));
    EXPECT_TRUE(quick.IsReady());
    EXPECT_TRUE(Eventually([&] { return count.Outstanding() == 1; }))
        << count.Outstanding() << ": the answered request gave its ticket back";

    ASSERT_EQ(server.release(), 1);
    ASSERT_TRUE(WaitWhileRunning(held));
    EXPECT_TRUE(held.IsReady());
    EXPECT_TRUE(Eventually([&] { return count.Outstanding() == 0; })) << count.Outstanding();

    // Cancelled while the server holds it.
    ASSERT_GT(server.addScript(R"({"path": "/cancelled", "status": 200, "hold": true})"), 0);
    UrlConnection cancelled = Start(server.servicesUrl() + "/cancelled");
    ASSERT_TRUE(server.waitHeld(1)) << server.lastError();
    EXPECT_EQ(count.Outstanding(), 1);
    EXPECT_EQ(cancelled.CancelRequest(), kOk);
    EXPECT_TRUE(Eventually([&] { return count.Outstanding() == 0; })) << count.Outstanding();
    server.release();

    // Refused.
    UrlConnection refused = Start(ClosedPortUrl());
    ASSERT_TRUE(WaitWhileRunning(refused));
    EXPECT_TRUE(refused.IsError());
    EXPECT_TRUE(Eventually([&] { return count.Outstanding() == 0; })) << count.Outstanding();
}

// The instance's own update thread publishes an answer at a time of its
// own: the ticket is held until the answer is visible and its notice
// delivered, so a frame run once nothing is outstanding sees it (an answered
// or failed request alike).
TEST_F(CountedTransport, AnAnswerTheUpdateThreadPublishesIsCountedUntilItsNoticeIsDelivered) {
    ASSERT_GT(server.addScript(R"({"path": "/answered", "status": 200, "body": "in"})"), 0);
    struct Case {
        const char* name;
        std::string url;
        bool ready;
    };
    const Case cases[] = {{"answered", server.servicesUrl() + "/answered", true},
                          {"refused", ClosedPortUrl(), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> seenOutstanding{-1};
        std::atomic<int> seenState{-1};
        UrlConnection::CreationSettings settings;
        settings.caFile = server.caFile();
        settings.onEnded = [&](const UrlConnection& ended) {
            seenState = ended.GetState();
            seenOutstanding = count.Outstanding();
        };
        UrlConnection connection = tools.CreateUrlConnection(settings);
        UrlRequest request = tools.CreateUrlRequest();
        ASSERT_EQ(request.SetUrl(c.url.c_str(), 0), kOk);
        ASSERT_EQ(connection.StartRequest(request), kOk);
        ASSERT_TRUE(Eventually([&] { return seenOutstanding.load() >= 0; })) << "no notice";
        EXPECT_EQ(seenOutstanding.load(), 1) << "the ticket went before the answer could be seen";
        EXPECT_EQ(seenState.load(), c.ready ? UrlConnection::kStateReady : UrlConnection::kStateError);
        EXPECT_TRUE(Eventually([&] { return count.Outstanding() == 0; })) << count.Outstanding();
        EXPECT_FALSE(connection.IsRunning());
        connection.Release();
    }
}

// Pumped by its owner between the counted frames, an instance gives the
// ticket back at the transfer's end: the frame that pumps it comes next.
TEST(CountedOwnerPumpedTransport, TheTicketGoesAtTheTransfersEndBeforeAnyPump) {
    larkserver_test::ServerFixture server;
    ASSERT_TRUE(server.start()) << server.lastError();
    ASSERT_GT(server.addScript(R"({"path": "/answered", "status": 200, "body": "in"})"), 0);
    RequestsInFlight count;
    OvWebTools tools;
    OvWebTools::CreationSettings made;
    made.ownUpdateThread = false;
    made.inFlight = &count;
    ASSERT_EQ(tools.Initialize(made), kOk);
    UrlConnection::CreationSettings settings;
    settings.caFile = server.caFile();
    UrlConnection connection = tools.CreateUrlConnection(settings);
    UrlRequest request = tools.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl((server.servicesUrl() + "/answered").c_str(), 0), kOk);
    ASSERT_EQ(connection.StartRequest(request), kOk);
    EXPECT_EQ(count.Outstanding(), 1);
    EXPECT_TRUE(Eventually([&] { return count.Outstanding() == 0; })) << "held until a pump";
    EXPECT_TRUE(connection.IsRunning()) << "published without a pump";
    EXPECT_EQ(tools.Update(), kOk);
    EXPECT_TRUE(connection.IsReady());
    connection.Release();
    EXPECT_EQ(tools.Shutdown(), kOk);
    EXPECT_TRUE(server.stop()) << server.lastError();
}

}  // namespace
}  // namespace webtools_test
