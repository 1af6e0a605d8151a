/*
 * Moves one reachability query at a time through idle, running and finished, changing that state
 * under m_mutex. The worker thread leaves its result in m_answer; a later StartAndGetConnectivity
 * call joins the thread, copies the result to m_connectivity and returns to idle without starting
 * another query.
 */
#include "lib/ovot/src/ConnectivityProbe.h"

#include <system_error>
#include <utility>

namespace ovot {

namespace {

bool StartStdThread(std::function<void()> work, std::thread& thread) {
    try {
        thread = std::thread(std::move(work));
    } catch (const std::system_error&) {
        return false;
    }
    return true;
}

}  // namespace

ConnectivityProbe::ConnectivityProbe(std::function<bool()> query, ThreadStarter start)
    : m_query(std::move(query)), m_start(start ? std::move(start) : ThreadStarter(&StartStdThread)) {}

ConnectivityProbe::~ConnectivityProbe() {
    if (m_thread.joinable()) m_thread.join();
}

bool ConnectivityProbe::StartAndGetConnectivity(bool& fresh) {
    fresh = false;
    std::unique_lock<std::mutex> hold(m_mutex);
    if (m_request == Request::kFinished) {
        // Joining under the mutex cannot deadlock: the worker sets kFinished in its last locked
        // section, so it no longer needs the lock.
        if (m_thread.joinable()) m_thread.join();
        m_connectivity = m_answer;
        m_request = Request::kIdle;
        fresh = true;
        return m_connectivity;
    }
    if (m_request == Request::kRunning) return m_connectivity;
    const bool known = m_connectivity;
    m_request = Request::kRunning;
    std::thread thread;
    // Released because the work may run before the starter returns, and it locks m_mutex itself.
    hold.unlock();
    const bool started = m_start(
        [this] {
            const bool reachable = m_query ? m_query() : false;
            std::lock_guard<std::mutex> done(m_mutex);
            m_answer = reachable;
            m_request = Request::kFinished;
        },
        thread);
    hold.lock();
    if (!started) {
        // Back to idle, so the next call tries to start a query again.
        m_request = Request::kIdle;
    } else {
        // Another caller may have collected this query before it was kept
        // here; the thread it left behind has finished.
        if (m_thread.joinable()) m_thread.join();
        m_thread = std::move(thread);
    }
    return known;
}

bool ConnectivityProbe::HasAnswer() {
    std::lock_guard<std::mutex> hold(m_mutex);
    return m_request == Request::kFinished;
}

}  // namespace ovot
