/*
 * Tests the shared WorkerThread and the Thread class beneath it with real threads. Jobs write
 * their ids to a Log, on which the test thread waits, and an atomic gate holds a job inside its
 * run while the test queues more or asks for a stop. The log and the gate live on the test's stack
 * and jobs only refer to them, so the jobs must have run or been released before those go.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "master_libs/Kesto/thread/Thread.h"
#include "master_libs/Kesto/thread/WorkerThread.h"

namespace {

using kesto::thread::WorkerJob;
using kesto::thread::WorkerThread;

// Filled by the worker and read by the test. The tests read order without the mutex only once
// WaitFor has seen the last expected entry or the worker has been joined.
struct Log {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<int> order;

    void Add(int v) {
        std::lock_guard<std::mutex> guard(mutex);
        order.push_back(v);
        changed.notify_all();
    }
    // Gives up after ten seconds and returns false, so a lost job fails the test instead of
    // hanging it. Entries added before the call count, because the predicate is checked first.
    bool WaitFor(std::size_t n) {
        std::unique_lock<std::mutex> lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(10), [&] { return order.size() >= n; });
    }
};

class RecordJob : public WorkerJob {
public:
    RecordJob(Log& log, int id, std::atomic<bool>* gate = nullptr) : m_log(log), m_id(id), m_gate(gate) {}
    void Run() override {
        // Set before the gate is polled, so a test can tell that the job has been taken and is
        // being held.
        started = true;
        if (m_gate != nullptr) {
            while (!m_gate->load()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        m_log.Add(m_id);
    }

    std::atomic<bool> started{false};

private:
    Log& m_log;
    int m_id;
    std::atomic<bool>* m_gate;
};

class WorkerThreadTest : public ::testing::Test {
protected:
    // The worker is shared by the process; freeing it here gives the next test a new one. It does
    // nothing when the test has already freed it.
    void TearDown() override { WorkerThread::FreeInstance(); }
};

TEST_F(WorkerThreadTest, JobsAddedDuringALongJobRunInOrderAfterIt) {
    Log log;
    std::atomic<bool> gate{false};
    WorkerThread& worker = WorkerThread::GetInstance();
    worker.AddJob(std::make_shared<RecordJob>(log, 1, &gate));
    worker.AddJob(std::make_shared<RecordJob>(log, 2));
    worker.AddJob(std::make_shared<RecordJob>(log, 3));
    // Job 1 cannot finish before this, so jobs 2 and 3 are both queued behind it by then.
    gate = true;
    ASSERT_TRUE(log.WaitFor(3));
    EXPECT_EQ(log.order, (std::vector<int>{1, 2, 3}));
}

// A job that runs until it is told: the worker's stop cancels it, so the
// stop returns.
class LoopingJob : public WorkerJob {
public:
    void Run() override {
        started = true;
        while (!cancelled) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    void Cancel() override { cancelled = true; }
    std::atomic<bool> started{false};
    std::atomic<bool> cancelled{false};
};

TEST_F(WorkerThreadTest, StoppingCancelsTheJobThatRuns) {
    auto job = std::make_shared<LoopingJob>();
    WorkerThread::GetInstance().AddJob(job);
    // Without this wait the stop could come before the job is taken; it would then be released
    // unrun and never cancelled.
    for (int i = 0; i < 5000 && !job->started; ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(job->started);
    WorkerThread::FreeInstance();  // returns only once the job has left its run
    EXPECT_TRUE(job->cancelled);
    EXPECT_EQ(job.use_count(), 1) << "the worker let the job go";
}

TEST_F(WorkerThreadTest, NoWakeUpIsLostAcrossManyProducers) {
    Log log;
    WorkerThread& worker = WorkerThread::GetInstance();
    std::vector<std::thread> producers;
    for (int p = 0; p < 4; ++p) {
        producers.emplace_back([&, p] {
            for (int i = 0; i < 50; ++i) {
                // The id carries producer and sequence: job 7 of producer 2 is 207, which the
                // check below splits into 207 / 100 = 2 and 207 % 100 = 7.
                worker.AddJob(std::make_shared<RecordJob>(log, p * 100 + i));
                // The pauses give the worker a chance to empty the queue and go to sleep, so that
                // later jobs have to wake it again.
                if (i % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    for (std::thread& t : producers) t.join();
    ASSERT_TRUE(log.WaitFor(200)) << "a job was never run";
    // Each producer's jobs keep their own order.
    std::vector<int> last(4, -1);
    for (int v : log.order) {
        EXPECT_GT(v % 100, last[v / 100]);
        last[v / 100] = v % 100;
    }
}

TEST_F(WorkerThreadTest, StopWhileIdleEndsTheLoopAndReleasesUnrunJobs) {
    Log log;
    std::atomic<bool> gate{false};
    WorkerThread& worker = WorkerThread::GetInstance();
    auto blocker = std::make_shared<RecordJob>(log, 1, &gate);
    auto never = std::make_shared<RecordJob>(log, 2);
    worker.AddJob(blocker);
    worker.AddJob(never);
    while (!blocker->started) std::this_thread::yield();
    worker.Stop();  // the running job finishes; the next one is not taken
    // Opened after Stop, so the loop finds the stop flag set when job 1 ends and leaves job 2 in
    // the queue. It must come before FreeInstance, whose join would otherwise wait forever on the
    // gated job.
    gate = true;
    WorkerThread::FreeInstance();
    EXPECT_EQ(log.order, (std::vector<int>{1}));
    EXPECT_EQ(never.use_count(), 1) << "the unrun job was released";
    EXPECT_FALSE(WorkerThread::HasInstance());

    WorkerThread::GetInstance();  // idle worker
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    WorkerThread::FreeInstance();  // returns: stop reached the waiting loop
}

void Noop(void* arg) {
    static_cast<std::atomic<int>*>(arg)->fetch_add(1);
}

TEST(Thread, FinishedThreadMayBeDestroyedWithoutJoin) {
    std::atomic<int> runs{0};
    {
        kesto::thread::Thread t(&Noop, &runs);
        while (!t.IsFinished()) std::this_thread::yield();
    }
    kesto::thread::Thread joined(&Noop, &runs);
    joined.Join();
    joined.Join();  // a second join is harmless
    EXPECT_EQ(runs.load(), 2);
}

}  // namespace
