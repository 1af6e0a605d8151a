// The older community client's socket and HTTP requests against a larkserver
// whose legacy community route answers scripted raw replies.
#include <dirent.h>
#include <gtest/gtest.h>
#include <json/value.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "lib/ovlive2/client/Blob.h"
#include "lib/ovlive2/client/HostCache.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderHttp.h"
#include "lib/ovlive2/client/VonderUser.h"
#include "lib/ovlive2/client/VonderWebComponent.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/core/Codec.h"
#include "server/testing/ServerFixture.h"
#include "webtools/RequestsInFlight.h"

namespace {

// Capture runs on whichever thread logs, while the test thread reads and clears the list, so all
// of them take this lock.
std::mutex g_logLock;
std::vector<std::string> g_log;
void Capture(const char* message) {
    std::lock_guard<std::mutex> hold(g_logLock);
    g_log.emplace_back(message);
}
// Matches a part of any message kept since the last clear. A test that must tell two requests
// apart has to empty g_log between them.
bool Logged(const std::string& text) {
    std::lock_guard<std::mutex> hold(g_logLock);
    for (const std::string& line : g_log)
        if (line.find(text) != std::string::npos) return true;
    return false;
}

// The count includes the "." and ".." entries and the descriptor opendir itself holds, so a single
// result means little; tests compare two calls. It is 0 if the folder cannot be opened.
int OpenDescriptors() {
    int count = 0;
    if (DIR* dir = opendir("/proc/self/fd")) {
        while (readdir(dir) != nullptr) ++count;
        closedir(dir);
    }
    return count;
}

// Steps an HTTP request or a bare socket, whichever offers IsBusy() and Run(), until it stops
// being busy. Running out of time is not reported here: the caller sees it by checking the state
// or the response afterwards. The limit uses the real steady clock, so a fake client clock does
// not affect it.
template <typename Client>
void Drive(Client& client, int maxMillis = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMillis);
    while (client.IsBusy() && std::chrono::steady_clock::now() < until) {
        client.Run();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// The same loop for the web components, which are moved on by Update(). IsEnabled() turns false
// once the exchange has ended, and the observer has been told by then if there was something to
// tell.
void DriveWeb(ovlive::VonderWebComponent& web, int maxMillis = 10000) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(maxMillis);
    while (web.IsEnabled() && std::chrono::steady_clock::now() < until) {
        web.Update();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

// One server serves the whole suite, so replies and recorded requests left by one test would reach
// the next. SetUp therefore drops the queued replies, and tests that look at requests either clear
// the recorded list or note the last sequence number before they send.
class VonderTransport : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_server = new larkserver_test::ServerFixture;
        ASSERT_TRUE(s_server->start()) << s_server->lastError();
    }
    static void TearDownTestSuite() {
        EXPECT_TRUE(s_server->stop());
        delete s_server;
        s_server = nullptr;
    }
    void SetUp() override {
        ASSERT_NE(s_server, nullptr);
        ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/raw", Json::Value()));
        // This empties the host cache as well, so a name looked up by an earlier test is not found
        // ready here.
        ovlive::InitSockets();
        {
            std::lock_guard<std::mutex> hold(g_logLock);
            g_log.clear();
        }
        ovlive::SetLogSink(&Capture);
    }
    void TearDown() override { ovlive::SetLogSink(nullptr); }

    // Queues one raw reply on the server: the pieces are written in order with the pause between
    // them. Replies are handed out one to a request, in the order they were queued, so two calls
    // prepare the answers for the next two requests. The text includes the status line and
    // headers, which lets a test send broken or oddly split ones.
    static bool Script(const std::vector<std::string>& pieces, int pauseMillis = 0) {
        Json::Value body(Json::objectValue);
        body["pieces"] = Json::Value(Json::arrayValue);
        for (const std::string& piece : pieces) body["pieces"].append(piece);
        body["pause_ms"] = pauseMillis;
        return s_server->control("POST", "/community_legacy/raw", body);
    }
    static std::string Url() { return s_server->bootstrapUrl() + "/ope/ovlive"; }

    static larkserver_test::ServerFixture* s_server;
};
larkserver_test::ServerFixture* VonderTransport::s_server = nullptr;

// Runs one GET for each shape of reply. With a Content-Length the body is that many bytes, and
// fewer before the close is a failure; without one the body runs until the server closes. Pauses
// between pieces make the client meet half a reply, such as a header name cut into "Conte" and
// "nt-Length".
TEST_F(VonderTransport, ReplyShapes) {
    // The length is given because a string made from the literal alone would end at the zero byte.
    const std::string zeroBody("he\0lo", 5);
    // One byte more than a whole exchange may hold, so the body exceeds the limit even before the
    // headers are counted.
    const std::string big(ovlive::kMaxExchangeBytes + 1, 'x');
    const struct {
        const char* name;
        std::vector<std::string> pieces;
        int pauseMillis;
        bool ok;
        std::string body;
    } cases[] = {
        {"length in the middle",
         {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\nX-A: b\r\n\r\nhello"},
         0,
         true,
         "hello"},
        {"length last", {"HTTP/1.1 200 OK\r\nX-A: b\r\nContent-Length: 5\r\n\r\nhello"}, 0, true, "hello"},
        {"lower case", {"HTTP/1.1 200 OK\r\ncontent-length: 5\r\n\r\nhello"}, 0, true, "hello"},
        {"no length, nothing after", {"HTTP/1.1 200 OK\r\nX-A: b\r\n\r\n"}, 0, true, ""},
        {"no length, ends at close", {"HTTP/1.1 200 OK\r\nX-A: b\r\n\r\n", "f|65|ok"}, 100, true, "f|65|ok"},
        {"header in two writes",
         {"HTTP/1.1 200 OK\r\nConte", "nt-Length: 5\r\n\r\nhello"},
         150,
         true,
         "hello"},
        {"zero byte in the body",
         {"HTTP/1.1 200 OK\r\nContent-Length: 5\r\n\r\n" + zeroBody},
         0,
         true,
         zeroBody},
        {"length promises more", {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nhello"}, 0, false, ""},
        {"over the limit", {"HTTP/1.1 200 OK\r\n\r\n", big}, 0, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(Script(c.pieces, c.pauseMillis));
        // Taken before the send, so the wait further down sees this exchange and not those of
        // earlier rows.
        const uint64_t since = s_server->lastSeq();
        ovlive::OVVonderHttp http("127.0.0.1", "1.2.3", "/ope/ovlive");
        http.sendByGet(Url().c_str(), ("b=" + ovlive::EncodeBlob("f|65|")).c_str());
        Drive(http);
        EXPECT_FALSE(http.IsBusy());
        EXPECT_EQ(http.IsFailed(), !c.ok);
        if (c.ok) {
            ASSERT_NE(http.GetResponse(), nullptr);
            // Compared by length and not as a C string: the row with the zero byte would otherwise
            // match after two characters.
            EXPECT_EQ(std::string(http.GetResponse(), http.GetResponseLength()), c.body);
        } else {
            // A failed exchange offers no partial body, even though five of the ten promised bytes
            // arrived.
            EXPECT_EQ(http.GetResponse(), nullptr);
        }
        // The descriptor is closed after success and failure alike.
        EXPECT_EQ(http.Socket().Descriptor(), -1);
        const auto seen = s_server->waitRequests(1, since);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(seen[0].path, "/ope/ovlive");
        EXPECT_EQ(seen[0].queryField("b"), ovlive::EncodeBlob("f|65|"));
        // The test passed no "v" in its query: the client adds it from the version given to the
        // constructor.
        EXPECT_EQ(seen[0].queryField("v"), "1.2.3");
    }
}

TEST_F(VonderTransport, LargePostIsSentWhole) {
    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}));
    const uint64_t since = s_server->lastSeq();
    // Three bytes become four characters, so 2,359,296 letters make a blob of 3,145,728. That is
    // far more than a socket usually accepts in one send, so the client has to continue after
    // partial sends.
    const std::string body = "b=" + ovlive::EncodeBlob(std::string(3u * 768u * 1024u, 'A'));
    ovlive::OVVonderHttpIPad http("127.0.0.1", "9", "/ope/ovlive");
    http.sendByPost(Url().c_str(), body.c_str());
    // A longer limit than usual, for the size of the body.
    Drive(http, 30000);
    ASSERT_FALSE(http.IsFailed());
    EXPECT_STREQ(http.GetResponse(), "ok");
    const auto seen = s_server->waitRequests(1, since);
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].method, "POST");
    EXPECT_EQ(seen[0].bodySize, body.size() + 4);  // "&v=9"
    EXPECT_TRUE(Logged("OVVonderHttpIPad::sendByPost()"));
}

// Cancelling ends a running exchange in Cancelled and closes its descriptor. In Idle, Done and
// Failed it changes nothing, so an outcome already reached is not overwritten. Both halves of that
// rule are checked here, on one request object that is reused throughout.
TEST_F(VonderTransport, CancelInEachState) {
    ovlive::OVVonderHttp http("127.0.0.1", "1", "/ope/ovlive");
    EXPECT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Idle);
    http.Cancel();
    EXPECT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Idle);

    // A reply held back keeps the exchange in Receiving.
    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\n", "Content-Length: 0\r\n\r\n"}, 3000));
    // Counted while no exchange is running, for the comparison after the three cancels.
    const int baseline = OpenDescriptors();
    const ovlive::VonderSocket::State stops[] = {
        ovlive::VonderSocket::Resolving, ovlive::VonderSocket::Connecting, ovlive::VonderSocket::Receiving};
    // One queued reply is enough for three requests: the first two are cancelled before they have
    // sent anything, so the third is the one that receives it.
    for (const auto stop : stops) {
        SCOPED_TRACE(stop);
        http.sendByGet(Url().c_str(), "b=00");
        // The state is looked at after each Run(), so this loop relies on Run() returning at least
        // once in each of the wanted states. The limit of 20,000 steps of 200 microseconds is
        // about four seconds at the least.
        for (int i = 0; i < 20000 && http.Socket().GetState() != stop && http.IsBusy(); ++i) {
            http.Run();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        ASSERT_EQ(http.Socket().GetState(), stop);
        http.Cancel();
        EXPECT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Cancelled);
        EXPECT_FALSE(http.IsBusy());
        EXPECT_EQ(http.Socket().Descriptor(), -1);
    }
    EXPECT_EQ(OpenDescriptors(), baseline);

    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"}));
    http.sendByGet(Url().c_str(), "b=00");
    Drive(http);
    ASSERT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Done);
    http.Cancel();
    EXPECT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Done);

    // This address is not a loopback one, so the request is already Failed when sendByGet returns,
    // without any Run().
    http.sendByGet("http://192.0.2.1/ope/ovlive", "b=00");
    ASSERT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Failed);
    http.Cancel();
    EXPECT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Failed);
}

// A second send on a busy request replaces the first. The old connection has to be closed at that
// moment; otherwise its descriptor would leak and its late reply could be taken for the new one.
TEST_F(VonderTransport, RestartInFlightLeavesNoDescriptor) {
    // The first request gets this reply, whose headers stay unfinished for three seconds; the
    // second gets the complete one queued next.
    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\n", "Content-Length: 0\r\n\r\n"}, 3000));
    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}));
    const int baseline = OpenDescriptors();
    ovlive::OVVonderHttp http("127.0.0.1", "1", "/ope/ovlive");
    http.sendByGet(Url().c_str(), "b=01");
    for (int i = 0; i < 20000 && http.Socket().GetState() != ovlive::VonderSocket::Receiving && http.IsBusy();
         ++i) {
        http.Run();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_EQ(http.Socket().GetState(), ovlive::VonderSocket::Receiving);
    // Exactly one descriptor belongs to the exchange in flight, which gives the final comparison
    // its meaning.
    EXPECT_EQ(OpenDescriptors(), baseline + 1);
    // Sent with no Cancel() before it, while the first exchange is still in Receiving.
    http.sendByGet(Url().c_str(), "b=02");
    Drive(http);
    ASSERT_FALSE(http.IsFailed());
    EXPECT_STREQ(http.GetResponse(), "ok");
    EXPECT_EQ(OpenDescriptors(), baseline);
}

TEST_F(VonderTransport, HostCacheAndLookups) {
    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"}));
    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n2"}));
    ovlive::OVVonderHttp http("localhost", "1", "/ope/ovlive");
    // The server's own address is numeric, so the port after its last colon is joined to a host
    // name, which makes the client look the name up.
    const std::string url =
        "http://localhost:" + s_server->bootstrapUrl().substr(s_server->bootstrapUrl().rfind(':') + 1) +
        "/ope/ovlive";
    http.sendByGet(url.c_str(), "b=10");
    Drive(http);
    EXPECT_STREQ(http.GetResponse(), "1");
    EXPECT_TRUE(Logged("GetHostByName() - Add localhost"));
    {
        // The log is emptied here so that the checks after the second request cannot be met by
        // messages of the first.
        std::lock_guard<std::mutex> hold(g_logLock);
        g_log.clear();
    }
    // The second request takes the cached host at once: no lookup thread.
    http.sendByGet(url.c_str(), "b=20");
    Drive(http);
    EXPECT_STREQ(http.GetResponse(), "2");
    EXPECT_TRUE(Logged("GetHostByName() Existed localhost"));
    EXPECT_FALSE(Logged("GetHostByName() - Add"));
    EXPECT_EQ(ovlive::HostCacheCount(), 1);
}

// Stands in for the HTTP layer when a bare socket is tested: it hands over a ready request and
// keeps the reply body. The data pointer leads into the request member, so that string must not
// change while the socket is sending.
struct NullOwner final : ovlive::VonderSocketOwner {
    virtual ~NullOwner() = default;
    std::string request = "GET /ope/ovlive?b=" + ovlive::EncodeBlob("f|1|") + " HTTP/1.1\r\nHost: x\r\n\r\n";
    std::string reply;
    const char* GetRequestData() override { return request.c_str(); }
    size_t GetRequestLength() override { return request.size(); }
    void OnResponse(const char* data, size_t length) override { reply.assign(data, length); }
};

TEST_F(VonderTransport, FailedLookupIsTriedAgain) {
    ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok"}));
    const int port = std::stoi(s_server->bootstrapUrl().substr(s_server->bootstrapUrl().rfind(':') + 1));
    // Declared before the socket so that it is destroyed after it, since the socket is given a
    // pointer to its owner.
    NullOwner owner;
    // Names under ".invalid" are reserved and never resolve, so the lookup itself fails and no
    // connection is tried.
    ovlive::CIPhoneSocket socket("no-such-host.invalid", port, &owner);
    socket.Reset();
    // Allows more time than usual because a resolver may be slow to give up.
    Drive(socket, 15000);
    EXPECT_TRUE(socket.IsFailed());
    // The same socket gets a name that does resolve. The earlier failure must not stick to the
    // socket or be taken from the cache as an answer.
    socket.SetHost("localhost", port);
    socket.Reset();
    Drive(socket);
    EXPECT_EQ(socket.GetState(), ovlive::VonderSocket::Done);
    EXPECT_EQ(owner.reply, "ok");
}

// The rows differ in what is wrong: a foreign address, a foreign name, a scheme other than http, a
// port above 65535 and an empty host. Each is turned down inside sendByGet, with no descriptor
// opened and nothing sent.
TEST_F(VonderTransport, OtherHostsAreRefusedBeforeAnyConnection) {
    const uint64_t since = s_server->lastSeq();
    const int baseline = OpenDescriptors();
    const char* urls[] = {"http://192.0.2.1/ope/ovlive", "http://example.test:20001/ope/ovlive",
                          "https://127.0.0.1/ope/ovlive", "http://127.0.0.1:99999/x", "http:///x"};
    for (const char* url : urls) {
        SCOPED_TRACE(url);
        ovlive::OVVonderHttp http("127.0.0.1", "1", "/ope/ovlive");
        http.sendByGet(url, "b=00");
        EXPECT_TRUE(http.IsFailed());
        EXPECT_FALSE(http.IsBusy());
        EXPECT_EQ(OpenDescriptors(), baseline);
        EXPECT_TRUE(Logged("refused: not a loopback http address"));
    }
    EXPECT_TRUE(s_server->requests(since).empty());
}

// Checks the encoder against the server's decoder rather than against expected blob text. The
// lines end in groups of one, two and three bytes, and one has bytes above 0x7F, where a signed
// char would go wrong.
TEST_F(VonderTransport, BlobsDecodeOnTheServer) {
    // The server's list of decoded requests is read back below by position, so it must start
    // empty.
    ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/requests", Json::Value()));
    const std::string lines[] = {"f|65|i|3|u|7|k|key|", std::string("\x80\xFF", 2), "a", "ab", "abc"};
    for (const std::string& line : lines) {
        ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 1\r\n\r\n1"}));
        ovlive::OVVonderHttp http("127.0.0.1", "1", "/ope/ovlive");
        // The blob is allocated for the caller. The query string has taken a copy of it by the
        // time it is freed.
        char* blob = ovlive::String2Blob(line.c_str());
        http.sendByGet(Url().c_str(), (std::string("b=") + blob).c_str());
        delete[] blob;
        Drive(http);
        EXPECT_STREQ(http.GetResponse(), "1");
    }
    Json::Value reply;
    ASSERT_TRUE(s_server->control("GET", "/community_legacy/requests", Json::Value(), &reply));
    ASSERT_EQ(reply["requests"].size(), std::size(lines));
    for (unsigned i = 0; i < std::size(lines); ++i) EXPECT_EQ(reply["requests"][i].asString(), lines[i]) << i;

    // A blob that does not decode is refused before any reply is taken.
    const uint64_t since = s_server->lastSeq();
    // Each of these breaks the encoding. One character carries six bits, less than a byte; '*' is
    // not in the alphabet; and "0z" stands for 0 + 61 * 64 = 3904, which does not fit the single
    // byte that two characters encode.
    for (const char* bad : {"b=0", "b=0*", "b=0z", "b=_"}) {
        ovlive::OVVonderHttp http("127.0.0.1", "1", "/ope/ovlive");
        http.sendByGet(Url().c_str(), bad);
        Drive(http);
        // To the transport the refusal is an ordinary reply, so the request succeeds and the
        // reason arrives as its body.
        EXPECT_FALSE(http.IsFailed()) << bad;
        EXPECT_STREQ(http.GetResponse(), "b must hold a request blob") << bad;
    }
    EXPECT_EQ(s_server->requests(since).size(), 4u);
}

// The time the fake clock returns, in milliseconds. A test moves it by hand, so a long timeout
// needs no real waiting.
std::atomic<int32_t> g_now{1000};
int32_t FakeClock() {
    return g_now.load();
}

// Writes each callback down as one string, so a single comparison checks which ones came, how
// often, in what order and with what arguments. A success line ends with the payload length:
// "success 65 abc 3".
struct Recorder final : ovlive::OVVonderObserver {
    virtual ~Recorder() = default;
    std::vector<std::string> calls;
    void OnNetworkError() override { calls.push_back("network"); }
    void OnRequestTimeout(int function) override { calls.push_back("timeout " + std::to_string(function)); }
    void OnRequestSuccess(int function, const char* payload, int length) override {
        calls.push_back("success " + std::to_string(function) + " " + std::string(payload, length) + " " +
                        std::to_string(length));
    }
    void OnRequestFailure(int function, int code) override {
        calls.push_back("failure " + std::to_string(function) + " " + std::to_string(code));
    }
};

// A resource folder holding "oconf.bar", the documents folder beside it.
struct ConfigFolder {
    kesto_test::TempDir dir;
    // Make this before the component under test, which reads "oconf.bar" in its constructor. The
    // folders have to be set before InitPaths().
    explicit ConfigFolder(const std::string& text) {
        dir.Put("bundle/OVIVE_RES/oconf.bar", text);
        ovlive::SetPlatformFolders((dir / "bundle").c_str(), dir.Path().c_str());
        ovlive::InitPaths();
    }
};

// A reply head is a letter, a number, "r", then "s" and the payload or "e" and a code. The letter
// 'g' adds 500 to the number, so "g|3" is reported as 503. A wrong first letter, a missing "r" or
// an empty body counts as a network error, while an unknown letter after "r" ends the request
// without any callback.
TEST_F(VonderTransport, WebComponentReplies) {
    ConfigFolder folder("OGI: 41527\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\nGameVer: 1.0\n");
    // Set before the component is made, because the path in the config is joined to this address
    // to form the full URL.
    ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
    const std::string valid = "HTTP/1.1 200 OK\r\nContent-Length: ";
    const struct {
        const char* body;
        const char* call;  // "" for none
    } cases[] = {
        {"f|65|r|s|abc", "success 65 abc 3"},
        {"g|3|r|s|x", "success 503 x 1"},
        {"f|85|r|e|12|", "failure 85 12"},
        {"f|85|r|x", ""},
        {"", "network"},
        {"x|1|r|s|a", "network"},
        {"f|1|q|s|a", "network"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        ASSERT_TRUE(Script({valid + std::to_string(std::strlen(c.body)) + "\r\n\r\n" + c.body}));
        ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/requests", Json::Value()));
        ovlive::OVVonderWebComponent web;
        EXPECT_EQ(web.GetGameId(), 41527);
        Recorder recorder;
        web.SetObserver(&recorder);
        // The request is the same for all rows, so the function number the observer hears comes
        // from the reply: asking for 65 and being answered for 85 reports 85. The line lacks its
        // final bar, which the client adds before encoding, as the last check of the loop shows.
        web.SendByGet("f|65|i|3|u|7|k|key");
        DriveWeb(web);
        EXPECT_FALSE(web.IsEnabled());
        // An empty call text stands for a request that ends in silence.
        EXPECT_EQ(recorder.calls, *c.call ? std::vector<std::string>{c.call} : std::vector<std::string>{});
        Json::Value reply;
        ASSERT_TRUE(s_server->control("GET", "/community_legacy/requests", Json::Value(), &reply));
        ASSERT_EQ(reply["requests"].size(), 1u);
        EXPECT_EQ(reply["requests"][0].asString(), "f|65|i|3|u|7|k|key|");
    }
    // The address is shared by the whole process, so the default is put back for the tests that
    // follow.
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
}

// Each request holds a ticket of the program's count from its send until
// its observer has heard how it ended, so a frame driver holding the clock
// for it runs no frame before the game can see the answer; a cancel gives
// it back at once.
TEST_F(VonderTransport, WebComponentHoldsATicketUntilItsObserverHeard) {
    ConfigFolder folder("OGI: 41527\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\nGameVer: 1.0\n");
    ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
    // Notes how many tickets are out at the moment of each callback. Looking after the exchange
    // would be too late, as the count is back at 0 by then.
    struct Counting final : ovlive::OVVonderObserver {
        explicit Counting(const ovwebtools::RequestsInFlight& counted) : count(counted) {}
        virtual ~Counting() = default;
        const ovwebtools::RequestsInFlight& count;
        std::vector<int> heldWhenHeard;
        void OnNetworkError() override { heldWhenHeard.push_back(count.Outstanding()); }
        void OnRequestTimeout(int) override { heldWhenHeard.push_back(count.Outstanding()); }
        void OnRequestSuccess(int, const char*, int) override {
            heldWhenHeard.push_back(count.Outstanding());
        }
        void OnRequestFailure(int, int) override { heldWhenHeard.push_back(count.Outstanding()); }
    };
    const std::string valid = "HTTP/1.1 200 OK\r\nContent-Length: ";
    const struct {
        const char* body;
        bool post;
        bool cancel;
    } cases[] = {
        {"f|65|r|s|abc", false, false},
        {"f|85|r|e|12|", true, false},
        {"x|1|r|s|a", false, false},
        {"f|65|r|s|abc", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.body) + (c.post ? " post" : " get") + (c.cancel ? " cancelled" : ""));
        ASSERT_TRUE(Script({valid + std::to_string(std::strlen(c.body)) + "\r\n\r\n" + c.body}));
        // Declared before the component, so it outlives the component that holds a pointer to it.
        ovwebtools::RequestsInFlight count;
        ovlive::OVVonderWebComponent web;
        web.SetRequestsInFlight(&count);
        Counting observer(count);
        web.SetObserver(&observer);
        if (c.post) {
            web.SendByPost("f|85|i|3|t|1|");
        } else {
            web.SendByGet("f|65|i|3|u|7|k|key");
        }
        // The ticket is taken within the send call itself, before the first Update().
        EXPECT_EQ(count.Outstanding(), 1);
        if (c.cancel) {
            // Cancelling returns the ticket within the call, so there is nothing left to drive in
            // this row.
            web.Cancel();
            EXPECT_EQ(count.Outstanding(), 0);
            continue;
        }
        DriveWeb(web);
        EXPECT_FALSE(web.IsEnabled());
        // One element means one callback, and its value of 1 means that the ticket was still held
        // while the observer ran.
        EXPECT_EQ(observer.heldWhenHeard, std::vector<int>{1});
        EXPECT_EQ(count.Outstanding(), 0);
    }
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
}

// Checks both sides of the limit: sent at 5000, a request is still alive at 23000 and is given up
// at 23001. The test moves the client's clock, while the socket work goes on in real time.
TEST_F(VonderTransport, WebComponentTimesOutOnItsClock) {
    ConfigFolder folder("OGI: 1\nVonderURL: " + Url() + "\nVDPHPVerNo: 7\n");
    ovlive::SetClock(&FakeClock);
    const struct {
        int32_t after;
        bool timedOut;
    } cases[] = {{18000, false}, {18001, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.after);
        // The headers stay unfinished for 1.5 seconds, longer than the stepping below normally
        // takes, so no reply arrives before the clock is moved.
        ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\n", "Content-Length: 0\r\n\r\n"}, 1500));
        ovlive::OVVonderWebComponentIPad web;
        Recorder recorder;
        web.SetObserver(&recorder);
        // Set before the send, which takes its start time from this clock.
        g_now = 5000;
        web.SendByPost("f|66|i|1|");
        // These updates leave the exchange waiting for its reply. The clock stands still
        // meanwhile, so they cannot cause the timeout themselves.
        for (int i = 0; i < 200; ++i) {
            web.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_now = 5000 + c.after;
        web.Update();
        EXPECT_EQ(recorder.calls,
                  c.timedOut ? std::vector<std::string>{"timeout 66"} : std::vector<std::string>{});
        EXPECT_EQ(web.IsEnabled(), !c.timedOut);
        // Ends the exchange that has not timed out.
        web.Cancel();
    }
    ovlive::SetClock(nullptr);
}

// A foreign address in the config and a config that is missing altogether look the same to the
// game: one network error, and no request at the server.
TEST_F(VonderTransport, WebComponentRefusesOtherHostsAndMissingConfig) {
    const uint64_t since = s_server->lastSeq();
    {
        ConfigFolder folder("OGI: 1\nVonderURL: http://192.0.2.1/ope/ovlive\nVDPHPVerNo: 7\n");
        ovlive::OVVonderWebComponent web;
        Recorder recorder;
        web.SetObserver(&recorder);
        web.SendByGet("f|65|");
        DriveWeb(web);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"network"});
    }
    {
        kesto_test::TempDir empty;
        ovlive::SetPlatformFolders(empty.Path().c_str(), empty.Path().c_str());
        ovlive::InitPaths();
        ovlive::OVVonderWebComponent web;
        // The message is there right after construction, because the constructor is what looks for
        // the file.
        EXPECT_TRUE(Logged("[OVVonderUser] load config - oconf.bar not found"));
        Recorder recorder;
        web.SetObserver(&recorder);
        web.SendByGet("f|65|");
        DriveWeb(web);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"network"});
    }
    EXPECT_TRUE(s_server->requests(since).empty());
}

// Compares the decoded line the server received with the expected one. The game id 5 comes from
// the config and "u1" from SetUserUid(). Optional parts are left out when there is nothing to
// send: page -1 gives no "p" field and a null user gives no "un" field. A photo reference is cut
// at its dash, so "s12:ab-77" goes out as "s12:ab".
TEST_F(VonderTransport, UserRequestLines) {
    ConfigFolder folder("OGI: 5\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
    ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
    // Static so that the lambdas in the table can use it without a capture; a lambda that captures
    // does not convert to the plain function pointer stored there.
    static const int trophies[] = {3, 7, 12};
    const struct {
        const char* name;
        void (*send)(ovlive::VonderUser&);
        const char* line;
    } cases[] = {
        {"award", [](ovlive::VonderUser& u) { u.sendAwardTrophy(trophies, 3); }, "f|85|i|5|u|u1|t|3,7,12|"},
        {"award one", [](ovlive::VonderUser& u) { u.sendAwardTrophy(trophies, 1); }, "f|85|i|5|u|u1|t|3|"},
        {"stored data", [](ovlive::VonderUser& u) { u.sendGetUserStoreData("saveFile", nullptr); },
         "f|65|i|5|u|u1|k|saveFile|"},
        {"stored data of a user", [](ovlive::VonderUser& u) { u.sendGetUserStoreData("saveFile", "42"); },
         "f|65|i|5|u|u1|k|saveFile|un|42|"},
        {"trophy list", [](ovlive::VonderUser& u) { u.sendGetGameTrophyList(-1); }, "f|86|i|5|u|u1|"},
        {"trophy list page", [](ovlive::VonderUser& u) { u.sendGetGameTrophyList(2); }, "f|86|i|5|u|u1|p|2|"},
        {"photo", [](ovlive::VonderUser& u) { u.sendUploadUserPhoto("s12:ab-77"); },
         "f|71|i|5|u|u1|d|s12:ab|"},
        {"store", [](ovlive::VonderUser& u) { u.sendSetUserStoreData("saveFile", "DATA"); },
         "f|66|i|5|u|u1|k|saveFile|d|DATA|"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(s_server->control("DELETE", "/community_legacy/requests", Json::Value()));
        // One reply serves all rows, as the request line is what matters here. Its function number
        // 1 is what the observer hears, whatever was asked.
        ASSERT_TRUE(Script({"HTTP/1.1 200 OK\r\nContent-Length: 12\r\n\r\nf|1|r|s|abc|"}));
        ovlive::OVVonderUser user;
        user.SetUserUid("u1");
        Recorder recorder;
        user.SetObserver(&recorder);
        c.send(user);
        DriveWeb(user);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{"success 1 abc| 4"});
        Json::Value reply;
        ASSERT_TRUE(s_server->control("GET", "/community_legacy/requests", Json::Value(), &reply));
        ASSERT_EQ(reply["requests"].size(), 1u);
        EXPECT_EQ(reply["requests"][0].asString(), c.line);
    }

    // Missing arguments: the function's own failure, nothing sent.
    const uint64_t since = s_server->lastSeq();
    ovlive::OVVonderUserIPad user;
    Recorder recorder;
    user.SetObserver(&recorder);
    // The failure is reported inside the call, so no update loop is needed. The call returns 0,
    // and the observer gets the function's number with code -100.
    EXPECT_EQ(user.sendAwardTrophy(trophies, 0), 0);
    EXPECT_EQ(user.sendAwardTrophy(nullptr, 2), 0);
    EXPECT_EQ(user.sendGetUserStoreData(nullptr, "1"), 0);
    EXPECT_EQ(user.sendSetUserStoreData(nullptr, "d"), 0);
    EXPECT_EQ(user.sendUploadUserPhoto(nullptr), 0);
    EXPECT_EQ(recorder.calls,
              (std::vector<std::string>{"failure 85 -100", "failure 85 -100", "failure 65 -100",
                                        "failure 66 -100", "failure 71 -100"}));
    EXPECT_TRUE(s_server->requests(since).empty());
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
}

// Follows replies through to the values the user component stores. A leading "n|3|" is a notice:
// it is kept apart and skipped when the stored data is read, though the observer still gets the
// payload with it. Error 48 of function 11 can carry a suggested name, which is shortened when it
// is too long.
TEST_F(VonderTransport, UserReplies) {
    ConfigFolder folder("OGI: 5\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
    ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
    const struct {
        std::string body;
        const char* call;
        const char* stored;
        const char* notice;
        const char* suggested;
    } cases[] = {
        {"f|65|r|s|n|3|DATA|", "success 65 n|3|DATA| 9", "DATA", "3", ""},
        {"f|65|r|s|" + std::string(5000, 'd'), "", "", "", ""},
        {"f|11|r|e|48|u|alex", "failure 11 48", "", "", "alex"},
        {"f|11|r|e|48|u|" + std::string(40, 'n'), "failure 11 48", "", "", "nnnnnnnnnnnnnnnn"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 20));
        ASSERT_TRUE(Script(
            {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body}));
        ovlive::OVVonderUser user;
        Recorder recorder;
        user.SetObserver(&recorder);
        // The request is the same in each row; the function number in the reply chooses what is
        // decoded.
        user.sendGetUserStoreData("saveFile", nullptr);
        DriveWeb(user);
        ASSERT_EQ(recorder.calls.size(), 1u);
        // An empty call text marks the row with 5000 letters, whose data is checked by itself
        // instead of the whole callback line.
        if (*c.call) {
            EXPECT_EQ(recorder.calls[0], c.call);
            EXPECT_EQ(user.StoredData(), c.stored);
        } else {
            // A field longer than any fixed buffer arrives whole.
            EXPECT_EQ(user.StoredData(), std::string(5000, 'd'));
        }
        EXPECT_EQ(user.Notice(), c.notice);
        EXPECT_EQ(user.SuggestedName(), c.suggested);
    }
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
}

// Lines end with a newline, and a carriage return before it is dropped; a carriage return alone
// separates nothing. An empty line ends the settings, so a URL after it is not read. Keys are
// matched with their case.
TEST(VonderConfigText, Lines) {
    const struct {
        const char* text;
        int gameId;
        const char* url;
        const char* host;
        const char* path;
        const char* version;
    } cases[] = {
        {"OGI:  41527\r\nVonderURL: http://127.0.0.1:9/a/b\r\nVDPHPVerNo: v:1 \r\n", 41527,
         "http://127.0.0.1:9/a/b", "127.0.0.1:9", "/a/b", "v:1 "},
        {"OGI: 5\n\nVonderURL: http://127.0.0.1/x\n", 5, "", "", "", ""},
        {"OGI: 5\rVonderURL: http://127.0.0.1/x\r", 5, "", "", "", ""},
        {"OGI: x\nVonderURL: /ope/ovlive\nOGI: 8\n", 8, "http://base:1/ope/ovlive", "base:1", "/ope/ovlive",
         ""},
        {"ogi: 3\n", 0, "", "", "", ""},
    };
    // Further rules the rows hold: spaces before a value are skipped but those after it stay, and
    // a value may contain a colon, as in "v:1 ". A later "OGI" replaces an earlier one that was no
    // number. A bare path gets the base passed here in front of it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ovlive::VonderConfig config = ovlive::ParseVonderConfig(c.text, "http://base:1");
        EXPECT_EQ(config.gameId, c.gameId);
        EXPECT_EQ(config.url, c.url);
        EXPECT_EQ(config.host, c.host);
        EXPECT_EQ(config.path, c.path);
        EXPECT_EQ(config.version, c.version);
    }
}

// Each character carries six bits and there is no padding: 3 bytes take 4 characters, a leftover
// byte takes 2 and two leftover bytes take 3. Four bytes therefore make 4 + 2 = 6.
TEST(VonderBlob, Lengths) {
    const struct {
        std::string text;
        size_t length;
    } cases[] = {{"", 0}, {"a", 2}, {"ab", 3}, {"abc", 4}, {"abcd", 6}, {std::string(300, 'z'), 400}};
    for (const auto& c : cases) {
        char* blob = ovlive::String2Blob(c.text.c_str());
        EXPECT_EQ(std::strlen(blob), c.length) << c.text;
        // None of the characters used has a meaning of its own in a query string, so a blob can
        // follow "b=" without escaping.
        EXPECT_EQ(std::string(blob).find_first_not_of(
                      "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_"),
                  std::string::npos);
        delete[] blob;
    }
    // Lowest bits first: "\x01" is the value 1, then 0.
    EXPECT_EQ(ovlive::EncodeBlob(std::string("\x01", 1)), "10");
    // 255 is 63 + 3 * 64: the character for 63 is the underscore, and the upper two bits give '3'.
    EXPECT_EQ(ovlive::EncodeBlob(std::string("\xFF", 1)), "_3");
}

// The name counts in any letter case but has to start its line, so "X-Content-Length" is not taken
// for it. A missing header and a value that is no number both give -1, which keeps them apart from
// a real length of 0.
TEST(VonderContentLength, HeaderLines) {
    const struct {
        const char* header;
        long length;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nContent-Length: 12\r\nX: y", 12}, {"HTTP/1.1 200 OK\r\nCONTENT-LENGTH:7", 7},
        {"HTTP/1.1 200 OK\r\nX-Content-Length: 3", -1},        {"HTTP/1.1 200 OK", -1},
        {"HTTP/1.1 200 OK\r\nContent-Length: x", -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ovlive::VonderSocket::ReadContentLength(c.header), c.length) << c.header;
}

}  // namespace

// Sends whole replies through the socket and checks the fields each decoder fills. The request is
// always the trophy list, since the function number in the reply selects the decoder. A new user
// object for each row keeps values from leaking between rows.
TEST_F(VonderTransport, UserReplyDecoders) {
    ConfigFolder folder("OGI: 5\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
    ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
    using Entries = std::vector<std::tuple<std::string, std::string, int>>;
    // Turned into tuples because they have an equality operator, so a whole list can be compared
    // at once.
    const auto entries = [](const std::vector<ovlive::UserListEntry>& list) {
        Entries out;
        for (const auto& e : list) out.emplace_back(e.first, e.second, e.number);
        return out;
    };
    // Longer than the 127 characters kept of a country, yet the function 90 text has to keep all
    // 300.
    const std::string longText(300, 'q');
    const struct {
        std::string body;
        // A std::function and not a plain pointer, because some checks capture the entries helper
        // or the long text.
        std::function<void(const ovlive::VonderUser&)> check;
    } cases[] = {
        {"f|53|r|s|x|Norway|", [](const ovlive::VonderUser& u) { EXPECT_EQ(u.Fields().country, "Norway"); }},
        {"f|53|r|s|x|" + longText,
         [](const ovlive::VonderUser& u) { EXPECT_EQ(u.Fields().country, std::string(127, 'q')); }},
        {"f|63|r|s|a^b^1|c^d^2",
         [&](const ovlive::VonderUser& u) {
             // Bars separate the entries, and carets separate the three parts within one: first,
             // second, number.
             EXPECT_EQ(entries(u.Fields().listA), (Entries{{"a", "b", 1}, {"c", "d", 2}}));
             EXPECT_EQ(u.Notice(), "");
         }},
        // With a notice the count is one less than the fields: the last entry is empty.
        {"f|63|r|s|n|3|a^b^1|c^d^2",
         [&](const ovlive::VonderUser& u) {
             // The payload has four fields, "n", "3" and two entries, so three entries come out
             // and the third is blank.
             EXPECT_EQ(entries(u.Fields().listA), (Entries{{"a", "b", 1}, {"c", "d", 2}, {"", "", 0}}));
             EXPECT_EQ(u.Notice(), "3");
         }},
        {"f|64|r|s|t|0|a|x^y^7",
         [&](const ovlive::VonderUser& u) {
             // The entry is read when "t" is followed by 0. The next rows show that "t" with 1 or
             // another label leaves the flag false.
             EXPECT_TRUE(u.Fields().singleFlag);
             EXPECT_EQ(entries({u.Fields().single}), (Entries{{"x", "y", 7}}));
         }},
        {"f|64|r|s|t|1|a|x^y^7",
         [&](const ovlive::VonderUser& u) {
             EXPECT_FALSE(u.Fields().singleFlag);
             // An entry that was not read has the number -1, unlike the 0 of a blank entry in a
             // list.
             EXPECT_EQ(entries({u.Fields().single}), (Entries{{"", "", -1}}));
         }},
        {"f|64|r|s|u|0|a|x^y^7", [&](const ovlive::VonderUser& u) { EXPECT_FALSE(u.Fields().singleFlag); }},
        {"f|67|r|s|n|9|2.5,3,4",
         [](const ovlive::VonderUser& u) {
             // The three numbers share one field after the notice and are split at commas.
             EXPECT_DOUBLE_EQ(u.Fields().numberValue, 2.5);
             EXPECT_EQ(u.Fields().valueB67, 3);
             EXPECT_EQ(u.Fields().valueC67, 4);
             EXPECT_EQ(u.Notice(), "9");
         }},
        {"f|69|r|s|12", [](const ovlive::VonderUser& u) { EXPECT_EQ(u.Fields().value69, 12); }},
        {"f|69|r|s|99999999999", [](const ovlive::VonderUser& u) { EXPECT_EQ(u.Fields().value69, INT_MAX); }},
        {"f|79|r|s|n|1|-4", [](const ovlive::VonderUser& u) { EXPECT_EQ(u.Fields().value79, -4); }},
        {"f|70|r|s|x|s1:a|y|png",
         [](const ovlive::VonderUser& u) {
             // For a reference that begins with 's' the colon becomes '@' and the suffix is
             // appended after a dash: "s1:a" with "png" gives "s1@a-png".
             EXPECT_EQ(u.Fields().avatarReference, "s1@a-png");
             EXPECT_EQ(u.Fields().avatarSuffix, "png");
             EXPECT_EQ(u.Fields().secondAvatarReference, "");
         }},
        {"f|70|r|s|n|2|x|b:1|y|jpg",
         [](const ovlive::VonderUser& u) {
             // The reply with a notice and a "b:1" reference fills the second pair, keeps the
             // reference as it came and leaves the first pair empty.
             EXPECT_EQ(u.Fields().secondAvatarReference, "b:1");
             EXPECT_EQ(u.Fields().secondAvatarSuffix, "jpg");
             EXPECT_EQ(u.Fields().avatarReference, "");
             EXPECT_EQ(u.Notice(), "2");
         }},
        {"f|81|r|s|a|77|b|second|c|third|d|1|e|Peru|f|s9:z|g|gif|h|12|i|nine|j|ten|k|0|l|twelve|m|13|o|-14",
         [](const ovlive::VonderUser& u) {
             // This reply alternates labels and values, with each value landing in its own field.
             // The sixth and seventh are used together: "s9:z" and "gif" become "s9@z-gif". The
             // fourth and eleventh are flags, read from 1 and 0.
             const ovlive::UserFields& f = u.Fields();
             EXPECT_EQ(u.GetUserId(), 77);
             EXPECT_EQ(f.secondValue, "second");
             EXPECT_EQ(f.thirdValue, "third");
             EXPECT_TRUE(f.fourthValue);
             EXPECT_EQ(f.country, "Peru");
             EXPECT_EQ(f.avatarReference, "s9@z-gif");
             EXPECT_EQ(f.avatarSuffix, "gif");
             EXPECT_DOUBLE_EQ(f.numberValue, 12);
             EXPECT_EQ(f.ninthValue, "nine");
             EXPECT_EQ(f.tenthValue, "ten");
             EXPECT_FALSE(f.eleventhValue);
             EXPECT_EQ(f.twelfthValue, "twelve");
             EXPECT_EQ(f.thirteenthValue, 13);
             EXPECT_EQ(f.fourteenthValue, -14);
         }},
        {"f|81|r|s|a|12345678901234567890",
         [](const ovlive::VonderUser& u) { EXPECT_EQ(u.GetUserId(), 2147483647); }},
        {"f|90|r|s|x|" + longText + "|y|abcdefghij|z|5",
         [&](const ovlive::VonderUser& u) {
             EXPECT_EQ(u.Fields().text90, longText);
             // The second text of this function keeps seven characters, while the first has no
             // such cut.
             EXPECT_EQ(u.Fields().short90, "abcdefg");
             EXPECT_EQ(u.Fields().number90, 5);
         }},
        {"f|99|r|s|any|thing^",
         [](const ovlive::VonderUser& u) { EXPECT_EQ(u.Fields().rawText, "any|thing^"); }},
        {"f|103|r|s|s1:a^x^5|b^y^6",
         [&](const ovlive::VonderUser& u) {
             // The avatar rewrite applies to list entries too, with the entry's second part as the
             // suffix; that part also stays in its own place.
             EXPECT_EQ(entries(u.Fields().listB), (Entries{{"s1@a-x", "x", 5}, {"b", "y", 6}}));
         }},
        // A list whose separators announce 1,000,000 entries, two of them filled.
        {"f|103|r|s|a^b^1|c^d^2" + std::string(999998, '|'),
         [&](const ovlive::VonderUser& u) {
             const auto& list = u.Fields().listB;
             // The list stops at the limit whatever the reply announces, which bounds the memory
             // one reply can claim. An assertion, because the next check indexes into the list.
             ASSERT_EQ(list.size(), ovlive::VonderUser::kListLimit);
             EXPECT_EQ(entries({list[0], list[1], list[2]}),
                       (Entries{{"a", "b", 1}, {"c", "d", 2}, {"", "", 0}}));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body.substr(0, 40));
        ASSERT_TRUE(Script(
            {"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(c.body.size()) + "\r\n\r\n" + c.body}));
        ovlive::OVVonderUserIPad user;
        Recorder recorder;
        user.SetObserver(&recorder);
        user.sendGetGameTrophyList(-1);
        DriveWeb(user);
        ASSERT_EQ(recorder.calls.size(), 1u);
        // Searching backwards from position 0 can match at the very start alone, so this asks
        // whether the call begins with "success ".
        EXPECT_EQ(recorder.calls[0].rfind("success ", 0), 0u) << recorder.calls[0].substr(0, 40);
        c.check(user);
    }
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
}

// A stored-data reply reaches its target before the observer hears of it.
TEST_F(VonderTransport, StoredDataIsHandedOver) {
    ConfigFolder folder("OGI: 5\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
    ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
    const std::string body = "f|65|r|s|n|3|DATA|";
    ASSERT_TRUE(
        Script({"HTTP/1.1 200 OK\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body}));
    ovlive::OVVonderUser user;
    Recorder recorder;
    user.SetObserver(&recorder);
    std::vector<std::string> handed;
    // Notes how many callbacks the observer has had when the data arrives; "after 0" shows the
    // target was served first. It gets the bare data, while the observer gets the payload with its
    // notice.
    user.SetStoredDataTarget([&](const std::string& data) {
        handed.push_back(data + " after " + std::to_string(recorder.calls.size()));
    });
    user.sendGetUserStoreData("saveFile", nullptr);
    DriveWeb(user);
    EXPECT_EQ(handed, std::vector<std::string>{"DATA after 0"});
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"success 65 n|3|DATA| 9"});
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
}

// The service's own answers to the user requests, and its refusals.
TEST_F(VonderTransport, ServiceFunctions) {
    // No replies are queued in this test, so the service answers from the data seeded below. The
    // game id 5 has to agree with the seeded trophy's game.
    ConfigFolder folder("OGI: 5\nVonderURL: /ope/ovlive\nVDPHPVerNo: 7\n");
    ovlive::SetLegacyCommunityAddress(s_server->bootstrapUrl());
    Json::Value users;
    users["users"].append(Json::Value(Json::objectValue));
    users["users"][0]["name"] = "legacybob";
    users["users"][0]["password"] = "pw";
    // The account has to exist before the next seed, which refers to it by name; a seed naming an
    // unknown user is refused.
    ASSERT_TRUE(s_server->control("POST", "/community/seed", users));
    Json::Value seed(Json::objectValue);
    seed["uids"].append(Json::Value(Json::objectValue));
    seed["uids"][0]["uid"] = "b1";
    seed["uids"][0]["user"] = "legacybob";
    seed["trophies"].append(Json::Value(Json::objectValue));
    seed["trophies"][0]["game"] = "5";
    seed["trophies"][0]["id"] = 4;
    seed["trophies"][0]["name"] = "Shop";
    seed["trophies"][0]["description"] = "Opened the shop";
    seed["trophies"][0]["value"] = 20;
    seed["trophies"][0]["extra"] = "x";
    seed["stored"].append(Json::Value(Json::objectValue));
    seed["stored"][0]["user"] = "legacybob";
    seed["stored"][0]["key"] = "saveFile";
    seed["stored"][0]["data"] = "SAVED";
    ASSERT_TRUE(s_server->control("POST", "/community_legacy/seed", seed));
    Json::Value bob;
    ASSERT_TRUE(s_server->control("GET", "/community_legacy/user?name=legacybob", Json::Value(), &bob));
    // The service assigns this number, so it is read back rather than written into the table.
    const std::string number = std::to_string(bob["number"].asInt64());

    using User = ovlive::VonderUser;
    const struct {
        const char* name;
        const char* uid;
        std::function<void(User&)> send;
        std::string call;
    } cases[] = {
        {"trophy list", "b1", [](User& u) { u.sendGetGameTrophyList(-1); },
         "success 86 4^Shop^Opened the shop^20^x 27"},
        {"stored data", "b1", [](User& u) { u.sendGetUserStoreData("saveFile", nullptr); },
         "success 65 SAVED| 6"},
        {"stored data of a user", "b1", [&](User& u) { u.sendGetUserStoreData("saveFile", number.c_str()); },
         "success 65 SAVED| 6"},
        {"no data under the key", "b1", [](User& u) { u.sendGetUserStoreData("other", nullptr); },
         "failure 65 64"},
        {"no such user number", "b1", [](User& u) { u.sendGetUserStoreData("saveFile", "1"); },
         "failure 65 67"},
        {"unknown uid", "zz", [](User& u) { u.sendGetGameTrophyList(-1); }, "failure 86 49"},
        {"photo reference with no picture", "b1", [](User& u) { u.sendUploadUserPhoto("s"); },
         "failure 71 98"},
        {"photo without its quote", "b1", [](User& u) { u.sendUploadUserPhoto("AAAA"); }, "failure 71 98"},
        {"photo not Base64", "b1", [](User& u) { u.sendUploadUserPhoto("\"A*A="); }, "failure 71 98"},
        {"store", "b1", [](User& u) { u.sendSetUserStoreData("k2", "NEW"); }, "success 66  0"},
        {"award", "b1",
         [](User& u) {
             // Static so that the lambda can use it without a capture. Just trophy 4 was seeded
             // with a description, yet awarding 4 and 5 leaves two trophies on record, as checked
             // after the loop.
             static const int ids[] = {4, 5};
             u.sendAwardTrophy(ids, 2);
         },
         "success 85  0"},
    };
    // The rows run in order against one seeded account. A success with no payload reads "success
    // 66  0", with two spaces round the empty text. The trophy list's length of 27 is that of
    // "4^Shop^Opened the shop^20^x", with no bar after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ovlive::OVVonderUser user;
        user.SetUserUid(c.uid);
        Recorder recorder;
        user.SetObserver(&recorder);
        c.send(user);
        DriveWeb(user);
        EXPECT_EQ(recorder.calls, std::vector<std::string>{c.call});
    }
    // Read again after the loop, because a success reply alone does not show that the data and the
    // trophies were kept.
    ASSERT_TRUE(s_server->control("GET", "/community_legacy/user?name=legacybob", Json::Value(), &bob));
    EXPECT_EQ(bob["stored"]["k2"].asString(), "NEW");
    EXPECT_EQ(bob["trophies"].size(), 2u);

    // Seeds naming no user, or of the wrong shape, are refused whole.
    const char* const refused[] = {
        R"({"uids":[{"uid":"c1","user":"nobody"}]})",
        R"({"trophies":[{"game":"5","id":"x"}]})",
        R"({"stored":[{"user":"legacybob","key":"a|b","data":"d"}]})",
        R"({"other":[]})",
    };
    for (const char* text : refused) {
        SCOPED_TRACE(text);
        Json::Value body;
        std::string error;
        // The text must parse here, so that the refusal on the next line is about what the seed
        // says and not about broken JSON.
        ASSERT_TRUE(larkserver::ReadJson(text, body, error));
        EXPECT_FALSE(s_server->control("POST", "/community_legacy/seed", body));
    }
    ovlive::SetLegacyCommunityAddress("http://127.0.0.1:20001");
}
