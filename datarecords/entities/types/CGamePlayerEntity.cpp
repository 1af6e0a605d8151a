/*
 * Keeps the tracking level in step with the player's level.
 */
#include "datarecords/entities/types/CGamePlayerEntity.h"

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TrackingLevel.h"

bool CGamePlayerEntity::SetLevel(int16_t level) {
    // The qualified call reaches the generated setter; an unqualified one would recurse into this
    // override.
    CGamePlayerGenEntity::SetLevel(level);
    if (const CLevelUpEntityManager* levels = CLevelUpEntityManager::GetInstance()) {
        SetTrackingLevelValue(levels->GetLevelTrackingValue(level));
    }
    return true;
}
