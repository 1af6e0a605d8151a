#pragma once
// The crystal mine's upgrade table as data/tables/mineralsourceupgrade.json
// ships it, made into the table's manager for the tests of the mine upgrade
// window and state.

#include <memory>

#include "datarecords/entities/MineralSourceUpgradeManager.h"

namespace game::harness {

constexpr int kCrystalMine = 3201;

struct MineUpgradeLevel {
    int level, coins, rubies, deliveries, requirement;
};
constexpr MineUpgradeLevel kCrystalMineLevels[3] = {
    {0, 0, 0, 40, 1}, {1, 1000, 5, 100, 8}, {2, 4000, 12, 250, 12}};

// Creates the manager and fills it with the crystal mine's levels, each
// with room for 100 deliveries a load.
inline void MakeCrystalMineUpgradeTable() {
    auto* table = MineralSourceUpgradeDataTemplateManager::CreateInstance();
    for (const MineUpgradeLevel& level : kCrystalMineLevels) {
        auto data = std::make_shared<CMineralSourceUpgradeEntity>();
        data->SetId(level.level + 1);
        data->SetMineTemplateId(kCrystalMine);
        data->SetLevel(level.level);
        data->SetUpgradePrice(level.coins);
        data->SetAlternativeUpgradePrice(level.rubies);
        data->SetUpgradeTarget(level.deliveries);
        data->SetInt7(level.requirement);
        data->SetStepsPerCollection(100);
        table->Insert(data->GetId(), data);
    }
}

}  // namespace game::harness
