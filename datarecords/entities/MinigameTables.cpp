/*
 * Looks up running minigames and worm enemies by walking their tables, as the searched values are
 * not the keys. Running games are held under their type code, so there is at most one per type.
 */
#include "datarecords/entities/MinigameTables.h"

std::shared_ptr<CMiniGameEntity> CMinigameEntityManager::FindByTemplateId(int templateId) const {
    for (const auto& entry : GetItems()) {
        if (entry.second->GetTemplateId() == templateId) return entry.second;
    }
    return nullptr;
}

bool CMinigameEntityManager::AddEntity(const std::shared_ptr<CMiniGameEntity>& entity) {
    // The null test must come first, because the key is read through the pointer.
    return entity != nullptr && Insert(static_cast<int>(entity->GetType()), entity);
}

void CMinigameEntityManager::RemoveEntity(const CMiniGameEntity* entity) {
    Map& table = GetTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        // Matches the object rather than its type code, so a game that AddEntity refused cannot
        // remove the one holding that code.
        if (it->second.get() == entity) {
            table.erase(it);
            return;
        }
    }
}

void CWormEnemyEntityTemplateManager::GetEnemiesOfKind(std::vector<Enemy>& out, int kind) const {
    for (const auto& entry : GetItems()) {  // ascending id order
        if (entry.second->GetKind() == kind) out.push_back(entry.second);
    }
}
