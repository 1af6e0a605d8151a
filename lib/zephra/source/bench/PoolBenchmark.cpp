// The request pool with a no-op dispatcher: requests per second through push,
// run and callback, on 1 and on 15 services, with a thread made per request
// (as the pool runs) and with every entry run on one long-lived worker thread
// (the same pool, another thread factory); and the heap a queued request
// takes, 10,000 queued on one service. Ticks run back to back, not every
// 100 ms as the client's worker thread ticks, so the figures are the pool's
// own cost.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/ZephraRequest.h"

namespace {

using zephra::PoolThread;

// One operation code of each service index 0-14.
constexpr int kCodeOfService[] = {501,  1001, 3501, 1501, 2001, 4001, 4501, 5501,
                                  5001, 6001, 2501, 3001, 6501, 7001, 7501};
constexpr int kBatch = 150;

// Runs the entries it is given one after another on one thread that lives as
// long as the factory.
class LongLivedWorker {
public:
    LongLivedWorker() : m_thread([this] { Loop(); }) {}
    ~LongLivedWorker() {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_stop = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }
    struct Job {
        zephra::PoolThreadEntry entry;
        void* first;
        void* second;
        std::atomic<int>* state;
    };
    void Post(const Job& job) {
        {
            std::lock_guard<std::mutex> hold(m_lock);
            m_jobs.push_back(job);
        }
        m_wake.notify_one();
    }

private:
    void Loop() {
        std::unique_lock<std::mutex> hold(m_lock);
        for (;;) {
            m_wake.wait(hold, [&] { return m_stop || !m_jobs.empty(); });
            if (m_jobs.empty()) {
                return;
            }
            const Job job = m_jobs.front();
            m_jobs.pop_front();
            hold.unlock();
            job.entry(job.first, job.second);
            job.state->store(PoolThread::kReady);
            hold.lock();
        }
    }

    std::mutex m_lock;
    std::condition_variable m_wake;
    std::deque<Job> m_jobs;
    bool m_stop = false;
    std::thread m_thread;
};

class PostedThread : public PoolThread {
public:
    PostedThread(LongLivedWorker& worker, zephra::PoolThreadEntry entry, void* first, void* second)
        : m_worker(worker), m_job{entry, first, second, &m_state} {}
    ~PostedThread() override { Join(); }
    void Start(int) override {
        m_state = kRunning;
        m_worker.Post(m_job);
    }
    int GetState() const override { return m_state; }
    void Join() override {
        while (m_state == kRunning) {
            std::this_thread::yield();
        }
    }

private:
    LongLivedWorker& m_worker;
    LongLivedWorker::Job m_job;
    std::atomic<int> m_state{kReady};
};

std::atomic<int> g_completed{0};

void Count(int, const std::string&, int, void*) {
    g_completed.fetch_add(1, std::memory_order_relaxed);
}

zephra::PoolHooks NoOpClient() {
    zephra::PoolHooks hooks;
    hooks.runTask = [](zephra::AsyncRequestImpl* task) {
        task->callback(task->operationCode, std::string(), 0, task->callerData);
        delete task;
    };
    return hooks;
}

// Pushes a batch over `services` queues and ticks until every callback came.
void PushRunCallback(benchmark::State& state, zephra::PoolHooks hooks) {
    const int services = static_cast<int>(state.range(0));
    zephra::ThreadManager pool(std::move(hooks));
    for (auto _ : state) {
        g_completed = 0;
        for (int i = 0; i < kBatch; ++i) {
            auto* task = new zephra::AsyncRequestImpl;
            task->operationCode = kCodeOfService[i % services];
            task->callback = Count;
            pool.PushTask(task);
        }
        while (g_completed.load() < kBatch) {
            pool.Update();
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.counters["requests_per_s"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kBatch, benchmark::Counter::kIsRate);
}

void ThreadPerRequest(benchmark::State& state) {
    PushRunCallback(state, NoOpClient());
}
BENCHMARK(ThreadPerRequest)
    ->ArgName("services")
    ->Arg(1)
    ->Arg(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

void OneLongLivedThread(benchmark::State& state) {
    LongLivedWorker worker;
    zephra::PoolHooks hooks = NoOpClient();
    hooks.makeThread = [&worker](zephra::PoolThreadEntry entry, void* first, void* second, const char*) {
        return std::make_unique<PostedThread>(worker, entry, first, second);
    };
    PushRunCallback(state, std::move(hooks));
}
BENCHMARK(OneLongLivedThread)
    ->ArgName("services")
    ->Arg(1)
    ->Arg(15)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

std::size_t HeapInUse() {
    return mallinfo2().uordblks;
}

// Heap per queued request, 10,000 waiting on the storage queue; the request
// style counts its shared record too (the caller has let its handle go).
void QueuedRequestMemory(benchmark::State& state) {
    constexpr int kQueued = 10000;
    const bool requestStyle = state.range(0) == 1;
    double bytesPerRequest = 0;
    for (auto _ : state) {
        zephra::ThreadManager pool(NoOpClient());
        const std::size_t before = HeapInUse();
        for (int i = 0; i < kQueued; ++i) {
            if (requestStyle) {
                zephra::ZephraRequest request;
                request["profile"] = "town";
                request.SetOperationCode(1002);
                request.SetRunAsynchronous([](zephra::ZephraRequest) {}, nullptr);
                pool.PushRequest(new zephra::ZephraRequest(request));
            } else {
                auto* task = new zephra::AsyncRequestImpl;
                task->operationCode = 1002;
                task->callback = Count;
                task->parameters["profile"] = "town";
                pool.PushTask(task);
            }
        }
        bytesPerRequest = static_cast<double>(HeapInUse() - before) / kQueued;
        pool.CancelServiceRequests(1000);
    }
    state.counters["bytes_per_queued_request"] = bytesPerRequest;
}
BENCHMARK(QueuedRequestMemory)
    ->ArgName("request_style")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace
