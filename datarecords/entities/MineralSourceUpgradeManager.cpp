/*
 * Loads the mine upgrades by record id and finds one by level and mine template with a linear
 * scan, since the key holds neither value.
 */
#include "datarecords/entities/MineralSourceUpgradeManager.h"

int MineralSourceUpgradeDataTemplateManager::Load(IRecordInput& input) {
    return LoadTable(input, [](const CMineralSourceUpgradeEntity& u) { return u.GetId(); });
}

std::shared_ptr<CMineralSourceUpgradeEntity> MineralSourceUpgradeDataTemplateManager::GetUpgradeData(
    int level, int mineTemplateId) const {
    for (const auto& entry : GetItems()) {
        if (entry.second->GetLevel() == level && entry.second->GetMineTemplateId() == mineTemplateId) {
            // Returns shared ownership, so the caller's record stays alive even if the table drops
            // its entry.
            return entry.second;
        }
    }
    return nullptr;
}
