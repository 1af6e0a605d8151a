#pragma once
// The whack-a-worm level table ("wormlevel.data"), keyed by level id, and the
// choice of the level a game plays from the minigame's stored progress.

#include <memory>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CWormLevelEntity.h"

class CWormLevelEntityTemplateManager
    : public ContentManager<CWormLevelEntityTemplateManager, CWormLevelEntity> {
public:
    // Reads a level table, keyed by Id.
    int Load(IRecordInput& input);
    // The level to play at `progress`: of the levels whose Threshold is above
    // it (or, when there is none, the one with the greatest Threshold), the
    // one with the smallest Threshold below 10000, else the one with the
    // greatest. Ties go to the smaller id. Null when no level is loaded.
    std::shared_ptr<CWormLevelEntity> SelectLevel(int progress) const;

private:
    friend class Singleton<CWormLevelEntityTemplateManager>;
    CWormLevelEntityTemplateManager() = default;
};
