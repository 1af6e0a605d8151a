/*
 * Answers questions about player levels by scanning the table for a row's Level, because rows are
 * keyed by Id and the two may differ. The row count stands in for the highest level, so the
 * experience lookups rely on levels running from 1 to that count without gaps; FindMissingLevels
 * lists the breaches.
 */
#include "datarecords/entities/LevelUpEntityManager.h"

const CLevelUpInfoEntity* CLevelUpEntityManager::GetLevelEntry(int level) const {
    for (const auto& entry : GetItems()) {
        if (entry.second->GetLevel() == level) return entry.second.get();
    }
    return nullptr;
}

int CLevelUpEntityManager::GetLevelTrackingValue(int level) const {
    const CLevelUpInfoEntity* row = GetLevelEntry(level);
    return row != nullptr ? row->GetTrackingLevel() : -1;
}

int CLevelUpEntityManager::GetEnergyCap(int level) const {
    const CLevelUpInfoEntity* best = nullptr;
    for (const auto& entry : GetItems()) {
        const CLevelUpInfoEntity& row = *entry.second;
        // A row without a positive cap is passed over, so its level inherits from below: with caps
        // 10, 0 and 15 at levels 1 to 3, level 2 gets 10.
        if (row.GetLevel() > level || row.GetMaxEnergy() <= 0) continue;
        if (best == nullptr || row.GetLevel() > best->GetLevel()) best = &row;
    }
    return best != nullptr ? best->GetMaxEnergy() : kDefaultEnergyCap;
}

int CLevelUpEntityManager::GetXpRequired(int level) const {
    if (level < 1) return 0;
    if (level > GetLevelCount()) return -1;
    const CLevelUpInfoEntity* row = GetLevelEntry(level);
    return row != nullptr ? row->GetXpRequired() : -1;
}

int CLevelUpEntityManager::GetXpForNextLevel(int level) const {
    // The clamp keeps the top level from asking for a row past the end: with 50 rows, level 49
    // asks for 50 and level 50 for itself, not for 51, which would give -1.
    return GetXpRequired(level >= GetLevelCount() ? level : level + 1);
}

std::vector<int> CLevelUpEntityManager::FindMissingLevels() const {
    std::vector<int> missing;
    for (int level = 1; level <= GetLevelCount(); ++level) {
        if (GetLevelEntry(level) == nullptr) missing.push_back(level);
    }
    return missing;
}
