#pragma once
// What the game object asks of the town map and its state: the wonder and
// worker-fairy managers, the pending element clicks, the population figures
// tracking reports, the idle check's once-shown flag, the town state's
// sub-state, minigame window and the window it shows when the game object's
// countdown runs out, and the minigame givers placed on the town. The null
// form stands in until the map exists: no town state, no windows, no
// givers, populations of 0.

namespace game {

class CGui;

class IMapServices {
public:
    virtual ~IMapServices() = default;
    // Makes the wonder manager unless it exists.
    virtual void CreateWonderManager() = 0;
    virtual void DestroyWonderManager() = 0;
    virtual void DestroyWorkerFairyManager() = 0;

    // The town map processes the element clicks it holds back.
    virtual void ProcessPendingClicks() = 0;
    // The shown town's population; the last population the map reported.
    virtual int GetPopulation() const = 0;
    virtual int GetLastReportedPopulation() const = 0;
    // Clears the flag that keeps the map's idle check from running again.
    virtual void ClearOnceShownFlag() = 0;

    // The town map's state: whether there is one, the type its top sub-state
    // reports (-1 without one), that sub-state's two-flag operation, its
    // minigame window (null for none) and the question that offers to resume
    // the minigame.
    virtual bool HasTownState() const = 0;
    virtual int GetTownSubStateType() const = 0;
    virtual void SetTownSubStateFlags(bool first, bool second) = 0;
    virtual CGui* GetMinigameWindow() = 0;
    virtual void OfferMinigameResume() = 0;
    // The window the town state keeps for the game's window countdown (null for none).
    virtual CGui* GetCountdownWindow() = 0;
    // Places on the town map the minigame givers whose unlocking task is done.
    virtual void SpawnMinigameGivers() = 0;
};

// Does nothing and holds nothing: the subsystem does not exist yet.
class NullMapServices : public IMapServices {
public:
    void CreateWonderManager() override;
    void DestroyWonderManager() override;
    void DestroyWorkerFairyManager() override;
    void ProcessPendingClicks() override;
    int GetPopulation() const override;
    int GetLastReportedPopulation() const override;
    void ClearOnceShownFlag() override;
    bool HasTownState() const override;
    int GetTownSubStateType() const override;
    void SetTownSubStateFlags(bool first, bool second) override;
    CGui* GetMinigameWindow() override;
    void OfferMinigameResume() override;
    CGui* GetCountdownWindow() override;
    void SpawnMinigameGivers() override;
};

}  // namespace game
