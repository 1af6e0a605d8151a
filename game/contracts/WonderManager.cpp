/*
 * Provides one shared do-nothing manager and one shared do-nothing banner. The manager drops the
 * templates it is given, and its total stays at the interface's default of 0. The two objects do
 * not refer to each other.
 */
#include "game/contracts/WonderManager.h"

namespace game {

namespace {

class NoBanner : public IWonderBanner {
public:
    bool RestartShown(const CWonderTemplateEntity& /*wonder*/) override { return false; }
    void Show(const CWonderTemplateEntity& /*wonder*/) override {}
};

class NoWonders : public IWonderManager {
public:
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity> /*wonder*/) override {}
    void UpdateTotalBonus() override {}
    void CheckUnlockedWonders(bool /*tracking*/) override {}
    void OnBuildingFinished(int /*templateId*/) override {}
};

}  // namespace

IWonderBanner& NullWonderBanner() {
    static NoBanner banner;
    return banner;
}

IWonderManager& NullWonderManager() {
    static NoWonders wonders;
    return wonders;
}

}  // namespace game
