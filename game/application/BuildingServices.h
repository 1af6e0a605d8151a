#pragma once
// What the town's buildings ask of the game, answered by the parts that
// exist: the game clock, the spell table, a popup, the sound manager and the
// element's random collectible and item drops; the element information
// window, the minigame launcher and the fairy style window. Windows that do
// not exist yet (mine upgrade, plant shop, the
// pet-food and pond screens, the spell effect) open nothing,
// as in the null forms.

#include <map>
#include <memory>

#include "game/contracts/BuildingActions.h"
#include "game/contracts/ElementScreens.h"

class CTemplateEntity;

namespace game {

class GameClock;

class GameBuildingActions : public IBuildingActions {
public:
    // Now is `clock`'s game time (the clock outlives the actions).
    explicit GameBuildingActions(const GameClock& clock) : m_clock(clock) {}
    std::int64_t Now() const override;
    bool FindSpell(int spellId, SSpellInfo& out) const override;
    // The minigame of that id in the minigames' table, as the map's template
    // of it: its id, name key, sprite, animation and folder.
    const CTemplateEntity* FindMinigame(int minigameId) const override;
    void OpenMineUpgrade(CMapElement&) override {}
    // The element's information window (CMapElement::ShowInfoWindow).
    void OpenElementInfo(CMapElement& element) override;
    // A one-button message popup of that text key, over the town.
    void ShowPopup(const char* textKey) override;
    void OpenPlantMarket(CMapElement&) override {}
    bool OpenMinigame(CMapElement&) override { return false; }
    void PlaySound(const char* name) override;
    void RandomDrops(CMapElement& element, bool collectibleForced, bool itemForced) override;
    bool CastSpellFx(CMapElement&, int, std::function<void(bool, int)>) override { return false; }

private:
    const GameClock& m_clock;
    mutable std::map<int, std::unique_ptr<CTemplateEntity>> m_minigames;
};

class IGameHost;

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
    void OpenPetFoodWindow(CBakery&, int) override {}
    void OpenFairyStyleWindow() override;
    bool FindSpell(int spellId, int& kind, int& targetType) const override;

private:
    IGameHost& m_host;
};

}  // namespace game
