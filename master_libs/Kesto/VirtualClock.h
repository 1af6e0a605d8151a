#pragma once
// A clock that moves only when told to. Installed as the system's time source,
// it is what SystemImpl::CurrentTimeMillis (and so every application's frame
// clock) reads: a headless session advances it by one fixed frame step per
// frame, so it runs as fast as the machine allows and replays to the same
// frames. Time is kept in ticks of 1/60000 s, so steps of 1/60, 1/30 or 1/50 s
// add up without drift.

#include <atomic>
#include <cstdint>

namespace kesto {

class VirtualClock {
public:
    static constexpr std::int64_t kTicksPerSecond = 60000;

    // A clock reading `startMillis`, not installed.
    explicit VirtualClock(std::int64_t startMillis = 0);
    // Uninstalls the clock when it is the installed one.
    ~VirtualClock();
    VirtualClock(const VirtualClock&) = delete;
    VirtualClock& operator=(const VirtualClock&) = delete;

    // Milliseconds, rounded down.
    std::int64_t NowMillis() const;
    void SetNowMillis(std::int64_t millis);
    void AdvanceTicks(std::int64_t ticks);
    // One frame at `framesPerSecond` (a divisor of 60000; others round down).
    void AdvanceFrame(int framesPerSecond = 60);

    // Makes this clock the system's time source, replacing any other, until
    // Uninstall or its destruction. Any thread may read it meanwhile.
    void Install();
    // Gives the system back its wall clock, when this clock is installed.
    void Uninstall();
    bool IsInstalled() const;

private:
    static std::int64_t ReadInstalled();

    std::atomic<std::int64_t> m_ticks;
};

}  // namespace kesto
