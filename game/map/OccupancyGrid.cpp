/*
 * Turns tile coordinates into a cell index and keeps the flag words behind it in blocks made on
 * demand. Access by tile goes through GetIndex, which shifts the range to start at zero and
 * refuses tiles outside it. SetFlags and ClearFlags read the word first and call MakeCell just for
 * a real change, so reads and writes without effect store nothing. The area methods loop over
 * these single-tile calls, and FindFreeSpot tries IsAreaBlocked on one candidate after another.
 */
#include "game/map/OccupancyGrid.h"

#include <algorithm>

#include "game/map/GroundMap.h"

namespace game {

// The block pointers start out null, which stands for a grid full of m_fillValue with no cell
// stored.
COccupancyGrid::COccupancyGrid(int /*width*/, int /*height*/, std::uint32_t fillValue,
                               std::uint32_t outsideValue)
    : m_blocks(static_cast<std::size_t>(kBlocksPerSide) * kBlocksPerSide),
      m_fillValue(fillValue),
      m_outsideValue(outsideValue) {}

// Tile (5, -3) has shifted column 517 and row 509, so index 521733; its block row is 509 / 32 = 15
// and block column 517 / 32 = 16, giving block 15 * 32 + 16 = 496.
std::size_t COccupancyGrid::BlockOf(int index) {
    return static_cast<std::size_t>((index / kSize / kBlockSide) * kBlocksPerSide +
                                    index % kSize / kBlockSide);
}

// For the same index 521733 the place in the block is row 509 % 32 = 29 and column 517 % 32 = 5,
// so 29 * 32 + 5 = 933.
std::size_t COccupancyGrid::OffsetIn(int index) {
    return static_cast<std::size_t>((index / kSize % kBlockSide) * kBlockSide + index % kSize % kBlockSide);
}

const std::uint32_t* COccupancyGrid::FindCell(int index) const {
    const std::unique_ptr<std::uint32_t[]>& block = m_blocks[BlockOf(index)];
    return block != nullptr ? &block[OffsetIn(index)] : nullptr;
}

std::uint32_t& COccupancyGrid::MakeCell(int index) {
    std::unique_ptr<std::uint32_t[]>& block = m_blocks[BlockOf(index)];
    if (block == nullptr) {
        block = std::make_unique<std::uint32_t[]>(kBlockSide * kBlockSide);
        // make_unique leaves the words at zero, while an unmade block reads as the fill value;
        // without this fill, making a block would change its other 1,023 cells.
        std::fill_n(block.get(), kBlockSide * kBlockSide, m_fillValue);
    }
    return block[OffsetIn(index)];
}

std::size_t COccupancyGrid::GetStoredCellCount() const {
    std::size_t blocks = 0;
    for (const auto& block : m_blocks) blocks += block != nullptr ? 1 : 0;
    return blocks * kBlockSide * kBlockSide;
}

int COccupancyGrid::GetIndex(int column, int row) const {
    // Widened before the shift so that a column or row near the int limit cannot overflow and pass
    // the range test.
    const long long c = static_cast<long long>(column) + kHalfSize;
    const long long r = static_cast<long long>(row) + kHalfSize;
    if (c < 0 || c >= kSize || r < 0 || r >= kSize) return -1;
    return static_cast<int>(c + kSize * r);
}

int COccupancyGrid::SetFlags(int column, int row, std::uint32_t mask) {
    const int index = GetIndex(column, row);
    if (index < 0) return index;
    const std::uint32_t* cell = FindCell(index);
    const std::uint32_t word = cell != nullptr ? *cell : m_fillValue;
    // A block not made holds the fill value: it is made when a word of it changes.
    if ((word | mask) != word) MakeCell(index) |= mask;
    return index;
}

int COccupancyGrid::ClearFlags(int column, int row, std::uint32_t mask) {
    const int index = GetIndex(column, row);
    if (index < 0) return index;
    const std::uint32_t* cell = FindCell(index);
    const std::uint32_t word = cell != nullptr ? *cell : m_fillValue;
    // A bit that is already clear, in a stored cell or in the fill value, needs no write and so
    // makes no block.
    if ((word & ~mask) != word) MakeCell(index) &= ~mask;
    return index;
}

std::uint32_t COccupancyGrid::GetFlags(int column, int row) const {
    const int index = GetIndex(column, row);
    if (index < 0) return m_outsideValue;
    const std::uint32_t* cell = FindCell(index);
    return cell != nullptr ? *cell : m_fillValue;
}

void COccupancyGrid::MarkArea(int column, int row, int columns, int rows, std::uint32_t mask) {
    // Tiles outside the grid are skipped by SetFlags, so a footprint across the edge is marked on
    // its inner part.
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) SetFlags(column + i, row + j, mask);
    }
}

void COccupancyGrid::UnmarkArea(int column, int row, int columns, int rows, std::uint32_t mask) {
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) ClearFlags(column + i, row + j, mask);
    }
}

void COccupancyGrid::ClearOutline(int column, int row, int columns, int rows, std::uint32_t mask) {
    // With zero columns the right border below would be column - 1, a tile that is not part of the
    // rectangle.
    if (columns <= 0 || rows <= 0) return;
    for (int j = 0; j < rows; ++j) {
        ClearFlags(column, row + j, mask);
        ClearFlags(column + columns - 1, row + j, mask);
    }
    // The corners were cleared with the sides, so this runs over the inner columns: 3 x 3 clears
    // eight tiles and leaves the centre, and a single column has nothing left to do here.
    for (int i = 1; i < columns - 1; ++i) {
        ClearFlags(column + i, row, mask);
        ClearFlags(column + i, row + rows - 1, mask);
    }
}

bool COccupancyGrid::HasFlag(int column, int row, std::uint32_t mask) const {
    return (GetFlags(column, row) & mask) != 0;
}

bool COccupancyGrid::IsAnyInArea(int column, int row, int columns, int rows, std::uint32_t mask) const {
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (HasFlag(column + i, row + j, mask)) return true;
        }
    }
    return false;
}

bool COccupancyGrid::AreAllInArea(int column, int row, int columns, int rows, std::uint32_t mask) const {
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (!HasFlag(column + i, row + j, mask)) return false;
        }
    }
    return true;
}

bool COccupancyGrid::IsAreaBlocked(const CVisualMapObject* object, int column, int row, int columns, int rows,
                                   std::uint32_t mask) const {
    for (int i = 0; i < columns; ++i) {
        for (int j = 0; j < rows; ++j) {
            if (HasFlag(column + i, row + j, mask)) return true;
            // The ground is asked about the whole footprint, not the tile of this pass; standing
            // inside the loops, the question is not put for an empty rectangle.
            if (m_ground != nullptr && !m_ground->IsAreaOnGround(object, column, row, columns, rows)) {
                return true;
            }
        }
    }
    return false;
}

bool COccupancyGrid::FindFreeSpot(const CVisualMapObject* object, std::pair<int, int>& out, int centreColumn,
                                  int centreRow, int searchWidth, int searchHeight, int columns, int rows,
                                  std::uint32_t mask) const {
    // A preset spot is answered without testing whether it is free, and it stays in the list.
    if (m_presetSpots != nullptr && !m_presetSpots->empty()) {
        out = m_presetSpots->back();
        return true;
    }
    // The candidate (i, j) is the first column and row of the footprint, not its middle. A width
    // of 10 around 0 tries -5 to 4; halves round down, so 5 tries -2 to 1 and 1 tries nothing.
    // When nothing fits, out keeps its value.
    for (int i = centreColumn - searchWidth / 2; i <= centreColumn + searchWidth / 2 - 1; ++i) {
        for (int j = centreRow - searchHeight / 2; j <= centreRow + searchHeight / 2 - 1; ++j) {
            if (!IsAreaBlocked(object, i, j, columns, rows, mask)) {
                out = {i, j};
                return true;
            }
        }
    }
    return false;
}

}  // namespace game
