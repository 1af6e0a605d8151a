#pragma once
// Whether the network is reachable, without blocking the caller: each call
// answers what is known and, when no query runs, starts the device's
// reachability query on a short-lived thread. Its answer is collected by
// the call after the one that started it. Callable from any thread.

#include <functional>
#include <mutex>
#include <thread>

namespace ovot {

class ConnectivityProbe {
public:
    // Runs `work` on a new thread kept in `thread`; false when none could be started.
    using ThreadStarter = std::function<bool(std::function<void()> work, std::thread& thread)>;

    // `query` is the blocking reachability query; `start` starts its thread
    // (empty: a std::thread).
    explicit ConnectivityProbe(std::function<bool()> query, ThreadStarter start = {});
    ~ConnectivityProbe();
    ConnectivityProbe(const ConnectivityProbe&) = delete;
    ConnectivityProbe& operator=(const ConnectivityProbe&) = delete;

    // The reachability known now; `fresh` is set when this call collected a
    // new answer.
    bool StartAndGetConnectivity(bool& fresh);
    // A finished query waits to be collected.
    bool HasAnswer();

private:
    enum class Request { kIdle, kRunning, kFinished };

    std::function<bool()> m_query;
    ThreadStarter m_start;
    std::mutex m_mutex;
    bool m_connectivity = false;
    bool m_answer = false;
    Request m_request = Request::kIdle;
    std::thread m_thread;
};

}  // namespace ovot
