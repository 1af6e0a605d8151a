#pragma once
// game::DLC::DLCThreadManager: the content-pack worker. The game makes it with
// the pack managers and keeps it in one process-wide shared pointer. Its job
// runs elsewhere (the engine's worker thread, through the session's job
// runner, PackJobRunner.h; its null form starts nothing): it lists the
// server's packs every 30 real seconds, downloads the queued packs one chunk
// after another (PackDownload.h), checks free space, and reports to the main
// loop through a ring of messages; the town reads the messages and the
// finished flag.
//
// Threads: Post, TakeMessage and the flags may be called from any thread; the
// ring is locked on every access, the flags are atomic. The queue and the
// downloader are the job's own.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "game/onlinecore/PackJobRunner.h"
#include "master_libs/Kesto/thread/WorkerThread.h"

namespace game {
namespace DLC {

class DownloadManager;
class Pack;

// One message of the worker: its kind (1 packs left in the queue, 2 and 5
// the network or a request failed, 3 a transfer broke, 4 a request timed
// out, 6 not enough free space for a pack, 7 every pack installed and a
// reload is due) and a value.
struct PackWorkerMessage {
    std::int32_t kind = 0;
    std::int32_t value = 0;
};

// What the game hands the worker; an unset hook answers the default.
struct PackWorkerHooks {
    // The remote content file ("" : nothing is fetched).
    std::string contentUrl;
    // Whether the device has room for this many bytes (unset: yes).
    std::function<bool(std::uint64_t bytes)> hasFreeSpace;
    // Whether the device reaches the network (unset: yes).
    std::function<bool()> isNetworkReachable;
    // Whether the game still exists; the job leaves once it does not (unset: yes).
    std::function<bool()> gameExists;
    // Sleeps between the job's turns (unset: the thread waits, and a stop
    // request ends the wait at once); it ends early once `stopped` answers
    // true, which `wake` tells it to ask again.
    std::function<void(int millis, const std::function<bool()>& stopped)> sleep;
    // Called by a stop request after the stop is set: ends a `sleep` under way.
    std::function<void()> wake;
    // The pause after a turn with nothing to transfer.
    int idleMillis = 100;
    // The job ran its last turn (unset: nothing).
    std::function<void()> ended;
    // The shared file download is ended when a run ends (the game's: tests
    // keep the one they set up).
    bool releaseDownloadAtEnd = false;
};

class DLCThreadManager : public kesto::thread::WorkerJob,
                         public std::enable_shared_from_this<DLCThreadManager> {
public:
    // The ring keeps this many messages; a full ring overwrites the oldest.
    static constexpr std::size_t kMaxMessages = 10;
    // Seconds of the system's clock (PackManager::NowSeconds): the game clock may run faster.
    static constexpr std::uint32_t kListInterval = 30;
    static constexpr std::uint32_t kRetryInterval = 30;

    // Makes a worker and stores it as the process-wide one, replacing an
    // earlier one; the worker is not started.
    static std::shared_ptr<DLCThreadManager> Create(PackWorkerHooks hooks = {});
    static std::shared_ptr<DLCThreadManager>& GetShared();
    // Starts a run of the process-wide worker through `runner`; nothing (and
    // false) when there is no worker, while a run goes on, or when the runner
    // starts none.
    static bool Start(IPackJobRunner& runner);

    explicit DLCThreadManager(PackWorkerHooks hooks = {});
    ~DLCThreadManager() override;

    // The job: runs until stopped or the game is gone (on the worker's thread).
    void Run() override;
    // The engine's worker stops: the run ends at its next turn.
    void Cancel() override { RequestStop(); }

    // Asks a running job to stop at its next step; a pause between turns ends at once.
    void RequestStop();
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
    std::size_t GetMessageCount();

    // The job's side (its thread only).
    // Queues a pack (ascending id); false when it is already queued.
    bool Enqueue(const Pack& pack);
    std::size_t GetQueueLength() const { return m_queue.size(); }
    void PostQueueLength();
    // Event 51903 108587 with the time since the download run started.
    void StartInterruptionTimer();
    bool IsNetworkReachable() const;

private:
    struct Queued {
        std::uint32_t id = 0;
        std::string name;
    };

    bool StartRun(IPackJobRunner& runner);
    void Turn(bool& pending);
    void TryHeadPack(std::uint32_t now, bool& pending);
    // The host's game seconds (a pack's queue time).
    std::uint32_t GameTime() const;
    void Sleep(int millis);

    PackWorkerHooks m_hooks;
    std::unique_ptr<DownloadManager> m_downloader;
    std::deque<Queued> m_queue;
    std::uint32_t m_lastListCheck = 0;
    std::uint32_t m_lastFailedAttempt = 0;

    std::atomic<bool> m_stopRequested{false};
    std::atomic<bool> m_finished{false};
    std::atomic<bool> m_running{false};
    std::mutex m_mutex;
    std::deque<PackWorkerMessage> m_messages;
    // The pause between turns, which a stop request ends.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
};

}  // namespace DLC
}  // namespace game
