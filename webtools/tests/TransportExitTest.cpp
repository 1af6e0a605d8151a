// Leaving never waits on the network: a name that is still resolving when the
// instance shuts down is left to its resolver, which cleans up after itself.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <netdb.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>

#include "webtools/ErrorCodes.h"
#include "webtools/OvWebTools.h"
#include "webtools/tests/TransportTestSupport.h"

namespace webtools_test {
namespace {

constexpr const char* kStuckHost = "stuck-resolver.larkhollow-test.invalid";

// The name's lookup blocks until released or until 20 s pass.
struct StuckLookup {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false;
    bool released = false;
    bool returned = false;
};

StuckLookup& Stuck() {
    static StuckLookup stuck;
    return stuck;
}

}  // namespace
}  // namespace webtools_test

// Stands in for the C library's lookup in this binary only: every other name
// goes on to the real one.
extern "C" int getaddrinfo(const char* node, const char* service, const struct addrinfo* hints,
                           struct addrinfo** result) {
    using Real = int (*)(const char*, const char*, const struct addrinfo*, struct addrinfo**);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "getaddrinfo"));
    if (node == nullptr || std::strcmp(node, webtools_test::kStuckHost) != 0)
        return real(node, service, hints, result);
    webtools_test::StuckLookup& stuck = webtools_test::Stuck();
    std::unique_lock<std::mutex> lock(stuck.mutex);
    stuck.entered = true;
    stuck.changed.notify_all();
    stuck.changed.wait_for(lock, std::chrono::seconds(20), [&] { return stuck.released; });
    stuck.returned = true;
    stuck.changed.notify_all();
    return EAI_AGAIN;
}

namespace webtools_test {
namespace {

using namespace ovwebtools;

TEST(TransportExitTest, ShutdownLeavesANameStillResolvingToItsResolver) {
    OvWebTools tools;
    ASSERT_EQ(tools.Initialize(OvWebTools::CreationSettings()), kOk);
    UrlConnection connection = tools.CreateUrlConnection();
    UrlRequest request = tools.CreateUrlRequest();
    const std::string url = std::string("https://") + kStuckHost + "/link";
    ASSERT_EQ(request.SetUrl(url.c_str(), 0), kOk);
    ASSERT_EQ(connection.StartRequest(request), kOk);
    StuckLookup& stuck = Stuck();
    {
        std::unique_lock<std::mutex> lock(stuck.mutex);
        ASSERT_TRUE(stuck.changed.wait_for(lock, std::chrono::seconds(20), [&] { return stuck.entered; }))
            << "the request never looked its name up";
    }
    EXPECT_EQ(tools.Shutdown(), kOk);
    bool returnedBeforeShutdownEnded = false;
    {
        std::unique_lock<std::mutex> lock(stuck.mutex);
        returnedBeforeShutdownEnded = stuck.returned;
        stuck.released = true;
        stuck.changed.notify_all();
        // The detached resolver ends before the test does.
        stuck.changed.wait(lock, [&] { return stuck.returned; });
    }
    EXPECT_FALSE(returnedBeforeShutdownEnded) << "the shutdown waited for the name's lookup";
    EXPECT_FALSE(connection.IsRunning());
}

}  // namespace
}  // namespace webtools_test
