#pragma once
// The achievement table ("achievement.data"), keyed by template id, and the
// two searches by which the game finds the achievement an action counts for.

#include <memory>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CAchievementEntity.h"

class CAchievementEntityManager : public ContentManager<CAchievementEntityManager, CAchievementEntity> {
public:
    // Reads an achievement table, keyed by template id.
    int Load(IRecordInput& input);
    // The first achievement in id order whose Target and Kind match; -1 as
    // either wanted value matches any. Null when none matches.
    std::shared_ptr<CAchievementEntity> FindByTargetAndKind(int target, int kind) const;
    // As FindByTargetAndKind, matching ItemId instead of Target.
    std::shared_ptr<CAchievementEntity> FindByItemAndKind(int itemId, int kind) const;

private:
    friend class Singleton<CAchievementEntityManager>;
    CAchievementEntityManager() = default;
};
