/*
 * Loads the level table through the base manager, keyed by id, and picks one level from it by
 * comparing thresholds with a progress value.
 */
#include "datarecords/entities/WormLevelManager.h"

#include <vector>

namespace {

constexpr int kThresholdCap = 10000;

using LevelPtr = std::shared_ptr<CWormLevelEntity>;

// The first level (in the given order) with the greatest Threshold.
LevelPtr Greatest(const std::vector<LevelPtr>& levels) {
    LevelPtr best;
    for (const LevelPtr& level : levels) {
        if (!best || level->GetThreshold() > best->GetThreshold()) best = level;
    }
    return best;
}

}  // namespace

int CWormLevelEntityTemplateManager::Load(IRecordInput& input) {
    return LoadTable(input, [](const CWormLevelEntity& l) { return l.GetId(); });
}

std::shared_ptr<CWormLevelEntity> CWormLevelEntityTemplateManager::SelectLevel(int progress) const {
    std::vector<LevelPtr> all;
    std::vector<LevelPtr> candidates;
    for (const auto& entry : GetItems()) {  // ascending id order
        all.push_back(entry.second);
        // Strictly greater, so a level whose Threshold equals the progress counts as passed. With
        // thresholds 10, 20 and 10000, progress 10 gives the level at 20; progress 20 leaves only
        // 10000 as a candidate, which the loop below skips, so Greatest returns it.
        if (entry.second->GetThreshold() > progress) candidates.push_back(entry.second);
    }
    if (candidates.empty()) {
        LevelPtr top = Greatest(all);
        if (!top) return nullptr;
        candidates.push_back(top);
    }
    LevelPtr chosen;
    for (const LevelPtr& level : candidates) {
        if (level->GetThreshold() >= kThresholdCap) continue;
        if (!chosen || level->GetThreshold() < chosen->GetThreshold()) chosen = level;
    }
    return chosen ? chosen : Greatest(candidates);
}
