#include "webtools/RequestsInFlight.h"

#include <algorithm>

namespace ovwebtools {

std::uint64_t RequestsInFlight::Begin() {
    std::lock_guard<std::mutex> hold(m_lock);
    const std::uint64_t ticket = m_next++;
    m_started.emplace(ticket, Clock::now());
    return ticket;
}

void RequestsInFlight::End(std::uint64_t ticket) {
    if (ticket == 0) return;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        if (m_started.erase(ticket) == 0) return;
    }
    m_changed.notify_all();
}

int RequestsInFlight::Outstanding() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(m_started.size());
}

bool RequestsInFlight::HoldsClock(Clock::time_point now) const {
    std::lock_guard<std::mutex> hold(m_lock);
    return std::any_of(m_started.begin(), m_started.end(),
                       [&](const auto& entry) { return now - entry.second < m_cap; });
}

std::chrono::milliseconds RequestsInFlight::WaitForAnswers() {
    const Clock::time_point start = Clock::now();
    std::unique_lock<std::mutex> hold(m_lock);
    for (;;) {
        // The youngest request's cap is the longest the clock may still be held.
        const Clock::time_point now = Clock::now();
        Clock::time_point until = now;
        for (const auto& entry : m_started) until = std::max(until, entry.second + m_cap);
        if (until <= now) break;
        m_changed.wait_until(hold, until);
    }
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
}

void RequestsInFlight::AwaitFrame(std::chrono::milliseconds patience, const std::function<bool()>& stopped) {
    std::unique_lock<std::mutex> hold(m_lock);
    Stepper& stepper = m_steppers[std::this_thread::get_id()];
    if (stepper.ticket != 0) {
        m_started.erase(stepper.ticket);
        stepper.ticket = 0;
        m_changed.notify_all();
    }
    stepper.waiting = true;
    m_changed.wait_for(hold, patience, [&] { return (stopped && stopped()) || m_frames > stepper.frame; });
    stepper.waiting = false;
    stepper.frame = m_frames;
}

void RequestsInFlight::WakeStopped() {
    // Under the lock: a waiter that has just found itself not stopped is in
    // its wait before the notification.
    { const std::lock_guard<std::mutex> hold(m_lock); }
    m_changed.notify_all();
}

void RequestsInFlight::FrameAdvanced() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        ++m_frames;
        for (auto& [id, stepper] : m_steppers) {
            if (!stepper.waiting || stepper.ticket != 0) continue;
            stepper.ticket = m_next++;
            m_started.emplace(stepper.ticket, Clock::now());
        }
    }
    m_changed.notify_all();
}

void RequestsInFlight::LeaveFrames() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        const auto found = m_steppers.find(std::this_thread::get_id());
        if (found == m_steppers.end()) return;
        if (found->second.ticket != 0) m_started.erase(found->second.ticket);
        m_steppers.erase(found);
    }
    m_changed.notify_all();
}

std::uint64_t RequestsInFlight::Frames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_frames;
}

int RequestsInFlight::WaitingForFrames() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return static_cast<int>(std::count_if(m_steppers.begin(), m_steppers.end(),
                                          [](const auto& entry) { return entry.second.waiting; }));
}

}  // namespace ovwebtools
