#pragma once
// The map effects the map elements start: a named particle effect, the
// collected amount and the effects of a kind, at a tile and a pixel offset.
// The session holds the answer (the game's: the effect list of the town map
// shown now, CurrentMapEffects in game/map/GameMap.h) and the maker of each
// town map's own list over its iso renderer (the game's: the actors' CFxList);
// the null forms show nothing and make no list.

#include <functional>
#include <memory>
#include <string>

class CSpellEntity;

namespace game {

class CIsoRenderer;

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
    // The spell's effect flying onto the tile; `landed` runs when it ends.
    // False when no effect was started (`landed` never runs).
    virtual bool CastSpellFx(const CSpellEntity& /*spell*/, int /*column*/, int /*row*/,
                             std::function<void()> /*landed*/) {
        return false;
    }
    // Moves the effects on; once per town frame.
    virtual void Update(int /*elapsedMs*/) {}
    // Windows covering the map hide its effects while they are open.
    virtual void SetHidden(bool /*hidden*/) {}
};

// Makes a town map's effect list over its iso renderer (not owned; it
// outlives the list).
class IMapEffectsMaker {
public:
    virtual ~IMapEffectsMaker() = default;
    // Null when none can be made: the map then has none.
    virtual std::unique_ptr<IMapEffects> Make(CIsoRenderer* renderer) = 0;
};

// The null forms.
IMapEffects& NullMapEffects();
IMapEffectsMaker& NullMapEffectsMaker();

}  // namespace game
