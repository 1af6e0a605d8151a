#pragma once
// The template-table managers that add nothing to ContentManager: one
// singleton per table kind, keyed by the entity's id, made and filled by the
// game's data load. Managers with rules of their own have their own headers.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/EncounterTemplateManager.h"
#include "datarecords/entities/ExpansionPriceManager.h"
#include "datarecords/entities/HexaTemplateManager.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/PetTemplateManagers.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/SoundTables.h"
#include "datarecords/entities/gen/CElementRewardEntity.h"
#include "datarecords/entities/gen/CMiniGameEntity.h"
#include "datarecords/entities/gen/CMiniGameTemplateEntity.h"
#include "datarecords/entities/gen/CQuestTemplateEntity.h"
#include "datarecords/entities/gen/CSNSShareMsgEntity.h"
#include "datarecords/entities/gen/CTerrainConditionEntity.h"
#include "datarecords/entities/gen/CTreasureTemplateEntity.h"
#include "datarecords/entities/gen/CWhackAPerformanceEntity.h"
#include "datarecords/entities/gen/CWormEnemyEntity.h"
#include "datarecords/entities/gen/CWormWaveEntity.h"
#include "datarecords/entities/types/CConditionTemplateEntity.h"
#include "datarecords/entities/types/CEntounterTemplateEntity.h"
#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "datarecords/entities/types/CHelpItemEntity.h"
#include "datarecords/entities/types/CHexaTemplateEntity.h"
#include "datarecords/entities/types/CSpellEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/core/fonts/LanguageManager.h"

// Whack-a-mole performances are keyed by Int1; they have no Id.
template <>
struct TableIdOf<CWhackAPerformanceEntity> {
    static int Get(const CWhackAPerformanceEntity& entity) { return entity.GetInt1(); }
};

// "treasuretemplate.data"
class TTreasureTemplateManager : public ContentManager<TTreasureTemplateManager, CTreasureTemplateEntity> {
    friend class Singleton<TTreasureTemplateManager>;
    TTreasureTemplateManager() = default;
};

// "spell.data"
class TSpellTemplateManager : public ContentManager<TSpellTemplateManager, CSpellEntity> {
    friend class Singleton<TSpellTemplateManager>;
    TSpellTemplateManager() = default;
};

// "terraincondition.data"
class TTerrainConditionManager : public ContentManager<TTerrainConditionManager, CTerrainConditionEntity> {
    friend class Singleton<TTerrainConditionManager>;
    TTerrainConditionManager() = default;
};

// "snssharemsg.data"
class TSNSShareMsgManager : public ContentManager<TSNSShareMsgManager, CSNSShareMsgEntity> {
    friend class Singleton<TSNSShareMsgManager>;
    TSNSShareMsgManager() = default;
};

// "minigametemplate.data"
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
    friend class Singleton<CWormEnemyEntityTemplateManager>;
    CWormEnemyEntityTemplateManager() = default;
};

// "whackaperformance.data", keyed by Int1
class TWhackAPerformanceTemplateManager
    : public ContentManager<TWhackAPerformanceTemplateManager, CWhackAPerformanceEntity> {
    friend class Singleton<TWhackAPerformanceTemplateManager>;
    TWhackAPerformanceTemplateManager() = default;
};

// "freegift.data"
class CFreeGiftManager : public ContentManager<CFreeGiftManager, CFreeGiftEntity> {
    friend class Singleton<CFreeGiftManager>;
    CFreeGiftManager() = default;
};

// "helpitem.data"
class THelpItemsManager : public ContentManager<THelpItemsManager, CHelpItemEntity> {
    friend class Singleton<THelpItemsManager>;
    THelpItemsManager() = default;
};
