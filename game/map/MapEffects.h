#pragma once
// The map effects the map elements start: a named particle effect at a
// tile. The effect list registers itself; the null form shows nothing.

namespace game {

class IMapEffects {
public:
    virtual ~IMapEffects() = default;
    // Plays the particle effect `name` ("PS007 Fireworks", ...) at the tile.
    virtual void SpawnParticleFx(const char* name, int column, int row) = 0;
};

// The registered effect list, or the null form.
IMapEffects& GetMapEffects();
// `effects` (not owned) play from now on; null restores the null form.
void SetMapEffects(IMapEffects* effects);

}  // namespace game
