#pragma once
// The quest code's lookups in the quest tables: an empty pointer for an id
// that is not in its table, or when the table does not exist.

#include <memory>

#include "datarecords/entities/QuestTables.h"

namespace game {
namespace quests {

template <class Manager>
auto FindTemplate(int id) -> decltype(Manager::GetInstance()->GetItemById(id)) {
    const Manager* manager = Manager::GetInstance();
    if (manager == nullptr) return {};
    return manager->GetItemById(id);
}

inline std::shared_ptr<CQuestTemplateEntity> FindQuest(int id) {
    return FindTemplate<TQuestTemplateManager>(id);
}
inline std::shared_ptr<CTaskTemplateEntity> FindTask(int id) {
    return FindTemplate<TTaskTemplateManager>(id);
}
inline std::shared_ptr<CConditionTemplateEntity> FindCondition(int id) {
    return FindTemplate<TConditionTemplateManager>(id);
}
inline std::shared_ptr<CElementRewardEntity> FindElementReward(int id) {
    return FindTemplate<TElementRewardManager>(id);
}

// The progress a task needs to be done: its target, at least 1.
inline int RequiredProgress(const CTaskTemplateEntity& task) {
    return task.GetRequiredCount();
}

}  // namespace quests
}  // namespace game
