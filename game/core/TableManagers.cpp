/*
 * Entity lookups over manager tables: minigame entities are stored under their type but also
 * searched by template id or pointer, and encounters are drawn at random.
 */
#include "game/core/TableManagers.h"

#include <vector>

#include "master_libs/Kesto/core/Random.h"

// The map key is the type, so this walks the entries and returns the first match.
std::shared_ptr<CMiniGameEntity> CMinigameEntityManager::FindByTemplateId(int templateId) const {
    for (const auto& entry : GetItems()) {
        if (entry.second->GetTemplateId() == templateId) return entry.second;
    }
    return nullptr;
}

bool CMinigameEntityManager::AddEntity(const std::shared_ptr<CMiniGameEntity>& entity) {
    return entity != nullptr && Insert(static_cast<int>(entity->GetType()), entity);
}

void CMinigameEntityManager::RemoveEntity(const CMiniGameEntity* entity) {
    Map& table = GetTable();
    for (auto it = table.begin(); it != table.end(); ++it) {
        if (it->second.get() == entity) {
            // Erasing invalidates the iterator, so the loop must end here.
            table.erase(it);
            return;
        }
    }
}

// Copies the shared pointers into a vector because the draw needs an index.
std::shared_ptr<CEntounterTemplateEntity> CEncounterTemplateManager::PickRandomEncounter() const {
    std::vector<std::shared_ptr<CEntounterTemplateEntity>> all;
    for (const auto& entry : GetItems()) all.push_back(entry.second);
    // The caller is not expected to ask an empty table; it then gets none.
    if (all.empty()) return nullptr;
    return all[static_cast<std::size_t>(kesto::core::Random(0, static_cast<int>(all.size())))];
}
