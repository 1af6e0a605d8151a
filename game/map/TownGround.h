#pragma once
// ITownGround: the terrain as the town load and save use it: its files read
// for the iso layer, and the land expansions kept in the "groundmap" record
// (written and read back as they are) or taken from a friend's online save.
// The session's maker makes it (contracts/TownGroundMaker.h); without one a
// town has no terrain, and the town map keeps its "groundmap" bytes
// unchanged for the next save.

#include <memory>
#include <string>
#include <vector>

#include "game/map/GroundMap.h"

class CLandExpansionEntity;

namespace tamsa {
class Record;
}

namespace game {

class CIsoRenderer;
class Drawable2D;

class ITownGround : public IGroundMap {
public:
    // Reads the terrain files, drawing through `layer` (not owned); false
    // when they are missing or bad.
    virtual bool LoadTerrain(CIsoRenderer& layer) = 0;
    // Applies the expansions a "groundmap" record holds (none for an empty one).
    virtual void LoadExpansions(const tamsa::Record& record) = 0;
    // Writes every expansion into the record; false when one cannot be written.
    virtual bool SaveExpansions(tamsa::Record& record) const = 0;
    virtual void ApplyExpansions(const std::vector<const CLandExpansionEntity*>& expansions) = 0;
    virtual std::vector<const CLandExpansionEntity*> GetExpansionRecords() const = 0;
    // Reveals a zone the player has explored.
    virtual void RevealZone(int /*zoneId*/) {}
    // What the camera draws under the iso layer; null when nothing.
    virtual Drawable2D* GetDrawable() { return nullptr; }
    // Paints the terrain, under everything else of the town.
    virtual void Draw() {}
};

}  // namespace game
