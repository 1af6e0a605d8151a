#include "lib/ovot/src/SessionClock.h"

#include <limits>

namespace ovot {

namespace {

// Whole seconds of `ms`, rounded up, within the 32-bit range the events carry.
std::int32_t SecondsUp(std::int64_t ms) {
    const std::int64_t seconds = (ms + 999) / 1000;
    if (seconds > std::numeric_limits<std::int32_t>::max()) return std::numeric_limits<std::int32_t>::max();
    if (seconds < 0) return 0;
    return static_cast<std::int32_t>(seconds);
}

std::uint32_t NextSession(std::uint32_t number) {
    return number == 0xFFFFFFFFu ? 1 : number + 1;
}

}  // namespace

std::int32_t SessionClock::SpentInLastSession() const {
    const std::int64_t up = m_values.lastUpTime;
    const std::int64_t start = m_values.lastSessionStart;
    if (up > 0 && start > 0 && up > start) return SecondsUp(up - start);
    return 0;
}

void SessionClock::Start(const std::string& folder, std::int64_t now) {
    if (now < 0) now = 0;
    LoadTimeData(folder, m_values);
    SessionInfo info{m_sessionNr, m_values.lastSessionStart};
    LoadSessionInfo(folder, info);
    m_sessionNr = NextSession(info.sessionNr);
    m_values.lastSessionStart = info.lastSessionStart;
    m_loaded = m_values;
    m_loadedSessionNr = info.sessionNr;

    std::int64_t elapsedSeconds = 0;
    if (now < m_values.lastUpTime) {
        m_launchType = kLaunchAfterReboot;
        m_timeBetweenSessions = SecondsUp(now);
        m_timeSpent = SpentInLastSession();
        elapsedSeconds = now / 1000;
    } else if (m_values.lastUpTime > 0) {
        m_launchType = kLaunchSameBoot;
        const std::int64_t gap = now - m_values.lastUpTime;
        m_timeBetweenSessions = SecondsUp(gap);
        m_timeSpent = SpentInLastSession();
        elapsedSeconds = gap / 1000;
    } else {
        m_launchType = kLaunchFirst;
        m_timeBetweenSessions = 0;
        m_timeSpent = 0;
        m_values.lastSessionStart = 0;
        m_values.lastServerTime = 0;
        m_values.totalDeviceUpTimeDetected = now / 1000;
    }
    if (m_launchType != kLaunchFirst) {
        if (m_values.lastServerTime > 0) m_values.lastServerTime += static_cast<std::int32_t>(elapsedSeconds);
        m_values.totalDeviceUpTimeDetected += elapsedSeconds;
    }
    m_serverTimeAtStart = m_values.lastServerTime;
    m_values.lastUpTime = now;
    m_values.lastSessionStart = now;
    SaveTimeData(folder, m_values);
    SaveSessionInfo(folder, SessionInfo{m_sessionNr, m_values.lastSessionStart});
}

std::int64_t SessionClock::Tick(const std::string& folder, std::int64_t now) {
    std::int64_t elapsed = 0;
    if (now < 0) {
        elapsed = 50;
        now = m_values.lastUpTime + 50;
    } else {
        elapsed = now - m_values.lastUpTime;
    }
    m_remainderMs += elapsed;
    if (m_remainderMs >= 1000) {
        const std::int64_t seconds = m_remainderMs / 1000;
        if (m_values.lastServerTime > 0) m_values.lastServerTime += static_cast<std::int32_t>(seconds);
        m_values.totalDeviceUpTimeDetected += seconds;
        m_saveCounterMs += m_remainderMs;
        m_remainderMs %= 1000;
        if (m_saveCounterMs > 4999) {
            m_values.lastUpTime = now;
            SaveTimeData(folder, m_values);
            m_saveCounterMs = 0;
        }
    }
    m_values.lastUpTime = now;
    return elapsed;
}

void SessionClock::Resume(const std::string& folder, std::int64_t now) {
    m_sessionNr = NextSession(m_sessionNr);
    m_clockCorrection = 0;
    m_serverTimeAtStart = 0;
    m_timeSpent = SpentInLastSession();
    m_values.lastSessionStart = now;
    m_timeBetweenSessions = SecondsUp(Tick(folder, now));
    SaveSessionInfo(folder, SessionInfo{m_sessionNr, m_values.lastSessionStart});
    m_launchType = kLaunchResume;
}

void SessionClock::TakeServerTime(std::int32_t serverTime, std::int32_t previous) {
    m_values.lastServerTime = serverTime;
    m_clockCorrection = previous > 0 ? serverTime - previous : 0;
}

}  // namespace ovot
