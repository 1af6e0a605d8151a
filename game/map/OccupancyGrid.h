#pragma once
// COccupancyGrid: one word of flags for every town tile from -512 to 511 on
// both axes, saying what stands there: elements mark their footprints, the
// placement asks whether a footprint is free, walkers ask what blocks them.
// Tiles outside the grid read as the outside value and are never written.
// The cells are kept in blocks of 32 x 32 tiles, made on the first write
// that changes one: a town uses a few of the 1,024, and the whole grid
// would hold 4 MiB.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace game {

class CVisualMapObject;
class IGroundMap;

class COccupancyGrid {
public:
    static constexpr int kHalfSize = 512;
    static constexpr int kSize = 2 * kHalfSize;

    // Flag bits as the town uses them.
    static constexpr std::uint32_t kOutside = 0x01;
    static constexpr std::uint32_t kOccupied = 0x02;
    static constexpr std::uint32_t kPlacement = 0x04;
    static constexpr std::uint32_t kBlocksWalking = 0x40;
    static constexpr std::uint32_t kRoad = 0x100;

    // `width` and `height` (the town's) are not used: the grid always covers
    // the fixed range. Every cell starts as `fillValue`.
    COccupancyGrid(int width, int height, std::uint32_t fillValue, std::uint32_t outsideValue);
    COccupancyGrid(const COccupancyGrid&) = delete;
    COccupancyGrid& operator=(const COccupancyGrid&) = delete;

    // The ground asked by IsAreaBlocked (not owned; null: all on ground).
    void SetGroundMap(const IGroundMap* ground) { m_ground = ground; }
    const IGroundMap* GetGroundMap() const { return m_ground; }
    // The town's preset spots (not owned; null or empty: none). FindFreeSpot
    // answers the last one while there is any.
    void SetPresetSpots(const std::vector<std::pair<int, int>>* spots) { m_presetSpots = spots; }

    // -1 when the tile is outside the grid.
    int GetIndex(int column, int row) const;
    // Both return the tile's index (-1 outside, where nothing is written).
    int SetFlags(int column, int row, std::uint32_t mask);
    int ClearFlags(int column, int row, std::uint32_t mask);
    // The tile's word, or the outside value outside the grid.
    std::uint32_t GetFlags(int column, int row) const;

    void MarkArea(int column, int row, int columns, int rows, std::uint32_t mask);
    void UnmarkArea(int column, int row, int columns, int rows, std::uint32_t mask);
    // Clears the mask on the rectangle's border only.
    void ClearOutline(int column, int row, int columns, int rows, std::uint32_t mask);
    bool HasFlag(int column, int row, std::uint32_t mask) const;
    bool IsAnyInArea(int column, int row, int columns, int rows, std::uint32_t mask) const;
    // True for an empty rectangle.
    bool AreAllInArea(int column, int row, int columns, int rows, std::uint32_t mask) const;
    // Whether any tile has a mask bit or the footprint is off the ground;
    // never for an empty rectangle.
    bool IsAreaBlocked(const CVisualMapObject* object, int column, int row, int columns, int rows,
                       std::uint32_t mask) const;
    // The last preset spot, or the first unblocked footprint scanning the
    // search box column by column around the centre; false when none is free.
    bool FindFreeSpot(const CVisualMapObject* object, std::pair<int, int>& out, int centreColumn,
                      int centreRow, int searchWidth, int searchHeight, int columns, int rows,
                      std::uint32_t mask) const;

    // The cells stored (blocks made times their cells), for the tests.
    std::size_t GetStoredCellCount() const;

private:
    static constexpr int kBlockSide = 32;
    static constexpr int kBlocksPerSide = kSize / kBlockSide;
    // The block and the place in it of the cell of `index` (>= 0).
    static std::size_t BlockOf(int index);
    static std::size_t OffsetIn(int index);
    // Null when its block was never made (the cell holds the fill value).
    const std::uint32_t* FindCell(int index) const;
    // The cell, its block made (at the fill value) when there was none.
    std::uint32_t& MakeCell(int index);

    std::vector<std::unique_ptr<std::uint32_t[]>> m_blocks;
    std::uint32_t m_fillValue;
    std::uint32_t m_outsideValue;
    const IGroundMap* m_ground = nullptr;
    const std::vector<std::pair<int, int>>* m_presetSpots = nullptr;
};

}  // namespace game
