#pragma once
// The minigames' template tables and the running minigames: the whack-a-worm
// waves, enemies and performance ratings, the minigame givers and the
// lottery's prizes (walked in id order), and the minigame entities (one per
// running game, under its type code), read by the minigames themselves.

#include <memory>
#include <vector>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CMiniGameEntity.h"
#include "datarecords/entities/gen/CMiniGameTemplateEntity.h"
#include "datarecords/entities/gen/CMinigameRewardCategoryEntity.h"
#include "datarecords/entities/gen/CMinigameRewardItemEntity.h"
#include "datarecords/entities/gen/CMinigameWorkerEntity.h"
#include "datarecords/entities/gen/CWhackAPerformanceEntity.h"
#include "datarecords/entities/gen/CWormEnemyEntity.h"
#include "datarecords/entities/gen/CWormWaveEntity.h"

// Whack-a-worm performances are keyed by Int1; they have no Id.
template <>
struct TableIdOf<CWhackAPerformanceEntity> {
    static int Get(const CWhackAPerformanceEntity& entity) { return entity.GetInt1(); }
};

// "minigametemplate.data": the minigames the town's buildings offer.
class CMinigameManager : public ContentManager<CMinigameManager, CMiniGameTemplateEntity> {
    friend class Singleton<CMinigameManager>;
    CMinigameManager() = default;
};

// "minigameentity.data"
class CMinigameEntityManager : public ContentManager<CMinigameEntityManager, CMiniGameEntity> {
public:
    // The first minigame, in table order, hosted by the building template;
    // null when none.
    std::shared_ptr<CMiniGameEntity> FindByTemplateId(int templateId) const;
    // Adds a running game under its type code; a taken code keeps its entry
    // (false). The game removes itself with RemoveEntity when it ends.
    bool AddEntity(const std::shared_ptr<CMiniGameEntity>& entity);
    // Erases the first entry, in key order, that holds `entity`.
    void RemoveEntity(const CMiniGameEntity* entity);
    // The town map calls it after saving the town; there is nothing to do.
    void OnTownSaved() {}

private:
    friend class Singleton<CMinigameEntityManager>;
    CMinigameEntityManager() = default;
};

// "wormwave.data"
class TWormWaveTemplateManager : public ContentManager<TWormWaveTemplateManager, CWormWaveEntity> {
    friend class Singleton<TWormWaveTemplateManager>;
    TWormWaveTemplateManager() = default;
};

// "wormenemy.data"
class CWormEnemyEntityTemplateManager
    : public ContentManager<CWormEnemyEntityTemplateManager, CWormEnemyEntity> {
public:
    using Enemy = std::shared_ptr<CWormEnemyEntity>;
    // Appends, in id order, every enemy of the kind.
    void GetEnemiesOfKind(std::vector<Enemy>& out, int kind) const;

private:
    friend class Singleton<CWormEnemyEntityTemplateManager>;
    CWormEnemyEntityTemplateManager() = default;
};

// "whackaperformance.data", keyed by Int1
class TWhackAPerformanceTemplateManager
    : public ContentManager<TWhackAPerformanceTemplateManager, CWhackAPerformanceEntity> {
    friend class Singleton<TWhackAPerformanceTemplateManager>;
    TWhackAPerformanceTemplateManager() = default;
};

// "minigameworker.data"
class TMinigameWorkerManager : public ContentManager<TMinigameWorkerManager, CMinigameWorkerEntity> {
    friend class Singleton<TMinigameWorkerManager>;
    TMinigameWorkerManager() = default;
};

// "minigamerewardcategory.data"
class TMinigameRewardCategoryManager
    : public ContentManager<TMinigameRewardCategoryManager, CMinigameRewardCategoryEntity> {
    friend class Singleton<TMinigameRewardCategoryManager>;
    TMinigameRewardCategoryManager() = default;
};

// "minigamerewarditem.data"
class TMinigameRewardItemManager
    : public ContentManager<TMinigameRewardItemManager, CMinigameRewardItemEntity> {
    friend class Singleton<TMinigameRewardItemManager>;
    TMinigameRewardItemManager() = default;
};
