#include "game/map/OccupancyGrid.h"

#include "game/map/GroundMap.h"

namespace game {

COccupancyGrid::COccupancyGrid(int /*width*/, int /*height*/, std::uint32_t fillValue,
                               std::uint32_t outsideValue)
    : m_cells(static_cast<std::size_t>(kSize) * kSize, fillValue), m_outsideValue(outsideValue) {}

int COccupancyGrid::GetIndex(int column, int row) const {
    const long long c = static_cast<long long>(column) + kHalfSize;
    const long long r = static_cast<long long>(row) + kHalfSize;
    if (c < 0 || c >= kSize || r < 0 || r >= kSize) return -1;
    return static_cast<int>(c + kSize * r);
}

int COccupancyGrid::SetFlags(int column, int row, std::uint32_t mask) {
    const int index = GetIndex(column, row);
    if (index >= 0) m_cells[static_cast<std::size_t>(index)] |= mask;
    return index;
}

int COccupancyGrid::ClearFlags(int column, int row, std::uint32_t mask) {
    const int index = GetIndex(column, row);
    if (index >= 0) m_cells[static_cast<std::size_t>(index)] &= ~mask;
    return index;
}

std::uint32_t COccupancyGrid::GetFlags(int column, int row) const {
    const int index = GetIndex(column, row);
    return index >= 0 ? m_cells[static_cast<std::size_t>(index)] : m_outsideValue;
}

void COccupancyGrid::MarkArea(int column, int row, int columns, int rows, std::uint32_t mask) {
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
    if (columns <= 0 || rows <= 0) return;
    for (int j = 0; j < rows; ++j) {
        ClearFlags(column, row + j, mask);
        ClearFlags(column + columns - 1, row + j, mask);
    }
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
    if (m_presetSpots != nullptr && !m_presetSpots->empty()) {
        out = m_presetSpots->back();
        return true;
    }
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
