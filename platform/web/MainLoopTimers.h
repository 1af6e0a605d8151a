#pragma once
// One-shot and repeating timers run by the main loop: Pump (once a display
// refresh) runs the timers due by the clock's reading, in due order (those
// due at the same time in the order they were scheduled). A repeating timer
// that missed fires runs once and then keeps its period from its first due
// time. A timer invalidated inside its own callback never fires again; one
// scheduled inside a callback waits for a later pump. The clock is the
// game's virtual clock headless, the wall clock otherwise, one a test moves
// by hand. Main thread only.

#include <cstdint>
#include <functional>
#include <queue>
#include <unordered_map>
#include <vector>

namespace platform {

// Seconds on the main loop's clock.
using LoopClock = std::function<double()>;

using TimerId = std::uint64_t;

class MainLoopTimers {
public:
    static constexpr double kShortestInterval = 0.001;

    explicit MainLoopTimers(LoopClock clock);

    // A timer due `interval` seconds from now (at least 0.001 s), again every
    // `interval` when it repeats. Its id, never 0.
    TimerId Schedule(double interval, bool repeats, std::function<void()> action);
    void Invalidate(TimerId timer);
    bool IsValid(TimerId timer) const;
    // Runs what is due.
    void Pump();
    std::size_t Pending() const { return m_timers.size(); }
    double Now() const { return m_clock(); }

private:
    struct Timer {
        double interval = 0.0;
        double due = 0.0;
        bool repeats = false;
        std::function<void()> action;
    };
    struct Due {
        double due;
        std::uint64_t order;
        TimerId timer;
        bool operator>(const Due& other) const {
            return due != other.due ? due > other.due : order > other.order;
        }
    };

    LoopClock m_clock;
    std::unordered_map<TimerId, Timer> m_timers;
    // The due times; an entry whose timer is gone or due at another time is skipped.
    std::priority_queue<Due, std::vector<Due>, std::greater<Due>> m_queue;
    TimerId m_next = 1;
    std::uint64_t m_order = 0;
};

}  // namespace platform
