#pragma once
// The tables of the minigame givers and the lottery's prizes, one singleton
// per table keyed by id (walked in id order), made and filled by the game's
// data load.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CMinigameRewardCategoryEntity.h"
#include "datarecords/entities/gen/CMinigameRewardItemEntity.h"
#include "datarecords/entities/gen/CMinigameWorkerEntity.h"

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
