#pragma once
// The days of the daily-reward series ("dailyrewardsdaystemplate.data"),
// keyed by Id. A series is the days of one MinLevel; the player's level
// chooses the series, the day count of the daily rewards the day.

#include <memory>
#include <vector>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"

class CDailyRewardsDaysManager
    : public ContentManager<CDailyRewardsDaysManager, CDailyRewardsDaysTemplateEntity> {
public:
    // Reads the table, counts the rewards of every day and collects the
    // distinct MinLevel values. Returns the number of days held.
    int Load(IRecordInput& input);
    // Counts the rewards of every held day and rebuilds the distinct MinLevel
    // values from the whole table (run after the table is loaded).
    void BuildGroups();
    // The distinct MinLevel values of the loaded days, ascending.
    const std::vector<int>& GetMinLevels() const { return m_minLevels; }
    // The series of a player level: the highest MinLevel not above it, or the
    // lowest when all are above it; 0 when no day is loaded.
    int GetSeriesMinLevel(int playerLevel) const;
    // The first day (in id order) of the series with day number `day`, or null.
    std::shared_ptr<CDailyRewardsDaysTemplateEntity> FindDay(int seriesMinLevel, int day) const;

private:
    friend class Singleton<CDailyRewardsDaysManager>;
    CDailyRewardsDaysManager() = default;

    std::vector<int> m_minLevels;
};
