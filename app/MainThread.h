#pragma once
// The main loop's queue of work from other threads. The shell's functions
// that any thread may call switch to the main thread through it: the work
// runs when the loop drains the queue (once per frame), or at once when the
// caller is the main thread itself.

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace app {

class MainThreadQueue {
public:
    // The calling thread becomes the main thread and the queue takes work again.
    void BindToCurrentThread();
    bool IsMainThread() const;

    // Runs `work` on the main thread without waiting: at the loop's next
    // drain, also when posted from the main thread. False (and `work`
    // dropped) when the loop has stopped.
    bool Post(std::function<void()> work);
    // Runs `work` on the main thread and returns when it has run. False (and
    // `work` not run) when the loop has stopped, so no caller waits forever.
    bool PostAndWait(std::function<void()> work);
    // Work is waiting for the loop.
    bool HasPending() const;
    // Runs the work queued so far; called by the main loop.
    void RunPending();
    // The loop ends: queued work is dropped and waiting callers are released.
    void Stop();

private:
    struct Item {
        std::function<void()> work;
        bool* done = nullptr;  // set under the lock when the work ran or was dropped
        bool* ran = nullptr;
    };
    mutable std::mutex mMutex;
    std::condition_variable mDone;
    std::deque<Item> mItems;
    std::thread::id mMain;
    bool mStopped = true;
};

// The process's main loop queue.
MainThreadQueue& MainQueue();

}  // namespace app
