// The online client as the program runs it, against a larkserver each test
// starts: its start, whose failure is told once with its reason and tried
// again after growing waits on the main loop's clock while the network is
// reachable; and the tracking client's view of it, whose locate and clock
// are asked in the background, so the main loop's thread (here the test's,
// registered as it) never waits while the locator holds its answer.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "larkhollow/OnlineStart.h"
#include "larkhollow/TrackingOnline.h"
#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/zephra/source/DeviceDescription.h"
#include "lib/zephra/source/DeviceIdentity.h"
#include "lib/zephra/source/Zephra.h"
#include "master_libs/Kesto/testing/StepUntil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/MainLoop.h"

namespace {

using kesto_test::StepUntil;

// The main loop's queue as the client's callbacks reach it.
class LoopStandIn {
public:
    bool Post(std::function<void()> work) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_work.push_back(std::move(work));
        return true;
    }
    // Runs what was posted; false when nothing was.
    bool RunPosted() {
        std::deque<std::function<void()>> work;
        {
            std::lock_guard<std::mutex> hold(m_lock);
            work.swap(m_work);
        }
        for (std::function<void()>& item : work) item();
        return !work.empty();
    }

private:
    std::mutex m_lock;
    std::deque<std::function<void()>> m_work;
};

class OnlineClientTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        zephra::DeviceProvider provider;
        provider.installId = [](std::string& id) {
            id = "00112233445566778899aabbccddeeff";
            return true;
        };
        zephra::SetDeviceProvider(provider);
        auto identity = std::make_shared<zephra::SettableDeviceIdentity>();
        zephra::DeviceIdBytes id{};
        for (std::size_t i = 0; i < id.size(); ++i) id[i] = static_cast<std::uint8_t>(i * 17);
        identity->Set(id, "device secret");
        zephra::ClientSettings settings;
        settings.serverAddress = server.servicesUrl();
        settings.caFile = server.caFile();
        settings.tickMs = 5;
        settings.identity = identity;
        client = std::make_unique<zephra::Zephra>(settings);
    }
    void TearDown() override {
        ovwebtools::ClearMainLoopThread();
        // The client's workers end first: one may still be leaving a callback
        // into the tracking manager when the test has seen its answer.
        client.reset();
        ovot::TrackingManager::ResetForTests();
        zephra::SetDeviceProvider({});
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }
    std::size_t Bootstraps() {
        std::size_t count = 0;
        for (const larkserver_test::LoggedRequest& request : server.requests())
            count += request.path.rfind("/config/", 0) == 0;
        return count;
    }

    larkserver_test::ServerFixture server;
    std::unique_ptr<zephra::Zephra> client;
    LoopStandIn loop;
};

TEST_F(OnlineClientTest, AFailedStartIsToldOnceAndTriedAgainAfterGrowingWaitsWhileReachable) {
    ASSERT_GT(server.addScript(R"({"path": "/config/*", "status": 503, "times": 2})"), 0);
    std::atomic<std::int64_t> now{100000};
    bool reachable = true;
    std::vector<std::string> lines;
    int started = 0;
    app::OnlineStart::Hooks hooks;
    hooks.nowMs = [&now] { return now.load(); };
    hooks.reachable = [&reachable] { return reachable; };
    hooks.post = [this](std::function<void()> work) { return loop.Post(std::move(work)); };
    hooks.log = [&lines](const std::string& line) { lines.push_back(line); };
    hooks.started = [&started] { ++started; };
    hooks.jitter = [] { return 0.0; };  // each wait its least: 1, 2, 4 s...
    app::OnlineStart start(*client, hooks);
    // The client's answer reaches the main loop's queue.
    const auto answered = [this] { return StepUntil([] {}, [this] { return loop.RunPosted(); }); };

    start.Begin("larkhollow");
    ASSERT_TRUE(answered());
    EXPECT_EQ(lines,
              std::vector<std::string>{"the online client did not start: HTTP 503; it tries again while "
                                       "the network is reachable"});
    ASSERT_TRUE(start.IsRetryPending());
    EXPECT_EQ(start.RetryAtMs(), 101000);
    start.Begin("larkhollow");  // the game names its id again: the wait holds
    now = 100999;
    start.Tick();
    EXPECT_EQ(Bootstraps(), 1u);
    // Due, but no network: it waits for one.
    reachable = false;
    now = 101000;
    start.Tick();
    EXPECT_EQ(Bootstraps(), 1u);
    reachable = true;
    start.Tick();
    ASSERT_TRUE(answered());
    EXPECT_EQ(Bootstraps(), 2u);
    EXPECT_EQ(lines.size(), 1u) << "told once";
    EXPECT_EQ(start.Failures(), 2);
    EXPECT_EQ(start.RetryAtMs(), 103000);

    now = 103000;
    start.Tick();
    ASSERT_TRUE(answered());
    EXPECT_EQ(Bootstraps(), 3u);
    EXPECT_TRUE(client->IsInitialized());
    EXPECT_EQ(started, 1);
    EXPECT_FALSE(start.IsRetryPending());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1], "the online client started after 3 tries");
    start.Tick();
    start.Begin("larkhollow");
    EXPECT_EQ(Bootstraps(), 3u) << "started once";
}

TEST(OnlineStartFailure, TheReasonSaysWhichFailureItWas) {
    EXPECT_EQ(app::DescribeStartFailure(503), "HTTP 503");
    EXPECT_EQ(app::DescribeStartFailure(static_cast<int>(0x80000015u)), "cannot connect (0x80000015)");
    EXPECT_EQ(app::DescribeStartFailure(static_cast<int>(0x80000016u)),
              "TLS failed (certificate or handshake) (0x80000016)");
    EXPECT_EQ(app::DescribeStartFailure(-4), "the bootstrap answer names no locator (-4)");
}

TEST_F(OnlineClientTest, TheTrackingClientConnectsWithoutTheMainLoopWaitingForTheLocator) {
    ASSERT_EQ(client->Init("larkhollow"), 0);
    ovot::ZephraTrackingServices services(*client);
    const kesto_test::TempDir folder;
    ovot::TrackingHost host;
    host.userFolder = folder.Path();
    host.online = &services;
    ovot::SetTrackingHost(host);
    ASSERT_GT(
        server.addScript(R"({"path": "/locate", "match": {"service": "ets"}, "hold": true, "times": 1})"), 0);
    // From here on the test's thread is the main loop's: a wait there stops the process.
    ovwebtools::SetMainLoopThread();
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    ASSERT_TRUE(server.waitHeld(1)) << "the start-up asked for the tracking server";
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tracking->UpdateConnectivity(), 0) << "the locate is held";
    EXPECT_EQ(tracking->GetServerAddress(), "");
    std::size_t locates = 0;
    for (const larkserver_test::LoggedRequest& request : server.requests())
        locates += request.path == "/locate" && request.queryField("service") == "ets";
    EXPECT_EQ(locates, 1u) << "asked once while it waits";
    ASSERT_EQ(server.release(), 1);
    // The answer, then the server's clock, come in the background.
    EXPECT_TRUE(StepUntil([] {}, [tracking] { return tracking->UpdateConnectivity() == 1; }));
    EXPECT_EQ(tracking->GetServerAddress(), server.servicesUrl());
    EXPECT_GT(tracking->GetServerTime(), 0);
    client.reset();  // before the services it calls back go
}

}  // namespace
