/*
 * Supplies the building actions used when no game answers: one shared object without state, whose
 * queries fail and whose commands do nothing. Time is the exception, as it comes from the null
 * game clock.
 */
#include "game/contracts/BuildingActions.h"

#include "game/core/framework/GameClock.h"

namespace game {

namespace {

class ClockOnly : public IBuildingActions {
public:
    std::int64_t Now() const override { return NullGameClock().GetGameTime(); }
    // Leaves `out` untouched, so a caller must check the result before reading it.
    bool FindSpell(int /*spellId*/, SSpellInfo& /*out*/) const override { return false; }
    const CTemplateEntity* FindMinigame(int /*minigameId*/) const override { return nullptr; }
    void OpenMineUpgrade(CMapElement& /*mine*/) override {}
    void OpenElementInfo(CMapElement& /*element*/) override {}
    void ShowPopup(const char* /*textKey*/) override {}
    void OpenPlantMarket(CMapElement& /*plot*/) override {}
    bool OpenMinigame(CMapElement& /*host*/) override { return false; }
    void PlaySound(const char* /*name*/) override {}
    void RandomDrops(CMapElement& /*element*/, bool /*collectibleForced*/, bool /*itemForced*/) override {}
    // Drops `done` without running it; the false result tells the caller not to wait for a
    // landing.
    bool CastSpellFx(CMapElement& /*plot*/, int /*spellId*/,
                     std::function<void(bool, int)> /*done*/) override {
        return false;
    }
};

}  // namespace

IBuildingActions& NullBuildingActions() {
    static ClockOnly actions;
    return actions;
}

}  // namespace game
