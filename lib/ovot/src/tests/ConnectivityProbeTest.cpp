// The connectivity probe: each answer is collected by the call after the
// one that started its query; a thread that cannot be started is tried
// again by the next call.
#include <gtest/gtest.h>

#include <future>
#include <thread>

#include "lib/ovot/src/ConnectivityProbe.h"

namespace {

// Runs the query at once on the calling thread: its answer is there for the next call.
bool RunHere(std::function<void()> work, std::thread&) {
    work();
    return true;
}

TEST(ConnectivityProbeTest, EachAnswerIsCollectedByTheNextCall) {
    int queries = 0;
    bool reachable = true;
    ovot::ConnectivityProbe probe(
        [&] {
            ++queries;
            return reachable;
        },
        &RunHere);
    bool fresh = true;
    // Starts a query and answers what was known.
    EXPECT_FALSE(probe.StartAndGetConnectivity(fresh));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(queries, 1);
    // Collects it.
    EXPECT_TRUE(probe.StartAndGetConnectivity(fresh));
    EXPECT_TRUE(fresh);
    // Starts the next one, answering the known value.
    reachable = false;
    EXPECT_TRUE(probe.StartAndGetConnectivity(fresh));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(queries, 2);
    EXPECT_FALSE(probe.StartAndGetConnectivity(fresh));
    EXPECT_TRUE(fresh);
}

TEST(ConnectivityProbeTest, AThreadThatCannotStartAnswersFalseAndIsTriedAgain) {
    int starts = 0;
    ovot::ConnectivityProbe probe([] { return true; },
                                  [&](std::function<void()>, std::thread&) {
                                      ++starts;
                                      return false;
                                  });
    bool fresh = true;
    EXPECT_FALSE(probe.StartAndGetConnectivity(fresh));
    EXPECT_FALSE(fresh);
    EXPECT_FALSE(probe.StartAndGetConnectivity(fresh));
    EXPECT_FALSE(fresh);
    EXPECT_EQ(starts, 2);
}

TEST(ConnectivityProbeTest, ARunningQueryIsNotStartedTwiceAndItsThreadIsJoined) {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    int queries = 0;
    ovot::ConnectivityProbe probe([&] {
        ++queries;
        released.wait();
        return true;
    });
    bool fresh = true;
    EXPECT_FALSE(probe.StartAndGetConnectivity(fresh));
    // While it runs, calls answer the known value and start nothing.
    EXPECT_FALSE(probe.StartAndGetConnectivity(fresh));
    EXPECT_FALSE(fresh);
    EXPECT_FALSE(probe.HasAnswer());
    release.set_value();
    while (!probe.HasAnswer()) std::this_thread::yield();
    EXPECT_TRUE(probe.StartAndGetConnectivity(fresh));
    EXPECT_TRUE(fresh);
    EXPECT_EQ(queries, 1);
}

}  // namespace
