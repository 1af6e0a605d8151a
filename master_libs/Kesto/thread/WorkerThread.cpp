#include "master_libs/Kesto/thread/WorkerThread.h"

#include <cstdlib>

#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/thread/Thread.h"

namespace kesto {
namespace thread {

namespace {
std::mutex g_instanceMutex;
WorkerThread* g_instance = nullptr;
bool g_atExitRegistered = false;
}  // namespace

WorkerThread& WorkerThread::GetInstance() {
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    if (g_instance == nullptr) {
        g_instance = new WorkerThread();
        // The worker and its condition variable are heap objects, stopped and
        // joined here before static destruction begins.
        if (!g_atExitRegistered) {
            g_atExitRegistered = true;
            std::atexit(&WorkerThread::FreeInstance);
        }
    }
    return *g_instance;
}

bool WorkerThread::HasInstance() {
    std::lock_guard<std::mutex> guard(g_instanceMutex);
    return g_instance != nullptr;
}

void WorkerThread::FreeInstance() {
    WorkerThread* worker;
    {
        std::lock_guard<std::mutex> guard(g_instanceMutex);
        worker = g_instance;
        g_instance = nullptr;
    }
    if (worker == nullptr) return;
    worker->Stop();
    worker->m_thread->Join();
    delete worker;
}

WorkerThread::WorkerThread() {
    // The loader context is asked for on the thread that starts the worker: the
    // shell makes it on first request, from its own thread, and the worker only
    // makes it current.
    if (SystemImpl* system = System::GetImpl()) m_loaderContext = system->GetLoaderContext();
    m_thread = new Thread(&WorkerThread::Loop, this);
}

WorkerThread::~WorkerThread() {
    delete m_thread;
}

void WorkerThread::AddJob(std::shared_ptr<WorkerJob> job) {
    if (!job) return;
    bool wasEmpty;
    {
        std::lock_guard<std::mutex> guard(m_listMutex);
        m_jobs.push_back(std::move(job));
        wasEmpty = m_jobs.size() == 1;
    }
    if (wasEmpty) m_wake.notify_one();
}

void WorkerThread::Stop() {
    {
        std::lock_guard<std::mutex> guard(m_stopMutex);
        m_stop = true;
    }
    // Taking the list mutex orders the flag before a waiter's check.
    std::lock_guard<std::mutex> guard(m_listMutex);
    if (m_running) m_running->Cancel();
    m_wake.notify_all();
}

std::size_t WorkerThread::GetPendingCount() {
    std::lock_guard<std::mutex> guard(m_listMutex);
    return m_jobs.size();
}

void WorkerThread::Loop(void* raw) {
    WorkerThread* self = static_cast<WorkerThread*>(raw);
    SystemImpl* system = System::GetImpl();
    if (system != nullptr) system->MakeContextCurrent(self->m_loaderContext);

    auto stopRequested = [self] {
        std::lock_guard<std::mutex> guard(self->m_stopMutex);
        return self->m_stop;
    };
    while (!stopRequested()) {
        std::shared_ptr<WorkerJob> job;
        {
            std::unique_lock<std::mutex> lock(self->m_listMutex);
            if (!self->m_jobs.empty()) {
                job = std::move(self->m_jobs.front());
                self->m_jobs.pop_front();
                self->m_running = job;
            } else {
                // The predicate rechecks under the list mutex, so a job added or a
                // stop requested just before the wait is not lost.
                self->m_wake.wait(lock, [self] {
                    if (!self->m_jobs.empty()) return true;
                    std::lock_guard<std::mutex> guard(self->m_stopMutex);
                    return self->m_stop;
                });
            }
        }
        if (job) {
            // A stop that came before the job was taken cancels it at once.
            if (stopRequested()) job->Cancel();
            job->Run();
            std::shared_ptr<WorkerJob> ran;
            {
                std::lock_guard<std::mutex> guard(self->m_listMutex);
                ran = std::move(self->m_running);
            }
            // Released outside the lock: a job's destructor may add jobs.
            job.reset();
            ran.reset();
        }
    }
    if (system != nullptr) system->MakeContextCurrent(nullptr);
}

}  // namespace thread
}  // namespace kesto
