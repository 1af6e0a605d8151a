// The content-pack list file and the pack predicates.

#include <gtest/gtest.h>

#include <ctime>

#include "datarecords/entities/SeasonCalendar.h"
#include "game/online/PackList.h"
#include "game/online/PackManager.h"
#include "game/online/testing/PackTestSupport.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackDate;

// The two packs differ from what MakePack gives by default, so a field dropped or misread on the
// way shows up: an end date of 2031-12-24 in place of 2100-1-1, a negative id, a version with all
// 32 bits set, and a cleared enabled flag.
std::vector<Pack> SamplePacks() {
    Pack winter = packtest::MakePack("winter", 7, 3, 0);
    winter.endDate = PackDate{2031, 12, 24};
    Pack lang = packtest::MakePack("lang_fr", -2, 0xFFFFFFFFu, Pack::kLanguage);
    lang.enabled = false;
    return {winter, lang};
}

// Reading is all or nothing: a list that is too short, too long or wrongly marked gives false,
// never the packs that could still be read.
TEST(PackListTest, AListReadsBackAsWrittenAndAnyDamageGivesNoPacks) {
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(game::DLC::WritePackList(SamplePacks(), bytes));
    std::vector<Pack> packs;
    ASSERT_TRUE(game::DLC::ReadPackList(bytes, packs));
    ASSERT_EQ(packs.size(), 2u);
    EXPECT_EQ(packs[0].name, "winter");
    EXPECT_EQ(packs[0].version, 3u);
    EXPECT_EQ(packs[0].endDate.day, 24);
    EXPECT_TRUE(packs[0].installed && packs[0].enabled);
    EXPECT_EQ(packs[1].id, -2);
    EXPECT_EQ(packs[1].version, 0xFFFFFFFFu);
    EXPECT_FALSE(packs[1].enabled);

    // Every cut, a byte too many, a bad mark and a count past the bytes.
    for (size_t size = 0; size < bytes.size(); ++size) {
        // The output starts with a pack in it, so the check below tells a reader that empties it
        // on failure from one that leaves old packs standing.
        std::vector<Pack> cut{packtest::MakePack("stale", 1, 1, 0)};
        EXPECT_FALSE(game::DLC::ReadPackList(std::vector<uint8_t>(bytes.begin(), bytes.begin() + size), cut))
            << size;
        EXPECT_TRUE(cut.empty());
    }
    std::vector<uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(game::DLC::ReadPackList(longer, packs));
    std::vector<uint8_t> marked = bytes;
    marked[0] = 'X';
    EXPECT_FALSE(game::DLC::ReadPackList(marked, packs));
    std::vector<uint8_t> counted = bytes;
    // The count of 2 sits in the four bytes from offset 8. Read low byte first it becomes
    // 0x7F0000FF, still positive as a signed number, so a check for negative counts alone would
    // not refuse it.
    counted[8] = 0xFF;
    counted[11] = 0x7F;
    EXPECT_FALSE(game::DLC::ReadPackList(counted, packs));

    // What the list cannot hold is refused on writing.
    Pack unnamed = packtest::MakePack("", 1, 1, 0);
    EXPECT_FALSE(game::DLC::WritePackList({unnamed}, bytes));
    // The rest of the pack is valid, so the refusal can only come from the month.
    Pack badDate = packtest::MakePack("x", 1, 1, 0);
    badDate.endDate.month = 13;
    EXPECT_FALSE(game::DLC::WritePackList({badDate}, bytes));
}

// The end date is the first day a pack no longer counts. The dates also need a comparison by year,
// then month, then day: 2028-1-1 has a smaller month and day than 2027-03-15 yet is later, and
// 2027-2-28 has a larger day yet is earlier.
TEST(PackListTest, APackIsValidInstalledEnabledAndBeforeItsEndDate) {
    Pack::SetTodaySource(&packtest::FixedToday);  // 2027-03-15
    struct Case {
        PackDate end;
        bool installed, enabled, valid;
    } cases[] = {
        {{2027, 3, 16}, true, true, true},  {{2027, 3, 15}, true, true, false},  // its end date: no longer
        {{2027, 3, 14}, true, true, false}, {{2028, 1, 1}, true, true, true},
        {{2027, 2, 28}, true, true, false}, {{2027, 4, 1}, false, true, false},
        {{2027, 4, 1}, true, false, false},
    };
    for (const Case& c : cases) {
        Pack pack = packtest::MakePack("p", 1, 1, 0);
        pack.endDate = c.end;
        pack.installed = c.installed;
        pack.enabled = c.enabled;
        EXPECT_EQ(pack.IsValid(), c.valid) << c.end.year << "-" << c.end.month << "-" << c.end.day;
    }
    // The source is shared by the whole process; left in place it would fix the date for the next
    // test, which expects Pack::Today() to follow the session clock.
    Pack::SetTodaySource(nullptr);
}

// Pack expiry and the seasons read "today" from the session's clock (a
// headless run's virtual clock, --start-time), never from the host's date.
std::int64_t g_sessionMillis = 0;
// Reads the global on each call, so the test moves the clock without setting the source again.
std::int64_t SessionClock() {
    return g_sessionMillis;
}

// The expected day comes from localtime_r, not from the dates in the comment, so the test holds in
// every time zone, even where noon UTC is already the next day.
TEST(PackListTest, TodayIsTheSessionClocksLocalDay) {
    kesto::SystemImpl::SetTimeSource(&SessionClock);
    for (const std::int64_t millis :
         {1940932800000LL, 1330516800000LL}) {  // noon UTC, 2031-07-04 and 2012-02-29
        g_sessionMillis = millis;
        const std::time_t seconds = static_cast<std::time_t>(millis / 1000);
        std::tm local{};
        localtime_r(&seconds, &local);
        const PackDate pack = Pack::Today();
        EXPECT_EQ(pack.year, local.tm_year + 1900) << millis;
        EXPECT_EQ(pack.month, local.tm_mon + 1) << millis;
        EXPECT_EQ(pack.day, local.tm_mday) << millis;
        const SCalendarDate season = CSeasonCalendar::Today();
        EXPECT_EQ(season.Year, local.tm_year + 1900) << millis;
        // Season months count from 0 and pack months from 1: July is 6 here and 7 above.
        EXPECT_EQ(season.Month, local.tm_mon) << millis;
        EXPECT_EQ(season.Day, local.tm_mday) << millis;
    }
    kesto::SystemImpl::SetTimeSource(nullptr);
}

}  // namespace
