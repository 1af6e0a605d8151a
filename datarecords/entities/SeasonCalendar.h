#pragma once
// Seasons as the data tables name them: a season id stands for a range of
// calendar days. The table of seasons installs itself as the calendar's
// ISeasonTable; today's date is the session clock's local day unless a test
// installs its own.

#include <string>
#include <vector>

// A calendar day; Month counts from 0 (January).
struct SCalendarDate {
    int Year = 0;
    int Month = 0;
    int Day = 0;
};

// The local day of the session's clock (a headless run's virtual one too,
// --start-time): the one "today" every reader of the date shares. All zero
// when the clock's reading has no local date.
SCalendarDate SessionLocalDate();

// Whether `day` lies within first..last, both included, comparing year, then
// month, then day.
bool IsDateWithin(const SCalendarDate& day, const SCalendarDate& first, const SCalendarDate& last);

// Where a season id finds its days.
class ISeasonTable {
public:
    virtual ~ISeasonTable() = default;
    // The first and last day of season `id`; false when no season has that id.
    virtual bool FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const = 0;
    // The name of every season whose days include `day`, in id order.
    virtual std::vector<std::string> NamesOfSeasonsOn(const SCalendarDate& /*day*/) const { return {}; }
};

class CSeasonCalendar {
public:
    using TodayFn = SCalendarDate (*)();

    // Installs the season table (not owned); null removes it.
    static void SetSeasonTable(const ISeasonTable* table);
    // Installs the source of today's date; null restores SessionLocalDate.
    static void SetTodaySource(TodayFn today);
    static SCalendarDate Today();
};

// True when no season has the id, otherwise whether today lies within it.
bool IsSeasonActive(int seasonId);

// The names of today's seasons in id order (none without a table).
std::vector<std::string> ActiveSeasonNames();
