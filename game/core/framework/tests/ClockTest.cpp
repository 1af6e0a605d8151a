/*
 * Drives the game clock, server time, date texts, duration texts and season checks from a wall
 * clock that the tests set by hand. The fixture installs that clock and a fixed time zone, and
 * resets the shared clock state on both sides of a test, so that a mark or server offset does not
 * reach the next one. Small fakes for the config, the server and the season table let a test
 * choose what the code under test is told. Most checks run over tables and print the row's input
 * on failure.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <climits>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <string>
#include <thread>

#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/SeasonManager.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/GameConfigServices.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/onlinecore/ServerTimeClient.h"
#include "master_libs/Kesto/System.h"

namespace {

// Atomic because the request-thread test reads the clock from two threads at once.
std::atomic<int64_t> g_nowMs{0};
int64_t Now() {
    return g_nowMs.load();
}

struct Config : game::IGameConfig {
    uint16_t GetTimeRatio() const override { return ratio; }
    // A plain field, so a table row can change the ratio under a clock that already exists; the
    // clock has to pick up the new value on its next call.
    uint16_t ratio = 1;
};

// A zone with daylight saving and its own offset, set for the test.
class ClockTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* zone = std::getenv("TZ");
        // Remembers whether TZ was set at all, since an unset variable and an empty one are
        // different states and TearDown must restore the right one.
        m_hadZone = zone != nullptr;
        if (m_hadZone) m_zone = zone;
        // Winter time here is UTC-5 and summer time UTC-4, changing in March and November. The C
        // library takes up the new zone at tzset, so that call has to follow setenv.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        tzset();
        kesto::SystemImpl::SetTimeSource(&Now);
        ResetGameClock();
    }
    void TearDown() override {
        ResetGameClock();
        kesto::SystemImpl::SetTimeSource(nullptr);
        // Cleared after each test, though only the season test sets it, so that no later test gets
        // its dates from this fake clock.
        CSeasonCalendar::SetTodaySource(nullptr);
        if (m_hadZone) {
            setenv("TZ", m_zone.c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }
    // Local wall-clock time in the test's zone.
    static void SetLocal(int year, int month, int day, int hour) {
        // The month counts from 0 as in std::tm, while the year is the full one: SetLocal(2013, 0,
        // 7, 12) is noon on 7 January 2013, which is 17:00 UTC.
        std::tm local{};
        local.tm_year = year - 1900;
        local.tm_mon = month;
        local.tm_mday = day;
        local.tm_hour = hour;
        // A negative flag makes mktime work out from the date whether daylight saving applies.
        local.tm_isdst = -1;
        g_nowMs = static_cast<int64_t>(std::mktime(&local)) * 1000;
    }

    Config m_config;
    // Built from m_config, so it must stay declared after it: members are constructed in
    // declaration order.
    game::GameClock m_clock{m_config};
    bool m_hadZone = false;
    std::string m_zone;
};

// Whole seconds are cut before the ratio is applied, while the millisecond form keeps the
// fraction. At 1,700,000,000,500 ms and ratio 60 the first gives 1,700,000,000 * 60 =
// 102,000,000,000, and the second 102,000,000,030,000 ms, which is 30 seconds more.
TEST_F(ClockTest, GameTimeIsWallSecondsTimesTheRatioIn64Bits) {
    const struct {
        int64_t nowMs;
        uint16_t ratio;
        int64_t gameTime;
        double gameTimeMs;
    } cases[] = {
        {0, 1, 0, 0.0},
        {1999, 1, 1, 1999.0},
        {1'700'000'000'500, 1, 1'700'000'000, 1.7000000005e12},
        {1'700'000'000'500, 60, 102'000'000'000, 1.0200000003e14},  // past 32 bits
        {4'300'000'000'000, 1, 4'300'000'000, 4.3e12},              // past 2106
        {10'000, 0, 10, 10000.0},                                   // no ratio: 1
    };
    for (const auto& c : cases) {
        g_nowMs = c.nowMs;
        m_config.ratio = c.ratio;
        EXPECT_EQ(m_clock.GetGameTime(), c.gameTime) << c.nowMs << " x" << c.ratio;
        EXPECT_DOUBLE_EQ(m_clock.GetGameTimeMs(), c.gameTimeMs) << c.nowMs << " x" << c.ratio;
    }
    // The distance between the two extremes fits only in an unsigned 64-bit result; a signed
    // subtraction would overflow.
    EXPECT_EQ(AbsDiff(INT64_MIN, INT64_MAX), UINT64_MAX);
    EXPECT_EQ(AbsDiff(5, -7), 12u);
    EXPECT_EQ(AbsDiff(-7, 5), 12u);
}

TEST_F(ClockTest, AMissingRatioIsReportedOnceAndCountsAsOne) {
    // Built without a config, unlike m_clock, so there is no ratio to ask for.
    game::GameClock clock;
    g_nowMs = 5000;
    testing::internal::CaptureStderr();
    EXPECT_EQ(clock.GetGameTime(), 5);
    EXPECT_EQ(clock.GetGameTime(), 5);
    EXPECT_EQ(clock.GetTimeRatio(), 1u);
    const std::string report = testing::internal::GetCapturedStderr();
    EXPECT_NE(report.find("timeRatio"), std::string::npos);
    // The first and the last occurrence are the same one, so three calls on this clock gave a
    // single report.
    EXPECT_EQ(report.find("timeRatio"), report.rfind("timeRatio"));
    // Captures whatever the null clock prints to keep it out of the test output; its text is not
    // checked.
    testing::internal::CaptureStderr();
    EXPECT_EQ(game::NullGameClock().GetGameTime(), 5);
    testing::internal::GetCapturedStderr();
}

TEST_F(ClockTest, TheMarkCountsMillisecondsInLow32Bits) {
    g_nowMs = 0x1'0000'0010;
    // Has to run before MarkTime, while the mark is still the zero left by the reset.
    EXPECT_EQ(GetTimeSinceMark(), 0x10u);  // no mark yet: the clock's low bits
    EXPECT_EQ(MarkTime(), 0x1'0000'0010);
    g_nowMs = 0x2'0000'0005;  // the low 32 bits wrapped past the mark
    // 0x05 - 0x10 in unsigned 32-bit arithmetic is 0xFFFFFFF5, which is also the true distance, so
    // one wrap of the low bits does no harm.
    EXPECT_EQ(GetTimeSinceMark(), 0xFFFF'FFF5u);
    g_nowMs = 0x1'0000'0110;
    EXPECT_EQ(GetTimeSinceMark(), 0x100u);
}

// A conversion through local time would be 4 hours off for the July row and 5 for the winter ones.
// The July row is midnight, 1372636800, plus 12 * 3600 + 30 * 60 + 15 = 45015.
TEST_F(ClockTest, DateTextsCountSecondsAsUtcInAnyZone) {
    const struct {
        const char* text;
        int64_t seconds;
    } dashed[] = {
        {"1970-01-02 00:00:00", 86400},      {"", 0},
        {"2013-07-01 12:30:15", 1372681815},  // daylight saving in the zone
        {"2013-12-31 23:59:59", 1388534399}, {"2016-02-29 00:00:00", 1456704000},
        {"2040-01-01 00:00:00", 2208988800},  // past 32 bits of seconds
        {"2013-07-01", 1372636800},           // no time: midnight
    };
    for (const auto& c : dashed) EXPECT_EQ(DateTimeTextToSeconds(c.text, '-', ' ', ':'), c.seconds) << c.text;
    EXPECT_EQ(DateTimeTextToSeconds(nullptr, '-', ' ', ':'), 0);
    EXPECT_EQ(DateTextToSeconds("1970 1 2 0 0 0", ' '), 86400);
    EXPECT_EQ(DateTextToSeconds("2013 7 1 12 30 15", ' '), 1372681815);
    // A year too big for an int reads as INT_MAX; wrapping to 32 bits would give 1215752191 and a
    // different date.
    EXPECT_EQ(DateTextToSeconds("99999999999 1 1 0 0 0", ' '),
              DateTextToSeconds("2147483647 1 1 0 0 0", ' '));
}

struct FakeServer : game::IServerTimeClient {
    bool IsInitialized() const override { return initialized; }
    int RequestServerTime(std::atomic<int32_t>& slot, std::function<void()> done) override {
        ++requests;
        slot.store(reply);
        // Runs the callback before returning, so the offset is already settled when
        // RequestServerTime comes back and the test need not wait.
        done();
        return 7;
    }
    bool initialized = true;
    int32_t reply = 0;
    int requests = 0;
};

// The offset is the server's seconds minus the local ones: 1,000,000,100 - 1,000,000,000 = 100.
// Local time stands still here, so a change in the offset can come only from a reply.
TEST_F(ClockTest, TheServerOffsetFollowsEachReplyAndAFailureClearsIt) {
    FakeServer server;
    g_nowMs = 1'000'000'000'000;
    server.reply = 1'000'000'100;
    EXPECT_EQ(RequestServerTime(server, m_clock), 7);
    EXPECT_EQ(GetServerTimeOffset(), 100);
    EXPECT_EQ(GetServerGameTime(m_clock), 1'000'000'100);
    server.reply = -1;  // failed: the offset goes back to 0
    RequestServerTime(server, m_clock);
    EXPECT_EQ(GetServerTimeOffset(), 0);
    // Ten seconds behind the local clock, so the offset becomes -10; a negative offset is valid
    // and is not taken for a failure.
    server.reply = 999'999'990;
    RequestServerTime(server, m_clock);
    EXPECT_EQ(GetServerGameTime(m_clock), 999'999'990);
    server.initialized = false;  // nothing asked: the offset stays
    EXPECT_EQ(RequestServerTime(server, m_clock), 0);
    // Three replies were asked for above; the call on the uninitialized client did not add a
    // fourth.
    EXPECT_EQ(server.requests, 3);
    EXPECT_EQ(GetServerTimeOffset(), -10);
    EXPECT_EQ(RequestServerTime(game::NullServerTimeClient(), m_clock), 0) << "the null form asks nothing";
    EXPECT_EQ(GetServerTimeOffset(), -10);
}

// Replies arrive on one thread while the other reads the server time. A read may see any offset
// from 0 to 200, so only the upper bound is checked for the reads made meanwhile.
TEST_F(ClockTest, TheServerReplyOfARequestThreadReachesTheMainThread) {
    g_nowMs = 1'000'000'000'000;
    std::thread request([this] {
        for (int i = 1; i <= 200; ++i) {
            SetServerTimeSlot(1'000'000'000 + i);
            OnServerTimeReceived(m_clock);
        }
    });
    int64_t seen = 0;
    for (int i = 0; i < 200; ++i) seen = std::max(seen, GetServerGameTime(m_clock));
    request.join();
    // Exact only after the join, when the last reply, 200 seconds ahead, has surely been handled.
    EXPECT_EQ(GetServerGameTime(m_clock), 1'000'000'200);
    EXPECT_LE(seen, 1'000'000'200);
}

TEST_F(ClockTest, ClockAndDurationTexts) {
    // Hours appear only from 3600 seconds on and are not split into days: 90061 is 25 * 3600 + 61.
    // The leading field is not padded.
    const struct {
        uint32_t seconds;
        const char* text;
    } clocks[] = {{0, "0:00"},
                  {59, "0:59"},
                  {61, "1:01"},
                  {3599, "59:59"},
                  {3600, "1:00:00"},
                  {90061, "25:01:01"},
                  {UINT32_MAX, "1193046:28:15"}};
    for (const auto& c : clocks) EXPECT_EQ(FormatClock(c.seconds), c.text) << c.seconds;

    StringMgr texts;
    // Must be loaded before the duration rows: FormatDuration takes no table argument, yet its
    // unit words come from these texts.
    ASSERT_TRUE(texts.LoadFromText(
        "STR_TIME_DAYS#$#days\n#$#STR_TIME_DAY#$#day\n#$#STR_TIME_HOURS#$#hours\n#$#STR_TIME_HOUR#$#hour\n"
        "#$#STR_TIME_MINUTES#$#mins\n#$#STR_TIME_MINUTE#$#min\n"));
    // The value counts seconds when withSeconds is set and minutes otherwise, so 1500 is 1440 +
    // 60, a day and an hour. With units, zero parts are left out, and a plural is followed by the
    // separator but a singular is not, hence "1 day1 hour". Negative values count as zero.
    const struct {
        int32_t value;
        bool withUnits, withSeconds;
        const char* separator;
        const char* text;
    } durations[] = {
        {0, false, true, ":", "00:00:00"},
        {3725, false, true, ":", "01:02:05"},
        {360000, false, true, ":", "100:00:00"},
        {93600, false, true, ":", "26:00:00"},
        {-5, false, true, ":", "00:00:00"},
        {INT_MIN, false, true, ":", "00:00:00"},
        {0, true, false, " ", ""},
        {1500, true, false, " ", "1 day1 hour"},
        {2, true, false, " ", "2 mins "},
        {1, true, false, " ", "1 min"},
        {3 * 1440 + 5 * 60 + 7, true, false, " ", "3 days 5 hours 7 mins "},
        {90, false, false, ":", "00:01:30:"},  // minutes: the days field stays
    };
    for (const auto& c : durations) {
        // Old content shows that the text is replaced, not appended to.
        std::string out = "stale";
        FormatDuration(c.value, out, c.separator, c.withUnits, c.withSeconds);
        EXPECT_EQ(out, c.text) << c.value;
    }
    const struct {
        int32_t value;
        const char* text;
    } parts[] = {{1, "01:"}, {9, "09:"}, {10, "10:"}, {0, "00:"}, {-3, "00:"}, {123, "123:"}};
    for (const auto& c : parts)
        EXPECT_EQ(FormatDurationPart(c.value, false, ":", "STR_TIME_DAYS", "STR_TIME_DAY"), c.text)
            << c.value;
}

// Season 5 runs from 24 December 2012 to 6 January 2013.
struct OneSeason : ISeasonTable {
    bool FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const override {
        if (id != 5) return false;
        // Months count from 0, so 11 is December and the second date's 0 is January.
        first = {2012, 11, 24};
        last = {2013, 0, 6};
        return true;
    }
};

TEST_F(ClockTest, DateRangesAndSeasonsAcrossAYearEndUseTheLocalDate) {
    OneSeason seasons;
    CSeasonCalendar::SetSeasonTable(&seasons);
    // Makes the season check take today from the same fake clock that SetLocal moves.
    CSeasonCalendar::SetTodaySource(&GetLocalCalendarDate);
    // Both ends of a range are inclusive for the whole local day. At 23h on 6 January it is
    // already 04:00 UTC on the 7th, so a UTC date would end the season too early.
    const struct {
        int year, month, day, hour;
        bool inWinter;  // 1 Dec 2012 .. 31 Jan 2013
        bool inSeason;
    } cases[] = {
        {2012, 10, 30, 12, false, false}, {2012, 11, 1, 0, true, false},  {2012, 11, 23, 23, true, false},
        {2012, 11, 24, 0, true, true},    {2012, 11, 31, 23, true, true}, {2013, 0, 1, 0, true, true},
        {2013, 0, 6, 23, true, true},     {2013, 0, 7, 0, true, false},   {2013, 0, 31, 23, true, false},
        {2013, 1, 1, 0, false, false},
    };
    for (const auto& c : cases) {
        SetLocal(c.year, c.month, c.day, c.hour);
        const std::string when = std::to_string(c.year) + "-" + std::to_string(c.month) + "-" +
                                 std::to_string(c.day) + " " + std::to_string(c.hour) + "h";
        EXPECT_EQ(IsDateInRange(2012, 11, 1, 2013, 0, 31), c.inWinter) << when;
        EXPECT_EQ(IsSeasonActive(5), c.inSeason) << when;
        // An id missing from the table counts as active, whatever the date.
        EXPECT_TRUE(IsSeasonActive(4)) << when;  // no such season
        EXPECT_TRUE(IsDateInRange(c.year, c.month, c.day, c.year, c.month, c.day)) << when;
    }
    SetLocal(2013, 0, 7, 12);
    EXPECT_FALSE(IsDateInRange(2013, 0, 1, 2013, 0, 6));  // ended yesterday
    std::tm local{};
    GetLocalDate(local);
    // Noon local time; a UTC reading would give 17.
    EXPECT_EQ(local.tm_hour, 12);
    // The table is a local of this test, so the calendar must let go of it before the test
    // returns.
    CSeasonCalendar::SetSeasonTable(nullptr);
}

}  // namespace
