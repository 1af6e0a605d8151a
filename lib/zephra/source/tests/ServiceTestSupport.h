#pragma once
// What the service tests share: an HTTP instance for managers, and a ticker that pumps the HTTP instance and
// ticks managers on its own thread (as the client's worker thread does), at a short period.

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "lib/zephra/source/BaseServiceManager.h"
#include "webtools/OvWebTools.h"

namespace zephra_test {

// One HTTP instance without its own pump, trusting `caFile`.
inline zephra::ServiceEnvironment MakeEnvironment(const std::string& caFile) {
    ovwebtools::OvWebTools::CreationSettings settings;
    settings.ownUpdateThread = false;
    zephra::ServiceEnvironment environment;
    environment.web.Initialize(settings);
    environment.connection.caFile = caFile;
    environment.connection.connectTimeoutMs = 5000;
    environment.connection.noProgressTimeoutMs = 10000;
    return environment;
}

// Calls `tick` every `periodMs` on its own thread until destroyed or stopped.
class Ticker {
public:
    Ticker(std::function<void()> tick, int periodMs = 2) : m_tick(std::move(tick)), m_period(periodMs) {
        m_thread = std::thread([this] {
            while (!m_stop.load()) {
                m_tick();
                std::this_thread::sleep_for(std::chrono::milliseconds(m_period));
            }
        });
    }
    ~Ticker() { Stop(); }
    void Stop() {
        m_stop.store(true);
        if (m_thread.joinable()) m_thread.join();
    }

private:
    std::function<void()> m_tick;
    int m_period;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// Waits up to 10 s for `done`.
inline bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

}  // namespace zephra_test
