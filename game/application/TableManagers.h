/*
 * Defines five singleton managers, each binding one entity type to ContentManager, and gathers the
 * headers of other table managers and entities for code that needs them together. The classes add
 * no data or methods of their own, so their behaviour comes from the base.
 */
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
#include "datarecords/entities/SNSShareMsgManager.h"
#include "datarecords/entities/SoundTables.h"
#include "datarecords/entities/gen/CElementRewardEntity.h"
#include "datarecords/entities/gen/CQuestTemplateEntity.h"
#include "datarecords/entities/gen/CTerrainConditionEntity.h"
#include "datarecords/entities/gen/CTreasureTemplateEntity.h"
#include "datarecords/entities/types/CConditionTemplateEntity.h"
#include "datarecords/entities/types/CEntounterTemplateEntity.h"
#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "datarecords/entities/types/CHelpItemEntity.h"
#include "datarecords/entities/types/CHexaTemplateEntity.h"
#include "datarecords/entities/types/CSpellEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/fonts/LanguageManager.h"

// "treasuretemplate.data"
class TTreasureTemplateManager : public ContentManager<TTreasureTemplateManager, CTreasureTemplateEntity> {
    // Lets the singleton base reach the private constructor below; other code cannot make a second
    // table.
    friend class Singleton<TTreasureTemplateManager>;
    TTreasureTemplateManager() = default;
};

// "spell.data"
class TSpellTemplateManager : public ContentManager<TSpellTemplateManager, CSpellEntity> {
    // The friend line must name this same class, since friendship granted to another manager's
    // Singleton would not open this constructor.
    friend class Singleton<TSpellTemplateManager>;
    TSpellTemplateManager() = default;
};

// "terraincondition.data"
class TTerrainConditionManager : public ContentManager<TTerrainConditionManager, CTerrainConditionEntity> {
    // Passing the class itself as the first template argument gives each manager a base type of
    // its own, and so a separate instance.
    friend class Singleton<TTerrainConditionManager>;
    TTerrainConditionManager() = default;
};

// "freegift.data"
class CFreeGiftManager : public ContentManager<CFreeGiftManager, CFreeGiftEntity> {
    // Friendship is not inherited, so each manager has to repeat this line.
    friend class Singleton<CFreeGiftManager>;
    CFreeGiftManager() = default;
};

// "helpitem.data"
class THelpItemsManager : public ContentManager<THelpItemsManager, CHelpItemEntity> {
    friend class Singleton<THelpItemsManager>;
    // Private because class members are private by default; no access label is needed.
    THelpItemsManager() = default;
};
