#pragma once
// The map effects the map elements start: a named particle effect, the
// collected amount and the effects of a kind, at a tile and a pixel offset.
// The session holds the answer (the game's: the effect list of the town map
// shown now, game/map/MapEffects.h); the null form shows nothing.

#include <string>

namespace game {

class IMapEffects {
public:
    virtual ~IMapEffects() = default;
    // Plays the particle effect `name` ("PS007 Fireworks", ...) at the tile.
    virtual void SpawnParticleFx(const char* name, int column, int row) = 0;
    // The collected `amount` of `kind` shown over the tile.
    virtual void ShowCollectFx(int /*kind*/, int /*amount*/, int /*column*/, int /*row*/, float /*offsetX*/,
                               float /*offsetY*/) {}
    // The collected-amount label at a map position: the frame `labelFrame` of
    // the production icons with the amount, or with `text` when it is not empty.
    virtual void ShowCollectLabel(int /*labelFrame*/, int /*amount*/, const std::string& /*text*/,
                                  float /*mapX*/, float /*mapY*/) {}
    // A map effect of `kind` (1 and 2: birds) over the tile.
    virtual void CreateFx(int /*kind*/, int /*column*/, int /*row*/, float /*offsetX*/, float /*offsetY*/) {}
    // Moves the effects on; once per town frame.
    virtual void Update(int /*elapsedMs*/) {}
};

// The null form.
IMapEffects& NullMapEffects();

}  // namespace game
