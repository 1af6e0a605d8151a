#pragma once
// game::DLC::DLCThreadManager: the content-pack worker. The game makes it with
// the pack managers and keeps it in one process-wide shared pointer; its job
// comes with the online layer, so a worker that never ran counts as finished.

#include <atomic>
#include <memory>

namespace game {
namespace DLC {

class DLCThreadManager {
public:
    // Makes a worker and stores it as the process-wide one, replacing an
    // earlier one; the worker is not started.
    static std::shared_ptr<DLCThreadManager> Create();
    static std::shared_ptr<DLCThreadManager>& GetShared();

    // Asks a running job to stop at its next step.
    void RequestStop() { m_stopRequested = true; }
    bool IsStopRequested() const { return m_stopRequested; }
    // Set when the job ended, or while none was ever started.
    bool IsFinished() const { return m_finished; }

private:
    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{true};
};

inline std::shared_ptr<DLCThreadManager>& DLCThreadManager::GetShared() {
    static std::shared_ptr<DLCThreadManager> worker;
    return worker;
}

inline std::shared_ptr<DLCThreadManager> DLCThreadManager::Create() {
    GetShared() = std::make_shared<DLCThreadManager>();
    return GetShared();
}

}  // namespace DLC
}  // namespace game
