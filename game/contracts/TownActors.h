#pragma once
// What the town screen asks of the town's actors and effects beyond the town
// map: the postmen that bring gifts and daily rewards, the minigame givers,
// the items of a minigame island, hiding the map's effects before a
// departure and the screen particles drawn over the windows. The session
// holds the actors' answer; the null form makes no postman, places nothing
// and draws nothing.

#include <functional>

namespace game {

class CGameMap;
class CWorker;

class ITownActors {
public:
    static constexpr int kGiftPostman = 0;
    static constexpr int kRewardPostman = 1;

    virtual ~ITownActors() = default;
    // A new postman of the kind for the map (the caller owns it); `onAccept`
    // runs when the player takes what it brings. Null when none can be made.
    virtual CWorker* MakePostman(CGameMap& map, int kind, std::function<void()> onAccept) = 0;
    // The minigame givers walk onto the map.
    virtual void SpawnMinigameGivers(CGameMap& map) = 0;
    // A minigame island's items refilled for the player's level and placed
    // on the map again.
    virtual void RespawnIslandItems(CGameMap& map, int islandId) = 0;
    // The map's effects hidden.
    virtual void HideEffects() = 0;
    virtual void UpdateScreenParticles(int elapsedMs) = 0;
    virtual void RenderScreenParticles(int layer) = 0;
};

// Makes and does nothing (an answer that has only some of the parts starts from it).
class NoTownActors : public ITownActors {
public:
    CWorker* MakePostman(CGameMap&, int, std::function<void()>) override { return nullptr; }
    void SpawnMinigameGivers(CGameMap&) override {}
    void RespawnIslandItems(CGameMap&, int) override {}
    void HideEffects() override {}
    void UpdateScreenParticles(int) override {}
    void RenderScreenParticles(int) override {}
};

// The null form.
ITownActors& NullTownActors();

}  // namespace game
