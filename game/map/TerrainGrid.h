#pragma once
// CGroundMap: the terrain under the town, a staggered diamond grid of cells
// of 5 x 5 tiles read from a tile-map file and two tile mask files. It
// answers which terrain type a tile has, which island a cell belongs to and
// whether a footprint lies on the player's land. Loading validates the files
// (they may come from content packs): a bad tile map fails its load.

#include <cstdint>
#include <vector>

#include "game/map/GroundMap.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {

class CGroundMap : public IGroundMap {
public:
    static constexpr int kTilesPerCell = 5;
    static constexpr int kOriginColumn = -150;
    static constexpr int kOriginRow = 50;
    static constexpr int kKinds = 2;          // 0 grass, 1 sea
    static constexpr int kTilesPerKind = 28;  // tile indexes 0..27
    static constexpr int kMaskBytes = 25;
    static constexpr int kSeaType = 1;
    static constexpr std::uint8_t kOwned = 255;

    CGroundMap();

    // Reads a tile map: false (and nothing loaded) when its size does not
    // match its header, a size is not positive, a kind is not 0 or 1, or a
    // tile index is not below the tiles of its kind's mask file.
    // `masks[kind]` is that kind's mask file (empty: missing; its masks stay
    // zero, every tile index allowed). The town's `ownedColumns` x
    // `ownedRows` tiles from (0, 0) start as owned land.
    bool Load(const std::vector<std::uint8_t>& tileMap, const std::vector<std::uint8_t> masks[kKinds],
              int ownedColumns, int ownedRows);
    void Unload();
    bool IsLoaded() const { return !m_cellWords.empty(); }

    // The cell of a town tile (floor divisions); may lie outside the grid.
    static kesto::core::TVector2D<int> TileToCell(int column, int row);
    static kesto::core::TVector2D<int> TileToCell(const kesto::core::TVector2D<int>& tile) {
        return TileToCell(tile.x, tile.y);
    }
    // -1 outside the grid.
    int CellIndex(int x, int y) const;
    // The sea type outside the grid, else the mask byte read through the
    // cell's flip flags.
    int GetTileType(const kesto::core::TVector2D<int>& tile) const;
    bool IsSeaCell(int index) const;
    bool FindFirstLandCell(int& x, int& y) const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    std::uint8_t GetLandLevel(int index) const { return m_landLevels[index]; }
    void SetLandLevel(int index, std::uint8_t level) { m_landLevels[index] = level; }
    std::uint8_t GetIslandNumber(int index) const { return m_islands[index]; }

    // IGroundMap
    int GetWidthInCells() const override { return m_width; }
    int GetHeightInCells() const override { return m_height; }
    int GetTileWidth() const override { return 52; }
    int GetTileHeight() const override { return 26; }
    // Checks the footprint's four corner tiles; a cell being revealed counts.
    bool IsAreaOnGround(const CVisualMapObject* object, int column, int row, int columns,
                        int rows) const override;
    int GetIslandAt(int column, int row) const override;
    int GetTileType(int column, int row) const override { return GetTileType({column, row}); }
    int GetLandLevelAt(int column, int row) const override;

private:
    int CellOfTile(int column, int row) const;
    bool IsOnGround(int column, int row) const { return GetLandLevelAt(column, row) != 0; }
    void LabelIslands();

    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint16_t> m_cellWords;  // low byte kind, high byte tile index
    std::vector<std::uint8_t> m_flips;       // bit 0 transposed, bit 1 anti-transposed
    std::vector<std::uint8_t> m_landLevels;
    std::vector<std::uint8_t> m_cornerMasks;
    std::vector<std::uint8_t> m_islands;
    std::vector<std::uint8_t> m_masks;  // kind * 700 + tile * 25 + u + 5 * v
};

}  // namespace game
