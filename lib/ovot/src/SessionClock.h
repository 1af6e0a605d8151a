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
    const TimeValues& Loaded() const { return mLoaded; }
    std::uint32_t LoadedSessionNumber() const { return mLoadedSessionNr; }
    const TimeValues& Values() const { return mValues; }
    std::uint32_t SessionNumber() const { return mSessionNr; }
    std::int32_t LaunchType() const { return mLaunchType; }
    std::int32_t TimeBetweenSessions() const { return mTimeBetweenSessions; }
    std::int32_t TimeSpent() const { return mTimeSpent; }
    std::int32_t ServerTimeAtStart() const { return mServerTimeAtStart; }
    std::int32_t ClockCorrection() const { return mClockCorrection; }
    // Markers without time data: the launch is not a first one after all.
    void SetLaunchType(std::int32_t type) { mLaunchType = type; }

private:
    std::int32_t SpentInLastSession() const;

    TimeValues mValues;
    TimeValues mLoaded;
    std::uint32_t mLoadedSessionNr = 0;
    std::uint32_t mSessionNr = 0;
    std::int64_t mRemainderMs = 0;
    std::int64_t mSaveCounterMs = 0;
    std::int32_t mTimeBetweenSessions = 0;
    std::int32_t mTimeSpent = 0;
    std::int32_t mLaunchType = kLaunchSameBoot;
    std::int32_t mServerTimeAtStart = 0;
    std::int32_t mClockCorrection = 0;
};

}  // namespace ovot
