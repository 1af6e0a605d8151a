#include "datarecords/entities/types/CGamePlayerEntity.h"

#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/TrackingLevel.h"

bool CGamePlayerEntity::SetLevel(int16_t level) {
    CGamePlayerGenEntity::SetLevel(level);
    const CLevelUpEntityManager& levels = CLevelUpEntityManager::GetInstance();
    if (!levels.GetItems().empty()) SetTrackingLevelValue(levels.GetLevelThreshold(level));
    return true;
}
