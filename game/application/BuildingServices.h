#pragma once
// What the town's buildings ask of the game, answered by the parts that
// exist: the game clock, the spell table, a popup, the sound manager and the
// element's random collectible and item drops; the element information
// window, the minigame launcher, the fairy style window, the plant shop, the
// mine upgrade window and the spell effect over a plot. Windows that do not
// exist yet (the pet-food and pond screens) open nothing, as in the null forms.

#include <map>
#include <memory>

#include "game/contracts/BuildingActions.h"
#include "game/contracts/ElementScreens.h"

class CTemplateEntity;

namespace game {

class GameClock;
class IGameHost;

class GameBuildingActions : public IBuildingActions {
public:
    // Now is `clock`'s game time; the plant shop goes over `host`'s town
    // (both outlive the actions).
    GameBuildingActions(const GameClock& clock, IGameHost& host) : m_clock(clock), m_host(host) {}
    std::int64_t Now() const override;
    bool FindSpell(int spellId, SSpellInfo& out) const override;
    // The minigame of that id in the minigames' table, as the map's template
    // of it: its id, name key, sprite, animation and folder.
    const CTemplateEntity* FindMinigame(int minigameId) const override;
    // Scrolls to the mine and opens its upgrade window over the town.
    void OpenMineUpgrade(CMapElement& mine) override;
    // The element's information window (CMapElement::ShowInfoWindow).
    void OpenElementInfo(CMapElement& element) override;
    // A one-button message popup of that text key, over the town.
    void ShowPopup(const char* textKey) override;
    // The plant shop over the town, for the tapped plot.
    void OpenPlantMarket(CMapElement& plot) override;
    // The minigame launcher for the element, with the values its own tap
    // passes, over the current town state; false while one is open.
    bool OpenMinigame(CMapElement& host) override;
    void PlaySound(const char* name) override;
    void RandomDrops(CMapElement& element, bool collectibleForced, bool itemForced) override;
    // The spell's effect over the plot through the map's effects; `done`
    // runs with the spell's first item when it lands, while the plot is still
    // on the map.
    bool CastSpellFx(CMapElement& plot, int spellId, std::function<void(bool, int)> done) override;

private:
    const GameClock& m_clock;
    IGameHost& m_host;
    mutable std::map<int, std::unique_ptr<CTemplateEntity>> m_minigames;
};

class GameElementScreens : public IElementScreens {
public:
    explicit GameElementScreens(IGameHost& host) : m_host(host) {}
    // CElementInfoGUI beside the element, over the element's session.
    void ShowInfoWindow(CMapElement& element) override;
    // The minigame launcher GS_StartMinigame over the current town state.
    bool CanOpenMinigameLauncher() const override;
    void OpenMinigameLauncher(const CTemplateEntity* buildingTemplate, CMapElement& element,
                              double productionStart, int productionMinutes, int minigameId,
                              int mode) override;
    // The inauguration state over the current map state.
    void PushInauguration(const CTemplateEntity*, const std::string& text, int, std::function<void()> confirm,
                          std::function<void()> decline) override;
    // CPetFoodCreationGui over the bakery's session; mode 1 points at the
    // food the pet tutorial wants.
    void OpenPetFoodWindow(CBakery& bakery, int mode) override;
    void OpenFairyStyleWindow() override;
    bool FindSpell(int spellId, int& kind, int& targetType) const override;

private:
    IGameHost& m_host;
};

}  // namespace game
