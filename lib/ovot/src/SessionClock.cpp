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
    const std::int64_t up = mValues.lastUpTime;
    const std::int64_t start = mValues.lastSessionStart;
    if (up > 0 && start > 0 && up > start) return SecondsUp(up - start);
    return 0;
}

void SessionClock::Start(const std::string& folder, std::int64_t now) {
    if (now < 0) now = 0;
    LoadTimeData(folder, mValues);
    SessionInfo info{mSessionNr, mValues.lastSessionStart};
    LoadSessionInfo(folder, info);
    mSessionNr = NextSession(info.sessionNr);
    mValues.lastSessionStart = info.lastSessionStart;
    mLoaded = mValues;
    mLoadedSessionNr = info.sessionNr;

    std::int64_t elapsedSeconds = 0;
    if (now < mValues.lastUpTime) {
        mLaunchType = kLaunchAfterReboot;
        mTimeBetweenSessions = SecondsUp(now);
        mTimeSpent = SpentInLastSession();
        elapsedSeconds = now / 1000;
    } else if (mValues.lastUpTime > 0) {
        mLaunchType = kLaunchSameBoot;
        const std::int64_t gap = now - mValues.lastUpTime;
        mTimeBetweenSessions = SecondsUp(gap);
        mTimeSpent = SpentInLastSession();
        elapsedSeconds = gap / 1000;
    } else {
        mLaunchType = kLaunchFirst;
        mTimeBetweenSessions = 0;
        mTimeSpent = 0;
        mValues.lastSessionStart = 0;
        mValues.lastServerTime = 0;
        mValues.totalDeviceUpTimeDetected = now / 1000;
    }
    if (mLaunchType != kLaunchFirst) {
        if (mValues.lastServerTime > 0) mValues.lastServerTime += static_cast<std::int32_t>(elapsedSeconds);
        mValues.totalDeviceUpTimeDetected += elapsedSeconds;
    }
    mServerTimeAtStart = mValues.lastServerTime;
    mValues.lastUpTime = now;
    mValues.lastSessionStart = now;
    SaveTimeData(folder, mValues);
    SaveSessionInfo(folder, SessionInfo{mSessionNr, mValues.lastSessionStart});
}

std::int64_t SessionClock::Tick(const std::string& folder, std::int64_t now) {
    std::int64_t elapsed = 0;
    if (now < 0) {
        elapsed = 50;
        now = mValues.lastUpTime + 50;
    } else {
        elapsed = now - mValues.lastUpTime;
    }
    mRemainderMs += elapsed;
    if (mRemainderMs >= 1000) {
        const std::int64_t seconds = mRemainderMs / 1000;
        if (mValues.lastServerTime > 0) mValues.lastServerTime += static_cast<std::int32_t>(seconds);
        mValues.totalDeviceUpTimeDetected += seconds;
        mSaveCounterMs += mRemainderMs;
        mRemainderMs %= 1000;
        if (mSaveCounterMs > 4999) {
            mValues.lastUpTime = now;
            SaveTimeData(folder, mValues);
            mSaveCounterMs = 0;
        }
    }
    mValues.lastUpTime = now;
    return elapsed;
}

void SessionClock::Resume(const std::string& folder, std::int64_t now) {
    mSessionNr = NextSession(mSessionNr);
    mClockCorrection = 0;
    mServerTimeAtStart = 0;
    mTimeSpent = SpentInLastSession();
    mValues.lastSessionStart = now;
    mTimeBetweenSessions = SecondsUp(Tick(folder, now));
    SaveSessionInfo(folder, SessionInfo{mSessionNr, mValues.lastSessionStart});
    mLaunchType = kLaunchResume;
}

void SessionClock::TakeServerTime(std::int32_t serverTime, std::int32_t previous) {
    mValues.lastServerTime = serverTime;
    mClockCorrection = previous > 0 ? serverTime - previous : 0;
}

}  // namespace ovot
