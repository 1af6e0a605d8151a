#include "game/map/WonderManager.h"

namespace game {

namespace {

class NullWonderManager : public IWonderManager {
public:
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> /*wonder*/) override {}
    void UpdateTotalBonus() override {}
    void CheckUnlockedWonders(bool /*tracking*/) override {}
    void OnBuildingFinished(int /*templateId*/) override {}
};

NullWonderManager g_nullWonders;
IWonderManager* g_wonders = nullptr;

}  // namespace

IWonderManager& GetWonderManager() {
    return g_wonders != nullptr ? *g_wonders : g_nullWonders;
}

void SetWonderManager(IWonderManager* wonders) {
    g_wonders = wonders;
}

}  // namespace game
