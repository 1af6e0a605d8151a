// The transport without a server: the codes of handles and setters, the
// failures that need no answer (closed port, unresolved name, refused URL),
// and the owner-pumped instance.

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "webtools/ErrorCodes.h"
#include "webtools/OvWebTools.h"
#include "webtools/tests/TransportTestSupport.h"

namespace webtools_test {
namespace {

using namespace ovwebtools;

TEST(TransportCodesTest, InvalidHandlesAndArguments) {
    OvWebTools empty;
    EXPECT_FALSE(empty.IsInitialized());
    EXPECT_EQ(empty.Update(), kErrorInvalidHandle);
    EXPECT_EQ(empty.CancelAll(), kErrorInvalidHandle);
    EXPECT_EQ(empty.Shutdown(), kErrorInvalidHandle);
    EXPECT_FALSE(empty.CreateUrlConnection().IsHandleValid());
    EXPECT_FALSE(empty.CreateUrlRequest().IsHandleValid());

    UrlConnection noConnection;
    UrlRequest noRequest;
    UrlResponse noResponse;
    EXPECT_EQ(noConnection.GetState(), UrlConnection::kStateNone);
    EXPECT_TRUE(noConnection.IsError());
    EXPECT_FALSE(noConnection.IsRunning());
    EXPECT_EQ(noConnection.GetLastError(), kErrorInvalidHandle);
    EXPECT_EQ(noConnection.StartRequest(noRequest), kErrorInvalidHandle);
    EXPECT_EQ(noConnection.CancelRequest(), kErrorInvalidHandle);
    EXPECT_EQ(noConnection.Release(), kErrorInvalidHandle);
    EXPECT_FALSE(noConnection.GetUrlResponse().IsHandleValid());
    EXPECT_EQ(noRequest.SetUrl("http://h/", 0), kErrorInvalidHandle);
    EXPECT_EQ(noRequest.AddHeader("A", "b"), kErrorInvalidHandle);
    EXPECT_EQ(noRequest.Release(), kErrorInvalidHandle);
    const char* data = "x";
    std::size_t size = 9;
    EXPECT_EQ(noResponse.GetData(data, size), kErrorInvalidHandle);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(noResponse.GetResponseCode(), 0);
    EXPECT_FALSE(noResponse.IsHTTPError());

    OvWebTools tools;
    ASSERT_EQ(tools.Initialize(OvWebTools::CreationSettings()), kOk);
    EXPECT_EQ(tools.Initialize(OvWebTools::CreationSettings()), kErrorWrongState);
    UrlConnection connection = tools.CreateUrlConnection();
    UrlRequest request = tools.CreateUrlRequest();
    ASSERT_TRUE(connection.IsHandleValid());
    ASSERT_TRUE(request.IsHandleValid());
    EXPECT_TRUE(connection.IsReady());
    EXPECT_EQ(connection.StartRequest(noRequest), kErrorBadArgument);
    EXPECT_EQ(connection.StartRequest(request), kErrorBadArgument) << "no URL yet";
    EXPECT_EQ(connection.CancelRequest(), kErrorWrongState) << "nothing runs";
    const struct {
        const char* what;
        std::uint32_t code;
        std::uint32_t expected;
    } setters[] = {
        {"null URL", request.SetUrl(nullptr, 0), kErrorBadArgument},
        {"method 0", request.SetMethod(0), kErrorBadArgument},
        {"method 5", request.SetMethod(5), kErrorBadArgument},
        {"scheme 2", request.SetUrlFromParts(2, "h", "p", 0), kErrorBadArgument},
        {"null host", request.SetUrlFromParts(1, nullptr, "p", 0), kErrorBadArgument},
        {"empty host", request.SetUrlFromParts(0, "", nullptr, 0), kErrorBadArgument},
        {"null data name", request.AddData(nullptr, "v"), kErrorBadArgument},
        {"null data value", request.AddData("n", nullptr), kErrorBadArgument},
        {"null header", request.AddHeader("n", nullptr), kErrorBadArgument},
        {"line end in a header", request.AddHeader("n", "v\r\nX: y"), kErrorBadArgument},
    };
    for (const auto& c : setters) EXPECT_EQ(c.code, c.expected) << c.what;
    EXPECT_EQ(connection.GetUrlResponse().GetData(data, size), kErrorWrongState) << "no answer yet";
    EXPECT_EQ(request.Release(), kOk);
    EXPECT_FALSE(request.IsHandleValid());
    UrlRequest later = tools.CreateUrlRequest();
    ASSERT_EQ(later.SetUrl(ClosedPortUrl().c_str(), 0), kOk);
    EXPECT_EQ(tools.Shutdown(), kOk);
    EXPECT_FALSE(tools.IsInitialized());
    EXPECT_FALSE(tools.CreateUrlRequest().IsHandleValid());
    // The instance is gone: the connection starts nothing.
    EXPECT_EQ(connection.StartRequest(later), kErrorInvalidHandle);
}

// Pumped by the test (no update thread), the refused request stays attached
// until the test lets it end, however fast the refusal comes.
TEST(TransportCodesTest, SettersAfterTheSendAreTooLate) {
    OvWebTools::CreationSettings settings;
    settings.ownUpdateThread = false;
    OvWebTools tools;
    ASSERT_EQ(tools.Initialize(settings), kOk);
    UrlConnection connection = tools.CreateUrlConnection();
    UrlRequest request = tools.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl(ClosedPortUrl().c_str(), 0), kOk);
    ASSERT_EQ(connection.StartRequest(request), kOk);
    EXPECT_EQ(connection.StartRequest(request), kErrorWrongState) << "busy";
    EXPECT_EQ(request.SetUrl("http://127.0.0.1/", 0), kErrorTooLate);
    EXPECT_EQ(request.SetUrlFromParts(0, "h", nullptr, 0), kErrorTooLate);
    EXPECT_EQ(request.SetMethod(2), kErrorTooLate);
    EXPECT_EQ(request.SetData("a=b"), kErrorTooLate);
    EXPECT_EQ(request.AddData("a", "b"), kErrorTooLate);
    EXPECT_EQ(request.AddHeader("A", "b"), kErrorTooLate);
    ASSERT_TRUE(PumpWhileRunning(tools, connection));
    EXPECT_EQ(tools.Shutdown(), kOk);
}

TEST(TransportFailureTest, FailuresWithoutAnAnswerEndWithTheirCode) {
    OvWebTools tools;
    ASSERT_EQ(tools.Initialize(OvWebTools::CreationSettings()), kOk);
    const struct {
        std::string url;
        std::uint32_t code;
    } cases[] = {
        {ClosedPortUrl(), kErrorConnectFailed},
        {"http://larkhollow-test.invalid/x", kErrorHostNotResolved},
        {"ftp://127.0.0.1/file", kErrorUrlRefused},
        {"file:///etc/passwd", kErrorUrlRefused},
        {"http://", kErrorUrlRefused},
    };
    for (const auto& c : cases) {
        UrlConnection connection = tools.CreateUrlConnection();
        UrlRequest request = tools.CreateUrlRequest();
        ASSERT_EQ(request.SetUrl(c.url.c_str(), 0), kOk);
        ASSERT_EQ(connection.StartRequest(request), kOk) << c.url;
        ASSERT_TRUE(WaitWhileRunning(connection)) << c.url;
        EXPECT_EQ(connection.GetState(), UrlConnection::kStateError) << c.url;
        EXPECT_TRUE(connection.IsError()) << c.url;
        EXPECT_EQ(connection.GetLastError(), c.code)
            << c.url << std::hex << " got " << connection.GetLastError();
        const char* data = nullptr;
        std::size_t size = 0;
        EXPECT_EQ(connection.GetUrlResponse().GetData(data, size), kErrorWrongState) << c.url;
        EXPECT_EQ(connection.GetUrlResponse().GetResponseCode(), 0);
    }
    EXPECT_EQ(tools.Shutdown(), kOk);
}

TEST(TransportPumpTest, AnInstanceWithoutAnUpdateThreadChangesStatesOnlyInUpdate) {
    OvWebTools::CreationSettings settings;
    settings.ownUpdateThread = false;
    OvWebTools tools;
    ASSERT_EQ(tools.Initialize(settings), kOk);
    UrlConnection connection = tools.CreateUrlConnection();
    UrlRequest request = tools.CreateUrlRequest();
    ASSERT_EQ(request.SetUrl(ClosedPortUrl().c_str(), 0), kOk);
    ASSERT_EQ(connection.StartRequest(request), kOk);
    // The refused connection ends within milliseconds; without a pump the
    // owner still sees the request attached.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateAttached);
    EXPECT_TRUE(connection.IsRunning());
    // Pumped, the refusal shows (a busy machine may take longer than the wait).
    EXPECT_TRUE(PumpWhileRunning(tools, connection));
    EXPECT_EQ(connection.GetState(), UrlConnection::kStateError);
    EXPECT_EQ(connection.GetLastError(), kErrorConnectFailed);
    // A connection in error takes the next request.
    UrlRequest again = tools.CreateUrlRequest();
    ASSERT_EQ(again.SetUrl(ClosedPortUrl().c_str(), 0), kOk);
    EXPECT_EQ(connection.StartRequest(again), kOk);
    EXPECT_EQ(connection.GetLastError(), kOk);
    EXPECT_EQ(tools.Shutdown(), kOk);
    // Cancelled, or refused before the cancel came: either way it ended.
    EXPECT_FALSE(connection.IsRunning());
    EXPECT_TRUE(connection.IsError());
}

TEST(TransportPumpTest, ShutdownOfASharedInstanceIsRefused) {
    OvWebTools first;
    ASSERT_EQ(first.Initialize(OvWebTools::CreationSettings()), kOk);
    {
        OvWebTools second;
        second = first;
        EXPECT_TRUE(second.IsInitialized());
        EXPECT_EQ(first.Shutdown(), kErrorWrongState);
        EXPECT_EQ(second.Shutdown(), kErrorWrongState);
        EXPECT_TRUE(second.CreateUrlConnection().IsHandleValid());
    }
    EXPECT_EQ(first.Shutdown(), kOk);
}

}  // namespace
}  // namespace webtools_test
