#pragma once
// IGroundMap: what the map's foundations ask of the town's ground (the
// terrain cells and the player's land): its size for the camera bounds,
// whether a footprint stands on owned ground, and the island, terrain type
// and land level under a tile for path finding. The terrain registers
// itself; without one, the camera keeps its bounds, every footprint is on
// ground and every tile is owned land of one island.

namespace game {

class CVisualMapObject;

class IGroundMap {
public:
    struct PixelBounds {
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
    };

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
    // The island number of the terrain cell under the tile; -1 when the
    // cell lies outside the terrain grid.
    virtual int GetIslandAt(int /*column*/, int /*row*/) const { return 0; }
    // The terrain type of the tile (1 marks ground walkers may be told to avoid).
    virtual int GetTileType(int /*column*/, int /*row*/) const { return 0; }
    // The land level of the terrain cell under the tile; 0 when the cell is
    // not the player's land or lies outside the grid.
    virtual int GetLandLevelAt(int /*column*/, int /*row*/) const { return 1; }
    // The map pixels the ground spans for a camera at zoom 1; false when the
    // ground has no extent (no terrain loaded).
    virtual bool GetPixelBounds(PixelBounds& /*out*/) const { return false; }
};

}  // namespace game
