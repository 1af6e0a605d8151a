#pragma once
// Where a world map cell is on the screen in a run: the middle of the cell
// at `column`, `row` of the world grid, under its camera's zoom and origin.

#include "game/world/HexGrid.h"
#include "game/world/WorldGrid.h"
#include "master_libs/Kesto/core/Vector.h"

namespace larktest {

inline kesto::core::Vector2f CellPoint(int column, int row) {
    const game::CHexGrid& grid = game::CWorldGrid::GetInstance()->GetHexGrid();
    const float even = column % 2 == 0 ? 1.0f : 0.0f;
    const float gx = (static_cast<float>(column) + 0.7f) * grid.GetHexWidth();
    const float gy = (2.0f * static_cast<float>(row) + even + 1.0f) * grid.GetHexHeight() / 2.0f;
    return {grid.GetOriginX() + grid.GetZoom() * gx, grid.GetOriginY() + grid.GetZoom() * gy};
}

}  // namespace larktest
