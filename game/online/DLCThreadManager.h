#pragma once
// game::DLC::DLCThreadManager: the content-pack worker. The game makes it with
// the pack managers and keeps it in one process-wide shared pointer. Its job
// runs elsewhere (the engine's worker thread, through the session's job
// runner, PackJobRunner.h; its null form starts nothing) and reports to the
// main loop through a message queue; the town reads the messages and the
// finished flag.
//
// Threads: Post, TakeMessage and the flags may be called from any thread; the
// queue is locked on every access, the flags are atomic.

#include <atomic>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>

#include "game/online/PackJobRunner.h"

namespace game {
namespace DLC {

// One message of the worker: its kind (2 and 5 the network failed, 6 not
// enough free space for a pack, 7 every pack installed; 3 and 4 carry
// nothing for the town) and a value.
struct PackWorkerMessage {
    std::int32_t kind = 0;
    std::int32_t value = 0;
};

class DLCThreadManager {
public:
    // The queue keeps at most this many messages; a full queue drops the oldest.
    static constexpr std::size_t kMaxMessages = 64;

    // Makes a worker and stores it as the process-wide one, replacing an
    // earlier one; the worker is not started.
    static std::shared_ptr<DLCThreadManager> Create();
    static std::shared_ptr<DLCThreadManager>& GetShared();
    // Starts a run of the process-wide worker through `runner`; nothing (and
    // false) when there is no worker, while a run goes on, or when the runner
    // starts none.
    static bool Start(IPackJobRunner& runner);

    // Asks a running job to stop at its next step.
    void RequestStop() { m_stopRequested = true; }
    bool IsStopRequested() const { return m_stopRequested; }
    // False before any run and while a run goes on; set when a run ended.
    bool IsFinished() const { return m_finished; }
    // A run started and has not ended.
    bool IsRunning() const { return m_running; }
    // The job: its run ended.
    void MarkFinished();

    void Post(const PackWorkerMessage& message);
    // The oldest message; false when there is none.
    bool TakeMessage(PackWorkerMessage& message);

private:
    bool StartRun(IPackJobRunner& runner);

    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_running{false};
    std::mutex m_mutex;
    std::deque<PackWorkerMessage> m_messages;
};

}  // namespace DLC
}  // namespace game
