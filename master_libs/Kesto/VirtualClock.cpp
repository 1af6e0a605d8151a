/*
 * Keeps time as an atomic tick count and feeds it to the system through one global pointer to the
 * installed clock, which the plain function ReadInstalled follows.
 */
#include "master_libs/Kesto/VirtualClock.h"

#include "master_libs/Kesto/System.h"

namespace kesto {

namespace {
// The installed clock; the system's time source is a plain function.
std::atomic<VirtualClock*> g_installed{nullptr};
}  // namespace

VirtualClock::VirtualClock(std::int64_t startMillis) : m_ticks(startMillis * (kTicksPerSecond / 1000)) {}

VirtualClock::~VirtualClock() {
    Uninstall();
}

std::int64_t VirtualClock::NowMillis() const {
    const std::int64_t ticks = m_ticks.load(std::memory_order_acquire);
    constexpr std::int64_t perMilli = kTicksPerSecond / 1000;
    // Rounded down, below zero too.
    return ticks >= 0 ? ticks / perMilli : -((-ticks + perMilli - 1) / perMilli);
}

void VirtualClock::SetNowMillis(std::int64_t millis) {
    m_ticks.store(millis * (kTicksPerSecond / 1000), std::memory_order_release);
}

void VirtualClock::AdvanceTicks(std::int64_t ticks) {
    m_ticks.fetch_add(ticks, std::memory_order_acq_rel);
}

void VirtualClock::AdvanceFrame(int framesPerSecond) {
    // 60 frames per second add 1000 ticks; zero or a negative rate adds nothing.
    if (framesPerSecond > 0) AdvanceTicks(kTicksPerSecond / framesPerSecond);
}

void VirtualClock::Install() {
    // Stored before the time source is switched, so ReadInstalled finds a clock from its first
    // call.
    g_installed.store(this, std::memory_order_release);
    SystemImpl::SetTimeSource(&VirtualClock::ReadInstalled);
}

void VirtualClock::Uninstall() {
    VirtualClock* self = this;
    // Clears the pointer only if it still names this clock, so destroying a replaced clock leaves
    // its successor installed.
    if (g_installed.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel)) {
        SystemImpl::SetTimeSource(nullptr);
    }
}

bool VirtualClock::IsInstalled() const {
    return g_installed.load(std::memory_order_acquire) == this;
}

std::int64_t VirtualClock::ReadInstalled() {
    const VirtualClock* clock = g_installed.load(std::memory_order_acquire);
    return clock != nullptr ? clock->NowMillis() : 0;
}

}  // namespace kesto
