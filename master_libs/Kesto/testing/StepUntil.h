#pragma once
// The wait of tests that drive a pump themselves: runs `step`, 2 ms apart,
// until `done` answers true. A guard against a hang, not a measurement.

#include <chrono>
#include <functional>
#include <thread>

namespace kesto_test {

// False when `done` still answers false after `seconds`.
inline bool StepUntil(const std::function<void()>& step, const std::function<bool()>& done,
                      int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace kesto_test
