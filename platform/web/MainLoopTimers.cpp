#include "platform/web/MainLoopTimers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace platform {

MainLoopTimers::MainLoopTimers(LoopClock clock) : m_clock(std::move(clock)) {}

TimerId MainLoopTimers::Schedule(double interval, bool repeats, std::function<void()> action) {
    const TimerId id = m_next++;
    Timer timer;
    timer.interval = std::isfinite(interval) ? std::max(interval, kShortestInterval) : kShortestInterval;
    timer.due = m_clock() + timer.interval;
    timer.repeats = repeats;
    timer.action = std::move(action);
    m_queue.push(Due{timer.due, m_order++, id});
    m_timers.emplace(id, std::move(timer));
    return id;
}

void MainLoopTimers::Invalidate(TimerId timer) {
    m_timers.erase(timer);
    // Entries of invalidated timers wait in the queue until they are due;
    // a watchdog restarted often would leave many, so they are dropped in bulk.
    if (m_queue.size() <= 2 * m_timers.size() + 64) return;
    std::vector<Due> live;
    live.reserve(m_timers.size());
    for (const auto& [id, kept] : m_timers) live.push_back(Due{kept.due, 0, id});
    // The order of equal due times is kept by the order numbers given anew, in schedule order.
    std::sort(live.begin(), live.end(),
              [](const Due& x, const Due& y) { return x.due != y.due ? x.due < y.due : x.timer < y.timer; });
    for (Due& entry : live) entry.order = m_order++;
    m_queue = decltype(m_queue)(std::greater<Due>(), std::move(live));
}

bool MainLoopTimers::IsValid(TimerId timer) const {
    return m_timers.count(timer) != 0;
}

void MainLoopTimers::Pump() {
    const double now = m_clock();
    // What is due now; timers scheduled by the callbacks are due later.
    std::vector<Due> due;
    while (!m_queue.empty() && m_queue.top().due <= now) {
        due.push_back(m_queue.top());
        m_queue.pop();
    }
    for (const Due& entry : due) {
        auto it = m_timers.find(entry.timer);
        if (it == m_timers.end() || it->second.due != entry.due) continue;
        Timer& timer = it->second;
        if (timer.repeats) {
            // The next fire after now, on the timer's own beat.
            const double missed = std::floor((now - timer.due) / timer.interval) + 1.0;
            timer.due += missed * timer.interval;
            m_queue.push(Due{timer.due, m_order++, entry.timer});
        }
        // The callback may invalidate or schedule timers, this one too: it
        // runs from a copy, and a one-shot timer is gone before it runs.
        std::function<void()> action = timer.repeats ? timer.action : std::move(timer.action);
        if (!timer.repeats) m_timers.erase(it);
        if (action) action();
    }
}

}  // namespace platform
