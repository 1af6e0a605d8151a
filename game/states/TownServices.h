#pragma once
// What the game object and the island exploration ask of the town map, its
// town state and the shop, answered by the real parts: TownMapServices and
// TownExplorationHost find the town map and the town state (the topmost
// GS_Shire on the state stack of the game host they are made with) when
// asked, so each may be made once for the whole session; TownGuiServices
// answers the shop's guided item.
// Parts with no subsystem yet (the idle check, the downloaded quests, the
// minigame sub-state) keep the null behaviour.

#include <functional>

#include "game/contracts/ExplorationHost.h"
#include "game/gui/GuiServices.h"
#include "game/map/MapServices.h"

namespace game {

class GS_Shire;
class GameStateMachine;
class IGameHost;

// The topmost town state on `machine` (null for none, or a null machine).
GS_Shire* FindTownState(const GameStateMachine* machine);

class TownMapServices : public IMapServices {
public:
    explicit TownMapServices(IGameHost& host) : m_host(host) {}
    void CreateWonderManager() override;
    void DestroyWonderManager() override;
    // The next load makes a fresh one that counts the new town's fairies.
    void DestroyWorkerFairyManager() override;
    void ProcessPendingClicks() override;
    // The shown town's record; 0 without a town map.
    int GetPopulation() const override;
    // The value the map last gave the player's profile.
    int GetLastReportedPopulation() const override;
    // No idle check exists yet: nothing to clear.
    void ClearOnceShownFlag() override {}
    bool HasTownState() const override;
    int GetTownSubStateType() const override;
    // The minigame state on top of the town's sub-states pauses (paused, ask
    // to resume); nothing when the top is no minigame.
    void SetTownSubStateFlags(bool paused, bool ask) override;
    CGui* GetMinigameWindow() override;
    // Only where the town state has a minigame panel: elsewhere there is no
    // minigame to resume, and the question would stop an ordinary town.
    void OfferMinigameResume() override;
    CGui* GetCountdownWindow() override { return nullptr; }
    void SpawnMinigameGivers() override;

private:
    IGameHost& m_host;
};

class TownGuiServices : public NullGuiServices {
public:
    explicit TownGuiServices(IGameHost& host) : m_host(host) {}
    // The town HUD's menu bar takes its layout for the screen class.
    void SetScreenLayouts(bool tablet) override;
    int GetGuidedItemId() const override;

private:
    IGameHost& m_host;
};

// The town state's side of the island exploration: the HUD's view of the
// island's kind, the way home, the popups and the layout scale; the game
// adds the outcome's tracking.
class TownExplorationHost : public IExplorationHost {
public:
    explicit TownExplorationHost(IGameHost& host) : m_host(host) {}
    void OnIslandChanged(const CHexaTileEntity& tile) override;
    void RefreshExploration(const CHexaTileEntity& tile) override;
    void LoadHomeMap() override;
    void ShowPopup(const char* textKey, std::function<void()> onOk) override;
    float GetUIScale() const override;

private:
    IGameHost& m_host;
};

}  // namespace game
