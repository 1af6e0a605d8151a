// Periodic workers: the loop's ends (done, stopped during a step, stopped
// before a thread exists, deleted while running) and the manager's reaping
// once more than 200 ms of frame time have gathered. The period's wait is
// injected, so nothing here depends on how long anything takes; only the
// default wait's end at a stop is checked against its minute-long period.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>
#include <vector>

#include "game/features/PembThread.h"

namespace {

using game::CPembThread;
using game::CPembThreadManager;

// Counts its steps, sleeps and stop hooks; its step is done at step
// `doneAt` (0: never) and, when `gated`, waits for Release on its first step.
class CountingWorker : public CPembThread {
public:
    CountingWorker(int doneAt, bool gated)
        : CPembThread(100, [this](std::int64_t microseconds) { Sleep(microseconds); }),
          m_doneAt(doneAt),
          m_gated(gated) {}
    ~CountingWorker() override {
        Release();
        StopAndJoin();
    }

    void Release() {
        if (!m_released.exchange(true)) m_gate.set_value();
    }
    // Waits until the first step has begun.
    void AwaitFirstStep() { m_firstStep.get_future().wait(); }

    std::atomic<int> steps{0};
    std::atomic<int> sleeps{0};
    std::atomic<int> stops{0};
    std::atomic<std::int64_t> lastSleep{0};

protected:
    bool Step() override {
        const int n = ++steps;
        if (n == 1) {
            m_firstStep.set_value();
            if (m_gated) m_gateFuture.wait();
        }
        return m_doneAt != 0 && n >= m_doneAt;
    }
    void OnStopped() override { ++stops; }

private:
    void Sleep(std::int64_t microseconds) {
        lastSleep = microseconds;
        ++sleeps;
        std::this_thread::yield();
    }

    int m_doneAt;
    bool m_gated;
    std::promise<void> m_firstStep;
    std::promise<void> m_gate;
    std::shared_future<void> m_gateFuture = m_gate.get_future().share();
    std::atomic<bool> m_released{false};
};

TEST(PembThreadTest, TheLoopEndsAsItsStepsAndStopRequestsSay) {
    // Done at the first step: no wait; at the third: a 100 ms period's wait
    // after each of the first two; never the stop hook.
    struct Case {
        int doneAt;
        int sleeps;
    };
    for (const Case c : {Case{1, 0}, Case{3, 2}}) {
        CountingWorker worker(c.doneAt, false);
        worker.Start();
        worker.Join();
        EXPECT_TRUE(worker.IsFinished());
        EXPECT_EQ(c.doneAt, worker.steps);
        EXPECT_EQ(c.sleeps, worker.sleeps);
        if (c.sleeps > 0) {
            EXPECT_EQ(100000, worker.lastSleep);
        }
        EXPECT_EQ(0, worker.stops);
    }
    // A stop asked while the step runs: the period is still waited, then the
    // stop hook runs once and the loop ends.
    {
        CountingWorker worker(0, true);
        worker.Start();
        worker.AwaitFirstStep();
        EXPECT_FALSE(worker.IsFinished());
        worker.RequestStop();
        worker.Release();
        worker.Join();
        EXPECT_TRUE(worker.IsFinished());
        EXPECT_EQ(1, worker.steps);
        EXPECT_EQ(1, worker.sleeps);
        EXPECT_EQ(1, worker.stops);
    }
}

// Steps once a minute with the default wait; counts its steps.
class MinuteWorker : public CPembThread {
public:
    MinuteWorker() : CPembThread(60'000) {}
    ~MinuteWorker() override { StopAndJoin(); }
    std::atomic<int> steps{0};

protected:
    bool Step() override {
        ++steps;
        return false;
    }
    void OnStopped() override {}
};

TEST(PembThreadTest, AStopEndsTheDefaultWaitAtOnce) {
    // A stop asked during the minute's wait ends it: the join comes long
    // before the minute is over (half of it is the margin of a loaded machine).
    MinuteWorker worker;
    worker.Start();
    while (worker.steps == 0) std::this_thread::yield();
    auto joined = std::async(std::launch::async, [&worker] {
        worker.RequestStop();
        worker.Join();
    });
    ASSERT_EQ(std::future_status::ready, joined.wait_for(std::chrono::seconds(30)))
        << "the stop waited for the period's end";
    EXPECT_TRUE(worker.IsFinished());
    EXPECT_EQ(1, worker.steps);
}

TEST(PembThreadTest, WorkersNeverStartedOrStillRunningAreDeletedCleanly) {
    // Never started: nothing to join, not finished.
    auto idle = std::make_unique<CountingWorker>(0, false);
    EXPECT_FALSE(idle->IsFinished());
    idle->Join();
    idle.reset();

    // Deleted while its step waits: the destructor stops and joins.
    auto busy = std::make_unique<CountingWorker>(0, true);
    busy->Start();
    busy->AwaitFirstStep();
    busy.reset();

    // Joined after the end and a second start while the thread exists: one run.
    CountingWorker once(1, false);
    once.Start();
    once.Join();
    once.Start();
    once.Join();
    EXPECT_EQ(1, once.steps);
}

class PembThreadManagerTest : public ::testing::Test {
protected:
    void SetUp() override { m_manager = CPembThreadManager::CreateInstance(); }
    void TearDown() override { CPembThreadManager::DestroyInstance(); }

    // A worker whose run has ended, handed to the manager.
    void AddFinished() {
        auto worker = std::make_unique<CountingWorker>(1, false);
        worker->Start();
        worker->Join();
        m_manager->Add(std::move(worker));
    }
    // A worker still in its first step, handed to the manager.
    CountingWorker* AddRunning() {
        auto worker = std::make_unique<CountingWorker>(0, true);
        CountingWorker* raw = worker.get();
        worker->Start();
        worker->AwaitFirstStep();
        m_manager->Add(std::move(worker));
        return raw;
    }

    CPembThreadManager* m_manager = nullptr;
};

TEST_F(PembThreadManagerTest, ReapsOnlyOnceMoreThan200msGathered) {
    struct Case {
        std::vector<std::uint32_t> elapsed;
        std::size_t left;
    };
    const Case cases[] = {
        {{100, 100}, 1},  // 200 is not more than 200
        {{100, 100, 1}, 0},
        {{201}, 0},
        {{17, 17, 17}, 1},
    };
    for (const Case& c : cases) {
        CPembThreadManager::DestroyInstance();
        m_manager = CPembThreadManager::CreateInstance();
        AddFinished();
        for (std::uint32_t ms : c.elapsed) m_manager->Update(ms);
        EXPECT_EQ(c.left, m_manager->GetWorkerCount()) << c.elapsed.size() << " steps";
    }
    // The check restarts the count: 200 more are not enough again.
    AddFinished();
    m_manager->Update(201);
    AddFinished();
    m_manager->Update(200);
    EXPECT_EQ(1u, m_manager->GetWorkerCount());
    m_manager->Update(1);
    EXPECT_EQ(0u, m_manager->GetWorkerCount());
}

TEST_F(PembThreadManagerTest, DeletesFinishedNeighboursKeepsRunningOnesAndStopsThemAtTheEnd) {
    AddFinished();
    AddFinished();
    CountingWorker* running = AddRunning();
    AddFinished();
    m_manager->Update(201);
    ASSERT_EQ(1u, m_manager->GetWorkerCount());
    EXPECT_FALSE(running->IsFinished());
    // The manager's end stops and joins the one still running.
    CPembThreadManager::DestroyInstance();
    EXPECT_EQ(nullptr, CPembThreadManager::GetInstance());
    m_manager = CPembThreadManager::CreateInstance();
    m_manager->Add(nullptr);
    EXPECT_EQ(0u, m_manager->GetWorkerCount());
}

}  // namespace
