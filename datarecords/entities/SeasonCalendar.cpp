/*
 * Decides which seasons are on by comparing calendar days. The season table and the source of
 * today's date are file-wide pointers shared by all callers; the date source is never null, while
 * the table may be.
 */
#include "datarecords/entities/SeasonCalendar.h"

#include <ctime>

#include "master_libs/Kesto/System.h"

SCalendarDate SessionLocalDate() {
    const std::time_t now = static_cast<std::time_t>(kesto::SystemImpl::CurrentTimeMillis() / 1000);
    std::tm local{};
    if (localtime_r(&now, &local) == nullptr) return SCalendarDate{};
    SCalendarDate date;
    date.Year = local.tm_year + 1900;
    // tm_mon already counts from 0 as SCalendarDate does, so only the year needs an offset.
    date.Month = local.tm_mon;
    date.Day = local.tm_mday;
    return date;
}

namespace {

const ISeasonTable* g_seasons = nullptr;
CSeasonCalendar::TodayFn g_today = &SessionLocalDate;

int Compare(const SCalendarDate& a, const SCalendarDate& b) {
    // The first differing field decides, so 31 January sorts before 1 February although its day is
    // larger.
    if (a.Year != b.Year) return a.Year < b.Year ? -1 : 1;
    if (a.Month != b.Month) return a.Month < b.Month ? -1 : 1;
    if (a.Day != b.Day) return a.Day < b.Day ? -1 : 1;
    return 0;
}

}  // namespace

bool IsDateWithin(const SCalendarDate& day, const SCalendarDate& first, const SCalendarDate& last) {
    // Years count too: a season over New Year needs its last day in the following year, and a
    // range whose last day precedes its first contains no day.
    return Compare(day, first) >= 0 && Compare(day, last) <= 0;
}

void CSeasonCalendar::SetSeasonTable(const ISeasonTable* table) {
    g_seasons = table;
}

void CSeasonCalendar::SetTodaySource(TodayFn today) {
    g_today = today != nullptr ? today : &SessionLocalDate;
}

SCalendarDate CSeasonCalendar::Today() {
    return g_today();
}

bool IsSeasonActive(int seasonId) {
    SCalendarDate first, last;
    // Without a table, or with an unknown id, the season counts as active, so content tied to it
    // is not held back.
    if (g_seasons == nullptr || !g_seasons->FindSeason(seasonId, first, last)) return true;
    return IsDateWithin(CSeasonCalendar::Today(), first, last);
}

std::vector<std::string> ActiveSeasonNames() {
    if (g_seasons == nullptr) return {};
    return g_seasons->NamesOfSeasonsOn(CSeasonCalendar::Today());
}
