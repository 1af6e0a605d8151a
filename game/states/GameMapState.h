#pragma once
// GameMapState: the base of the town state. The town map keeps the current
// map state as its listener and tells it when it took a press; the state
// answers whose town it shows.

#include <cstdint>

#include "game/states/CompositeGameState.h"

namespace game {

class GameMapState : public CompositeGameState {
public:
    // The town map took a press.
    virtual void OnMapPressed() = 0;
    // 0 the player's own town, 1 a friend's town, 2 a sample town.
    virtual std::int32_t GetVisitMode() = 0;
};

}  // namespace game
