// The main loop's rule: a network wait on the thread that registered as the
// main loop stops the process naming the caller; other threads, and every
// thread once the loop has ended, may wait. The back-off of retries: the
// first wait doubled up to the cap, each wait between its half and itself.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "webtools/Backoff.h"
#include "webtools/Log.h"
#include "webtools/MainLoop.h"

namespace {

using ovwebtools::CheckNetworkWaitAllowed;

class MainLoopTest : public testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
    void TearDown() override { ovwebtools::ClearMainLoopThread(); }
};

TEST_F(MainLoopTest, AWaitOnTheMainLoopsThreadStopsNamingTheCaller) {
    // No main loop yet: the test's own thread may wait.
    EXPECT_FALSE(ovwebtools::IsMainLoopThread());
    CheckNetworkWaitAllowed("before any loop");
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    ASSERT_TRUE(ovwebtools::MainLoopWaitsAreFatal()) << "the rule stops debug and sanitizer builds";
    EXPECT_DEATH(
        {
            ovwebtools::SetMainLoopThread();
            CheckNetworkWaitAllowed("zephra::Quorrel::Locate");
        },
        "zephra::Quorrel::Locate waits for the network on the main loop's thread");
#else
    // Other builds go on, with the line in the log.
    ASSERT_FALSE(ovwebtools::MainLoopWaitsAreFatal());
    std::vector<std::string> lines;
    ovwebtools::SetLogSink([&lines](int level, const std::string& text) {
        if (level == ovwebtools::kLogFatal) lines.push_back(text);
    });
    ovwebtools::SetMainLoopThread();
    CheckNetworkWaitAllowed("zephra::Quorrel::Locate");
    ovwebtools::SetLogSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{
                         "zephra::Quorrel::Locate waits for the network on the main loop's thread"});
#endif
}

TEST_F(MainLoopTest, OtherThreadsAndAnEndedLoopMayWait) {
    ovwebtools::SetMainLoopThread();
    EXPECT_TRUE(ovwebtools::IsMainLoopThread());
    bool workerIsMain = true;
    std::thread worker([&workerIsMain] {
        workerIsMain = ovwebtools::IsMainLoopThread();
        CheckNetworkWaitAllowed("a worker");
    });
    worker.join();
    EXPECT_FALSE(workerIsMain);
    ovwebtools::ClearMainLoopThread();
    EXPECT_FALSE(ovwebtools::IsMainLoopThread());
    CheckNetworkWaitAllowed("after the loop");
}

TEST(Backoff, TheFirstWaitDoublesUpToTheCapWithADrawnHalfAbove) {
    struct Case {
        int failures;
        double share;
        int waitMs;
    };
    const Case cases[] = {
        {1, 0.0, 5000},      {1, 0.5, 6250},   {1, 1.0, 7500},      {2, 0.0, 10000},
        {3, 0.5, 25000},     {6, 0.0, 160000}, {7, 0.0, 300000},    {6, 1.0, 240000},
        {40, 0.999, 300000}, {0, 0.0, 5000},   {2000, 1.0, 300000}, {5, 1.0, 120000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ovwebtools::BackoffWaitMs(c.failures, 5000, 300000, c.share), c.waitMs)
            << c.failures << " failures, share " << c.share;

    double share = 0.0;
    ovwebtools::Backoff backoff(5000, 300000, [&share] { return share; });
    std::vector<int> waits;
    for (int i = 0; i < 8; ++i) waits.push_back(backoff.Failed());
    EXPECT_EQ(waits, (std::vector<int>{5000, 10000, 20000, 40000, 80000, 160000, 300000, 300000}));
    EXPECT_EQ(backoff.Failures(), 8);
    backoff.Succeeded();
    share = 1.0;
    EXPECT_EQ(backoff.Failed(), 7500);
    // Without a draw of its own every wait still lies in its range.
    ovwebtools::Backoff drawn(1000, 4000);
    for (int expected : {1000, 2000, 4000, 4000}) {
        const int wait = drawn.Failed();
        EXPECT_GE(wait, expected);
        EXPECT_LE(wait, std::min(expected * 3 / 2, 4000));
    }
}

}  // namespace
