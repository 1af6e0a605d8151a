// The online session manager against a larkserver of the test's own with
// the real online client: the client's start and its retries, the device
// registration, the periodic jobs on the game clock, and the player's town
// records in the cloud storage.
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <atomic>
#include <string>
#include <vector>

#include "game/online/session/SyndraAnswers.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/social/SyndraCredentials.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"

namespace syndra_test {
namespace {

// Drives a session manager frame by frame against a scripted local server and judges it by the
// requests that server saw, the queue sizes, the log lines and the stored rows. Time is the
// fixture's `now` in game seconds, which a test moves by hand, so intervals of minutes cost no
// waiting. FramesUntil runs frames until a condition holds, for work that ends on the network's
// own time, while a direct manager->Update is one frame whose effect is checked at once. A script
// has to be added before the request it answers is sent.
constexpr const char* kBootstrap = "/config/larkhollow";

TEST_F(SyndraTest, AFailingStartIsRetriedEvery30GameSecondsWhileReachable) {
    // Without "times" the script answers every start with 503, so the client stays down for the
    // whole test.
    ASSERT_GE(server.addScript(R"({"path": "/config/larkhollow", "status": 503})"), 0);
    MakeManager();
    const auto attempts = [this] { return RequestsTo(kBootstrap).size(); };
    // The log line marks the end of a try; the request count alone rises while the answer is still
    // on its way.
    ASSERT_TRUE(FramesUntil([&] { return Logged().size() == 1; }));
    EXPECT_EQ(attempts(), 1u);
    EXPECT_NE(Logged()[0].find("did not start"), std::string::npos) << Logged()[0];
    struct Step {
        int seconds;
        bool reachable;
        bool fullFrame;
        // The running total, including the try made at the start.
        std::size_t attempts;
    } const steps[] = {
        {30, true, true, 1},    // exactly 30 s: not yet
        {1, true, false, 1},    // a frame that updates only its state does not retry
        {0, true, true, 2},     // 31 s
        {100, false, true, 2},  // unreachable: never
        {0, true, true, 3},
    };
    // The steps share one clock. After the retry at 31 s the unreachable step lets 100 s pass; the
    // retry stays due, so the last step adds no time and still sends the third request as soon as
    // the network is back.
    for (const Step& step : steps) {
        now += static_cast<std::uint32_t>(step.seconds);
        reachable = step.reachable;
        // Taken before the update, so that a line logged during it counts as new.
        const std::size_t logs = Logged().size();
        manager->Update(step.fullFrame);
        // The request may not have reached the server when Update returns. Waiting for the log
        // line also ends this try before the next step moves the clock.
        if (attempts() < step.attempts) {
            ASSERT_TRUE(FramesUntil([&] { return Logged().size() > logs; }));
        }
        EXPECT_EQ(attempts(), step.attempts) << "after " << step.seconds << " s";
    }
    EXPECT_FALSE(client->IsInitialized());
}

// Only 5 s pass, far below the 30 s of the ordinary retry, so the second request can come from
// nothing but OnLaunch.
TEST_F(SyndraTest, OnLaunchRetriesOnTheNextFullFrame) {
    ASSERT_GE(server.addScript(R"({"path": "/config/larkhollow", "status": 503, "times": 1})"), 0);
    MakeManager();
    ASSERT_TRUE(FramesUntil([&] { return Logged().size() == 1; }));
    now += 5;
    manager->OnLaunch();
    // OnLaunch makes the retry due but does not lift the rule that a state-only frame sends none.
    manager->Update(false);
    EXPECT_EQ(RequestsTo(kBootstrap).size(), 1u);
    ASSERT_TRUE(FramesUntil([&] { return Logged().size() == 2; }));
    EXPECT_TRUE(client->IsInitialized());
    EXPECT_EQ(RequestsTo(kBootstrap).size(), 2u);
    EXPECT_EQ(Logged()[1], "the online client started after 2 tries");
}

TEST_F(SyndraTest, AStartedClientRegistersTheDevice) {
    int started = 0;
    game::sns::SyndraHost host = Host();
    // The callback must be in the host before the manager is built from it, so this test
    // constructs the manager itself.
    host.clientStarted = [&] { ++started; };
    manager = std::make_unique<game::sns::CSyndraManager>(client.get(), host);
    ASSERT_TRUE(FramesUntil([&] { return !RequestsTo("/devices/mydevice").empty(); }));
    EXPECT_EQ(started, 1);
    const auto sent = RequestsTo("/devices/mydevice");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_FALSE(sent[0].formField("model").empty());
    EXPECT_EQ(sent[0].formField("carrier"), "N/A");
    const std::string country = sent[0].formField("country");
    EXPECT_EQ(country, "xx");
    EXPECT_EQ(sent[0].formField("language"), "en");
}

// What the first frame after the start sends, and what the clock brings later.
TEST_F(SyndraTest, PeriodicJobsRunOnTheGameClock) {
    externalQuests = true;
    MakeStartedManager();
    std::vector<std::string> news;
    int customerCare = 0;
    game::sns::SyndraMessageHandlers handlers;
    // An empty handler is enough here: the test counts the fetches sent, not what they deliver.
    handlers.playerMessage = [](const zephra::BaseJSONServiceResponse&) {};
    handlers.customerCareMessage = [&](const zephra::BaseJSONServiceResponse&, bool flag) {
        ++customerCare;
        return flag;
    };
    handlers.news = [&](const std::string& text) { news.push_back(text); };
    manager->SetMessageHandlers(handlers);
    // Set before the frame below, because the unregistration is queued only while this is true.
    limited = true;
    // Lists the message, news and push endpoint requests from a sequence number on, leaving out
    // others such as the client's start. Endpoints are searched for anywhere in the path, the
    // other two at its beginning.
    const auto fetches = [this](std::uint64_t since) {
        std::vector<std::string> paths;
        for (const auto& request : server.requests(since))
            if (request.path.rfind("/messages/", 0) == 0 || request.path.rfind("/feeds", 0) == 0 ||
                request.path.find("/endpoints") != std::string::npos)
                paths.push_back(request.method + " " + request.path);
        return paths;
    };
    manager->Update(true);
    // Every job was due: three message fetches queued behind each other, the news, the unregistration.
    EXPECT_EQ(manager->MainQueueSize(), 3u);
    EXPECT_EQ(manager->StorageQueueSize(), 1u);  // the unregistration, run by the next frame
    // Empties both queues, so that the sizes checked in the steps below count new jobs alone.
    ASSERT_TRUE(FramesUntilIdle());
    std::vector<std::string> first = fetches(0);
    EXPECT_EQ(std::count(first.begin(), first.end(), "GET /messages/secured/me"), 1)
        << ::testing::PrintToString(first);
    EXPECT_EQ(std::count(first.begin(), first.end(), "GET /messages/inbox/me"), 1)
        << ::testing::PrintToString(first);
    const auto feeds = RequestsTo("/feeds");
    ASSERT_EQ(feeds.size(), 1u);
    EXPECT_EQ(feeds[0].queryField("lang"), "en");
    EXPECT_EQ(feeds[0].queryField("ogi"), "1234");
    EXPECT_EQ(RequestsWith("/endpoints/apns/delete", "POST").size(), 1u) << "one unregistration";

    // Times add up to 300, 301, 601 and 901 s. At 901 s the news was sent 300 s ago and is not due
    // again, so the main queue holds two jobs, not three. The last unregistration is then 600 s
    // old, and it is `limited` being false that keeps it out.
    struct Step {
        int seconds;
        bool limited;
        std::size_t mainQueued;
        std::size_t storageQueued;
    } const steps[] = {
        {300, true, 0, 0},   // not more than 300 s: nothing
        {1, true, 0, 1},     // the unregistration again
        {300, false, 1, 0},  // 601 s: the news; no unregistration while not limited
        {300, false, 2, 0},  // 901 s: the two message fetches of the device
    };
    for (const Step& step : steps) {
        now += static_cast<std::uint32_t>(step.seconds);
        limited = step.limited;
        // Periodic jobs are queued by a state-only frame too, unlike the retry of the client's
        // start.
        manager->Update(false);
        EXPECT_EQ(manager->MainQueueSize(), step.mainQueued) << "after " << step.seconds;
        EXPECT_EQ(manager->StorageQueueSize(), step.storageQueued) << "after " << step.seconds;
        ASSERT_TRUE(FramesUntilIdle());
    }
    (void)customerCare;
}

TEST_F(SyndraTest, TownInfoIsPutOnceAfterChangesWithinTheInterval) {
    MakeStartedManager();
    manager->SetTownName("abc");
    manager->SetLevel(7);
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownInfoPending(); }));
    const auto stored = [this] {
        return server.sql("SELECT data, visibility FROM storage_data WHERE key = 'townInfo'");
    };
    ASSERT_EQ(stored().size(), 1u);
    // The name is stored in Base64, "abc" as "YWJj", and the level as a plain number. The line
    // break at the end is part of the stored text.
    EXPECT_EQ(stored()[0][0], "{\"kn\":\"YWJj\",\"lvl\":7}\n");
    EXPECT_EQ(stored()[0][1], "public");
    const std::size_t puts = RequestsWith("/townInfo", "POST").size();
    // Name and level were both set before a frame ran, so they share one put.
    EXPECT_EQ(puts, 1u);

    // Three changes within 120 s: one put, with the last values.
    manager->SetLevel(8);
    now += 50;
    manager->SetTownName("Hollow");
    now += 50;
    manager->SetLevel(9);
    manager->Update(true);
    EXPECT_TRUE(manager->IsTownInfoPending());
    // Now 121 s after the first put. The interval counts from that put and not from the latest
    // change, which is just 21 s old when it is sent.
    now += 21;
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownInfoPending(); }));
    EXPECT_EQ(RequestsWith("/townInfo", "POST").size(), puts + 1);
    EXPECT_EQ(stored()[0][0], "{\"kn\":\"SG9sbG93\",\"lvl\":9}\n");
}

// A put that fails, then the repeat 120 seconds later that stores it.
class SyndraPutTest : public SyndraTest {
protected:
    void ExpectPutRepeatedAfter120Seconds();
};

TEST_F(SyndraPutTest, AFailedPutKeepsItsFlagAndIsRepeatedAfter120Seconds) {
    MakeStartedManager();
    // "times" is 1, so the repeat gets past the script and is really stored.
    ASSERT_GE(
        server.addScript(R"({"path": "/data/*/townInfo", "method": "POST", "status": 500, "times": 1})"), 0);
    ExpectPutRepeatedAfter120Seconds();
}

TEST_F(SyndraPutTest, AnAnswerNestedPastTheReadersLimitIsAFailedPut) {
    MakeStartedManager();
    Json::Value script(Json::objectValue);
    script["path"] = "/data/*/townInfo";
    script["method"] = "POST";
    script["times"] = 1;
    script["status"] = 200;
    // Valid JSON with status 200, so the nesting alone makes the put fail: 2000 levels against the
    // 1000 that JsonCpp reads by default. As a string it leaves the script itself flat.
    script["body"] = std::string(2000, '[') + std::string(2000, ']');
    ASSERT_GE(server.addScript(Json::FastWriter().write(script)), 0);
    ExpectPutRepeatedAfter120Seconds();
}

// Expects a started manager and a script that spoils the first put. Any change made before the
// script is in place could be stored at once and leave nothing to repeat.
void SyndraPutTest::ExpectPutRepeatedAfter120Seconds() {
    manager->SetTownName("abc");
    ASSERT_TRUE(FramesUntil([&] { return RequestsWith("/townInfo", "POST").size() == 1; }));
    // The request is counted when it arrives; the failure is known to the manager only after the
    // answer was handled.
    ASSERT_TRUE(FramesUntilIdle());
    EXPECT_TRUE(manager->IsTownInfoPending());
    // Exactly 120 s is still too early, so nothing may be queued; one more second makes the put
    // due.
    now += 120;
    manager->Update(true);
    EXPECT_EQ(manager->StorageQueueSize(), 0u);
    now += 1;
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownInfoPending(); }));
    EXPECT_EQ(RequestsWith("/townInfo", "POST").size(), 2u);
}

TEST_F(SyndraTest, AChangeWhileAPutIsHeldIsSentAfterIt) {
    MakeStartedManager();
    ASSERT_GE(server.addScript(R"({"path": "/data/*/townInfo", "method": "POST", "hold": true, "times": 1})"),
              0);
    manager->SetTownName("abc");
    // Once the put is held its body is fixed with "abc", so the next change cannot slip into it.
    ASSERT_TRUE(FramesUntil([&] { return server.held() == 1; }));
    manager->SetTownName("abd");
    server.release();
    ASSERT_TRUE(FramesUntilIdle());
    EXPECT_TRUE(manager->IsTownInfoPending()) << "the put that succeeded held the older name";
    // The newer name waits out the interval like any other change.
    now += 121;
    ASSERT_TRUE(FramesUntil([&] { return !manager->IsTownInfoPending(); }));
    const auto stored = server.sql("SELECT data FROM storage_data WHERE key = 'townInfo'");
    ASSERT_EQ(stored.size(), 1u);
    // "YWJk" is "abd" in Base64. The level was not set in this test and is sent as 0.
    EXPECT_EQ(stored[0][0], "{\"kn\":\"YWJk\",\"lvl\":0}\n");
}

// Both calls pass the same arguments, so the added parameter comes from the client's start alone.
TEST_F(SyndraTest, TheCustomerCareLinkNamesTheDeviceOnceTheClientStarted) {
    const std::string base = "https://127.0.0.1:9/redir/?from=LHPM&op=IPHO&ctg=SUPPORT&opref=ab12";
    EXPECT_EQ(game::sns::BuildCustomerCareUrl("https://127.0.0.1:9", "LHPM", "ab12", client.get()), base);
    ASSERT_EQ(client->Init("larkhollow"), 0);
    // The device user "ABEiM0RVZneImaq7zN3u/w==" of the fixed identity, encoded.
    EXPECT_EQ(game::sns::BuildCustomerCareUrl("https://127.0.0.1:9", "LHPM", "ab12", client.get()),
              base + "&extra_4=iphone%3AABEiM0RVZneImaq7zN3u%2Fw%3D%3D");
}

// The server time through the manager's session answer; an answer still
// on its way when the manager goes (the game that asked is gone) reaches nobody.
TEST_F(SyndraTest, AServerTimeAnswerAfterTheManagerWentReachesNobody) {
    MakeStartedManager();
    game::sns::SyndraAnswers answers;
    EXPECT_FALSE(answers.IsInitialized());
    answers.Use(manager.get());
    EXPECT_TRUE(answers.IsInitialized());
    std::atomic<int32_t> slot{0};
    std::atomic<int> done{0};
    ASSERT_EQ(answers.RequestServerTime(slot, [&] { ++done; }), 0);
    ASSERT_TRUE(FramesUntil([&] { return done.load() == 1; }));
    // The exact time is not known here; a bound far above the initial 0 shows that an answer was
    // written.
    EXPECT_GT(slot.load(), 1700000000);

    ASSERT_GE(
        server.addScript(R"({"path": "/locate", "match": {"service": "auth"}, "hold": true, "times": 1})"),
        0);
    // Back to 0, so that a late write by the second request would show in the last check.
    slot = 0;
    ASSERT_EQ(answers.RequestServerTime(slot, [&] { ++done; }), 0);
    ASSERT_TRUE(server.waitHeld(1));
    // Detached while the answer is still held; released first, it could arrive with the manager
    // still in use.
    answers.Use(nullptr);
    EXPECT_FALSE(answers.IsInitialized());
    server.release();
    // The client's end cancels what is left: nothing is called either way.
    manager.reset();
    client.reset();
    // The 1 is from the first request; the second one added nothing.
    EXPECT_EQ(done.load(), 1);
    EXPECT_EQ(slot.load(), 0);
}

}  // namespace
}  // namespace syndra_test
