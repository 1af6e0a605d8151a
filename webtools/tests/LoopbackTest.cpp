// The transport against a larkserver the test starts on 127.0.0.1: what the
// server logged of each request, the answers, the failure codes, trust,
// cancelling, the queue and the pump. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "server/core/Certificates.h"
#include "server/testing/ServerFixture.h"
#include "webtools/ErrorCodes.h"
#include "webtools/Log.h"
#include "webtools/OvWebTools.h"
#include "webtools/tests/TransportTestSupport.h"

namespace webtools_test {
namespace {

using namespace ovwebtools;
using larkserver_test::LoggedRequest;

class LoopbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        ASSERT_EQ(tools.Initialize(instanceSettings), kOk);
    }
    void TearDown() override {
        if (tools.IsInitialized()) {
            EXPECT_EQ(tools.Shutdown(), kOk);
        }
        EXPECT_TRUE(server.stop()) << server.lastError();
    }
    // Trusting the fixture's certificate.
    UrlConnection::CreationSettings Trusting() const {
        UrlConnection::CreationSettings settings;
        settings.caFile = server.caFile();
        return settings;
    }
    UrlRequest Request(const std::string& url, int method = UrlRequest::kGet, const std::string& data = "") {
        UrlRequest request = tools.CreateUrlRequest();
        EXPECT_EQ(request.SetUrl(url.c_str(), 0), kOk);
        EXPECT_EQ(request.SetMethod(method), kOk);
        if (!data.empty()) {
            EXPECT_EQ(request.SetData(data), kOk);
        }
        return request;
    }
    // Starts the request on a new connection and waits for its end.
    UrlConnection Run(const UrlRequest& request, const UrlConnection::CreationSettings& settings) {
        UrlConnection connection = tools.CreateUrlConnection(settings);
        EXPECT_EQ(connection.StartRequest(request), kOk);
        EXPECT_TRUE(WaitWhileRunning(connection));
        return connection;
    }
    UrlConnection Get(const std::string& url, const UrlConnection::CreationSettings& settings) {
        return Run(Request(url), settings);
    }
    static std::string Body(const UrlConnection& connection) {
        std::string body;
        connection.GetUrlResponse().GetDataAsString(body);
        return body;
    }

    larkserver_test::ServerFixture server;
    OvWebTools::CreationSettings instanceSettings;
    OvWebTools tools;
};

TEST_F(LoopbackTest, MethodsDataAndHeadersReachTheServerAndTheAnswerComesBack) {
    ASSERT_GT(server.addScript(R"({"path": "/echo/*", "status": 201,
        "headers": {"X-Answer": "yes", "Content-Type": "text/plain"}, "body": "answer body"})"),
              0);
    const struct {
        int method;
        const char* name;
        const char* data;
        bool https;
    } cases[] = {
        {UrlRequest::kGet, "GET", "", false},      {UrlRequest::kGet, "GET", "a=1&b=two", true},
        {UrlRequest::kPost, "POST", "", true},     {UrlRequest::kPost, "POST", "name=x&pw=%20y", false},
        {UrlRequest::kHead, "HEAD", "", false},    {UrlRequest::kHead, "HEAD", "h=1", true},
        {UrlRequest::kDelete, "DELETE", "", true}, {UrlRequest::kDelete, "DELETE", "id=7", false},
    };
    int row = 0;
    for (const auto& c : cases) {
        const std::string what = std::string(c.name) + " " + c.data + (c.https ? " https" : " http");
        const std::string path = "/echo/" + std::to_string(++row);
        UrlRequest request =
            Request((c.https ? server.servicesUrl() : server.bootstrapUrl()) + path, c.method);
        if (*c.data != '\0') {
            ASSERT_EQ(request.SetData(c.data), kOk);
        }
        ASSERT_EQ(request.AddHeader("X-One", "first"), kOk);
        ASSERT_EQ(request.AddHeader("X-Two", "second value"), kOk);
        ASSERT_EQ(request.AddHeader("x-one", "replaced"), kOk);
        const uint64_t since = server.lastSeq();
        UrlConnection connection = Run(request, Trusting());
        ASSERT_EQ(connection.GetState(), UrlConnection::kStateReady)
            << what << std::hex << connection.GetLastError();
        const std::vector<LoggedRequest> seen = server.waitRequests(1, since);
        ASSERT_EQ(seen.size(), 1u) << what;
        EXPECT_EQ(seen[0].method, c.name) << what;
        EXPECT_EQ(seen[0].path, path) << what;
        EXPECT_EQ(seen[0].tls, c.https) << what;
        if (c.method == UrlRequest::kPost) {
            EXPECT_EQ(seen[0].query, "") << what;
            EXPECT_EQ(seen[0].body, c.data) << what;
        } else {
            EXPECT_EQ(seen[0].query, c.data) << what;
            EXPECT_EQ(seen[0].target, path + (*c.data != '\0' ? std::string("?") + c.data : "")) << what;
            EXPECT_EQ(seen[0].body, "") << what;
        }
        EXPECT_EQ(seen[0].header("X-One"), "replaced") << what;
        EXPECT_EQ(seen[0].header("X-Two"), "second value") << what;
        EXPECT_EQ(seen[0].header("User-Agent").rfind("Larkhollow/", 0), 0u) << seen[0].header("User-Agent");

        const UrlResponse response = connection.GetUrlResponse();
        EXPECT_EQ(response.GetResponseCode(), 201) << what;
        EXPECT_FALSE(response.IsHTTPError()) << what;
        std::string value;
        EXPECT_TRUE(response.GetHeader("x-ANSWER", value)) << what;
        EXPECT_EQ(value, "yes");
        EXPECT_TRUE(response.GetHeader("date", value)) << what;
        const char* data = nullptr;
        std::size_t size = 0;
        if (c.method == UrlRequest::kHead) {
            EXPECT_EQ(response.GetData(data, size), kErrorNoMemory) << what << ": no body";
        } else {
            ASSERT_EQ(response.GetData(data, size), kOk) << what;
            EXPECT_EQ(std::string(data, size), "answer body") << what;
        }
    }
}

TEST_F(LoopbackTest, UrlsFromPartsAndAddedData) {
    ASSERT_GT(server.addScript(R"({"path": "/parts/*", "status": 200, "body": "ok"})"), 0);
    UrlRequest plain = tools.CreateUrlRequest();
    ASSERT_EQ(plain.SetUrlFromParts(UrlRequest::kHttp, "127.0.0.1", "parts/plain", server.httpPort()), kOk);
    ASSERT_EQ(plain.AddData("k", "v%201"), kOk);
    ASSERT_EQ(plain.AddData("k2", "v2"), kOk);
    UrlRequest secure = tools.CreateUrlRequest();
    ASSERT_EQ(secure.SetUrl("127.0.0.1", "parts/secure", server.httpsPort()), kOk);
    // The URL's own port is replaced by the given one.
    UrlRequest ported = Request("http://127.0.0.1:1/parts/ported?x=1", UrlRequest::kGet, "y=2");
    ASSERT_EQ(ported.SetUrl(("http://127.0.0.1:1/parts/ported?x=1"), server.httpPort()), kOk);
    for (const UrlRequest* request : {&plain, &secure, &ported}) {
        const UrlConnection connection = Run(*request, Trusting());
        EXPECT_EQ(connection.GetState(), UrlConnection::kStateReady) << std::hex << connection.GetLastError();
    }
    const std::vector<LoggedRequest> seen = server.waitRequests(3);
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].target, "/parts/plain?k=v%201&k2=v2");
    EXPECT_FALSE(seen[0].tls);
    EXPECT_EQ(seen[1].target, "/parts/secure");
    EXPECT_TRUE(seen[1].tls);
    EXPECT_EQ(seen[2].target, "/parts/ported?x=1&y=2");
}

TEST_F(LoopbackTest, StatusesBodiesAndStatesThroughOneTransfer) {
    ASSERT_GT(server.addScript(R"({"path": "/missing", "status": 404, "body": "not here"})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/empty", "status": 200, "body": ""})"), 0);
    UrlConnection missing = Get(server.bootstrapUrl() + "/missing", Trusting());
    EXPECT_EQ(missing.GetState(), UrlConnection::kStateReady) << "an HTTP error is an answer";
    EXPECT_TRUE(missing.GetUrlResponse().IsHTTPError());
    EXPECT_EQ(missing.GetUrlResponse().GetResponseCode(), 404);
    EXPECT_EQ(Body(missing), "not here");
    UrlConnection empty = Get(server.bootstrapUrl() + "/empty", Trusting());
    const char* data = "x";
    std::size_t size = 3;
    EXPECT_EQ(empty.GetUrlResponse().GetData(data, size), kErrorNoMemory);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_FALSE(empty.GetUrlResponse().IsHTTPError());
}

// An instance the test pumps itself, on a clock it moves.
class PumpedLoopbackTest : public LoopbackTest {
protected:
    void SetUp() override {
        instanceSettings.ownUpdateThread = false;
        instanceSettings.clock = [this] { return now.load(); };
        LoopbackTest::SetUp();
    }
    // Pumps until the connection left `state` (at most 20 s).
    bool PumpWhile(const UrlConnection& connection, int state) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (connection.GetState() == state) {
            if (std::chrono::steady_clock::now() > until) return false;
            tools.Update();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    std::atomic<std::int64_t> now{1000000};
};

TEST_F(PumpedLoopbackTest, StatesChangeOnlyInUpdate) {
    ASSERT_GT(server.addScript(R"({"path": "/held", "hold": true, "status": 200, "body": "late"})"), 0);
    UrlConnection connection = tools.CreateUrlConnection(Trusting());
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateReady);
    ASSERT_EQ(connection.StartRequest(Request(server.bootstrapUrl() + "/held")), kOk);
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateAttached);
    ASSERT_TRUE(server.waitHeld(1));
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateAttached) << "no Update yet";
    tools.Update();
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateRunning);
    ASSERT_EQ(server.release(), 1);
    // The answer is in, yet the owner sees the transfer running until it pumps.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateRunning);
    EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 0);
    // Pumped, it ends (a busy machine may not have had the answer in by the wait's end).
    EXPECT_TRUE(PumpWhileRunning(tools, connection));
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateReady);
    EXPECT_EQ(Body(connection), "late");
}

TEST_F(PumpedLoopbackTest, AQueuedRequestTimesOutOnTheInstancesClock) {
    TaskGroupSettings one;
    one.maxWorkers = 1;
    ASSERT_EQ(tools.AddTaskGroup("one", one), kOk);
    UrlConnection::CreationSettings settings = Trusting();
    settings.taskGroup = "one";
    ASSERT_GT(server.addScript(R"({"path": "/first", "hold": true, "status": 200, "body": "1"})"), 0);
    UrlConnection first = tools.CreateUrlConnection(settings);
    UrlConnection second = tools.CreateUrlConnection(settings);
    ASSERT_EQ(first.StartRequest(Request(server.bootstrapUrl() + "/first")), kOk);
    ASSERT_TRUE(server.waitHeld(1));
    ASSERT_EQ(second.StartRequest(Request(server.bootstrapUrl() + "/second")), kOk);
    now += 999;
    tools.Update();
    EXPECT_EQ(second.GetState(), UrlConnection::kStateAttached);
    now += 1;
    tools.Update();
    EXPECT_EQ(second.GetState(), UrlConnection::kStateError);
    EXPECT_EQ(second.GetLastError(), kErrorQueueTimeout);
    ASSERT_EQ(server.release(), 1);
    ASSERT_TRUE(PumpWhile(first, UrlConnection::kStateRunning));
    EXPECT_EQ(Body(first), "1");
    for (const LoggedRequest& seen : server.requests()) EXPECT_NE(seen.path, "/second");
}

TEST_F(PumpedLoopbackTest, QueuedRequestsReachTheServerByPriorityThenInOrder) {
    TaskGroupSettings one;
    one.maxWorkers = 1;
    ASSERT_EQ(tools.AddTaskGroup("one", one), kOk);
    ASSERT_GT(server.addScript(R"({"path": "/block", "hold": true, "status": 200, "body": "b"})"), 0);
    UrlConnection::CreationSettings settings = Trusting();
    settings.taskGroup = "one";
    UrlConnection block = tools.CreateUrlConnection(settings);
    ASSERT_EQ(block.StartRequest(Request(server.bootstrapUrl() + "/block")), kOk);
    ASSERT_TRUE(server.waitHeld(1));
    const struct {
        const char* path;
        int priority;
    } queued[] = {{"/low-1", UrlConnection::kPriorityLow},
                  {"/normal-1", UrlConnection::kPriorityNormal},
                  {"/low-2", UrlConnection::kPriorityLow},
                  {"/normal-2", UrlConnection::kPriorityNormal}};
    std::vector<UrlConnection> connections;
    for (const auto& q : queued) {
        settings.priority = q.priority;
        connections.push_back(tools.CreateUrlConnection(settings));
        ASSERT_EQ(connections.back().StartRequest(Request(server.bootstrapUrl() + q.path)), kOk);
    }
    ASSERT_EQ(server.release(), 1);
    for (const UrlConnection& connection : connections)
        ASSERT_TRUE(PumpWhile(connection, UrlConnection::kStateAttached) &&
                    PumpWhile(connection, UrlConnection::kStateRunning));
    std::vector<std::string> order;
    for (const LoggedRequest& seen : server.requests()) order.push_back(seen.path);
    EXPECT_EQ(order, (std::vector<std::string>{"/block", "/normal-1", "/normal-2", "/low-1", "/low-2"}));
}

TEST_F(LoopbackTest, TransferFailuresEndWithTheirCode) {
    ASSERT_GT(server.addScript(
                  R"({"path": "/cut", "status": 200, "body": "0123456789abcdefghij", "cut_after": 5})"),
              0);
    ASSERT_GT(server.addScript(R"({"path": "/held", "hold": true, "status": 200, "body": "never"})"), 0);
    ASSERT_GT(server.addScript(std::string(R"({"path": "/big", "status": 200, "body": ")") +
                               std::string(2000, 'b') + "\"}"),
              0);
    UrlConnection::CreationSettings impatient = Trusting();
    impatient.noProgressTimeoutMs = 1000;
    UrlConnection::CreationSettings small = Trusting();
    small.bodyLimit = 1999;
    // What came of the broken answer: its status once its head came, and
    // every body byte that came (the refused one over the limit too).
    const struct {
        const char* path;
        UrlConnection::CreationSettings settings;
        std::uint32_t code;
        int brokenStatus;
        std::size_t brokenBytes;
    } cases[] = {
        {"/cut", Trusting(), kErrorConnectionClosed, 200, 5},
        {"/held", impatient, kErrorTimeout, 0, 0},
        {"/big", small, kErrorBodyTooLarge, 200, 2000},
    };
    for (const auto& c : cases) {
        const auto started = std::chrono::steady_clock::now();
        UrlConnection connection = Get(server.bootstrapUrl() + c.path, c.settings);
        EXPECT_EQ(connection.GetLastError(), c.code)
            << c.path << std::hex << " got " << connection.GetLastError();
        EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 0) << c.path;
        int brokenStatus = -1;
        std::size_t brokenBytes = 1;
        connection.GetBrokenAnswer(brokenStatus, brokenBytes);
        EXPECT_EQ(brokenStatus, c.brokenStatus) << c.path;
        EXPECT_EQ(brokenBytes, c.brokenBytes) << c.path;
        EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(10)) << c.path;
    }
    small.bodyLimit = 2000;
    const UrlConnection whole = Get(server.bootstrapUrl() + "/big", small);
    EXPECT_EQ(Body(whole).size(), 2000u) << "a body at the limit is whole";
    int brokenStatus = -1;
    std::size_t brokenBytes = 1;
    whole.GetBrokenAnswer(brokenStatus, brokenBytes);
    EXPECT_EQ(brokenStatus, 0) << "nothing broke";
    EXPECT_EQ(brokenBytes, 0u);
    server.release();
}

TEST_F(LoopbackTest, RedirectsAreFollowedOnlyWhenAskedAtMostFiveAndNeverToHttp) {
    for (int i = 1; i <= 6; ++i) {
        const std::string next = i == 6 ? "/end" : "/r" + std::to_string(i + 1);
        ASSERT_GT(server.addScript(R"({"path": "/r)" + std::to_string(i) +
                                   R"(", "status": 302, "headers": {"Location": ")" + next + "\"}}"),
                  0);
    }
    ASSERT_GT(server.addScript(R"({"path": "/end", "status": 200, "body": "arrived"})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/down", "status": 301, "headers": {"Location": ")" +
                               server.bootstrapUrl() + "/end\"}}"),
              0);
    UrlConnection::CreationSettings follow = Trusting();
    follow.followRedirects = true;
    // Without asking: the redirect is the answer.
    UrlConnection kept = Get(server.servicesUrl() + "/r6", Trusting());
    EXPECT_EQ(kept.GetUrlResponse().GetResponseCode(), 302);
    // Five redirects (r2 to r6, then /end) are followed.
    UrlConnection five = Get(server.servicesUrl() + "/r2", follow);
    EXPECT_EQ(five.GetUrlResponse().GetResponseCode(), 200);
    EXPECT_EQ(Body(five), "arrived");
    // A sixth is refused, and so is https to http.
    const uint64_t since = server.lastSeq();
    UrlConnection six = Get(server.servicesUrl() + "/r1", follow);
    EXPECT_EQ(six.GetLastError(), kErrorUrlRefused);
    UrlConnection down = Get(server.servicesUrl() + "/down", follow);
    EXPECT_EQ(down.GetLastError(), kErrorUrlRefused);
    for (const LoggedRequest& seen : server.requests(since)) EXPECT_NE(seen.path, "/end") << "never reached";
    // http to https is allowed.
    ASSERT_GT(server.addScript(R"({"path": "/up", "status": 307, "headers": {"Location": ")" +
                               server.servicesUrl() + "/end\"}}"),
              0);
    EXPECT_EQ(Body(Get(server.bootstrapUrl() + "/up", follow)), "arrived");
}

TEST_F(LoopbackTest, TrustComesFromTheCaFileAndFailsWithoutIt) {
    ASSERT_GT(server.addScript(R"({"path": "/trust", "status": 200, "body": "trusted"})"), 0);
    EXPECT_EQ(Body(Get(server.servicesUrl() + "/trust", Trusting())), "trusted");
    // The process-wide file serves connections that name none.
    SetCAFile(server.caFile());
    EXPECT_EQ(Body(Get(server.servicesUrl() + "/trust", UrlConnection::CreationSettings())), "trusted");
    SetCAFile("");
    const uint64_t since = server.lastSeq();
    UrlConnection::CreationSettings other;
    other.caFile = server.otherCaFile();
    for (const auto& settings : {UrlConnection::CreationSettings(), other}) {
        UrlConnection refused = Get(server.servicesUrl() + "/trust", settings);
        EXPECT_EQ(refused.GetLastError(), kErrorTls) << std::hex << refused.GetLastError();
    }
    EXPECT_TRUE(server.requests(since).empty()) << "no request was sent";
}

TEST(LoopbackNameTest, ACertificateForAnotherNameFails) {
    kesto_test::TempDir folder;
    larkserver::CertificateSpec spec;
    spec.ipAddresses.clear();
    spec.dnsNames = {"other.example"};
    std::string error;
    const std::string cert = folder / "other-name.pem";
    ASSERT_TRUE(larkserver::WriteSelfSigned(spec, cert, folder / "other-name-key.pem", error)) << error;
    larkserver_test::ServerFixture server;
    larkserver_test::StartOptions options;
    options.extraArgs = {"--cert", cert, "--key", folder / "other-name-key.pem"};
    ASSERT_TRUE(server.start(options)) << server.lastError();
    OvWebTools tools;
    ASSERT_EQ(tools.Initialize(OvWebTools::CreationSettings()), kOk);
    UrlConnection::CreationSettings settings;
    settings.caFile = cert;
    UrlConnection connection = tools.CreateUrlConnection(settings);
    UrlRequest request = tools.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl((server.servicesUrl() + "/config/x").c_str(), 0), kOk);
    ASSERT_EQ(connection.StartRequest(request), kOk);
    ASSERT_TRUE(WaitWhileRunning(connection));
    EXPECT_EQ(connection.GetLastError(), kErrorTls) << std::hex << connection.GetLastError();
    EXPECT_TRUE(server.requests().empty());
    EXPECT_EQ(tools.Shutdown(), kOk);
    EXPECT_TRUE(server.stop());
}

TEST_F(LoopbackTest, CancelAndShutdownEndHeldTransfersAtOnce) {
    ASSERT_GT(server.addScript(R"({"path": "/held*", "hold": true, "status": 200, "body": "late"})"), 0);
    // Nothing is ever released: each transfer ends while the server holds it.
    UrlConnection one = tools.CreateUrlConnection(Trusting());
    ASSERT_EQ(one.StartRequest(Request(server.servicesUrl() + "/held-1")), kOk);
    ASSERT_TRUE(server.waitHeld(1));
    auto started = std::chrono::steady_clock::now();
    ASSERT_EQ(one.CancelRequest(), kOk);
    ASSERT_TRUE(WaitWhileRunning(one, 5));
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(one.GetLastError(), kErrorCancelled);
    EXPECT_EQ(one.GetUrlResponse().GetResponseCode(), 0);

    uint64_t since = server.lastSeq();
    std::vector<UrlConnection> many;
    for (int i = 0; i < 3; ++i) {
        many.push_back(tools.CreateUrlConnection(Trusting()));
        ASSERT_EQ(many.back().StartRequest(Request(server.bootstrapUrl() + "/held-many")), kOk);
    }
    ASSERT_EQ(server.waitRequests(3, since).size(), 3u);
    EXPECT_EQ(tools.CancelAll(), kOk);
    for (const UrlConnection& connection : many) {
        ASSERT_TRUE(WaitWhileRunning(connection, 5));
        EXPECT_EQ(connection.GetLastError(), kErrorCancelled);
    }

    since = server.lastSeq();
    UrlConnection last = tools.CreateUrlConnection(Trusting());
    ASSERT_EQ(last.StartRequest(Request(server.bootstrapUrl() + "/held-last")), kOk);
    ASSERT_EQ(server.waitRequests(1, since).size(), 1u);
    EXPECT_GT(CountThreadsNamed("OvWebTools"), 1u) << "the update thread and the workers run";
    started = std::chrono::steady_clock::now();
    EXPECT_EQ(tools.Shutdown(), kOk);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_FALSE(tools.IsInitialized());
    EXPECT_EQ(CountThreadsNamed("OvWebTools"), 0u) << "the update thread and every worker ended";
    EXPECT_EQ(last.GetLastError(), kErrorCancelled);
    EXPECT_FALSE(last.IsRunning());
}

// An owner's stop that is coming: the idle workers end at once, while a
// held transfer keeps its answer and a later request starts a worker and is
// answered; with the instance's own update thread and with the owner's pump.
TEST_F(LoopbackTest, ARequestedStopEndsTheIdleWorkersAndRefusesNothing) {
    ASSERT_GT(server.addScript(R"({"path": "/asked-held*", "hold": true, "status": 200, "body": "late"})"),
              0);
    ASSERT_GT(server.addScript(R"({"path": "/asked-plain*", "status": 200, "body": "plain"})"), 0);
    const auto countWorkers = [] { return CountThreadsNamed("OvWebTools Defa"); };
    // Until `count` workers run, at most 5 s.
    const auto waitWorkers = [&countWorkers](std::size_t count) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (countWorkers() != count && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        return countWorkers() == count;
    };
    for (const bool ownUpdateThread : {true, false}) {
        SCOPED_TRACE(ownUpdateThread ? "own update thread" : "the owner's pump");
        OvWebTools::CreationSettings made;
        made.ownUpdateThread = ownUpdateThread;
        OvWebTools asked;
        ASSERT_EQ(asked.Initialize(made), kOk);
        const auto finish = [&](const UrlConnection& connection) {
            return ownUpdateThread ? WaitWhileRunning(connection) : PumpWhileRunning(asked, connection);
        };
        const auto start = [&](UrlConnection& connection, const std::string& path) {
            UrlRequest request = asked.CreateUrlRequest();
            EXPECT_EQ(request.SetUrl((server.servicesUrl() + path).c_str(), 0), kOk);
            return connection.StartRequest(request);
        };
        const std::uint64_t since = server.lastSeq();
        // One worker held by the server, one idle after its answer.
        UrlConnection held = asked.CreateUrlConnection(Trusting());
        ASSERT_EQ(start(held, "/asked-held"), kOk);
        ASSERT_TRUE(server.waitHeld(1));
        UrlConnection before = asked.CreateUrlConnection(Trusting());
        ASSERT_EQ(start(before, "/asked-plain-1"), kOk);
        ASSERT_TRUE(finish(before));
        ASSERT_TRUE(waitWorkers(2));

        asked.RequestStop();
        EXPECT_TRUE(waitWorkers(1)) << "the idle worker ends at once, the busy one runs on";
        UrlConnection after = asked.CreateUrlConnection(Trusting());
        EXPECT_EQ(start(after, "/asked-plain-2"), kOk);
        EXPECT_TRUE(finish(after));
        EXPECT_EQ(after.GetLastError(), kOk);
        EXPECT_EQ(Body(after), "plain");
        ASSERT_EQ(server.release(), 1);
        EXPECT_TRUE(finish(held));
        EXPECT_EQ(held.GetLastError(), kOk) << "the held transfer was not cancelled";
        EXPECT_EQ(Body(held), "late");
        EXPECT_EQ(server.requests(since).size(), 3u);

        EXPECT_EQ(asked.Shutdown(), kOk);
        EXPECT_TRUE(waitWorkers(0));
    }
}

TEST_F(LoopbackTest, LoopbackSkipsTheEnvironmentsProxy) {
    ASSERT_GT(server.addScript(R"({"path": "/direct", "status": 200, "body": "direct"})"), 0);
    const std::string proxy = "http://127.0.0.1:" + std::to_string(ClosedPort());
    setenv("http_proxy", proxy.c_str(), 1);
    setenv("https_proxy", proxy.c_str(), 1);
    unsetenv("no_proxy");
    unsetenv("NO_PROXY");
    EXPECT_EQ(Body(Get(server.bootstrapUrl() + "/direct", Trusting())), "direct");
    EXPECT_EQ(Body(Get(server.servicesUrl() + "/direct", Trusting())), "direct");
    unsetenv("http_proxy");
    unsetenv("https_proxy");
}

TEST_F(LoopbackTest, TheLogNeverCarriesQueriesBodiesOrHeaderValues) {
    ASSERT_GT(server.addScript(R"({"path": "/secret*", "status": 500, "body": "SECRET in the answer"})"), 0);
    std::vector<std::string> lines;
    std::mutex linesMutex;
    SetLogSink([&](int, const std::string& text) {
        std::lock_guard<std::mutex> lock(linesMutex);
        lines.push_back(text);
    });
    UrlRequest get = Request(server.bootstrapUrl() + "/secret?access_token=SECRET");
    get.AddHeader("Authorization", "Bearer SECRET");
    Run(get, Trusting());
    Run(Request(server.servicesUrl() + "/secret", UrlRequest::kPost, "password=SECRET"), Trusting());
    Run(Request(server.bootstrapUrl() + "/secret", UrlRequest::kDelete, "token=SECRET"), Trusting());
    Run(Request(ClosedPortUrl() + "?access_token=SECRET"), Trusting());
    UrlConnection::CreationSettings follow = Trusting();
    follow.followRedirects = true;
    ASSERT_GT(server.addScript(
                  R"({"path": "/hop", "status": 302, "headers": {"Location": "/secret?receipt=SECRET"}})"),
              0);
    Run(Request(server.bootstrapUrl() + "/hop"), follow);
    SetLogSink(nullptr);
    EXPECT_FALSE(lines.empty()) << "the requests were logged at level 5";
    for (const std::string& line : lines) EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

// Many connections at once, on the default group's workers.
TEST_F(LoopbackTest, TwoHundredRequestsOverAHundredConnectionsFinish) {
    ASSERT_GT(server.addScript(R"({"path": "/many/*", "status": 200, "body": "fine"})"), 0);
    // A busy machine may keep a request queued past the default second
    // while the workers start: here only the transfers count.
    UrlConnection::CreationSettings settings = Trusting();
    settings.queueTimeoutMs = 0;
    std::vector<UrlConnection> connections;
    for (int i = 0; i < 100; ++i) connections.push_back(tools.CreateUrlConnection(settings));
    int answered = 0;
    for (int round = 0; round < 2; ++round) {
        for (int i = 0; i < 100; ++i) {
            const std::string url =
                (i % 2 == 0 ? server.bootstrapUrl() : server.servicesUrl()) + "/many/" + std::to_string(i);
            ASSERT_EQ(connections[i].StartRequest(Request(url)), kOk);
        }
        for (UrlConnection& connection : connections) {
            ASSERT_TRUE(WaitWhileRunning(connection, 60));
            if (Body(connection) == "fine")
                ++answered;
            else
                ADD_FAILURE() << std::hex << connection.GetLastError();
        }
    }
    EXPECT_EQ(answered, 200);
    EXPECT_EQ(server.waitRequests(200, 0, 30000).size(), 200u);
}

}  // namespace
}  // namespace webtools_test
