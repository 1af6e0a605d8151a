#pragma once
// What the promotion links' tests share: the main loop's turns while an
// answer is on its way.

#include <chrono>
#include <functional>
#include <thread>

#include "app/MainThread.h"

namespace shell_test {

// Runs the main loop's queue, one pass per frame, while `pending` holds (at
// most 10 s); returns the number of passes.
inline int RunLoopUntilAnswered(const std::function<bool()>& pending) {
    int frames = 0;
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (pending() && std::chrono::steady_clock::now() < until) {
        app::MainQueue().RunPending();
        ++frames;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    app::MainQueue().RunPending();
    return frames;
}

}  // namespace shell_test
