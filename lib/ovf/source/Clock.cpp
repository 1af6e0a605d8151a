#include "lib/ovf/source/Clock.h"

#include <sched.h>
#include <time.h>

#include <atomic>

namespace ovf {
namespace {

std::uint64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

struct ClockState {
    std::atomic<TickSource> source{&MonotonicNanoseconds};
    std::atomic<std::uint64_t> ticksPerSecond{1000000000ull};
    std::atomic<bool> hasBase{false};
    std::atomic<std::uint64_t> base{0};
};

ClockState g_clock;

}  // namespace

std::uint64_t GetTicks() {
    const std::uint64_t now = g_clock.source.load()();
    if (!g_clock.hasBase.load()) {
        // Every caller racing on the first call agrees on one base.
        std::uint64_t expected = 0;
        g_clock.base.compare_exchange_strong(expected, now);
        g_clock.hasBase.store(true);
    }
    const std::uint64_t base = g_clock.base.load();
    return now >= base ? now - base : 0;
}

std::uint64_t GetTicksPerSecond() {
    return g_clock.ticksPerSecond.load();
}

std::uint64_t GetMilliseconds() {
    const double seconds = static_cast<double>(GetTicks()) / static_cast<double>(GetTicksPerSecond());
    return static_cast<std::uint64_t>(seconds * 1000.0);
}

void Sleep(int ms) {
    timespec pause{};
    if (ms <= 0) {
        pause.tv_nsec = 1000;
    } else {
        pause.tv_sec = ms / 1000;
        pause.tv_nsec = static_cast<long>(ms % 1000) * 1000000L;
    }
    while (nanosleep(&pause, &pause) != 0) {
    }
}

void Yield() {
    sched_yield();
}

int GetDefaultThreadPriority() {
    return 31;
}

void SetTickSource(TickSource source, std::uint64_t ticksPerSecond) {
    g_clock.source.store(source != nullptr ? source : &MonotonicNanoseconds);
    g_clock.ticksPerSecond.store(source != nullptr && ticksPerSecond != 0 ? ticksPerSecond : 1000000000ull);
    g_clock.hasBase.store(false);
    g_clock.base.store(0);
}

}  // namespace ovf
