/*
 * Carries work from other threads to the one that called BindToCurrentThread, which runs it in
 * RunPending. One mutex guards the queue, the main thread's id and the stop flag. Stop drops
 * waiting work and refuses more until the next bind.
 */
#include "app/MainThread.h"

namespace app {

void MainThreadQueue::BindToCurrentThread() {
    std::lock_guard<std::mutex> lock(mMutex);
    mMain = std::this_thread::get_id();
    mStopped = false;
}

bool MainThreadQueue::IsMainThread() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mMain == std::this_thread::get_id();
}

bool MainThreadQueue::Post(std::function<void()> work) {
    std::lock_guard<std::mutex> lock(mMutex);
    if (mStopped) return false;
    mItems.push_back(Item{std::move(work), nullptr, nullptr});
    return true;
}

bool MainThreadQueue::PostAndWait(std::function<void()> work) {
    // On the main thread waiting would block forever, so the work runs at once, ahead of anything
    // queued.
    if (IsMainThread()) {
        work();
        return true;
    }
    bool done = false;
    bool ran = false;
    std::unique_lock<std::mutex> lock(mMutex);
    if (mStopped) return false;
    mItems.push_back(Item{std::move(work), &done, &ran});
    mDone.wait(lock, [&] { return done; });
    return ran;
}

bool MainThreadQueue::HasPending() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return !mItems.empty();
}

void MainThreadQueue::RunPending() {
    std::deque<Item> items;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        // Work runs outside the lock and may post again; such items wait for the next RunPending.
        items.swap(mItems);
    }
    for (Item& item : items) {
        item.work();
        if (item.done != nullptr) {
            // Both flags live on the waiting thread's stack, so they are written under the lock,
            // before it can return.
            std::lock_guard<std::mutex> lock(mMutex);
            *item.ran = true;
            *item.done = true;
        }
    }
    mDone.notify_all();
}

void MainThreadQueue::Stop() {
    std::deque<Item> dropped;
    {
        std::lock_guard<std::mutex> lock(mMutex);
        mStopped = true;
        mMain = std::thread::id();
        dropped.swap(mItems);
        // Waiters are released with ran still false, so PostAndWait returns false.
        for (Item& item : dropped)
            if (item.done != nullptr) *item.done = true;
    }
    mDone.notify_all();
}

MainThreadQueue& MainQueue() {
    // Never destroyed: a thread may post while the process exits.
    static auto* queue = new MainThreadQueue();
    return *queue;
}

}  // namespace app
