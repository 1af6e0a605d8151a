#pragma once
// IGroundMap: what the map's foundations ask of the town's ground (the
// terrain cells and the player's land): its size for the camera bounds and
// whether a footprint stands on owned ground. The terrain registers itself;
// without one, the camera keeps its bounds and every footprint is on ground.

namespace game {

class CVisualMapObject;

class IGroundMap {
public:
    virtual ~IGroundMap() = default;
    // The ground's size in terrain cells (5 x 5 tiles each).
    virtual int GetWidthInCells() const = 0;
    virtual int GetHeightInCells() const = 0;
    // The tile size of the ground's draw layer, in pixels.
    virtual int GetTileWidth() const = 0;
    virtual int GetTileHeight() const = 0;
    // Whether `object`'s footprint of columns x rows at (column, row) lies on
    // the player's land.
    virtual bool IsAreaOnGround(const CVisualMapObject* object, int column, int row, int columns,
                                int rows) const = 0;
};

}  // namespace game
