#include "game/map/TerrainGrid.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "master_libs/Kesto/stream/ByteReader.h"

namespace game {

namespace {

int FloorDiv(int a, int b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
int FloorMod(int a, int b) {
    return a - b * FloorDiv(a, b);
}

}  // namespace

CGroundMap::CGroundMap() : m_masks(kKinds * kTilesPerKind * kMaskBytes, 0) {}

kesto::core::TVector2D<int> CGroundMap::TileToCell(int column, int row) {
    const int a = FloorDiv(column - kOriginColumn, kTilesPerCell);
    const int b = FloorDiv(row - kOriginRow, kTilesPerCell);
    const int y = a + b;
    return {FloorDiv(y, 2) - b, y};
}

int CGroundMap::CellIndex(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return -1;
    return x + m_width * y;
}

int CGroundMap::CellOfTile(int column, int row) const {
    const kesto::core::TVector2D<int> cell = TileToCell(column, row);
    return CellIndex(cell.x, cell.y);
}

void CGroundMap::Unload() {
    m_width = m_height = 0;
    m_cellWords.clear();
    m_flips.clear();
    m_landLevels.clear();
    m_cornerMasks.clear();
    m_islands.clear();
    std::fill(m_masks.begin(), m_masks.end(), 0);
}

bool CGroundMap::Load(const std::vector<std::uint8_t>& tileMap, const std::vector<std::uint8_t> masks[kKinds],
                      int ownedColumns, int ownedRows) {
    Unload();
    kesto::stream::ByteReader reader(tileMap.data(), tileMap.size());
    std::int16_t width = 0;
    std::int16_t height = 0;
    if (!reader.I16(width) || !reader.I16(height) || width <= 0 || height <= 0) return false;
    const std::size_t cells = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    if (tileMap.size() != 4 + 3 * cells) return false;
    std::vector<std::uint16_t> words(cells);
    std::vector<std::uint8_t> flips(cells);
    for (std::uint16_t& w : words) reader.U16(w);
    if (!reader.Bytes(flips.data(), cells)) return false;

    // A missing or too short mask file leaves its masks zero (and any index allowed).
    int tileCounts[kKinds] = {kTilesPerKind, kTilesPerKind};
    std::vector<std::uint8_t> maskBuffer(m_masks.size(), 0);
    for (int kind = 0; kind < kKinds; ++kind) {
        if (masks == nullptr || masks[kind].size() <= 1) continue;
        kesto::stream::ByteReader maskReader(masks[kind].data(), masks[kind].size());
        const int count = maskReader.U8();
        if (count > kTilesPerKind ||
            !maskReader.Bytes(&maskBuffer[static_cast<std::size_t>(kind * kTilesPerKind * kMaskBytes)],
                              static_cast<std::size_t>(count * kMaskBytes))) {
            return false;
        }
        tileCounts[kind] = count;
    }
    for (std::uint16_t w : words) {
        const int kind = w & 0xFF;
        if (kind >= kKinds || (w >> 8) >= tileCounts[kind]) return false;
    }

    m_width = width;
    m_height = height;
    m_cellWords = std::move(words);
    m_flips = std::move(flips);
    m_masks = std::move(maskBuffer);
    m_landLevels.assign(cells, 0);
    m_cornerMasks.assign(cells, 0);
    m_islands.assign(cells, 0);
    for (int i = 0; i < ownedColumns; ++i) {
        for (int j = 0; j < ownedRows; ++j) {
            const int index = CellOfTile(i, j);
            if (index >= 0) m_landLevels[static_cast<std::size_t>(index)] = kOwned;
        }
    }
    LabelIslands();
    return true;
}

int CGroundMap::GetTileType(const kesto::core::TVector2D<int>& tile) const {
    const int index = CellOfTile(tile.x, tile.y);
    if (index < 0) return kSeaType;
    int u = FloorMod(tile.x - kOriginColumn, kTilesPerCell);
    int v = FloorMod(tile.y - kOriginRow, kTilesPerCell);
    const std::uint8_t flip = m_flips[static_cast<std::size_t>(index)];
    if (flip & 1) std::swap(u, v);
    if (flip & 2) {
        const int nu = 4 - v;
        v = 4 - u;
        u = nu;
    }
    const std::uint16_t word = m_cellWords[static_cast<std::size_t>(index)];
    return m_masks[static_cast<std::size_t>((word & 0xFF) * kTilesPerKind * kMaskBytes +
                                            (word >> 8) * kMaskBytes + u + 5 * v)];
}

bool CGroundMap::IsSeaCell(int index) const {
    const int x = index % m_width;
    const int y = index / m_width;
    // The cell's top-corner tile, then its 5 x 5 tiles.
    const int column = kOriginColumn + kTilesPerCell * (x + (y + 1) / 2);
    const int row = kOriginRow + kTilesPerCell * (FloorDiv(y, 2) - x);
    for (int i = 0; i < kTilesPerCell; ++i) {
        for (int j = 0; j < kTilesPerCell; ++j) {
            if (GetTileType({column + i, row + j}) != kSeaType) return false;
        }
    }
    return true;
}

bool CGroundMap::FindFirstLandCell(int& x, int& y) const {
    for (std::size_t i = 0; i < m_landLevels.size(); ++i) {
        if (m_landLevels[i] != 0) {
            x = static_cast<int>(i) % m_width;
            y = static_cast<int>(i) / m_width;
            return true;
        }
    }
    return false;
}

int CGroundMap::GetLandLevelAt(int column, int row) const {
    const int index = CellOfTile(column, row);
    return index < 0 ? 0 : m_landLevels[static_cast<std::size_t>(index)];
}

int CGroundMap::GetIslandAt(int column, int row) const {
    const int index = CellOfTile(column, row);
    return index < 0 ? -1 : m_islands[static_cast<std::size_t>(index)];
}

bool CGroundMap::IsAreaOnGround(const CVisualMapObject* object, int column, int row, int columns,
                                int rows) const {
    if (!IsOnGround(column, row)) return false;
    if (object == nullptr) return true;
    const int right = column + columns - 1;
    const int bottom = row + rows - 1;
    return IsOnGround(right, row) && IsOnGround(column, bottom) && IsOnGround(right, bottom);
}

void CGroundMap::LabelIslands() {
    std::vector<bool> sea(m_islands.size());
    for (std::size_t i = 0; i < sea.size(); ++i) sea[i] = IsSeaCell(static_cast<int>(i));
    const auto open = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(x + m_width * y);
        return m_islands[i] == 0 && !sea[i];
    };
    std::uint8_t next = 0;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (!open(x, y)) continue;
            ++next;  // a byte: numbers wrap after 255 islands
            std::deque<std::pair<int, int>> seeds{{x, y}};
            while (!seeds.empty()) {
                const auto [sx, sy] = seeds.front();
                seeds.pop_front();
                if (!open(sx, sy)) continue;
                int left = sx;
                int right = sx;
                m_islands[static_cast<std::size_t>(sx + m_width * sy)] = next;
                while (right + 1 < m_width && open(right + 1, sy)) {
                    m_islands[static_cast<std::size_t>(++right + m_width * sy)] = next;
                }
                while (left - 1 >= 0 && open(left - 1, sy)) {
                    m_islands[static_cast<std::size_t>(--left + m_width * sy)] = next;
                }
                for (int ny : {sy - 1, sy + 1}) {
                    if (ny < 0 || ny >= m_height) continue;
                    for (int cx = left; cx <= right; ++cx) {
                        const bool land = !sea[static_cast<std::size_t>(cx + m_width * ny)];
                        const bool runEnds =
                            cx == right || sea[static_cast<std::size_t>(cx + 1 + m_width * ny)];
                        if (land && runEnds) seeds.emplace_back(cx, ny);
                    }
                }
            }
        }
    }
}

}  // namespace game
