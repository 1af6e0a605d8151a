#pragma once
// CPembThread: a background worker that runs one step of work every period
// on a thread of its own until the step reports the work done or its owner
// asks it to stop. CPembThreadManager holds workers handed to it and, from
// the main loop, deletes those that have finished, looking at most every
// 200 ms of frame time.
//
// Threads: Step and OnStopped run on the worker's thread, everything else on
// the owner's. The stop and finished flags are atomic; a derived class
// guards what its step shares with the main thread itself. A derived class
// whose step uses its own members calls StopAndJoin in its destructor: the
// base destructor stops and joins too, but only after those members are gone.

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

namespace kesto {
namespace thread {
class Thread;
}
}  // namespace kesto

namespace game {

class CPembThread {
public:
    // Waits the period between two steps on the worker's thread, in whole
    // microseconds; the default waits until the period ends or a stop is
    // requested, whichever comes first.
    using Sleeper = std::function<void(std::int64_t microseconds)>;

    // Does not start the thread.
    explicit CPembThread(std::int32_t periodMs, Sleeper sleep = {});
    // Requests a stop and joins a running thread.
    virtual ~CPembThread();
    CPembThread(const CPembThread&) = delete;
    CPembThread& operator=(const CPembThread&) = delete;

    // Clears the stop request and starts the thread; nothing while a thread
    // of this worker exists.
    void Start();
    // The loop ends after its current step; the default wait between steps
    // ends at once.
    void RequestStop();
    // Waits until the thread has ended; nothing when none was started.
    void Join();
    // The work loop has ended (also when a stop came before the first step).
    bool IsFinished() const { return m_finished; }
    std::int32_t GetPeriodMs() const { return m_periodMs; }

protected:
    // One step of work; true when the work is done.
    virtual bool Step() = 0;
    // Once, on the worker's thread, when the loop ends on a stop request.
    virtual void OnStopped() = 0;
    void StopAndJoin();

private:
    static void Run(void* self);
    void Loop();

    std::unique_ptr<kesto::thread::Thread> m_thread;
    std::atomic<bool> m_stopRequested{false};
    // The default wait's wake-up on a stop request.
    std::mutex m_wakeMutex;
    std::condition_variable m_wake;
    std::int32_t m_periodMs;
    std::atomic<bool> m_finished{false};
    Sleeper m_sleep;
};

class CPembThreadManager : public Singleton<CPembThreadManager> {
public:
    static constexpr std::uint32_t kCheckAfterMs = 200;

    // Stops, joins and deletes every worker it holds.
    ~CPembThreadManager() override;

    // Takes `worker` over; it is deleted once finished.
    void Add(std::unique_ptr<CPembThread> worker);
    // Once per update step with its milliseconds: once more than 200 ms
    // have gathered, every finished worker is deleted and the count restarts.
    void Update(std::uint32_t elapsedMs);
    std::size_t GetWorkerCount() const { return m_workers.size(); }

private:
    friend class Singleton<CPembThreadManager>;
    CPembThreadManager() = default;

    std::vector<std::unique_ptr<CPembThread>> m_workers;
    std::uint32_t m_accumulatedMs = 0;
};

}  // namespace game
