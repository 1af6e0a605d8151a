/*
 * Runs the pack worker's life cycle around one shared instance: a start claims the running flag,
 * hands the worker to the runner, and the job later reports its end through the flags. Messages
 * travel separately, through a locked first-in, first-out queue.
 */
#include "game/online/DLCThreadManager.h"

namespace game {
namespace DLC {

std::shared_ptr<DLCThreadManager>& DLCThreadManager::GetShared() {
    static std::shared_ptr<DLCThreadManager> worker;
    return worker;
}

std::shared_ptr<DLCThreadManager> DLCThreadManager::Create() {
    GetShared() = std::make_shared<DLCThreadManager>();
    return GetShared();
}

bool DLCThreadManager::Start(IPackJobRunner& runner) {
    const std::shared_ptr<DLCThreadManager> worker = GetShared();
    return worker != nullptr && worker->StartRun(runner);
}

bool DLCThreadManager::StartRun(IPackJobRunner& runner) {
    bool idle = false;
    // The atomic swap lets just one of several simultaneous callers go on to launch.
    if (!m_running.compare_exchange_strong(idle, true)) return false;
    // Cleared before the launch, since a quick job may set it again before Launch returns.
    const bool finished = m_finished.exchange(false);
    m_stopRequested = false;
    if (runner.Launch(*this)) return true;
    // Nothing runs: the worker stays as it was.
    m_finished = finished;
    m_running = false;
    return false;
}

void DLCThreadManager::MarkFinished() {
    // Set before running is released, so a following start clears this flag rather than having it
    // set late.
    m_finished = true;
    m_running = false;
}

void DLCThreadManager::Post(const PackWorkerMessage& message) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.size() >= kMaxMessages) m_messages.pop_front();
    m_messages.push_back(message);
}

bool DLCThreadManager::TakeMessage(PackWorkerMessage& message) {
    const std::lock_guard<std::mutex> lock(m_mutex);
    if (m_messages.empty()) return false;
    message = m_messages.front();
    m_messages.pop_front();
    return true;
}

}  // namespace DLC
}  // namespace game
