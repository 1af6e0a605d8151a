/*
 * Loads the reward days and keeps a sorted list of their distinct MinLevel values beside the
 * table. The level lookup reads only that list, so BuildGroups must run again after days are added
 * by another way than Load.
 */
#include "datarecords/entities/DailyRewardsDaysManager.h"

#include <algorithm>

int CDailyRewardsDaysManager::Load(IRecordInput& input) {
    const int count = LoadTable(input, [](const CDailyRewardsDaysTemplateEntity& e) { return e.GetId(); });
    BuildGroups();
    return count;
}

void CDailyRewardsDaysManager::BuildGroups() {
    m_minLevels.clear();
    for (const auto& entry : GetItems()) {
        entry.second->CountRewards();
        m_minLevels.push_back(entry.second->GetMinLevel());
    }
    std::sort(m_minLevels.begin(), m_minLevels.end());
    // unique drops only neighbouring duplicates, so the sort has to come first.
    m_minLevels.erase(std::unique(m_minLevels.begin(), m_minLevels.end()), m_minLevels.end());
}

int CDailyRewardsDaysManager::GetSeriesMinLevel(int playerLevel) const {
    if (m_minLevels.empty()) return 0;
    // Starting from the lowest covers a player below all series. With levels 1, 10 and 20, a
    // player at 15 ends on 10 and one at 0 stays on 1; the last match wins because the list is
    // ascending.
    int series = m_minLevels.front();
    for (int minLevel : m_minLevels) {
        if (minLevel <= playerLevel) series = minLevel;
    }
    return series;
}

std::shared_ptr<CDailyRewardsDaysTemplateEntity> CDailyRewardsDaysManager::FindDay(int seriesMinLevel,
                                                                                   int day) const {
    for (const auto& entry : GetItems()) {
        if (entry.second->GetMinLevel() == seriesMinLevel && entry.second->GetDay() == day)
            return entry.second;
    }
    return nullptr;
}
