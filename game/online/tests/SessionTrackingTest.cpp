// The sessions file's reader refuses what the game never writes for a
// session, as damage: a start past any clock, seconds played that cannot be.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "game/online/SessionTrackingMgr.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/ByteWriter.h"

namespace {

using game::common::SessionTrackingMgr;

constexpr std::int64_t kNowMs = 1800000000000;  // 2027

std::int64_t FixedNow() {
    return kNowMs;
}

// A file of one session named "a", then the four counters.
std::vector<std::uint8_t> OneSession(std::uint64_t startMs, float seconds) {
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
    constexpr double kYearMs = 365.25 * 24 * 3600 * 1000;
    const std::uint64_t now = static_cast<std::uint64_t>(kNowMs);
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
        SessionTrackingMgr::ResetForTests();
        SessionTrackingMgr tracker(0);
        const std::vector<std::uint8_t> bytes = OneSession(c.startMs, c.seconds);
        EXPECT_EQ(tracker.Load(bytes.data(), bytes.size(), 0), c.loads);
        EXPECT_EQ(tracker.GetSessionCount(), c.loads ? 1u : 0u);
        EXPECT_EQ(SessionTrackingMgr::GetResumeCount(), c.loads ? 7u : 0u);
    }
    SessionTrackingMgr::ResetForTests();
    kesto::SystemImpl::SetTimeSource(nullptr);
}

}  // namespace
