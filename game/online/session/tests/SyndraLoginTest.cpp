// The account login of the online session manager against a larkserver of
// the test's own: a social network's user id and token (issued by the
// server's simulated Facebook) log in, a wrong token fails, what a login
// queues after it, its tracking, and the session's end when its network
// logs out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "game/online/session/SyndraManager.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"

namespace syndra_test {
namespace {

// Brings a manager with message handlers to empty queues before each test, so that the queue sizes
// and requests a test counts come from its own steps.
class SyndraLoginTest : public SyndraTest {
protected:
    void SetUp() override {
        SyndraTest::SetUp();
        // A fatal failure in the base SetUp returns from that function only; without this check
        // the manager would be made on a fixture that is not ready.
        if (HasFatalFailure()) return;
        MakeStartedManager();
        handlers.playerMessage = [](const zephra::BaseJSONServiceResponse&) {};
        handlers.customerCareMessage = [](const zephra::BaseJSONServiceResponse&, bool flag) { return flag; };
        manager->SetMessageHandlers(handlers);
        // The device's periodic fetches run first and leave the queues empty.
        ASSERT_TRUE(FramesUntilIdle());
        // Taken once the queues are idle: requests(since) then leaves out the fetches made before
        // the test.
        since = server.lastSeq();
    }
    // Logs in on `network` and runs frames until the answer came: -1 none, else 0 or 1.
    int LogIn(int network) {
        // Stays -1 if no answer comes within the frames, which matches neither expected result and
        // so fails the caller's check.
        int result = -1;
        manager->Login(network, [&result](bool ok) { result = ok ? 1 : 0; });
        FramesUntil([&] { return result >= 0; });
        return result;
    }
    // The suffix has 13 characters. Asking for a longer path keeps the subtraction from wrapping
    // below zero: "/facebook:u1/authenticate" has 25, so the comparison starts at index 12.
    std::vector<std::string> AuthenticatePaths() {
        std::vector<std::string> paths;
        for (const auto& request : server.requests(since))
            if (request.path.size() > 13 &&
                request.path.compare(request.path.size() - 13, 13, "/authenticate") == 0)
                paths.push_back(request.path);
        return paths;
    }

    game::sns::SyndraMessageHandlers handlers;
    std::uint64_t since = 0;
};

TEST_F(SyndraLoginTest, AFacebookLoginSetsTheCredentialAndQueuesPushAndFetches) {
    OpenFacebook("ann");
    int started = 0;
    manager->SetLoginStartedListener([&](bool) { ++started; });
    int result = -1;
    manager->Login(4, [&](bool ok) { result = ok ? 1 : 0; });
    // One frame is enough for the listener, because the login's Start notifies it before the
    // request is sent.
    manager->Update(true);
    EXPECT_EQ(started, 1);
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsAnonymous(); }));
    EXPECT_EQ(manager->GetCredentialType(), 0);
    EXPECT_TRUE(manager->IsLoggedInWith(4));
    // 4 is the network and 0 the credential type it maps to; the two numberings must not be mixed
    // up, so asking for network 0 is false.
    EXPECT_FALSE(manager->IsLoggedInWith(0));
    // What the login queued: three fetches (the push registration ran in the same frame).
    EXPECT_EQ(manager->MainQueueSize(), 3u);
    EXPECT_EQ(result, -1) << "the answer waits for the next full frame";
    // A frame run with false must not deliver the login's answer; the next one with true does.
    manager->Update(false);
    EXPECT_EQ(result, -1);
    manager->Update(true);
    EXPECT_EQ(result, 1);
    ASSERT_TRUE(FramesUntilIdle());
    const auto sent = server.requests(since);
    const auto authenticate =
        std::find_if(sent.begin(), sent.end(), [](const larkserver_test::LoggedRequest& r) {
            return r.path.find("/authenticate") != std::string::npos;
        });
    // Fatal, because the iterator is dereferenced on the next lines.
    ASSERT_NE(authenticate, sent.end());
    EXPECT_EQ(authenticate->path, "/facebook:" + socialUser + "/authenticate");
    EXPECT_EQ(authenticate->queryField("password"), socialToken);
    const auto endpoints = RequestsWith("/endpoints/apns", "POST");
    ASSERT_EQ(endpoints.size(), 1u);
    EXPECT_EQ(endpoints[0].formField("endpoint"), "push-token-1");
    std::vector<std::string> fetched;
    for (const auto& request : server.requests(since))
        if (request.path.rfind("/messages/", 0) == 0) fetched.push_back(request.path);
    EXPECT_EQ(fetched.size(), 3u) << ::testing::PrintToString(fetched);
    ASSERT_EQ(tracked.events.size(), 1u);
    EXPECT_EQ(tracked.events[0].id, 106282);
    ASSERT_EQ(tracked.events[0].values.size(), 4u);
    // The event names the device's credential even though the login was made with a Facebook
    // account.
    EXPECT_EQ(tracked.events[0].values[0].text.rfind("iphone:", 0), 0u);
    EXPECT_EQ(tracked.events[0].values[1].integer, 52014);
    EXPECT_EQ(tracked.events[0].values[2].integer, 0);
    EXPECT_EQ(tracked.events[0].values[3].integer, 3);
    // No token reached the game's log, the server's log file or its store.
    for (const std::string& line : Logged()) EXPECT_EQ(line.find(socialToken), std::string::npos) << line;
    std::ifstream file(server.logFile());
    const std::string serverLog((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    // Shows that the log was really read and covers the login; with an empty file the search for
    // the token below would pass without proving anything.
    EXPECT_NE(serverLog.find("/authenticate"), std::string::npos) << "the log file holds the login";
    EXPECT_EQ(serverLog.find(socialToken), std::string::npos);
    for (const auto& row : server.sql("SELECT password_hash FROM auth_credentials"))
        EXPECT_EQ(row[0].find(socialToken), std::string::npos);
}

struct FailureCase {
    const char* name;
    bool reachable;
    int reason;
};

// Both rounds expect the same result and the same outcome 52015; the host's reachable flag changes
// only the reason.
TEST_F(SyndraLoginTest, AWrongTokenReportsFalseAndItsReason) {
    OpenFacebook("ben");
    const FailureCase cases[] = {{"reachable", true, 117656}, {"unreachable", false, 117655}};
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this the second round would find two events and fail the count.
        tracked.events.clear();
        socialToken = "0123456789abcdef";
        reachable = c.reachable;
        EXPECT_EQ(LogIn(4), 0);
        EXPECT_TRUE(manager->IsAnonymous());
        ASSERT_EQ(tracked.events.size(), 1u);
        EXPECT_EQ(tracked.events[0].id, 106282);
        EXPECT_EQ(tracked.events[0].values[1].integer, 52015);
        EXPECT_EQ(tracked.events[0].values[2].integer, c.reason);
    }
}

TEST_F(SyndraLoginTest, NetworksWithoutACredentialLogInAsTheDevice) {
    for (const int network : {7, 3, 11}) {
        SCOPED_TRACE(network);
        socialNetwork = network;
        socialUser = "Tweety";
        socialToken = "tw-token";
        // Moved forward in each round, so the single path expected below is this network's own.
        since = server.lastSeq();
        EXPECT_EQ(LogIn(network), 0) << "the server knows no such device";
        const std::vector<std::string> paths = AuthenticatePaths();
        ASSERT_EQ(paths.size(), 1u);
        EXPECT_EQ(paths[0].rfind("/iphone:", 0), 0u) << paths[0];
    }
}

TEST_F(SyndraLoginTest, ALimitedPlayerOrAMissingTokenGetsFalseWithoutARequest) {
    OpenFacebook("cy");
    limited = true;
    EXPECT_EQ(LogIn(4), 0);
    // Lifted again before the second attempt, so that only the missing token can explain its
    // result.
    limited = false;
    socialToken.clear();
    EXPECT_EQ(LogIn(4), 0);
    // Both attempts are covered, since the mark still dates from SetUp.
    EXPECT_TRUE(AuthenticatePaths().empty());
}

// Covers two things at once: the token is taken when Login is called, and a waiting login does not
// replace the callback of the one ahead of it.
TEST_F(SyndraLoginTest, TwoQueuedLoginsEachLearnTheirOwnResult) {
    OpenFacebook("dee");
    std::vector<std::string> results;
    manager->Login(4, [&](bool ok) { results.push_back(ok ? "first true" : "first false"); });
    const std::string goodToken = socialToken;
    socialToken = "0123456789abcdef";
    manager->Login(4, [&](bool ok) { results.push_back(ok ? "second true" : "second false"); });
    // The good token is back before any frame runs. If the token were read when the operation
    // starts, the second login would succeed too.
    socialToken = goodToken;
    ASSERT_TRUE(FramesUntil([&] { return results.size() == 2; }));
    EXPECT_EQ(results, (std::vector<std::string>{"first true", "second false"}));
}

TEST_F(SyndraLoginTest, ALoggedOutNetworkEndsTheSessionOfItsCredentialOnly) {
    OpenFacebook("eve");
    EXPECT_EQ(LogIn(4), 1);
    ASSERT_TRUE(FramesUntilIdle());
    int signIn = 0;
    // Adds 100 for true and 1 for false, so the final 1 proves a single call with false; a second
    // false would give 2 and an extra true 101.
    manager->SetSignInHandler([&](bool ok) { signIn += ok ? 100 : 1; });
    // Network 8 does not belong to the session's credential, so the session and its handler stay
    // as they are.
    manager->OnNetworkLoggedOut(8);
    manager->Update(true);
    EXPECT_EQ(manager->GetCredentialType(), 0);
    EXPECT_EQ(signIn, 0);
    // Puts something in the queue first, so that finding it empty after the logout proves it was
    // cleared.
    manager->QueueGetMessages(0, 3);
    manager->OnNetworkLoggedOut(5);
    EXPECT_EQ(manager->MainQueueSize(), 0u) << "the session's queues were cleared";
    EXPECT_TRUE(manager->IsAnonymous());
    // The client answers 0 for logged in. Only the manager's session ended.
    EXPECT_EQ(client->IsLoggedIn(0), 0) << "the facebook credential stays logged in at the client";
    manager->Update(true);
    // A second frame shows that the handler is not called again.
    manager->Update(true);
    EXPECT_EQ(signIn, 1) << "the pending sign-in handler ran once, with false";
}

}  // namespace
}  // namespace syndra_test
