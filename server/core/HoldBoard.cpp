#include "server/core/HoldBoard.h"

#include <algorithm>
#include <chrono>

namespace larkserver {

bool HoldBoard::Hold(const std::function<bool()>& peerGone) {
    auto released = std::make_shared<bool>(false);
    std::unique_lock<std::mutex> hold(m_lock);
    m_held.push_back(released);
    while (!*released && !m_stopping) {
        // The client's side is looked at every 20 ms: a closed one ends the hold.
        m_changed.wait_for(hold, std::chrono::milliseconds(20));
        if (*released || m_stopping) break;
        hold.unlock();
        const bool gone = peerGone();
        hold.lock();
        if (gone) break;
    }
    const bool ok = *released && !m_stopping;
    m_held.erase(std::remove(m_held.begin(), m_held.end(), released), m_held.end());
    return ok;
}

int HoldBoard::Release(int count) {
    int released = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        while (!m_held.empty() && (count < 0 || released < count)) {
            *m_held.front() = true;
            m_held.pop_front();
            ++released;
        }
    }
    m_changed.notify_all();
    return released;
}

int HoldBoard::Held() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_held.size());
}

bool HoldBoard::Sleep(int64_t millis) {
    std::unique_lock<std::mutex> hold(m_lock);
    return !m_changed.wait_for(hold, std::chrono::milliseconds(millis), [&] { return m_stopping; });
}

void HoldBoard::Stop() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_stopping = true;
    }
    m_changed.notify_all();
}

bool HoldBoard::Stopping() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_stopping;
}

}  // namespace larkserver
