// The content-pack worker's side the town reads: a run starts only through a
// registered job runner and only once at a time; its finished flag is false
// before any run; the message ring hands messages out oldest first, also
// while the job posts from its own thread, and keeps the last ten; a stop
// request ends the pause between the job's turns at once.

#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <functional>
#include <future>
#include <string>
#include <thread>
#include <vector>

#include "game/onlinecore/DLCThreadManager.h"
#include "webtools/RequestsInFlight.h"

namespace {

using game::DLC::DLCThreadManager;
using game::DLC::PackWorkerMessage;

// A job that, once let go, posts `count` messages from a thread of its own,
// then ends.
class ThreadedJob : public game::DLC::IPackJobRunner {
public:
    explicit ThreadedJob(int count) : m_count(count) {}
    ~ThreadedJob() override {
        Go();
        if (m_thread.joinable()) m_thread.join();
    }
    bool Launch(DLCThreadManager& worker) override {
        ++launches;
        m_thread = std::thread([&worker, n = m_count, gate = m_gate] {
            gate.wait();
            for (int i = 0; i < n; ++i) worker.Post({7, i});
            worker.MarkFinished();
        });
        return true;
    }
    void Go() {
        if (!m_let) m_go.set_value();
        m_let = true;
    }
    void Join() {
        Go();
        m_thread.join();
    }
    int launches = 0;

private:
    int m_count;
    std::promise<void> m_go;
    std::shared_future<void> m_gate = m_go.get_future().share();
    bool m_let = false;
    std::thread m_thread;
};

class DLCThreadManagerTest : public ::testing::Test {
protected:
    void SetUp() override { DLCThreadManager::Create(); }
    void TearDown() override { DLCThreadManager::GetShared().reset(); }
    DLCThreadManager& Worker() { return *DLCThreadManager::GetShared(); }
};

TEST_F(DLCThreadManagerTest, WithoutAJobRunnerNothingStartsOrIsPosted) {
    DLCThreadManager::Start(game::DLC::NullPackJobRunner());
    EXPECT_FALSE(Worker().IsRunning());
    EXPECT_FALSE(Worker().IsFinished()) << "no run ever ended";
    PackWorkerMessage message;
    EXPECT_FALSE(Worker().TakeMessage(message));

    // A finished run stays finished when the null runner starts none.
    ThreadedJob job(0);
    DLCThreadManager::Start(job);
    job.Join();
    ASSERT_TRUE(Worker().IsFinished());
    DLCThreadManager::Start(game::DLC::NullPackJobRunner());
    EXPECT_FALSE(Worker().IsRunning());
    EXPECT_TRUE(Worker().IsFinished());

    DLCThreadManager::GetShared().reset();
    DLCThreadManager::Start(job);  // no worker: nothing to start
    EXPECT_EQ(1, job.launches);
}

TEST_F(DLCThreadManagerTest, MessagesComeOutOldestFirstAndAFullRingOverwritesTheOldest) {
    for (int i = 0; i < 11; ++i) Worker().Post({2, i});
    EXPECT_EQ(Worker().GetMessageCount(), 10u);
    PackWorkerMessage message;
    std::vector<int> values;
    while (Worker().TakeMessage(message)) values.push_back(message.value);
    EXPECT_EQ(values, (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}));
}

// The job posts from its thread while the main loop takes; one run at a time.
TEST_F(DLCThreadManagerTest, ARunPostsFromItsThreadAndStartsOnceAtATime) {
    ThreadedJob job(10);
    DLCThreadManager::Start(job);
    DLCThreadManager::Start(job);  // still running: not started again
    job.Go();
    std::vector<int> values;
    PackWorkerMessage message;
    for (;;) {
        const bool finished = Worker().IsFinished();
        while (Worker().TakeMessage(message)) values.push_back(message.value);
        if (finished) break;
    }
    job.Join();
    EXPECT_EQ(1, job.launches) << "a running worker is not started again";
    ASSERT_EQ(10u, values.size());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(i, values[static_cast<std::size_t>(i)]);
    EXPECT_FALSE(Worker().IsRunning());

    // A finished worker may run again.
    ThreadedJob again(0);
    DLCThreadManager::Start(again);
    again.Join();
    EXPECT_EQ(1, again.launches);
    EXPECT_TRUE(Worker().IsFinished());
}

// The state letter of this process's thread `tid` ('S' while it waits), or 0.
char ThreadState(pid_t tid) {
    std::ifstream stat("/proc/self/task/" + std::to_string(tid) + "/stat");
    std::string line;
    std::getline(stat, line);
    const std::size_t close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() ? line[close + 2] : 0;
}

// Quitting the game waits for the job's run to end: a stop asked while the
// job pauses between turns ends the pause, long before the pause's own end
// (two minutes here; half a minute is the margin of a loaded machine).
TEST_F(DLCThreadManagerTest, AStopEndsThePauseBetweenTurnsAtOnce) {
    game::DLC::PackWorkerHooks hooks;
    hooks.idleMillis = 120'000;
    DLCThreadManager worker(hooks);
    std::atomic<pid_t> tid{0};
    auto run = std::async(std::launch::async, [&worker, &tid] {
        tid = ::gettid();
        worker.Run();
    });
    // Nothing to fetch: the first turn goes straight to its pause, the run's only wait.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while ((tid == 0 || ThreadState(tid) != 'S') && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ('S', ThreadState(tid)) << "the run never paused";
    worker.RequestStop();
    ASSERT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(30)))
        << "the stop waited for the pause's end";
    EXPECT_TRUE(worker.IsFinished());
}

// On a clock that steps the job's turns with the frames the pause waits for
// a frame; after the last frame none comes, so a stop ends that wait too
// (the patience is two minutes here; half a minute is the margin).
TEST_F(DLCThreadManagerTest, AStopEndsAPauseThatWaitsForAFrame) {
    ovwebtools::RequestsInFlight frames;
    game::DLC::PackWorkerHooks hooks;
    hooks.sleep = [&frames](int, const std::function<bool()>& stopped) {
        frames.AwaitFrame(std::chrono::minutes(2), stopped);
    };
    hooks.wake = [&frames] { frames.WakeStopped(); };
    hooks.ended = [&frames] { frames.LeaveFrames(); };
    DLCThreadManager worker(hooks);
    auto run = std::async(std::launch::async, [&worker] { worker.Run(); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (frames.WaitingForFrames() == 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_EQ(frames.WaitingForFrames(), 1) << "the run never waited for a frame";
    worker.RequestStop();
    ASSERT_EQ(std::future_status::ready, run.wait_for(std::chrono::seconds(30)))
        << "the stop waited for a frame that never came";
    EXPECT_TRUE(worker.IsFinished());
    EXPECT_EQ(frames.Outstanding(), 0);
}

}  // namespace
