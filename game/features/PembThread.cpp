#include "game/features/PembThread.h"

#include <algorithm>
#include <chrono>
#include <utility>

#include "master_libs/Kesto/thread/Thread.h"

namespace game {

CPembThread::CPembThread(std::int32_t periodMs, Sleeper sleep)
    : m_periodMs(periodMs), m_sleep(std::move(sleep)) {
    if (!m_sleep) {
        // A stop must not wait out the period: quitting the game waits for it.
        m_sleep = [this](std::int64_t microseconds) {
            std::unique_lock<std::mutex> lock(m_wakeMutex);
            m_wake.wait_for(lock, std::chrono::microseconds(microseconds),
                            [this] { return m_stopRequested.load(); });
        };
    }
}

void CPembThread::RequestStop() {
    {
        // Under the wait's lock, so a wait about to begin sees the flag.
        std::lock_guard<std::mutex> lock(m_wakeMutex);
        m_stopRequested = true;
    }
    m_wake.notify_all();
}

CPembThread::~CPembThread() {
    StopAndJoin();
}

void CPembThread::StopAndJoin() {
    RequestStop();
    Join();
}

void CPembThread::Start() {
    if (m_thread != nullptr) return;
    m_stopRequested = false;
    m_finished = false;
    m_thread = std::make_unique<kesto::thread::Thread>(&CPembThread::Run, this);
    // A thread the platform refused never runs the loop.
    if (!m_thread->IsStarted()) m_finished = true;
}

void CPembThread::Join() {
    if (m_thread != nullptr) m_thread->Join();
}

void CPembThread::Run(void* self) {
    static_cast<CPembThread*>(self)->Loop();
}

void CPembThread::Loop() {
    // Stopped before the thread got going: no step and no stop hook.
    if (!m_stopRequested) {
        const auto pause = static_cast<std::int64_t>(static_cast<double>(m_periodMs) * 1000.0 + 0.5);
        bool done = false;
        while (!m_stopRequested) {
            if (Step()) {
                done = true;
                break;
            }
            m_sleep(pause);
        }
        if (!done) OnStopped();
    }
    m_finished = true;
}

CPembThreadManager::~CPembThreadManager() {
    for (std::unique_ptr<CPembThread>& worker : m_workers) worker->RequestStop();
    m_workers.clear();
}

void CPembThreadManager::Add(std::unique_ptr<CPembThread> worker) {
    if (worker != nullptr) m_workers.push_back(std::move(worker));
}

void CPembThreadManager::Update(std::uint32_t elapsedMs) {
    m_accumulatedMs += elapsedMs;
    if (m_accumulatedMs <= kCheckAfterMs) return;
    m_accumulatedMs = 0;
    std::erase_if(m_workers, [](const std::unique_ptr<CPembThread>& worker) { return worker->IsFinished(); });
}

}  // namespace game
