#pragma once
// The mine upgrade table ("mineralsourceupgrade.data"): one record per mine
// template and upgrade level, keyed by record id.

#include <memory>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CMineralSourceUpgradeEntity.h"

class MineralSourceUpgradeDataTemplateManager
    : public ContentManager<MineralSourceUpgradeDataTemplateManager, CMineralSourceUpgradeEntity> {
public:
    // Reads an upgrade table, keyed by Id.
    int Load(IRecordInput& input);
    // The record of `level` for the mine template `mineTemplateId`: the first
    // in id order, so of two such records the one with the smaller id; null
    // when there is none.
    std::shared_ptr<CMineralSourceUpgradeEntity> GetUpgradeData(int level, int mineTemplateId) const;

private:
    friend class Singleton<MineralSourceUpgradeDataTemplateManager>;
    MineralSourceUpgradeDataTemplateManager() = default;
};
