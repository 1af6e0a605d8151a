#pragma once
// The quest tables: quests, their tasks, conditions, element rewards and the
// quest givers' looks, one singleton per table keyed by id, made and filled
// by the game's data load.

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CElementRewardEntity.h"
#include "datarecords/entities/gen/CQuestGiverEntity.h"
#include "datarecords/entities/gen/CQuestTemplateEntity.h"
#include "datarecords/entities/types/CConditionTemplateEntity.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"

// "questtemplate.data"
class TQuestTemplateManager : public ContentManager<TQuestTemplateManager, CQuestTemplateEntity> {
    friend class Singleton<TQuestTemplateManager>;
    TQuestTemplateManager() = default;
};

// "tasktemplate.data"
class TTaskTemplateManager : public ContentManager<TTaskTemplateManager, CTaskTemplateEntity> {
    friend class Singleton<TTaskTemplateManager>;
    TTaskTemplateManager() = default;
};

// "conditiontemplate.data"
class TConditionTemplateManager : public ContentManager<TConditionTemplateManager, CConditionTemplateEntity> {
    friend class Singleton<TConditionTemplateManager>;
    TConditionTemplateManager() = default;
};

// "elementreward.data"
class TElementRewardManager : public ContentManager<TElementRewardManager, CElementRewardEntity> {
    friend class Singleton<TElementRewardManager>;
    TElementRewardManager() = default;
};

// "questgiver.data"
class TQuestGiverManager : public ContentManager<TQuestGiverManager, CQuestGiverEntity> {
    friend class Singleton<TQuestGiverManager>;
    TQuestGiverManager() = default;
};
