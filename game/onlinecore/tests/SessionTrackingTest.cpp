// The sessions file: what its reader takes (shorter older files, duplicate
// names) and refuses as damage (a start past any clock, seconds played that
// cannot be), the saved order, and the minutes and play time the counters
// give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/onlinecore/SessionTrackingMgr.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace {

using game::common::SessionTrackingMgr;

// The clock reading that FixedNow gives to the tracker. Start times in the tests are offsets from
// it, so the limits on a start and the start of a newly created session come out the same on
// whatever day the tests run.
constexpr std::int64_t kNowMs = 1800000000000;  // 2027

std::int64_t FixedNow() {
    return kNowMs;
}

// A file of one session named "a", then the four counters.
std::vector<std::uint8_t> OneSession(std::uint64_t startMs, float seconds) {
    // The layout is a session count, then name, start in milliseconds and seconds played for the
    // session, then the counters. All four counters are 7, so a resume count of 7 shows that the
    // load got as far as the last one.
    std::vector<std::uint8_t> bytes;
    kesto::stream::ByteWriter writer(bytes);
    writer.I32(1);
    writer.Text16("a");
    writer.U64(startMs);
    writer.F32(seconds);
    for (int i = 0; i < 4; ++i) writer.U32(7);
    return bytes;
}

TEST(SessionTracking, ASessionTheGameNeverWritesIsDamage) {
    kesto::SystemImpl::SetTimeSource(FixedNow);
    // A year of 365.25 days is 31,557,600,000 ms. The cases at 199 and 201 years lie on either
    // side of a 200-year limit, far enough from it that rounding to float or integer cannot change
    // the result.
    constexpr double kYearMs = 365.25 * 24 * 3600 * 1000;
    const std::uint64_t now = static_cast<std::uint64_t>(kNowMs);
    // For seconds played, 200 years is about 6.31e9, so 199 years (6.28e9) loads and 1e10 is
    // refused. The flipped top bit adds 2^63 ms to the start, far past the limit. NaN needs its
    // own case because each ordered comparison with it is false, so a plain range test can let it
    // through.
    const struct {
        const char* what;
        std::uint64_t startMs;
        float seconds;
        bool loads;
    } cases[] = {
        {"started now, played an hour", now, 3600.0f, true},
        // A clock set back, to 1970 even: the starts it gave before stay.
        {"started 199 years ahead of the clock", now + static_cast<std::uint64_t>(199 * kYearMs), 0.0f, true},
        {"played 199 years", 0, static_cast<float>(199 * kYearMs / 1000), true},
        {"started 201 years ahead of the clock", now + static_cast<std::uint64_t>(201 * kYearMs), 0.0f,
         false},
        {"a start's top bit flipped", now ^ (std::uint64_t{1} << 63), 0.0f, false},
        {"seconds below 0", now, -1.0f, false},
        {"seconds past 200 years", now, 1e10f, false},
        {"seconds not a number", now, std::numeric_limits<float>::quiet_NaN(), false},
        {"seconds infinite", now, std::numeric_limits<float>::infinity(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The resume count is static and outlives the tracker. Without this reset, the 7 left by a
        // case that loads would still be there when a refused case expects 0.
        SessionTrackingMgr::ResetForTests();
        SessionTrackingMgr tracker(0);
        const std::vector<std::uint8_t> bytes = OneSession(c.startMs, c.seconds);
        EXPECT_EQ(tracker.Load(bytes.data(), bytes.size(), 0), c.loads);
        // A refused file must leave nothing behind: no session and no counter, even though the
        // bytes after the bad value are well formed.
        EXPECT_EQ(tracker.GetSessionCount(), c.loads ? 1u : 0u);
        EXPECT_EQ(SessionTrackingMgr::GetResumeCount(), c.loads ? 7u : 0u);
    }
    SessionTrackingMgr::ResetForTests();
    kesto::SystemImpl::SetTimeSource(nullptr);
}

// The four counters at the end of a saved file: launch count, session
// start, play-time mark, resume count.
std::vector<std::uint32_t> Counters(const SessionTrackingMgr& tracker) {
    std::vector<std::uint8_t> bytes;
    tracker.Save(bytes);
    // Four 32-bit counters take 16 bytes, so reading from 16 before the end finds them however
    // many sessions come first.
    kesto::stream::ByteReader reader(bytes.data() + bytes.size() - 16, 16);
    std::vector<std::uint32_t> counters(4);
    for (std::uint32_t& counter : counters) EXPECT_TRUE(reader.U32(counter));
    return counters;
}

struct Session {
    const char* name;
    std::uint64_t startMs;
    float seconds;
};

// A file of `sessions` in the order given, then `counters` (as many as given).
std::vector<std::uint8_t> File(const std::vector<Session>& sessions,
                               const std::vector<std::uint32_t>& counters) {
    // Passing fewer than four counters makes a file that ends early, like the older ones. The
    // bytes also serve as the expected output of Save, so the field order here has to match it
    // exactly.
    std::vector<std::uint8_t> bytes;
    kesto::stream::ByteWriter writer(bytes);
    writer.I32(static_cast<std::int32_t>(sessions.size()));
    for (const Session& session : sessions) {
        writer.Text16(session.name);
        writer.U64(session.startMs);
        writer.F32(session.seconds);
    }
    for (std::uint32_t counter : counters) writer.U32(counter);
    return bytes;
}

class SessionTrackingFile : public ::testing::Test {
protected:
    // The clock is fixed before the reset and before a test builds its tracker, so no tracker in
    // these tests sees the real time.
    void SetUp() override {
        kesto::SystemImpl::SetTimeSource(FixedNow);
        SessionTrackingMgr::ResetForTests();
    }
    void TearDown() override {
        SessionTrackingMgr::ResetForTests();
        kesto::SystemImpl::SetTimeSource(nullptr);
    }
};

TEST_F(SessionTrackingFile, ShorterFilesTakeTheGameTimeForTheMissingCountersAndKeepTheResumeCount) {
    // Each value has its own source: 900 is the time given to Load, 6 the resume count raised
    // beforehand, and 100 the constructor's time, which must not survive. A file with only {4}
    // therefore gives 4, 900, 900, 6, while {4, 300} keeps 300 as the session start and takes 900
    // for the mark alone.
    const struct {
        const char* what;
        std::vector<std::uint32_t> counters;
        std::vector<std::uint32_t> loaded;
    } cases[] = {
        {"ends after the launch count", {4}, {4, 900, 900, 6}},
        {"ends after the session start", {4, 300}, {4, 300, 900, 6}},
        {"ends after the play-time mark", {4, 300, 400}, {4, 300, 400, 6}},
        {"all four", {4, 300, 400, 2}, {4, 300, 400, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SessionTrackingMgr::ResetForTests();
        SessionTrackingMgr tracker(100);
        for (int i = 0; i < 6; ++i) SessionTrackingMgr::IncrementResumeCount();
        const std::vector<std::uint8_t> bytes = File({}, c.counters);
        ASSERT_TRUE(tracker.Load(bytes.data(), bytes.size(), 900));
        EXPECT_EQ(tracker.GetSessionCount(), 0u) << "count 0 loads no session";
        EXPECT_EQ(Counters(tracker), c.loaded);
    }
}

TEST_F(SessionTrackingFile, TheFirstOfTwoSessionsOfOneNameIsKeptAndTheSavedOrderIsByName) {
    const std::uint64_t now = static_cast<std::uint64_t>(kNowMs);
    SessionTrackingMgr tracker(100);
    // The two quest_7 entries differ in start and seconds, so the checks below show which one was
    // kept. The names are also out of order, which lets the save prove that it sorts.
    const std::vector<std::uint8_t> bytes =
        File({{"quest_7", now - 5000, 12.5f}, {"level_3", now - 9000, 3.25f}, {"quest_7", now - 1, 99.0f}},
             {1, 2, 3, 4});
    ASSERT_TRUE(tracker.Load(bytes.data(), bytes.size(), 900));
    ASSERT_EQ(tracker.GetSessionCount(), 2u);
    EXPECT_EQ(tracker.FindSession("quest_7")->GetStartTimeMs(), now - 5000);
    EXPECT_EQ(tracker.FindSession("quest_7")->GetTime(), 12.5f);

    // A session created here starts at the fixed clock, which is why the expected file has now for
    // it. 0.75, 3.25 and 12.5 are exact in binary, so the bytes can be compared directly.
    tracker.GetOrCreateSession("gameplay_session")->AddTime(0.75f);
    std::vector<std::uint8_t> saved;
    tracker.Save(saved);
    EXPECT_EQ(saved, File({{"gameplay_session", now, 0.75f},
                           {"level_3", now - 9000, 3.25f},
                           {"quest_7", now - 5000, 12.5f}},
                          {1, 2, 3, 4}));

    SessionTrackingMgr::ResetForTests();
    // The times 0 and 5 differ from those used before, so equal bytes on the second save can only
    // come from what the file held.
    SessionTrackingMgr reloaded(0);
    ASSERT_TRUE(reloaded.Load(saved.data(), saved.size(), 5));
    std::vector<std::uint8_t> again;
    reloaded.Save(again);
    EXPECT_EQ(again, saved) << "start times and seconds restored exactly";
}

TEST_F(SessionTrackingFile, MinutesSinceTheSessionStartRoundUp) {
    // A start of 0 means no session and gives 0 minutes. Otherwise part of a minute counts as a
    // whole one: 60 seconds give 1, 61 give 2 and 121 give 3. Even 0 seconds after the start
    // counts as minute 1.
    const struct {
        std::uint32_t start;
        std::uint32_t now;
        std::uint32_t minutes;
    } cases[] = {{0, 500, 0},     {1000, 1000, 1}, {1000, 1059, 1}, {1000, 1060, 1},
                 {1000, 1061, 2}, {1000, 1120, 2}, {1000, 1121, 3}};
    for (const auto& c : cases) {
        SessionTrackingMgr::SetSessionStartTime(c.start);
        EXPECT_EQ(SessionTrackingMgr::GetMinutesSinceStart(c.now), c.minutes) << c.start << " " << c.now;
    }
}

TEST_F(SessionTrackingFile, PlayTimeSinceTheLastReadingLeavesOutTheTimeInTheBackground) {
    SessionTrackingMgr tracker(100);  // mark and session start at 100
    // The mark is at 100, so the reading is 160 - 100 = 60. Each reading moves the mark to the
    // time it was given, so repeating it gives 0.
    EXPECT_EQ(SessionTrackingMgr::GetPlaytimeSinceLastCall(160), 60u);
    EXPECT_EQ(SessionTrackingMgr::GetPlaytimeSinceLastCall(160), 0u) << "the mark moved";
    // Played until 200, in the background until 500, played again until 520.
    SessionTrackingMgr::SetSessionStartTime(200);
    // The mark is at 160 and the session start, 200, lies after it, so the reading is 200 - 160 =
    // 40 and not 520 - 160 = 360. The mark then moves to 520, which makes the next reading 530 -
    // 520 = 10.
    EXPECT_EQ(SessionTrackingMgr::GetPlaytimeSinceLastCall(520), 40u) << "up to the trip to the background";
    EXPECT_EQ(SessionTrackingMgr::GetPlaytimeSinceLastCall(530), 10u);
    // Index 2 is the play-time mark, left at 530 by the last reading.
    EXPECT_EQ(Counters(tracker)[2], 530u) << "the mark is saved";
}

}  // namespace
