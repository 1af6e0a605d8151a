#include "datarecords/entities/AchievementManager.h"

namespace {

bool Matches(int wanted, int value) {
    return wanted == -1 || wanted == value;
}

}  // namespace

std::shared_ptr<CAchievementEntity> CAchievementEntityManager::First() const {
    const auto& items = GetItems();
    return items.empty() ? nullptr : items.begin()->second;
}

int CAchievementEntityManager::Load(IRecordInput& input) {
    return LoadTable(input, [](const CAchievementEntity& a) { return a.GetId(); });
}

std::shared_ptr<CAchievementEntity> CAchievementEntityManager::FindByTargetAndKind(int target,
                                                                                   int kind) const {
    if (kind == -1) return First();
    for (const auto& entry : GetItems()) {
        if (Matches(target, entry.second->GetTarget()) && Matches(kind, entry.second->GetKind()))
            return entry.second;
    }
    return nullptr;
}

std::shared_ptr<CAchievementEntity> CAchievementEntityManager::FindByItemAndKind(int itemId, int kind) const {
    if (kind == -1) return First();
    for (const auto& entry : GetItems()) {
        if (Matches(itemId, entry.second->GetItemId()) && Matches(kind, entry.second->GetKind()))
            return entry.second;
    }
    return nullptr;
}
