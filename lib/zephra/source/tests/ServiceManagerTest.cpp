// The service managers' request conventions against a larkserver of the
// test's own: statuses and responses, cancelling, parameter building, the
// parsing of answers into items.

#include <gtest/gtest.h>
#include <json/writer.h>

#include <cstdlib>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/ServiceTestSupport.h"
#include "server/testing/ServerFixture.h"
#include "webtools/ErrorCodes.h"

namespace {

using zephra::BaseServiceManager;
using zephra::ServiceRequest;
using zephra_test::MakeEnvironment;
using zephra_test::Ticker;

// Sends requests through a BaseServiceManager to a local server and compares the status, text and
// headers that come back with what the server was scripted to answer and what it logged. A send
// blocks its caller until the request is done, and progress comes from the Ticker thread, which
// pumps the HTTP instance and the manager. A test therefore calls StartTicking before a plain
// send, and puts sends on threads of their own when it has to act while they wait. The parsing and
// credential tests at the end call static functions and need neither server nor ticker.
class ServiceManagerTest : public ::testing::Test {
protected:
    // The server has to run first, because the environment takes its CA file and the manager takes
    // the environment. A failed start is fatal, so the test body is skipped.
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        environment = MakeEnvironment(server.caFile());
        manager = std::make_unique<BaseServiceManager>("larkhollow-test", 1, environment);
    }
    // The ticker goes first: its destructor joins the thread, whose lambda uses both the manager
    // and environment.web. In any other order a tick could run on a destroyed manager or a
    // shut-down HTTP instance.
    void TearDown() override {
        ticker.reset();
        manager.reset();
        environment.web.Shutdown();
    }
    // Left to each test rather than done in SetUp, so that a test can keep a request queued for as
    // long as it does not tick. From here on Update runs on the ticker's thread while the test's
    // thread sends.
    void StartTicking() {
        ticker = std::make_unique<Ticker>([this] {
            environment.web.Update();
            manager->Update();
        });
    }
    // Hands out a raw, reference-counted request. The tests pass it to a send and do not release
    // it afterwards; one that reads the request after the send takes a reference of its own first.
    // The operation code matters to the tests that cancel by code.
    ServiceRequest* NewRequest(const std::string& path, int operationCode = 77,
                               const zephra::ZephraRequest* bound = nullptr) {
        auto* request = new ServiceRequest(bound);
        request->url = server.servicesUrl() + path;
        request->operationCode = operationCode;
        return request;
    }

    larkserver_test::ServerFixture server;
    zephra::ServiceEnvironment environment;
    std::unique_ptr<BaseServiceManager> manager;
    std::unique_ptr<Ticker> ticker;
};

// 200 and 202 come back as status 0 with the body. Other statuses are returned as they are: 201
// keeps its body "gamma", while 404 has its body replaced by the status as text, so "no such
// thing" becomes "404". A cut connection gives the HTTP layer's error code and an empty text.
TEST_F(ServiceManagerTest, StatusesAndResponsesFollowTheAnswer) {
    struct Case {
        const char* name;
        const char* script;
        int status;
        std::string response;
    };
    // The cut comes first, on a fresh connection: libcurl tries a request
    // again once when a kept-alive connection turns out closed.
    const Case cases[] = {
        {"cut", R"({"path": "/s/cut", "close": true})", static_cast<int>(ovwebtools::kErrorConnectionClosed),
         ""},
        {"200", R"({"path": "/s/200", "status": 200, "body": "alpha"})", 0, "alpha"},
        {"202", R"({"path": "/s/202", "status": 202, "body": "beta"})", 0, "beta"},
        {"201", R"({"path": "/s/201", "status": 201, "body": "gamma"})", 201, "gamma"},
        {"204", R"({"path": "/s/204", "status": 204})", 204, ""},
        {"206", R"({"path": "/s/206", "status": 206, "body": "part"})", 206, "part"},
        {"304", R"({"path": "/s/304", "status": 304})", 304, ""},
        {"404", R"({"path": "/s/404", "status": 404, "body": "no such thing"})", 404, "404"},
    };
    StartTicking();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_GT(server.addScript(c.script), 0) << server.lastError();
        // Read before the send, so that the wait below counts this case's request and not those of
        // earlier cases.
        const uint64_t since = server.lastSeq();
        // A value no case expects: where the response is empty (cut, 204, 304) the comparison
        // shows that the call emptied the text instead of leaving it alone.
        std::string text = "untouched";
        const std::string path = std::string("/s/") + c.name;
        EXPECT_EQ(manager->SendRequestText(NewRequest(path), text), c.status);
        EXPECT_EQ(text, c.response);
        const auto seen = server.waitRequests(1, since);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, "GET");
        EXPECT_EQ(seen[0].path, path);
        EXPECT_TRUE(seen[0].tls);
    }
}

// The raw form reports a pointer and a length, so a body may hold zero bytes; the caller owns the
// block and frees it with std::free.
TEST_F(ServiceManagerTest, BodiesComeOutAsHeapBlocksAndAnEmptyBodyAsNull) {
    ASSERT_GT(server.addScript(R"({"path": "/empty", "status": 200, "body": ""})"), 0);
    ASSERT_GT(server.addScript(R"({"path": "/full", "status": 200, "body": "a\u0000b"})"), 0);
    StartTicking();
    // Neither out value starts as the expected one: the pointer is some non-null address and the
    // length 99, so null and 0 must have been written by the call. The address is never read
    // through.
    char* bytes = reinterpret_cast<char*>(this);
    std::int32_t length = 99;
    EXPECT_EQ(manager->SendRequest(NewRequest("/empty"), &bytes, &length), 0);
    EXPECT_EQ(bytes, nullptr);
    EXPECT_EQ(length, 0);

    EXPECT_EQ(manager->SendRequest(NewRequest("/full"), &bytes, &length), 0);
    ASSERT_NE(bytes, nullptr);
    // Built with the length, since a string made from the pointer alone would end at the zero byte
    // and hide the b.
    EXPECT_EQ(std::string(bytes, length), std::string("a\0b", 3));
    std::free(bytes);
    // The text form stops at the zero byte.
    std::string text;
    ASSERT_GT(server.addScript(R"({"path": "/full2", "status": 200, "body": "a\u0000b"})"), 0);
    EXPECT_EQ(manager->SendRequestText(NewRequest("/full2"), text), 0);
    EXPECT_EQ(text, "a");
    EXPECT_EQ(server.requests().size(), 3u);
}

// Both ways of cancelling a request that has not started: by operation code, which completes the
// call without any tick, and by the bound request's flag, which needs a tick to be noticed. Either
// answers 606 with the text "606".
TEST_F(ServiceManagerTest, CancelledWhileQueuedIsNeverSent) {
    // No tick: the request stays queued until cancelled.
    zephra::ZephraRequest bound;
    // The send blocks, so it gets its own thread. The codes differ, 77 here and 78 below, so that
    // cancelling 78 leaves this call waiting.
    auto byFlag = std::async(std::launch::async, [&] {
        std::string text;
        const int status = manager->SendRequestText(NewRequest("/queued", 77, &bound), text);
        return std::make_pair(status, text);
    });
    auto byCode = std::async(std::launch::async, [&] {
        std::string text;
        const int status = manager->SendRequestText(NewRequest("/queued", 78), text);
        return std::make_pair(status, text);
    });
    // The second call is cancelled by its operation code while queued.
    ASSERT_TRUE(zephra_test::WaitFor([&] {
        // Repeated until the call returns, because the other thread may not have queued its
        // request yet when the first cancel runs.
        manager->CancelRequest(78);
        return byCode.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    }));
    EXPECT_EQ(byCode.get(), std::make_pair(606, std::string("606")));
    // The first by its bound request's flag, found at the next tick.
    bound.Cancel();
    StartTicking();
    EXPECT_EQ(byFlag.get(), std::make_pair(606, std::string("606")));
    EXPECT_TRUE(server.requests().empty());
}

// Here the request has already reached the server when it is cancelled. The held answer "late"
// must not come through, whichever way the cancel is made.
TEST_F(ServiceManagerTest, CancelledWhileRunningAnswers606) {
    ASSERT_GT(server.addScript(R"({"path": "/held", "hold": true, "status": 200, "body": "late"})"), 0);
    StartTicking();
    for (const bool byFlag : {true, false}) {
        SCOPED_TRACE(byFlag ? "by the bound request" : "by operation code");
        const uint64_t since = server.lastSeq();
        zephra::ZephraRequest bound;
        auto call = std::async(std::launch::async, [&] {
            std::string text;
            const int status = manager->SendRequestText(NewRequest("/held", 90, &bound), text);
            return std::make_pair(status, text);
        });
        // Waits until the server holds the request; a cancel before that would test the queued
        // case instead.
        ASSERT_TRUE(server.waitHeld(1));
        if (byFlag) {
            bound.Cancel();
        } else {
            manager->CancelRequest(90);
        }
        EXPECT_EQ(call.get(), std::make_pair(606, std::string("606")));
        // Still one request: the aborted one was not sent again.
        EXPECT_EQ(server.requests(since).size(), 1u);
        // Lets go of the held answer before the next round, whose waitHeld(1) must find that
        // round's own request.
        server.release();
    }
    // The connection serves the next request once the aborted one wound down.
    ASSERT_GT(server.addScript(R"({"path": "/after", "status": 200, "body": "fine"})"), 0);
    std::string text;
    EXPECT_EQ(manager->SendRequestText(NewRequest("/after"), text), 0);
    EXPECT_EQ(text, "fine");
}

// The entries put into responseHeaders before the send name the headers wanted. The server sends
// "ETag", the request asks for "Etag", and the value is found under the caller's spelling; a
// header that did not come stays empty.
TEST_F(ServiceManagerTest, ResponseHeadersAreCapturedWhateverTheirCase) {
    ASSERT_GT(
        server.addScript(R"({"path": "/tagged", "status": 200, "headers": {"ETag": "\"v7\""}, "body": "x"})"),
        0);
    StartTicking();
    ServiceRequest* request = NewRequest("/tagged");
    request->responseHeaders["Etag"] = "";
    request->responseHeaders["X-Missing"] = "";
    request->AddRef();  // kept to read the captured headers after the send
    std::string text;
    EXPECT_EQ(manager->SendRequestText(request, text), 0);
    EXPECT_EQ(request->responseHeaders["Etag"], "\"v7\"");
    EXPECT_EQ(request->responseHeaders["X-Missing"], "");
    // Gives back the reference taken above.
    request->Release();
}

// A refused address gives -4 and leaves no trace in the server's log; an accepted one gives 0 and
// one request.
TEST_F(ServiceManagerTest, PlainHttpIsSentOnlyToLoopback) {
    StartTicking();
    struct Case {
        std::string url;
        int status;
    };
    // The host has to be loopback as a whole: 127.0.0.1.example.com merely begins like it. A user
    // part is refused even before a loopback host, as are another scheme and an address with no
    // scheme at all.
    const Case cases[] = {
        {server.bootstrapUrl() + "/config/plain", 0},
        {"http://localhost:" + std::to_string(server.httpPort()) + "/config/plain", 0},
        {"http://services.example.com:" + std::to_string(server.httpPort()) + "/config/plain?secret=1", -4},
        {"http://127.0.0.1.example.com/config/plain", -4},
        {"http://user@127.0.0.1:" + std::to_string(server.httpPort()) + "/x", -4},
        {"ftp://127.0.0.1/x", -4},
        {"127.0.0.1:" + std::to_string(server.httpsPort()) + "/locate", -4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const uint64_t since = server.lastSeq();
        auto* request = new ServiceRequest(nullptr);
        // Set directly, because NewRequest would put the services address in front.
        request->url = c.url;
        EXPECT_EQ(manager->SendRequestNoBody(request), c.status);
        EXPECT_EQ(server.requests(since).size(), c.status == 0 ? 1u : 0u);
    }
}

// The Append functions write their prefix as given and encode the value alone, so the separators
// belong to the caller. The same text then becomes the query of a GET or DELETE, or the body of a
// POST.
TEST_F(ServiceManagerTest, ParametersAreBuiltAsTheCallsOrderThem) {
    struct Case {
        const char* name;
        int method;
        std::string url;  // path after the host
        std::function<std::string()> parameters;
        const char* target;  // as the server saw it
        const char* body;
    };
    // Wraps the steps in a function that starts from an empty text, so a case can list its calls
    // in order and have them run later, in the loop.
    const auto build = [](std::function<void(std::string&)> steps) {
        return [steps] {
            std::string text;
            steps(text);
            return text;
        };
    };
    std::string withSegment = "/data";
    // With "/" as the prefix the same function extends a path: "my key" gives /data/my%20key, and
    // an empty value adds nothing, not even the slash.
    BaseServiceManager::AppendParam(withSegment, "/", "my key");
    std::string emptySegment = "/data";
    BaseServiceManager::AppendParam(emptySegment, "/", "");
    const Case cases[] = {
        {"token first, empties left out", 0, "/p/get", build([](std::string& p) {
             BaseServiceManager::AppendParam(p, "access_token=", "tok");
             BaseServiceManager::AppendParam(p, "&name=", "");
             // The last argument says whether a zero is written: count=0 is dropped, level=0 kept.
             // A negative number is dropped even with true, so debt is missing from the target.
             BaseServiceManager::AppendIntParam(p, "&count=", 0, false);
             BaseServiceManager::AppendIntParam(p, "&level=", 0, true);
             BaseServiceManager::AppendIntParam(p, "&debt=", -5, true);
             BaseServiceManager::AppendUnsignedParam(p, "&seen=", 0, false);
             BaseServiceManager::AppendUnsignedParam(p, "&kept=", 0, true);
         }),
         "/p/get?access_token=tok&level=0&kept=0", ""},
        {"reserved characters encoded", 0, "/p/get", build([](std::string& p) {
             // A space becomes %20 rather than a plus, and the & and = inside a value are encoded,
             // so "x&y=z" stays one field.
             BaseServiceManager::AppendParam(p, "access_token=", "a b/c");
             BaseServiceManager::AppendParam(p, "&q=", "x&y=z");
         }),
         "/p/get?access_token=a%20b%2Fc&q=x%26y%3Dz", ""},
        {"paged", 0, "/p/get", build([](std::string& p) {
             BaseServiceManager::AppendParam(p, "access_token=", "t");
             BaseServiceManager::AppendIntParam(p, "&offset=", 20, true);
             BaseServiceManager::AppendIntParam(p, "&limit=", 10, false);
         }),
         "/p/get?access_token=t&offset=20&limit=10", ""},
        {"POST sends a form body", 1, "/p/post", build([](std::string& p) {
             BaseServiceManager::AppendParam(p, "access_token=", "t");
             BaseServiceManager::AppendParam(p, "&data=", "a b");
         }),
         "/p/post", "access_token=t&data=a%20b"},
        {"GET without parameters has no ?", 0, "/p/get", build([](std::string&) {}), "/p/get", ""},
        {"DELETE puts them in the URL", 2, "/p/get",
         build([](std::string& p) { BaseServiceManager::AppendParam(p, "access_token=", "t"); }),
         "/p/get?access_token=t", ""},
        {"a segment of a value", 0, withSegment, build([](std::string&) {}), "/data/my%20key", ""},
        {"a segment of an empty value", 0, emptySegment, build([](std::string&) {}), "/data", ""},
    };
    // Indexed by the request's method number: 0 is GET, 1 POST, 2 DELETE.
    const char* const methods[] = {"GET", "POST", "DELETE", "HEAD"};
    ASSERT_GT(server.addScript(R"({"path": "*", "status": 200, "body": "ok"})"), 0);
    StartTicking();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const uint64_t since = server.lastSeq();
        ServiceRequest* request = NewRequest(c.url);
        request->method = c.method;
        request->parameters = c.parameters();
        EXPECT_EQ(manager->SendRequestNoBody(request), 0);
        const auto seen = server.waitRequests(1, since);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].method, methods[c.method]);
        EXPECT_EQ(seen[0].target, c.target);
        EXPECT_EQ(seen[0].body, c.body);
    }
}

// An array gives one item per element and an object a single item; anything else, including valid
// JSON that is a bare number or text, gives -12 and adds nothing. Strictness also rules out
// comments and text after the root.
TEST(ParseMessagesTest, SplitsStrictJsonIntoItems) {
    struct Case {
        const char* name;
        std::string text;
        int result;
        std::vector<std::string> items;  // each item written compactly
    };
    const Case cases[] = {
        {"array of two numbers", "[4, 5]", 0, {"4", "5"}},
        {"empty object", "{}", 0, {"{}"}},
        {"array of objects", R"([{"a":1},{"b":[2]}])", 0, {R"({"a":1})", R"({"b":[2]})"}},
        {"not JSON", "hello there", -12, {}},
        {"bare 42", "42", -12, {}},
        {"bare text", "\"x\"", -12, {}},
        {"comment before an object", "// note\n{\"a\":1}", -12, {}},
        {"text after the root", "{} {}", -12, {}},
        {"empty", "", -12, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<zephra::BaseJSONServiceResponse> list;
        // An item of another type already in the list, to show that parsing adds behind it, on
        // failure too.
        list.emplace_back(Json::Value("kept"), 3);
        EXPECT_EQ(BaseServiceManager::ParseMessages(c.text.data(), c.text.size(), list, 26), c.result);
        ASSERT_EQ(list.size(), 1 + c.items.size());
        EXPECT_EQ(list[0].GetJSONMessage().asString(), "kept");  // appended to, never cleared
        Json::StreamWriterBuilder writer;
        // No indentation makes the writer put everything on one line, matching the compact texts
        // of the cases.
        writer["indentation"] = "";
        for (std::size_t i = 0; i < c.items.size(); ++i) {
            EXPECT_EQ(Json::writeString(writer, list[i + 1].GetJSONMessage()), c.items[i]);
            // The type passed to ParseMessages, 26, is stamped on the new items.
            EXPECT_EQ(list[i + 1].GetType(), 26);
        }
    }
}

// Two numbers, 7 and 18, share the name "corvale"; the numbers 20 and -1 give an empty text rather
// than an error.
TEST(CredentialsTest, NamesEveryCredentialType) {
    const std::pair<int, const char*> cases[] = {
        {0, "facebook"}, {7, "corvale"}, {13, "gamecenter"}, {16, "iphone"}, {17, "android"},
        {18, "corvale"}, {19, "dev"},    {20, ""},           {-1, ""},
    };
    for (const auto& [type, name] : cases)
        EXPECT_EQ(BaseServiceManager::CredentialsToString(type), name) << type;
}

}  // namespace
