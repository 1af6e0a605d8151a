#pragma once
// SessionTrackingMgr: the named, timed tracking sessions ("gameplay_session",
// "level_N", "quest_N", ...) and the process-wide counters the tracking events
// report, kept across runs in the file "sessions" in the user folder. The
// game reads the file once at start-up and writes the whole of it whenever it
// saves. Main thread only.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

namespace kesto {
namespace stream {
class ByteReader;
}
}  // namespace kesto

namespace game {
namespace common {

class TrackingSession {
public:
    // Named "_uninitialized_"; started now.
    TrackingSession();
    explicit TrackingSession(const std::string& name);

    // Time 0, start now (wall clock).
    void Start();
    // The name (16-bit length and bytes), the start (ms, u64) and the
    // seconds (f32), little-endian; false when the bytes end first.
    bool Load(kesto::stream::ByteReader& reader);
    void AddTime(float seconds) { m_time += seconds; }

    const std::string& GetName() const { return m_name; }
    std::uint64_t GetStartTimeMs() const { return m_startTimeMs; }
    float GetTime() const { return m_time; }

private:
    friend class SessionTrackingMgr;
    std::string m_name;
    std::uint64_t m_startTimeMs = 0;
    float m_time = 0.0f;
};

class SessionTrackingMgr : public Singleton<SessionTrackingMgr> {
public:
    // `gameTime` (game seconds) starts the play-time mark and the session
    // start when they were never set in this process.
    explicit SessionTrackingMgr(std::uint32_t gameTime = 0);
    ~SessionTrackingMgr() override;

    // The session of that name, or null.
    TrackingSession* FindSession(const std::string& name) const;
    // The session of that name, made (and started) when missing.
    TrackingSession* GetOrCreateSession(const std::string& name);
    std::size_t GetSessionCount() const { return m_sessions.size(); }

    // The file: session count, the sessions in name order (name with a 16-bit
    // length, start ms u64, seconds f32), then launch count, session start,
    // play-time mark and resume count, all little-endian.
    void Save(std::vector<std::uint8_t>& out) const;
    // Adds the sessions of a saved file (a name already held keeps its
    // session) and takes its counters; a file that ends after the launch count
    // or a later counter takes `gameTime` for the missing times and keeps the
    // resume count. False, with nothing added, for damaged bytes: a cut inside
    // a value, bytes after the resume count, or a session the game never
    // writes (a start more than 200 years past the wall clock, seconds played
    // below 0, past 200 years or not finite).
    bool Load(const void* data, std::size_t size, std::uint32_t gameTime);
    // The same from a reader (over a file, so a damaged one of any size is
    // never read whole into memory).
    bool Load(kesto::stream::ByteReader& reader, std::uint32_t gameTime);

    // The game sessions counted since the last level-up: one more at each
    // launch report, saved with the sessions; the level-up popup reports it
    // and sets it back to 0.
    static void SetLaunchCount(std::uint32_t count) { s_launchCount = count; }
    static void IncrementLaunchCount() { ++s_launchCount; }
    static std::uint32_t GetLaunchCount() { return s_launchCount; }
    static void IncrementResumeCount() { ++s_resumeCount; }
    static std::uint32_t GetResumeCount() { return s_resumeCount; }
    static void SetSessionStartTime(std::uint32_t gameSeconds) { s_sessionStartTime = gameSeconds; }
    static std::uint32_t GetSessionStartTime() { return s_sessionStartTime; }
    // Minutes of game time since the session start, rounded up (0 seconds
    // count as one minute); 0 when no start was ever set.
    static std::uint32_t GetMinutesSinceStart(std::uint32_t gameTime);
    // Game seconds played since the previous reading (or the mark's start),
    // `gameTime` the new mark; an interval that spans a trip to the
    // background ends where the game went there.
    static std::uint32_t GetPlaytimeSinceLastCall(std::uint32_t gameTime);

    // Zeroes the process-wide counters, so each test starts clean.
    static void ResetForTests();

private:
    std::map<std::string, std::unique_ptr<TrackingSession>> m_sessions;

    static inline std::uint32_t s_launchCount = 0;
    static inline std::uint32_t s_sessionStartTime = 0;
    static inline std::uint32_t s_lastPlaytimeMark = 0;
    static inline std::uint32_t s_resumeCount = 0;
};

}  // namespace common
}  // namespace game
