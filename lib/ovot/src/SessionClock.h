#pragma once
// The tracking client's time bookkeeping: the device's up time and the
// server's clock as last seen, the session count, how this launch relates to
// the previous run, and the tick that keeps the clocks running. Every
// difference of up times is taken in 64-bit milliseconds, so days of up time
// within one boot classify as well as minutes. Used on the thread that runs
// the client's start-up, update and resume.

#include <cstdint>
#include <string>

#include "lib/ovot/src/StateFiles.h"

namespace ovot {

inline constexpr std::int32_t kLaunchFirst = 100002;
inline constexpr std::int32_t kLaunchSameBoot = 100003;
inline constexpr std::int32_t kLaunchResume = 100004;
inline constexpr std::int32_t kLaunchAfterReboot = 106370;

class SessionClock {
public:
    // Start-up: reads the two time files of `folder`, counts the session,
    // classifies the launch at up time `now` (ms, -1 or 0 when unreadable),
    // then saves both files with the session starting now.
    void Start(const std::string& folder, std::int64_t now);
    // The tick at up time `now` (-1 when unreadable: counts 50 ms): advances
    // the clocks, saves "aux_file_data.dat" about every five seconds of
    // measured time; the elapsed milliseconds.
    std::int64_t Tick(const std::string& folder, std::int64_t now);
    // A resume after a pause at up time `now` starts a new session.
    void Resume(const std::string& folder, std::int64_t now);

    // The server's clock received: the clock correction against the value
    // before the request (0 when there was none).
    void TakeServerTime(std::int32_t serverTime, std::int32_t previous);

    // What Start read from the files (after the session file's start).
    const TimeValues& Loaded() const { return m_loaded; }
    std::uint32_t LoadedSessionNumber() const { return m_loadedSessionNr; }
    const TimeValues& Values() const { return m_values; }
    std::uint32_t SessionNumber() const { return m_sessionNr; }
    std::int32_t LaunchType() const { return m_launchType; }
    std::int32_t TimeBetweenSessions() const { return m_timeBetweenSessions; }
    std::int32_t TimeSpent() const { return m_timeSpent; }
    std::int32_t ServerTimeAtStart() const { return m_serverTimeAtStart; }
    std::int32_t ClockCorrection() const { return m_clockCorrection; }
    // Markers without time data: the launch is not a first one after all.
    void SetLaunchType(std::int32_t type) { m_launchType = type; }

private:
    std::int32_t SpentInLastSession() const;

    TimeValues m_values;
    TimeValues m_loaded;
    std::uint32_t m_loadedSessionNr = 0;
    std::uint32_t m_sessionNr = 0;
    std::int64_t m_remainderMs = 0;
    std::int64_t m_saveCounterMs = 0;
    std::int32_t m_timeBetweenSessions = 0;
    std::int32_t m_timeSpent = 0;
    std::int32_t m_launchType = kLaunchSameBoot;
    std::int32_t m_serverTimeAtStart = 0;
    std::int32_t m_clockCorrection = 0;
};

}  // namespace ovot
