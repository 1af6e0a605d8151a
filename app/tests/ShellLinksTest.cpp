#include "app/ShellLinks.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

#include "app/tests/ShellFakes.h"

namespace shell_test {
namespace {

// A one-request-at-a-time HTTP server on 127.0.0.1 answering every request with `body`.
class LoopbackServer {
public:
    explicit LoopbackServer(std::string body) : mBody(std::move(body)) {
        mSocket = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        bind(mSocket, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        socklen_t len = sizeof(addr);
        getsockname(mSocket, reinterpret_cast<sockaddr*>(&addr), &len);
        mPort = ntohs(addr.sin_port);
        listen(mSocket, 4);
        mThread = std::thread([this] { Serve(); });
    }
    ~LoopbackServer() {
        mStop = true;
        shutdown(mSocket, SHUT_RDWR);
        close(mSocket);
        mThread.join();
    }
    std::string Host() const { return "http://127.0.0.1:" + std::to_string(mPort); }
    std::string lastRequest;

private:
    void Serve() {
        while (!mStop) {
            const int client = accept(mSocket, nullptr, nullptr);
            if (client < 0) return;
            char buffer[4096];
            std::string request;
            while (request.find("\r\n\r\n") == std::string::npos) {
                const ssize_t n = read(client, buffer, sizeof(buffer));
                if (n <= 0) break;
                request.append(buffer, static_cast<std::size_t>(n));
            }
            lastRequest = request.substr(0, request.find("\r\n"));
            const std::string answer = "HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(mBody.size()) +
                                       "\r\nConnection: close\r\n\r\n" + mBody;
            (void)!write(client, answer.data(), answer.size());
            close(client);
        }
    }
    std::string mBody;
    int mSocket = -1;
    int mPort = 0;
    std::atomic<bool> mStop{false};
    std::thread mThread;
};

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

using PromotionLinksTest = ShellFixture;

TEST_F(PromotionLinksTest, RedirectAnsweredByALoopbackServerOpensOnlyAnAllowedLink) {
    app::CurlLinkClient client;
    app::PromotionLinks links(client);
    {
        LoopbackServer server("https://store.example/app/42\n");
        EXPECT_TRUE(links.OpenRedirect(app::BuildPrivacyLink(server.Host(), "BRMR")));
        EXPECT_EQ(server.lastRequest, "GET /redir/?from=BRMR&op=IPHO&ctg=PRIVACY HTTP/1.1");
    }
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/app/42"});
    {
        LoopbackServer server("file:///etc/passwd");
        EXPECT_TRUE(links.OpenRedirect(server.Host() + "/redir/"));
    }
    EXPECT_EQ(device.opened.size(), 1u);
    // No server: the request fails and nothing opens.
    int port = 0;
    {
        LoopbackServer gone("x");
        port = std::stoi(gone.Host().substr(gone.Host().rfind(':') + 1));
    }
    EXPECT_FALSE(links.OpenRedirect("http://127.0.0.1:" + std::to_string(port) + "/redir/"));
    EXPECT_EQ(device.opened.size(), 1u);
}

class ChunkClient : public app::LinkClient {
public:
    bool Get(const std::string& url, double, const std::function<void(const std::string&)>& onData) override {
        asked.push_back(url);
        for (const auto& c : chunks) onData(c);
        return ok;
    }
    std::vector<std::string> chunks;
    std::vector<std::string> asked;
    bool ok = true;
};

TEST(CrossPromoCheckTest, EveryAnswerChunkCallsOneCallback) {
    ChunkClient client;
    app::PromotionLinks links(client);
    int yes = 0;
    int no = 0;
    client.chunks = {"OK"};
    links.StartCrossPromoCheck("https://h/c", [&] { ++yes; }, [&] { ++no; });
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
    // Two chunks: two calls; the first byte of each decides.
    client.chunks = {"O", "NO"};
    links.StartCrossPromoCheck("https://h/c", [&] { ++yes; }, [&] { ++no; });
    EXPECT_EQ(yes, 2);
    EXPECT_EQ(no, 1);
    // An empty callback is skipped; a new check replaces the pair.
    client.chunks = {"N"};
    links.StartCrossPromoCheck("https://h/c", [&] { ++yes; }, nullptr);
    EXPECT_EQ(yes, 2);
    EXPECT_EQ(no, 1);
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
    ASSERT_EQ(client.asked.size(), 1u);
    const std::string& link = client.asked[0];
    EXPECT_EQ(link.rfind("https://h/redir/?from=BRMR&op=IPHO&game=OTHR&ctg=PUSH_R&pp=1&ver=1.2.3a&lg=SP&", 0), 0u)
        << link;
    EXPECT_NE(link.find("&d=Box%201&f=6.1.0-18-amd64&udid="), std::string::npos) << link;
    EXPECT_EQ(device.opened, std::vector<std::string>{"https://store.example/a"});

    app::OpenOwnGamePromoLink();
    EXPECT_NE(client.asked[1].find("game=BRMR&ctg=PUSH&"), std::string::npos);
    app::OpenRateLink();
    EXPECT_NE(client.asked[2].find("&t=review&game=BRMR&"), std::string::npos);

    log->clear();
    client.ok = false;
    client.chunks.clear();
    app::OpenGamePromoLink("G&x");
    EXPECT_NE(client.asked[3].find("game=G%26x&ctg=PUSH&"), std::string::npos);
    EXPECT_EQ(*log, Log{"AddPopup text of STR_ERROR_NO_CONN | text of STR_OK | "});
    EXPECT_EQ(device.opened.size(), 3u);

    // The privacy link is opened directly.
    shell.isTablet = true;
    app::OpenPrivacyPolicyURL();
    EXPECT_EQ(device.opened.back(), "https://h/redir/?from=BRMI&op=IPHO&ctg=PRIVACY");
}

}  // namespace
}  // namespace shell_test
