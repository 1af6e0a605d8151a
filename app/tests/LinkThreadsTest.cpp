// The promotion links on the HTTP layer against a larkserver the test starts:
// answers reach the main loop's queue, frames keep coming while the server
// holds its answer, going away cancels, and a check decides once on the
// whole answer. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/DeviceQueries.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/testing/LinkFakes.h"
#include "app/testing/ShellFakes.h"
#include "server/testing/ServerFixture.h"
#include "webtools/RequestsInFlight.h"

namespace shell_test {
namespace {

// The links and the main loop, without the shell: the device records what
// is opened; the test thread is the main thread.
class PromotionLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        app::SetDeviceInfo(&device);
        app::MainQueue().BindToCurrentThread();
    }
    void TearDown() override {
        app::MainQueue().Stop();
        app::SetDeviceInfo(nullptr);
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    FakeDevice device;
    larkserver_test::ServerFixture server;
};

TEST_F(PromotionLinksTest, RedirectAnsweredByTheServerOpensOnlyAnAllowedLink) {
    ASSERT_GT(server.addScript(R"({"path": "/redir/*", "times": 1, "body": "https://store.example/app/42\n",
        "status": 200})"),
              0);
    ASSERT_GT(
        server.addScript(R"({"path": "/redir/*", "times": 1, "body": "file:///etc/passwd", "status": 200})"),
        0);
    app::PromotionLinks links;
    std::vector<bool> done;
    const auto record = [&done](bool ok) { done.push_back(ok); };
    const auto pending = [&links] { return links.HasPending(); };
    links.OpenRedirect(app::BuildPrivacyLink(server.bootstrapUrl(), "BRMR"), record);
    RunLoopUntilAnswered(pending);
    const auto seen = server.requests();
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "GET");
    EXPECT_EQ(seen[0].target, "/redir/?from=BRMR&op=IPHO&ctg=PRIVACY");
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/app/42"});
    links.OpenRedirect(server.bootstrapUrl() + "/redir/", record);
    RunLoopUntilAnswered(pending);
    EXPECT_EQ(device.opened.size(), 1u) << "a file link is not opened";
    // An HTTP error, and no server at all: the request fails and nothing opens.
    ASSERT_GT(
        server.addScript(R"({"path": "/redir/*", "times": 1, "status": 500, "body": "https://a.example"})"),
        0);
    links.OpenRedirect(server.bootstrapUrl() + "/redir/", record);
    RunLoopUntilAnswered(pending);
    const std::string gone = server.bootstrapUrl();
    ASSERT_TRUE(server.stop());
    links.OpenRedirect(gone + "/redir/", record);
    RunLoopUntilAnswered(pending);
    EXPECT_EQ(device.opened.size(), 1u);
    EXPECT_EQ(done, (std::vector<bool>{true, true, false, false}));
    ASSERT_TRUE(server.start());
}

TEST_F(PromotionLinksTest, FramesKeepComingWhileTheServerHoldsItsAnswer) {
    ASSERT_GT(server.addScript(
                  R"({"path": "/*", "hold": true, "status": 200, "body": "https://store.example/slow"})"),
              0);
    app::PromotionLinks links;
    bool answered = false;
    int yes = 0;
    links.OpenRedirect(server.bootstrapUrl() + "/redir/", [&answered](bool) { answered = true; });
    links.StartCrossPromoCheck(
        server.bootstrapUrl() + "/check", [&yes] { ++yes; }, nullptr);
    // Both calls returned at once; the loop keeps turning while the server
    // has the requests and holds its answers.
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((server.held() < 2 || frames < 20) && std::chrono::steady_clock::now() < until) {
        app::MainQueue().RunPending();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(frames, 20);
    EXPECT_EQ(server.held(), 2);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(links.HasPending());
    EXPECT_EQ(server.release(), 2);
    RunLoopUntilAnswered([&links] { return links.HasPending(); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(yes, 0) << "an https link does not begin with O";
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/slow"});
}

TEST_F(PromotionLinksTest, GoingAwayReturnsAtOnceAndDropsAHeldAnswer) {
    ASSERT_GT(server.addScript(
                  R"({"path": "/*", "hold": true, "status": 200, "body": "https://store.example/late"})"),
              0);
    bool answered = false;
    std::chrono::steady_clock::duration destroying{};
    std::optional<app::PromotionLinks> links;
    links.emplace();
    links->OpenRedirect(server.bootstrapUrl() + "/redir/", [&answered](bool) { answered = true; });
    ASSERT_TRUE(server.waitHeld(1));
    const auto started = std::chrono::steady_clock::now();
    links.reset();
    destroying = std::chrono::steady_clock::now() - started;
    // Far below the 13 s a redirect may take, and the answer is held for ever:
    // a going that waited for either would take that long.
    EXPECT_LT(destroying, std::chrono::seconds(5));
    // The cancelled request's end is dropped, not handled after the links are gone.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    app::MainQueue().RunPending();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(device.opened.empty());
}

TEST_F(PromotionLinksTest, TheWholeAnswerCallsOneCallbackHoweverItArrives) {
    app::PromotionLinks links;
    const auto pending = [&links] { return links.HasPending(); };
    int yes = 0;
    int no = 0;
    int failed = 0;
    const struct {
        const char* script;
        int yes;
        int no;
        int failed;
    } cases[] = {
        {R"("status": 200, "body": "OK")", 1, 0, 0},
        {R"("status": 200, "body": "OK, in pieces", "bytes_per_second": 20)", 1, 0, 0},
        {R"("status": 200, "body": "NO")", 0, 1, 0},
        {R"("status": 200, "body": "")", 0, 0, 1},
        {R"("status": 503, "body": "OK")", 0, 0, 1},
        {R"("close": true)", 0, 0, 1},
    };
    for (const auto& c : cases) {
        yes = no = failed = 0;
        ASSERT_GT(server.addScript(std::string(R"({"path": "/check", "times": 1, )") + c.script + "}"), 0);
        links.StartCrossPromoCheck(
            server.bootstrapUrl() + "/check", [&] { ++yes; }, [&] { ++no; }, [&] { ++failed; });
        RunLoopUntilAnswered(pending);
        EXPECT_EQ(yes, c.yes) << c.script;
        EXPECT_EQ(no, c.no) << c.script;
        EXPECT_EQ(failed, c.failed) << c.script;
    }
    // An empty callback is skipped.
    yes = no = 0;
    ASSERT_GT(server.addScript(R"({"path": "/check", "times": 1, "status": 200, "body": "N"})"), 0);
    links.StartCrossPromoCheck(
        server.bootstrapUrl() + "/check", [&] { ++yes; }, nullptr);
    RunLoopUntilAnswered(pending);
    EXPECT_EQ(yes + no, 0);
}

TEST_F(PromotionLinksTest, ANewCheckReplacesThePairAndTheOlderAnswerIsIgnored) {
    ASSERT_GT(server.addScript(R"({"path": "/c/*", "status": 200, "body": "OK"})"), 0);
    app::PromotionLinks links;
    int first = 0;
    int second = 0;
    links.StartCrossPromoCheck(
        server.bootstrapUrl() + "/c/1", [&] { ++first; }, [&] { ++first; });
    links.StartCrossPromoCheck(
        server.bootstrapUrl() + "/c/2", [&] { ++second; }, nullptr);
    RunLoopUntilAnswered([&links] { return links.HasPending(); });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(server.requests().size(), 2u);
}

// On the counted clock a frame must not run between a link's answer and its
// handling: each request holds a ticket from its start until the main loop
// handled its answer, a success, an HTTP error or no server at all.
TEST_F(PromotionLinksTest, EachRequestHoldsATicketUntilTheMainLoopHandledItsAnswer) {
    ovwebtools::RequestsInFlight inFlight;
    app::PromotionLinks links(&inFlight);
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(larkserver_test::ServerFixture::closedPort());
    const struct {
        const char* name;
        const char* script;  // null: none
        std::string url;
        bool check;
    } cases[] = {
        {"an answered redirect",
         R"({"path": "/redir/*", "times": 1, "status": 200, "body": "https://a.example/"})",
         server.bootstrapUrl() + "/redir/", false},
        {"a redirect's HTTP error", R"({"path": "/redir/*", "times": 1, "status": 500})",
         server.bootstrapUrl() + "/redir/", false},
        {"an answered check", R"({"path": "/check", "times": 1, "status": 200, "body": "OK"})",
         server.bootstrapUrl() + "/check", true},
        {"a check without a server", nullptr, closed + "/check", true},
    };
    for (const auto& c : cases) {
        if (c.script != nullptr) {
            ASSERT_GT(server.addScript(c.script), 0) << c.name;
        }
        int heard = 0;
        int heldWhenHeard = -1;
        const auto hear = [&] {
            ++heard;
            heldWhenHeard = inFlight.Outstanding();
        };
        if (c.check)
            links.StartCrossPromoCheck(c.url, hear, hear, hear);
        else
            links.OpenRedirect(c.url, [&hear](bool) { hear(); });
        EXPECT_EQ(inFlight.Outstanding(), 1) << c.name << ": from its start";
        RunLoopUntilAnswered([&heard] { return heard == 0; });
        EXPECT_EQ(heard, 1) << c.name;
        EXPECT_EQ(heldWhenHeard, 1) << c.name << ": still held while its owner hears";
        EXPECT_EQ(inFlight.Outstanding(), 0) << c.name << ": given back once heard";
    }
}

}  // namespace
}  // namespace shell_test
