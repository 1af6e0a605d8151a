#pragma once
// The engine's one background worker: runs queued jobs one at a time, in the
// order they were added, with the loader graphics context current.

#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace kesto {
namespace thread {

class Thread;

class WorkerJob {
public:
    virtual ~WorkerJob() = default;
    virtual void Run() = 0;
    // Called, from the stopping thread, when the worker stops while this job
    // runs: a job that runs until told leaves its run.
    virtual void Cancel() {}
};

class WorkerThread {
public:
    // The worker, started on first call (which asks the system for the loader
    // context, on the calling thread). A normal exit stops and joins it.
    static WorkerThread& GetInstance();
    // Stops the worker after its current job (which is cancelled), joins it
    // and releases jobs never run.
    static void FreeInstance();
    static bool HasInstance();

    // Any thread may add jobs.
    void AddJob(std::shared_ptr<WorkerJob> job);
    void Stop();
    std::size_t GetPendingCount();

private:
    WorkerThread();
    ~WorkerThread();
    static void Loop(void* self);

    std::mutex m_listMutex;
    std::condition_variable m_wake;
    std::deque<std::shared_ptr<WorkerJob>> m_jobs;
    std::shared_ptr<WorkerJob> m_running;  // under m_listMutex
    std::mutex m_stopMutex;
    bool m_stop = false;
    Thread* m_thread = nullptr;
    void* m_loaderContext = nullptr;  // taken when the worker starts
};

}  // namespace thread
}  // namespace kesto
