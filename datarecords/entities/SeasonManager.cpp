/*
 * Holds the season rows and answers the calendar's questions from them. The constructor installs
 * the object as the calendar's table and the destructor withdraws it; rows are read at each
 * question, so a later load takes effect without installing again.
 */
#include "datarecords/entities/SeasonManager.h"

TSeasonManager::TSeasonManager() {
    CSeasonCalendar::SetSeasonTable(this);
}

TSeasonManager::~TSeasonManager() {
    // The calendar keeps a plain pointer, which would dangle after destruction and be called by
    // the next IsSeasonActive.
    CSeasonCalendar::SetSeasonTable(nullptr);
}

int TSeasonManager::Load(IRecordInput& input) {
    return LoadTable(input, [](const CSeasonTemplateEntity& s) { return s.GetId(); });
}

bool TSeasonManager::FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const {
    const std::shared_ptr<CSeasonTemplateEntity> season = GetItemById(id);
    if (!season) return false;
    first.Year = season->GetStartYear();
    // Months are copied unshifted, so the table's months have to count from 0 to compare correctly
    // with today's date.
    first.Month = season->GetStartMonth();
    first.Day = season->GetStartDay();
    last.Year = season->GetEndYear();
    last.Month = season->GetEndMonth();
    last.Day = season->GetEndDay();
    return true;
}

std::vector<std::string> TSeasonManager::NamesOfSeasonsOn(const SCalendarDate& day) const {
    std::vector<std::string> names;
    for (const auto& [id, season] : GetItems()) {
        SCalendarDate first, last;
        if (season && !season->GetString1().empty() && FindSeason(id, first, last) &&
            IsDateWithin(day, first, last)) {
            names.push_back(season->GetString1());
        }
    }
    return names;
}
