#pragma once
// GS_World: the world map screen. It makes the world grid when none exists
// and is its owner, keeps the world map's idle tool on its sub-state stack,
// hands the touches no window took to the grid, updates and draws the grid
// under the window stack, and turns the island the player chose into a trip:
// home, or a shipped sample town. The online islands (friends, random friend,
// add friends) wait for the online layer: choosing one starts no trip yet.

#include <cstdint>

#include "game/core/input/TouchReceiver.h"
#include "game/states/CompositeGameState.h"
#include "game/world/WorldGrid.h"

namespace game {

class GS_World : public CompositeGameState, public TouchReceiver, public IWorldMapOwner {
public:
    // Sample towns of the dream island and the fake neighbours 5 to 9.
    static const char* GetSampleTownName(int islandId);

    // Answers through `session` (the machine's, once pushed), which outlives it.
    explicit GS_World(Session& session);
    // Forgets itself as the grid's owner and the windows' background.
    ~GS_World() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override;
    void RenderState() override;
    std::int32_t GetType() const override { return kStateTypeWorldMap; }

    // The grid takes every touch that reaches the state.
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override;

    // The selected tile's trip: the own town (class other than 4) loads home;
    // the dream island and the fake neighbours load their sample town, once
    // per visit of the world map.
    void TravelToIsland() override;
    bool IsTravelling() const { return m_travelling; }

private:
    bool m_travelling = false;
};

}  // namespace game
