// The promotion links on their request threads: answers reach the main
// loop's queue, frames keep coming while a server holds its answer, and a
// check decides once on the whole answer. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include "app/DeviceQueries.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/testing/LinkFakes.h"
#include "app/testing/ShellFakes.h"

namespace shell_test {
namespace {

// The links' request threads and the main loop, without the shell: the
// device records what is opened; the test thread is the main thread.
class PromotionLinksTest : public ::testing::Test {
protected:
    void SetUp() override {
        app::SetDeviceInfo(&device);
        app::MainQueue().BindToCurrentThread();
    }
    void TearDown() override {
        app::MainQueue().Stop();
        app::SetDeviceInfo(nullptr);
    }
    FakeDevice device;
};

TEST_F(PromotionLinksTest, RedirectAnsweredByALoopbackServerOpensOnlyAnAllowedLink) {
    app::CurlLinkClient client;
    app::PromotionLinks links(client);
    std::vector<bool> done;
    const auto record = [&done](bool ok) { done.push_back(ok); };
    const auto pending = [&links] { return links.HasPending(); };
    {
        LoopbackServer server("https://store.example/app/42\n");
        links.OpenRedirect(app::BuildPrivacyLink(server.Host(), "BRMR"), record);
        RunLoopUntilAnswered(pending);
        EXPECT_EQ(server.LastRequest(), "GET /redir/?from=BRMR&op=IPHO&ctg=PRIVACY HTTP/1.1");
    }
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/app/42"});
    {
        LoopbackServer server("file:///etc/passwd");
        links.OpenRedirect(server.Host() + "/redir/", record);
        RunLoopUntilAnswered(pending);
    }
    EXPECT_EQ(device.opened.size(), 1u);
    // No server: the request fails and nothing opens.
    int port = 0;
    {
        LoopbackServer gone("x");
        port = std::stoi(gone.Host().substr(gone.Host().rfind(':') + 1));
    }
    links.OpenRedirect("http://127.0.0.1:" + std::to_string(port) + "/redir/", record);
    RunLoopUntilAnswered(pending);
    EXPECT_EQ(device.opened.size(), 1u);
    EXPECT_EQ(done, (std::vector<bool>{true, true, false}));
}

TEST_F(PromotionLinksTest, FramesKeepComingWhileTheServerHoldsItsAnswer) {
    app::CurlLinkClient client;
    app::PromotionLinks links(client);
    LoopbackServer server("https://store.example/slow", true);
    bool answered = false;
    int yes = 0;
    links.OpenRedirect(server.Host() + "/redir/", [&answered](bool) { answered = true; });
    links.StartCrossPromoCheck(
        server.Host() + "/check", [&yes] { ++yes; }, nullptr);
    // Both calls returned at once; the loop keeps turning while the server
    // has the requests and holds its answers.
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while ((server.Requests() < 1 || frames < 20) && std::chrono::steady_clock::now() < until) {
        app::MainQueue().RunPending();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_GE(frames, 20);
    EXPECT_GE(server.Requests(), 1);
    EXPECT_FALSE(answered);
    EXPECT_TRUE(links.HasPending());
    server.Release();
    frames += RunLoopUntilAnswered([&links] { return links.HasPending(); });
    EXPECT_TRUE(answered);
    EXPECT_EQ(yes, 0) << "an https link does not begin with O";
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/slow"});
}

TEST_F(PromotionLinksTest, GoingAwayStopsARequestTheServerHolds) {
    LoopbackServer server("https://store.example/late", true);
    bool answered = false;
    {
        app::CurlLinkClient client;
        app::PromotionLinks links(client);
        links.OpenRedirect(server.Host() + "/redir/", [&answered](bool) { answered = true; });
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (server.Requests() < 1 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The held answer is dropped, not handled after the links are gone.
    app::MainQueue().RunPending();
    EXPECT_FALSE(answered);
    EXPECT_TRUE(device.opened.empty());
}

TEST_F(PromotionLinksTest, TheWholeAnswerCallsOneCallbackHoweverItIsSplit) {
    ChunkClient client;
    app::PromotionLinks links(client);
    const auto pending = [&links] { return links.HasPending(); };
    int yes = 0;
    int no = 0;
    const struct {
        std::vector<std::string> chunks;
        bool ok;
        int yes;
        int no;
    } cases[] = {
        {{"OK"}, true, 1, 0},     {{"O", "K"}, true, 1, 0}, {{"N", "O"}, true, 0, 1},
        {{"", "OK"}, true, 1, 0}, {{}, true, 0, 0},         {{"OK"}, false, 0, 0},
    };
    for (const auto& c : cases) {
        yes = no = 0;
        client.chunks = c.chunks;
        client.ok = c.ok;
        links.StartCrossPromoCheck(
            "https://h/c", [&] { ++yes; }, [&] { ++no; });
        RunLoopUntilAnswered(pending);
        EXPECT_EQ(yes, c.yes) << testing::PrintToString(c.chunks) << c.ok;
        EXPECT_EQ(no, c.no) << testing::PrintToString(c.chunks) << c.ok;
    }
    // An empty callback is skipped.
    yes = no = 0;
    client.ok = true;
    client.chunks = {"N"};
    links.StartCrossPromoCheck(
        "https://h/c", [&] { ++yes; }, nullptr);
    RunLoopUntilAnswered(pending);
    EXPECT_EQ(yes + no, 0);
}

TEST_F(PromotionLinksTest, ANewCheckReplacesThePairAndTheOlderAnswerIsIgnored) {
    ChunkClient client;
    client.chunks = {"OK"};
    app::PromotionLinks links(client);
    int first = 0;
    int second = 0;
    links.StartCrossPromoCheck(
        "https://h/1", [&] { ++first; }, [&] { ++first; });
    links.StartCrossPromoCheck(
        "https://h/2", [&] { ++second; }, nullptr);
    RunLoopUntilAnswered([&links] { return links.HasPending(); });
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(client.Asked().size(), 2u);
}

}  // namespace
}  // namespace shell_test
