#pragma once
// What the request pool takes from outside: its worker threads (the web
// tools' by default; tests refuse starts through another factory, the
// benchmark runs every entry on one long-lived thread), its pause, the
// client's dispatchers and the client's cancel-all.

#include <functional>
#include <memory>

namespace ovwebtools {
class RequestsInFlight;
}

namespace zephra {

class PoolThread {
public:
    enum State : int {
        kReady = 1,    // not started, or its entry function has returned
        kRunning = 2,  // started, entry function not yet returned
        kFailed = 3,   // could not be set up or started: the entry never ran
    };

    virtual ~PoolThread() = default;
    // Priority levels 0 (lowest) to 4; 2 is the platform's default.
    virtual void Start(int priority) = 0;
    virtual int GetState() const = 0;
    // Waits for the entry function to return; nothing for a thread never started.
    virtual void Join() = 0;
};

using PoolThreadEntry = void (*)(void* first, void* second);
// Makes a thread that calls entry(first, second) once started; null counts
// as a thread that failed.
using ThreadFactory = std::function<std::unique_ptr<PoolThread>(PoolThreadEntry entry, void* first,
                                                                void* second, const char* name)>;

// The default factory: threads of the web tools.
std::unique_ptr<PoolThread> MakeWebToolsThread(PoolThreadEntry entry, void* first, void* second,
                                               const char* name);

struct AsyncRequestImpl;
class ZephraRequest;

struct PoolHooks {
    // Run a queued request on its worker thread and own it: run the
    // operation, complete the request (its callback) and delete it. The
    // defaults answer -100000 (no such operation).
    std::function<void(ZephraRequest* request)> runRequest;
    std::function<void(AsyncRequestImpl* task)> runTask;
    // The client's cancel-all, which cancels running requests through their
    // services; CancelAllAndWait calls it while requests still run.
    std::function<void()> cancelAll;
    ThreadFactory makeThread;
    // The pool's clock: its pause between passes while it waits for threads.
    std::function<void(unsigned milliseconds)> sleep;
    // The program's count of outstanding requests: each queued request or
    // task holds a ticket until it was answered (its callback ran) or
    // cancelled, across every HTTP exchange it makes. Null: none.
    ovwebtools::RequestsInFlight* inFlight = nullptr;

    // Hooks with every empty member given its default.
    static PoolHooks WithDefaults(PoolHooks hooks);
};

}  // namespace zephra
