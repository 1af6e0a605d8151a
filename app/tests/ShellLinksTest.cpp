#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "app/DeviceQueries.h"
#include "app/MainThread.h"
#include "app/ShellLinks.h"
#include "app/tests/LoopbackServer.h"
#include "app/tests/ShellFakes.h"

namespace shell_test {
namespace {

// Runs the main loop's queue until the links have handled every answer
// (at most 10 s); returns the number of passes, one per frame.
int RunLoopUntilAnswered(const std::function<bool()>& pending) {
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pending() && std::chrono::steady_clock::now() < until) {
        app::MainQueue().RunPending();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app::MainQueue().RunPending();
    return frames;
}

app::LinkIdentity Identity() {
    app::LinkIdentity id;
    id.gameCode = "BRMR";
    id.version = "1.2.0";
    id.language = "EN";
    id.country = "XX";
    id.device = "PC Box";
    id.firmware = "6.1&x=1";
    id.udid = "AA:BB";
    id.idfa = "00000000-0000-0000-0000-000000000000";
    id.idfv = "LANG";
    return id;
}

TEST(ShellLinksTest, LinksCarryTheQueryTextsWithEncodedValues) {
    const app::LinkIdentity id = Identity();
    EXPECT_EQ(app::BuildReviewLink("https://h", id),
              "https://h/redir/?from=BRMR&op=IPHO&pp=1&t=review&game=BRMR&ver=1.2.0&lg=EN&country=XX&d=PC%20Box"
              "&f=6.1%26x%3D1&udid=AA%3ABB&ctg=GAME_REVIEW&idfa=00000000-0000-0000-0000-000000000000&idfv=LANG");
    EXPECT_EQ(app::BuildPromotionLink("https://h", id, "XY Z", "PUSH_R"),
              "https://h/redir/?from=BRMR&op=IPHO&game=XY%20Z&ctg=PUSH_R&pp=1&ver=1.2.0&lg=EN&country=XX"
              "&d=PC%20Box&f=6.1%26x%3D1&udid=AA%3ABB&idfa=00000000-0000-0000-0000-000000000000&idfv=LANG");
    EXPECT_EQ(app::BuildPrivacyLink("https://h", "BRMI"), "https://h/redir/?from=BRMI&op=IPHO&ctg=PRIVACY");
    EXPECT_EQ(app::BuildCrossPromoCheckLink("https://h", "G&1", "AA:BB", 6, "A", "V"),
              "https://h/redir/check_udid.php?game=G%261&udid=AA%3ABB");
    EXPECT_EQ(app::BuildCrossPromoCheckLink("https://h", "G1", "AA:BB", 7, "A/1", "V"),
              "https://h/redir/check_udid.php?game=G1&udid=AA%3ABB&idfa=A%2F1&idfv=V");
}

TEST(ShellLinksTest, OnlyHttpsAndStoreLinksFromAServerAreAllowed) {
    const struct {
        const char* link;
        bool allowed;
    } cases[] = {{"https://store.example/app/1", true}, {"itms-apps://itunes.example/app", true},
                 {"http://store.example/app", false},   {"file:///etc/passwd", false},
                 {"javascript:alert(1)", false},        {"https://", false},
                 {"https://a.example/ x", false},       {"--help https://a", false}};
    for (const auto& c : cases) EXPECT_EQ(app::IsAllowedServerLink(c.link), c.allowed) << c.link;
}

class PromotionLinksTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        app::MainQueue().BindToCurrentThread();
    }
    void TearDown() override {
        app::MainQueue().Stop();
        ShellFixture::TearDown();
    }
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

class ChunkClient : public app::LinkClient {
public:
    bool Get(const std::string& url, double, const std::atomic<bool>&,
             const std::function<void(const std::string&)>& onData) override {
        {
            std::lock_guard<std::mutex> lock(mutex);
            asked.push_back(url);
        }
        for (const auto& c : chunks) onData(c);
        return ok;
    }
    std::vector<std::string> Asked() {
        std::lock_guard<std::mutex> lock(mutex);
        return asked;
    }
    std::vector<std::string> chunks;
    bool ok = true;

private:
    std::mutex mutex;
    std::vector<std::string> asked;
};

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
    links.StartCrossPromoCheck("https://h/c", [&] { ++yes; }, nullptr);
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

namespace shell_test {
namespace {

class ShellLinkFunctionsTest : public ShellFixture {
protected:
    void SetUp() override {
        ShellFixture::SetUp();
        neighbours.Install(services);
        device.freeBytes = 1ull << 30;
        Launch();
        app::SetLinkClient(&client);
        app::SetRedirectHost("https://h");
    }
    void TearDown() override {
        app::SetLinkClient(nullptr);
        app::SetRedirectHost(std::string());
        ShellFixture::TearDown();
    }
    void Answer() {
        RunLoopUntilAnswered([] { return app::HasPendingLinkRequests(); });
    }
    ChunkClient client;
};

TEST_F(ShellLinkFunctionsTest, PromotionLinksCarryTheShellsValuesAndAFailureShowsTheAlert) {
    shell.deviceModel = "Box 1";
    neighbours.languageIndex = 2;
    device.locale = "C";
    client.chunks = {"https://store.example/a"};
    shell.promoGameCode = "OTHR";
    shell.promoCategory = "PUSH_R";
    app::OpenPromoLinkFromPush();
    Answer();
    ASSERT_EQ(client.Asked().size(), 1u);
    const std::string link = client.Asked()[0];
    EXPECT_EQ(link.rfind("https://h/redir/?from=BRMR&op=IPHO&game=OTHR&ctg=PUSH_R&pp=1&ver=1.2.3a&lg=SP&", 0), 0u)
        << link;
    EXPECT_NE(link.find("&d=Box%201&f=6.1.0-18-amd64&udid="), std::string::npos) << link;
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/a"});

    app::OpenOwnGamePromoLink();
    Answer();
    EXPECT_NE(client.Asked()[1].find("game=BRMR&ctg=PUSH&"), std::string::npos);
    app::OpenRateLink();
    Answer();
    EXPECT_NE(client.Asked()[2].find("&t=review&game=BRMR&"), std::string::npos);

    log->clear();
    client.ok = false;
    client.chunks.clear();
    app::OpenGamePromoLink("G&x");
    // The alert waits for the answer, on the main thread.
    EXPECT_TRUE(log->empty());
    Answer();
    EXPECT_NE(client.Asked()[3].find("game=G%26x&ctg=PUSH&"), std::string::npos);
    EXPECT_EQ(*log, Log{"AddPopup text of STR_ERROR_NO_CONN | text of STR_OK | "});
    EXPECT_EQ(device.opened.size(), 3u);

    // The alert's texts come from the text manager.
    EXPECT_EQ(app::GetLocalizedNSString("STR_OK"), "text of STR_OK");
    EXPECT_EQ(app::GetLocalizedNSString(nullptr), "");

    // The privacy link is opened directly.
    shell.isTablet = true;
    app::OpenPrivacyPolicyURL();
    EXPECT_EQ(device.opened.back(), "https://h/redir/?from=BRMI&op=IPHO&ctg=PRIVACY");
}

}  // namespace
}  // namespace shell_test
