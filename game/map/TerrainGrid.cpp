/*
 * Holds the town's ground as a grid of diamond cells and answers what lies under a tile: terrain
 * type, land level and island. Loading checks the tile map and masks before it fills the cell
 * arrays, then marks the owned cells, shades them and labels islands. Expansions raise land
 * levels, either at once or as a gradient that RevealStep, run at the end of each draw, carries up
 * to owned. The applied rectangles are kept in a list, which is what gets saved and later
 * replayed. Nearly all tile queries go through CellOfTile, with -1 for a tile outside the grid.
 */
#include "game/map/TerrainGrid.h"

#include <algorithm>
#include <deque>
#include <utility>

#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/CTerrainConditionEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/tamsa/Record.h"
#include "game/contracts/PlayerQueries.h"
#include "game/core/graphics/BatchQuad.h"
#include "game/map/GroundMapOwner.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/MapZones.h"
#include "game/map/format/TileMapFile.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr int kRevealScrollMs = 1000;

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-1, 5) is -1
// and FloorMod(-1, 5) is 4. Tiles before the origin would otherwise fall into the wrong cell.
std::int64_t FloorDiv(std::int64_t a, std::int64_t b) {
    return a / b - ((a % b != 0 && (a < 0) != (b < 0)) ? 1 : 0);
}
int FloorMod(std::int64_t a, int b) {
    return static_cast<int>(a - b * FloorDiv(a, b));
}

// One lookup serves all ground maps. It is empty until SetTerrainConditions fills it, and an empty
// lookup makes the listed conditions count as absent.
CGroundMap::ConditionLookup& TerrainConditions() {
    static CGroundMap::ConditionLookup lookup;
    return lookup;
}

// The whole file, or empty when it is missing.
std::vector<std::uint8_t> ReadFile(const std::string& name) {
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String& group = kesto::stream::StreamManager::GetMainGroup();
    kesto::stream::IStream* stream = streams.Open(group, kesto::String(name));
    std::vector<std::uint8_t> bytes;
    if (stream == nullptr) return bytes;
    stream->Start();
    bytes.resize(stream->Size());
    // Cuts the buffer to the bytes really read, so a short read gives a shorter file instead of
    // trailing zeros.
    bytes.resize(stream->Read(bytes.data(), static_cast<std::uint32_t>(bytes.size())));
    stream->Finish();
    streams.Close(group, stream);
    return bytes;
}

}  // namespace

CGroundMap::CGroundMap(std::string path)
    : m_path(std::move(path)), m_masks(kKinds * kTilesPerKind * kMaskBytes, 0) {
    // The atlas corners are given in pixels; dividing by the side of the atlas turns them into
    // texture coordinates once, ready for Draw.
    for (int t = 0; t < kTilesPerKind; ++t) {
        const std::array<float, 8> p = TerrainAtlasCorners(t);
        for (int k = 0; k < 4; ++k) {
            m_atlas[t][k] = kesto::core::Vector2f(p[2 * k] / static_cast<float>(kTerrainAtlasSide),
                                                  p[2 * k + 1] / static_cast<float>(kTerrainAtlasSide));
        }
    }
}

CGroundMap::~CGroundMap() {
    Unload();
}

// Cells are staggered, so the tile offset is first counted in whole cells a and b along the two
// tile axes; then y = a + b and x = floor(y / 2) - b. For a = 3 and b = -2 that is cell (2, 1).
kesto::core::TVector2D<int> CGroundMap::TileToCell(int column, int row) {
    // 64-bit, so a tile near the ends of the range cannot overflow.
    const std::int64_t a = FloorDiv(static_cast<std::int64_t>(column) - kOriginColumn, kTilesPerCell);
    const std::int64_t b = FloorDiv(static_cast<std::int64_t>(row) - kOriginRow, kTilesPerCell);
    const std::int64_t y = a + b;
    const std::int64_t x = FloorDiv(y, 2) - b;
    // Far outside the grid either way: any cell outside it will do.
    if (x < INT32_MIN || x > INT32_MAX || y < INT32_MIN || y > INT32_MAX) return {-1, -1};
    return {static_cast<int>(x), static_cast<int>(y)};
}

// The inverse of TileToCell, giving the cell's first tile. Cell (2, 1) leads back to a = 2 +
// floor(2 / 2) = 3 and b = floor(1 / 2) - 2 = -2.
kesto::core::TVector2D<int> CGroundMap::CellTopTile(int x, int y) {
    return {static_cast<int>(kOriginColumn + kTilesPerCell * (x + FloorDiv(y + 1, 2))),
            static_cast<int>(kOriginRow + kTilesPerCell * (FloorDiv(y, 2) - x))};
}

// Cells are stored row by row. An unloaded map has width and height 0, so every cell is outside it
// and the queries give their defaults.
int CGroundMap::CellIndex(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return -1;
    return x + m_width * y;
}

int CGroundMap::CellOfTile(int column, int row) const {
    const kesto::core::TVector2D<int> cell = TileToCell(column, row);
    return CellIndex(cell.x, cell.y);
}

int CGroundMap::GetTileWidth() const {
    // The sizes 52 and 26 apply as long as no renderer is attached.
    return m_layer != nullptr ? m_layer->GetTileWidth() : 52;
}

int CGroundMap::GetTileHeight() const {
    return m_layer != nullptr ? m_layer->GetTileHeight() : 26;
}

float CGroundMap::ScreenWidth() const {
    return m_layer != nullptr ? m_layer->GetScreenWidth() : 0.0f;
}

float CGroundMap::ScreenHeight() const {
    return m_layer != nullptr ? m_layer->GetScreenHeight() : 0.0f;
}

void CGroundMap::Unload() {
    m_width = m_height = 0;
    m_cellWords.clear();
    m_flips.clear();
    m_landLevels.clear();
    m_cornerMasks.clear();
    m_islands.clear();
    for (std::unique_ptr<BatchQuad>& quad : m_quads) quad.reset();
    m_expansions.clear();
    // The masks are zeroed but keep their size, because Load sizes its new buffer from m_masks.
    // The layer pointer is kept as well.
    std::fill(m_masks.begin(), m_masks.end(), 0);
}

bool CGroundMap::Load(CIsoRenderer& layer) {
    Unload();
    m_layer = &layer;
    const std::vector<std::uint8_t> tileMap = ReadFile(m_path);
    if (tileMap.empty()) return false;
    std::vector<std::uint8_t> masks[kKinds];
    for (int kind = 0; kind < kKinds; ++kind) masks[kind] = ReadFile(TerrainMaskFileName(kind));
    // The renderer's grid size is the area that starts as owned. On failure the map stays
    // unloaded, though the layer is already set.
    if (!Load(tileMap, masks, layer.GetGridWidth(), layer.GetGridHeight())) return false;
    // Comes after the cells are loaded, since MakeBatchQuads walks them to learn which kinds are
    // in use.
    SetDrawLayer(layer);
    return true;
}

// The quads are dropped first because MakeBatchQuads skips a kind that already has one, and the
// old ones have the former layer's tile size.
void CGroundMap::SetDrawLayer(CIsoRenderer& layer) {
    m_layer = &layer;
    for (std::unique_ptr<BatchQuad>& quad : m_quads) quad.reset();
    MakeBatchQuads();
}

// Everything is read into locals and checked first, and the members are filled after the last
// test. A failure therefore leaves an empty map, never a half loaded one.
bool CGroundMap::Load(const std::vector<std::uint8_t>& tileMap, const std::vector<std::uint8_t> masks[kKinds],
                      int ownedColumns, int ownedRows) {
    Unload();
    TileMapData map;
    std::string error;
    if (!ReadTileMap(tileMap.data(), tileMap.size(), map, error)) return false;

    // A missing or too short mask file leaves its masks zero (and any index allowed).
    int tileCounts[kKinds] = {kTilesPerKind, kTilesPerKind};
    std::vector<std::uint8_t> maskBuffer(m_masks.size(), 0);
    for (int kind = 0; kind < kKinds; ++kind) {
        // A file of at most one byte counts as missing; a longer one that cannot be parsed fails
        // the whole load.
        if (masks == nullptr || masks[kind].size() <= 1) continue;
        std::vector<TileMask> read;
        if (!ReadTileMasks(masks[kind].data(), masks[kind].size(), read, error)) return false;
        for (std::size_t t = 0; t < read.size(); ++t) {
            std::copy(read[t].begin(), read[t].end(),
                      maskBuffer.begin() + static_cast<std::ptrdiff_t>(
                                               (kind * kTilesPerKind + static_cast<int>(t)) * kMaskBytes));
        }
        tileCounts[kind] = static_cast<int>(read.size());
    }
    // A cell word has the kind in its low byte and the tile in its high byte: 0x0301 is tile 3 of
    // kind 1. This check is what allows the later lookups in the masks, the atlas and the quads to
    // go without one.
    for (std::uint16_t w : map.cells) {
        const int kind = w & 0xFF;
        if (kind >= kKinds || (w >> 8) >= tileCounts[kind]) return false;
    }

    const std::size_t cells = map.cells.size();
    m_width = map.width;
    m_height = map.height;
    m_cellWords = std::move(map.cells);
    m_flips = std::move(map.flips);
    m_masks = std::move(maskBuffer);
    m_landLevels.assign(cells, 0);
    m_cornerMasks.assign(cells, 0);
    m_islands.assign(cells, 0);
    m_drawOrigin = kesto::core::Vector2f(static_cast<float>(kOriginColumn), static_cast<float>(kOriginRow));
    for (int i = 0; i < ownedColumns; ++i) {
        for (int j = 0; j < ownedRows; ++j) {
            const int index = CellOfTile(i, j);
            // Ownership is per cell, so a single owned tile makes its whole cell owned.
            if (index >= 0) m_landLevels[static_cast<std::size_t>(index)] = kOwned;
        }
    }
    RecomputeShading();
    // Needs the words, flips and masks in place, because the sea test reads terrain types through
    // them.
    LabelIslands();
    return true;
}

std::string CGroundMap::GroundTextureName(int kind) {
    // Today's seasons as the town loads: a season's own ground where the data has one.
    return SeasonalTerrainTextureName(kind, ActiveSeasonNames(), [](const std::string& name) {
        kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
        const kesto::String& group = kesto::stream::StreamManager::GetMainGroup();
        kesto::stream::IStream* stream = streams.Open(group, kesto::String(name));
        // The stream is opened just to learn whether the texture exists, and closed again unread.
        if (stream == nullptr) return false;
        streams.Close(group, stream);
        return true;
    });
}

void CGroundMap::MakeBatchQuads() {
    const float w = static_cast<float>(GetTileWidth());
    const float h = static_cast<float>(GetTileHeight());
    // The corners of one cell in unscaled pixels, in the order top, right, bottom, left. With
    // tiles of 52 by 26 they are (130, 0), (260, 65), (130, 130) and (0, 65).
    const kesto::core::Vector4f corners[4] = {{2.5f * w, 0.0f, 0.0f, 1.0f},
                                              {5.0f * w, 2.5f * h, 0.0f, 1.0f},
                                              {2.5f * w, 5.0f * h, 0.0f, 1.0f},
                                              {0.0f, 2.5f * h, 0.0f, 1.0f}};
    for (std::uint16_t word : m_cellWords) {
        const int kind = word & 0xFF;
        // One quad serves all cells of a kind. A kind that no cell uses gets none, and Draw skips
        // it.
        if (m_quads[kind] != nullptr) continue;
        m_quads[kind] =
            std::make_unique<BatchQuad>(corners, m_atlas[0], kesto::String(GroundTextureName(kind)),
                                        kesto::core::Vector4f(2.5f * w, 0.0f, 0.0f, 0.0f), kWhite);
    }
}

// Finds the tile's place inside its cell, undoes the cell's flips and reads the type from the mask
// of the cell's tile. Outside the grid everything is sea.
int CGroundMap::GetTileType(const kesto::core::TVector2D<int>& tile) const {
    const int index = CellOfTile(tile.x, tile.y);
    if (index < 0) return kSeaType;
    int u = FloorMod(static_cast<std::int64_t>(tile.x) - kOriginColumn, kTilesPerCell);
    int v = FloorMod(static_cast<std::int64_t>(tile.y) - kOriginRow, kTilesPerCell);
    const std::uint8_t flip = m_flips[static_cast<std::size_t>(index)];
    // Bit 1 mirrors across one diagonal, bit 2 across the other. With bit 2 alone (0, 1) becomes
    // (3, 4); with both bits (u, v) ends as (4 - u, 4 - v), a half turn. The order matches the
    // drawn texture only while the flip bits mean the same in the batch.
    if (flip & 1) std::swap(u, v);
    if (flip & 2) {
        const int nu = 4 - v;
        v = 4 - u;
        u = nu;
    }
    const std::uint16_t word = m_cellWords[static_cast<std::size_t>(index)];
    // The masks lie kind after kind, then tile after tile, with u running fastest inside a mask.
    return m_masks[static_cast<std::size_t>((word & 0xFF) * kTilesPerKind * kMaskBytes +
                                            (word >> 8) * kMaskBytes + u + 5 * v)];
}

// One tile of any other type makes the whole cell count as land for LabelIslands.
bool CGroundMap::IsSeaCell(int index) const {
    const kesto::core::TVector2D<int> top = CellTopTile(index % m_width, index / m_width);
    for (int i = 0; i < kTilesPerCell; ++i) {
        for (int j = 0; j < kTilesPerCell; ++j) {
            if (GetTileType({top.x + i, top.y + j}) != kSeaType) return false;
        }
    }
    return true;
}

// First in storage order, so the lowest y wins and then the lowest x. Cells still being revealed
// count too. x and y stay untouched when there is none.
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
    // Level 0 means not land, so a tile outside the grid looks the same as unexpanded ground.
    return index < 0 ? 0 : m_landLevels[static_cast<std::size_t>(index)];
}

int CGroundMap::GetIslandAt(int column, int row) const {
    const int index = CellOfTile(column, row);
    // -1 is outside the grid, 0 is a sea cell, and islands count from 1.
    return index < 0 ? -1 : m_islands[static_cast<std::size_t>(index)];
}

bool CGroundMap::IsAreaOnGround(const CVisualMapObject* object, int column, int row, int columns,
                                int rows) const {
    if (!IsOnGround(column, row)) return false;
    // Without an object just the first tile is tested. With one, the four corner tiles of the
    // footprint decide and the tiles between them are not looked at.
    if (object == nullptr) return true;
    const int right = column + columns - 1;
    const int bottom = row + rows - 1;
    return IsOnGround(right, row) && IsOnGround(column, bottom) && IsOnGround(right, bottom);
}

// Checks the footprint tile by tile: a forbidden type refuses at once, and the other tiles are
// counted against the listed conditions, all of which must be filled.
bool CGroundMap::CanPlaceOnTerrain(int column, int row, int columns, int rows, std::uint8_t forbiddenMask,
                                   const std::vector<int>& conditionIds,
                                   const ConditionLookup& lookup) const {
    struct Need {
        std::uint8_t mask;
        int remaining;
    };
    std::vector<Need> needs;
    // At most four ids are read. A 0 among them drops the conditions collected so far and ends the
    // list, so the forbidden mask alone decides; an id the lookup does not know is skipped.
    const std::size_t listed = std::min<std::size_t>(conditionIds.size(), 4);
    for (std::size_t i = 0; i < listed; ++i) {
        if (conditionIds[i] == 0) {
            needs.clear();
            break;
        }
        const CTerrainConditionEntity* condition = lookup ? lookup(conditionIds[i]) : nullptr;
        if (condition == nullptr) continue;
        needs.push_back({static_cast<std::uint8_t>(condition->GetTerrainMask()),
                         static_cast<std::uint8_t>(condition->GetRequiredCells())});
    }
    for (int r = row; r < row + rows; ++r) {
        for (int c = column; c < column + columns; ++c) {
            const int type = GetTileType({c, r});
            // Type 3 is tested as bit 0x08. Types outside 0 to 7 have no bit, so they are neither
            // forbidden nor counted.
            const unsigned bit = type >= 0 && type < 8 ? 1u << type : 0u;
            if ((forbiddenMask & bit) != 0) return false;
            for (Need& need : needs) {
                // A tile is spent on the first condition that still needs it, in list order, and
                // on no other. Two conditions of 3 tiles each for the same type therefore need 6
                // such tiles.
                if ((need.mask & bit) != 0 && need.remaining > 0) {
                    --need.remaining;
                    break;
                }
            }
        }
    }
    return std::all_of(needs.begin(), needs.end(), [](const Need& n) { return n.remaining == 0; });
}

void CGroundMap::SetTerrainConditions(ConditionLookup lookup) {
    // Replaces the lookup for every ground map, since they share it.
    TerrainConditions() = std::move(lookup);
}

bool CGroundMap::CanPlaceOnTerrain(const CMapElement& element) const {
    const CMapTemplateEntity* map = element.GetMapTemplate();
    // An element without a map template has no terrain rules and may stand anywhere.
    if (map == nullptr) return true;
    const std::pair<int, int> tile = element.GetColumnAndRow();
    const std::vector<std::int32_t>& listed = map->GetTerrainConditionIds();
    const std::vector<int> ids(listed.begin(), listed.end());
    return CanPlaceOnTerrain(tile.first, tile.second, element.GetSizeColumns(), element.GetSizeRows(),
                             map->GetForbiddenTerrainMask(), ids, TerrainConditions());
}

// The bounds within which the camera's centre may move, built as a centre and a span. zoom must
// not be 0.
CGroundMap::Bounds CGroundMap::GetCameraBounds(float zoom) const {
    const float width = static_cast<float>(m_width);
    const float height = static_cast<float>(m_height);
    const float w = static_cast<float>(GetTileWidth());
    const float h = static_cast<float>(GetTileHeight());
    const float centreX = 5.0f * w * ((width - 0.5f) / 2.0f - 20.0f);
    const float hh = height / 2.0f - 0.5f;
    const float centreY = 5.0f * h * (hh / 4.0f) - 5.0f * h * (hh / 2.0f - 20.0f);
    // The span is 95 percent of the map less the part the screen covers, in unzoomed pixels. With
    // 52 pixel tiles, 41 cells and a 1000 pixel screen it is 10003.5 - 1000 = 9003.5 at zoom 1 and
    // 10003.5 - 500 = 9503.5 at zoom 2. If the screen covers more than that, the span is negative
    // and the minimum exceeds the maximum.
    const float spanX = (5.0f * w * (width - 0.5f) * 0.95f * zoom - ScreenWidth()) / zoom;
    const float spanY = (5.0f * h * hh * 0.95f * zoom - ScreenHeight()) / zoom;
    return {centreX - spanX / 2.0f, centreY - spanY / 2.0f, centreX + spanX / 2.0f, centreY + spanY / 2.0f};
}

bool CGroundMap::GetPixelBounds(PixelBounds& out) const {
    if (!IsLoaded()) return false;
    const Bounds bounds = GetCameraBounds(1.0f);
    out = {bounds.minX, bounds.minY, bounds.maxX, bounds.maxY};
    return true;
}

// ---- Land levels and expansion ----

void CGroundMap::RecomputeShading() {
    const int reveal = GetRevealLevel();
    // With no reveal running, kOwned takes the place of the reveal level, so every cell that is
    // not owned falls to the last case below.
    const int b = reveal == 0 ? kOwned : reveal;
    for (std::size_t i = 0; i < m_landLevels.size(); ++i) {
        const int level = m_landLevels[i];
        // In Draw, a corner whose low bit is clear is white, one with just the low bit has the
        // reveal colour, and one with both bits has the cell's own colour. So 0xF0 is plain white,
        // 0x0F the cells being revealed now, and 0xFF the rest.
        m_cornerMasks[i] = level == kOwned ? 0xF0 : level == b ? 0x0F : 0xFF;
    }
}

// The highest level below 255. Adding 1 modulo 256 turns 255 into 0 and takes finished cells out
// of the comparison: levels 0, 3 and 255 become 1, 4 and 0, and the result is 3. With nothing but
// 0 and 255 present it is 0, meaning no reveal.
int CGroundMap::GetRevealLevel() const {
    int highest = 0;
    for (std::uint8_t level : m_landLevels) highest = std::max(highest, (level + 1) % 256);
    return (highest - 1 + 256) % 256;
}

// An opaque grey that brightens with the level: 0 gives 214, 100 gives 214 + 16 = 230 and 255
// gives white. The multiplication puts the same value in all three channels.
std::uint32_t CGroundMap::LevelColour(int revealLevel) {
    const std::uint32_t c = static_cast<std::uint32_t>(std::min(214 + revealLevel * 41 / 255, 255));
    return 0xFF000000u + c * 0x010101u;
}

// Gives a level to the cells under the rectangle that are still at 0; land already raised is never
// changed. The first tile scanned in a cell sets the level for the whole cell.
void CGroundMap::RaiseArea(int column, int row, int columns, int rows,
                           const std::function<std::uint8_t(std::int64_t, std::int64_t)>& level) {
    if (m_width <= 0 || m_height <= 0 || columns <= 0 || rows <= 0) return;
    // The tiles any grid cell covers: columns grow with x and y, rows fall with x.
    const std::int64_t minColumn = kOriginColumn;
    const std::int64_t maxColumn =
        kOriginColumn + static_cast<std::int64_t>(kTilesPerCell) * ((m_width - 1) + (m_height) / 2) +
        kTilesPerCell - 1;
    const std::int64_t minRow = kOriginRow - static_cast<std::int64_t>(kTilesPerCell) * (m_width - 1);
    const std::int64_t maxRow =
        kOriginRow + static_cast<std::int64_t>(kTilesPerCell) * ((m_height - 1) / 2) + kTilesPerCell - 1;
    // Clipping to the tiles the grid can cover bounds the loops even for a huge rectangle, and
    // 64-bit sums keep its far edge from overflowing.
    const std::int64_t c0 = std::max<std::int64_t>(column, minColumn);
    const std::int64_t c1 =
        std::min<std::int64_t>(static_cast<std::int64_t>(column) + columns - 1, maxColumn);
    const std::int64_t r0 = std::max<std::int64_t>(row, minRow);
    const std::int64_t r1 = std::min<std::int64_t>(static_cast<std::int64_t>(row) + rows - 1, maxRow);
    for (std::int64_t c = c0; c <= c1; ++c) {
        for (std::int64_t r = r0; r <= r1; ++r) {
            const int index = CellOfTile(static_cast<int>(c), static_cast<int>(r));
            if (index < 0 || m_landLevels[static_cast<std::size_t>(index)] != 0) continue;
            // The offsets count from the rectangle's own corner, not the clipped one, so clipping
            // does not shift a gradient.
            m_landLevels[static_cast<std::size_t>(index)] = level(c - column, r - row);
        }
    }
}

// Keeps the rectangle for saving and for FindExplorationTarget. Callers raise the levels first,
// because the shading is computed here and the owner is told that the land has changed.
void CGroundMap::AddExpansion(int column, int row, int columns, int rows) {
    auto entity = std::make_unique<CLandExpansionEntity>();
    entity->SetStartY(row);
    entity->SetStartX(column);
    entity->SetSizeX(columns);
    entity->SetSizeY(rows);
    m_expansions.push_back(std::move(entity));
    RecomputeShading();
    if (m_owner != nullptr) m_owner->OnLandChanged();
}

// Owned at once, without a reveal; loading uses this path too.
void CGroundMap::ApplyExpansion(int column, int row, int columns, int rows) {
    RaiseArea(column, row, columns, rows, [](std::int64_t, std::int64_t) { return kOwned; });
    AddExpansion(column, row, columns, rows);
}

// Fills the area with levels that decide the order in which RevealStep finishes the cells: highest
// first, starting at the side next to existing land.
void CGroundMap::RevealArea(int column, int row, int columns, int rows) {
    const std::int64_t midColumn = column + FloorDiv(columns, 2);
    const std::int64_t midRow = row + FloorDiv(rows, 2);
    if (GetCamera() != nullptr && m_layer != nullptr) {
        GetCamera()->ScrollTo(m_layer->TileToIso(static_cast<float>(midColumn), static_cast<float>(midRow)),
                              kRevealScrollMs);
    }
    const auto land = [this](std::int64_t c, std::int64_t r) {
        if (c < INT32_MIN || c > INT32_MAX || r < INT32_MIN || r > INT32_MAX) return false;
        const int index = CellOfTile(static_cast<int>(c), static_cast<int>(r));
        return index >= 0 && m_landLevels[static_cast<std::size_t>(index)] != 0;
    };
    // One tile beyond the middle of each side is probed, before RaiseArea changes any level.
    const int north = land(midColumn, static_cast<std::int64_t>(row) - 1) ? 1 : 0;
    const int south = land(midColumn, static_cast<std::int64_t>(row) + rows) ? 1 : 0;
    const int west = land(static_cast<std::int64_t>(column) - 1, midRow) ? 1 : 0;
    const int east = land(static_cast<std::int64_t>(column) + columns, midRow) ? 1 : 0;
    // The gradients rise towards the side that touches land and none runs
    // along an axis with land on both sides or on neither.
    const std::int64_t columnStart = west != 0 && east == 0 ? columns : 0;
    const std::int64_t rowStart = north != 0 && south == 0 ? rows : 0;
    // With land to the west alone and 20 columns, column 0 gets 20 + 1 = 21 and column 19 gets 1 +
    // 1 = 2, so the west edge appears first. The added 1 keeps a flat area above 0, the level that
    // means not land. The result is stored in a byte, so sizes above 254 would wrap.
    RaiseArea(column, row, columns, rows, [&](std::int64_t i, std::int64_t j) {
        const std::int64_t c = columnStart + i * (east - west);
        const std::int64_t d = rowStart + j * (south - north);
        return static_cast<std::uint8_t>(std::max(c, d) + 1);
    });
    AddExpansion(column, row, columns, rows);
}

void CGroundMap::ApplyExpansions(const std::vector<const CLandExpansionEntity*>& expansions) {
    for (const CLandExpansionEntity* e : expansions) {
        if (e != nullptr) ApplyExpansion(e->GetStartX(), e->GetStartY(), e->GetSizeX(), e->GetSizeY());
    }
}

bool CGroundMap::SaveExpansions(tamsa::Record& record) const {
    // With no expansions the record's blob is left as it was.
    if (m_expansions.empty()) return true;
    CRecordBufferOutput out;
    for (const std::unique_ptr<CLandExpansionEntity>& e : m_expansions) {
        // The entities are written one after another with no count. If one fails, the record is
        // not touched.
        if (!CEntityRWRegistry::GetInstance().Write(out, *e, kHeadIdSave)) return false;
    }
    record.SetBlob(out.Bytes().data(), out.Bytes().size());
    return true;
}

// Reads to the end of the blob and replays each rectangle as owned, so a reveal that was still
// running when saved comes back finished. An entry that cannot be read ends the loop, and those
// before it stay applied.
void CGroundMap::LoadExpansions(const tamsa::Record& record) {
    const tamsa::Record::Blob& bytes = record.GetBlob();
    if (bytes.empty()) return;
    CRecordBufferInput in(bytes.data(), static_cast<int>(bytes.size()));
    while (in.Tell() < in.Size()) {
        CLandExpansionEntity read;
        if (!CEntityRWRegistry::GetInstance().Read(in, read, kHeadIdSave)) break;
        ApplyExpansion(read.GetStartX(), read.GetStartY(), read.GetSizeX(), read.GetSizeY());
    }
}

// Falls back to the null queries, so callers never have to test for an owner.
const IPlayerQueries& CGroundMap::Player() const {
    return m_owner != nullptr ? m_owner->GetPlayer() : NullPlayerQueries();
}

void CGroundMap::RevealZone(int zoneId) {
    if (!Player().HasExploredZone(zoneId)) return;
    ZoneRect rect = GetZoneRect(zoneId);
    // The edges are put in order first, because RaiseArea ignores a size that is not positive.
    // Right and bottom are exclusive: the size is the plain difference.
    if (rect.left > rect.right) std::swap(rect.left, rect.right);
    if (rect.top > rect.bottom) std::swap(rect.top, rect.bottom);
    RevealArea(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top);
    if (m_owner != nullptr) m_owner->OnZoneRevealed();
}

bool CGroundMap::FindExplorationTarget(kesto::core::TVector2D<int>& tile) const {
    // Before the first expansion there is no rectangle to search from, so a fixed tile is given.
    if (m_expansions.empty()) {
        tile = {-10, 10};
        return true;
    }
    Bounds view = GetCameraBounds(1.0f);
    // Half a screen is added on each side, since the camera bounds limit the centre of the view
    // and not its edges.
    view.minX -= ScreenWidth() / 2.0f;
    view.maxX += ScreenWidth() / 2.0f;
    view.minY -= ScreenHeight() / 2.0f;
    view.maxY += ScreenHeight() / 2.0f;
    const float w = static_cast<float>(GetTileWidth());
    const float h = static_cast<float>(GetTileHeight());
    // Tile to unzoomed screen pixels: with 52 by 26 tiles, (10, 4) is at x = 52 * 6 / 2 = 156 and
    // y = 26 * 14 / 2 = 182.
    const auto inView = [&](int c, int r) {
        const float x = w * static_cast<float>(c - r) / 2.0f;
        const float y = h * static_cast<float>(c + r) / 2.0f;
        return x >= view.minX && x <= view.maxX && y >= view.minY && y <= view.maxY;
    };
    // Expansions are tried in the order they were added, each with its four neighbours 20 tiles
    // away. The target is the probe moved by 10 tiles on both axes, and the first neighbour that
    // is not land and is sufficiently in view wins.
    for (const std::unique_ptr<CLandExpansionEntity>& e : m_expansions) {
        const int col = e->GetStartX();
        const int row = e->GetStartY();
        const struct {
            int probeColumn, probeRow, targetColumn, targetRow;
        } candidates[] = {{col - 20, row, col - 10, row + 10},
                          {col + 20, row, col + 30, row + 10},
                          {col, row + 20, col + 10, row + 30},
                          {col, row - 20, col + 10, row - 10}};
        for (const auto& c : candidates) {
            const kesto::core::TVector2D<int> cell = TileToCell(c.probeColumn, c.probeRow);
            const int index = CellIndex(cell.x, cell.y);
            if (index >= 0 && m_landLevels[static_cast<std::size_t>(index)] != 0) continue;
            const kesto::core::TVector2D<int> top = CellTopTile(cell.x, cell.y);
            const int seen = (inView(top.x, top.y) ? 1 : 0) + (inView(top.x + 16, top.y) ? 1 : 0) +
                             (inView(top.x + 19, top.y + 19) ? 1 : 0) + (inView(top.x, top.y + 16) ? 1 : 0);
            // Two of the four sampled tiles have to be in view. A probe outside the grid passes
            // the land test above, so this is what rejects it.
            if (seen >= 2) {
                tile = {c.targetColumn, c.targetRow};
                return true;
            }
        }
    }
    return false;
}

bool CGroundMap::IsExplorationCountReached() const {
    return Player().GetExploredZoneCount() > kLastExplorationCount;
}

// Raises just the cells at the current reveal level, one level per millisecond. From 21 with
// frames of 16 ms they reach 255 in the fifteenth frame, and then the next lower level starts to
// rise.
void CGroundMap::RevealStep(int ms) {
    const int e = GetRevealLevel();
    if (e == 0) return;
    const int m = std::min(std::max(e + ms, 0), 255);
    for (std::uint8_t& level : m_landLevels) {
        if (level == e) level = static_cast<std::uint8_t>(m);
    }
    // While a level is rising its cells keep their corner masks and change colour through
    // LevelColour. The masks need work when it is finished, to make those cells white and pick out
    // the next level.
    if (m == kOwned) RecomputeShading();
}

// ---- Drawing ----

void CGroundMap::Draw() {
    const kesto::Application* application = kesto::System::GetApplication();
    // Without an application no time passes and a running reveal stands still.
    Draw(application != nullptr ? static_cast<int>(application->GetFrameTime().millis) : 0);
}

void CGroundMap::Draw(int frameMs) {
    if (!IsLoaded() || m_layer == nullptr) return;
    IIsoDrawBackend& backend = m_layer->GetDrawBackend();
    const float ox = GetOriginX();
    const float oy = GetOriginY();
    const float z = GetZoom();
    const float screenW = ScreenWidth();
    const float screenH = ScreenHeight();
    // Taken once for the whole frame; the levels change at the end of the draw, so all cells are
    // coloured from the same state.
    const int e = GetRevealLevel();
    const std::uint32_t f = LevelColour(e);
    // One pass over the cells puts those on screen in their kind's list, in
    // the order each kind's batch draws them.
    for (std::vector<DrawnCell>& cells : m_drawnCells) cells.clear();
    for (int x = 0; x < m_width; ++x) {
        for (int y = 0; y < m_height; ++y) {
            const std::size_t i = static_cast<std::size_t>(x + m_width * y);
            const int kind = m_cellWords[i] & 0xFF;
            if (kind >= kKinds || m_quads[kind] == nullptr) continue;
            const kesto::core::TVector2D<int> top = CellTopTile(x, y);
            const kesto::core::Vector2f iso =
                m_layer->TileToIso(m_drawOrigin.x + static_cast<float>(top.x - kOriginColumn),
                                   m_drawOrigin.y + static_cast<float>(top.y - kOriginRow));
            // The origin is already in screen pixels, so just the cell's own offset is scaled. The
            // margins in the test below grow with the zoom for the same reason.
            const float px = ox + z * iso.x;
            const float py = oy + z * iso.y;
            if (px + 154.5f * z < 0.0f || py + 155.0f * z < 0.0f || screenW + 154.5f * z - px < 0.0f ||
                screenH - py < 0.0f) {
                continue;
            }
            m_drawnCells[kind].push_back({i, px, py});
        }
    }
    for (int kind = 0; kind < kKinds; ++kind) {
        BatchQuad* quad = m_quads[kind].get();
        if (quad == nullptr) continue;
        // The quad is shared by all cells of the kind, so each one has to set all four colours and
        // the diagonal, or it would show those of the cell before.
        for (const DrawnCell& cell : m_drawnCells[kind]) {
            const std::size_t i = cell.index;
            if (m_landLevels[i] == kOwned) {
                std::fill(std::begin(quad->colors), std::end(quad->colors), kWhite);
                quad->swapDiagonal = false;
            } else {
                const int d = m_cornerMasks[i];
                const std::uint32_t eColour = m_landLevels[i] == e ? f : kUnownedColour;
                const auto corner = [&](int bit) {
                    if ((d & bit) == 0) return kWhite;
                    return (d & (bit << 4)) != 0 ? eColour : f;
                };
                // Bits 8, 4, 2 and 1 belong to the top, right, bottom and left corners, in the
                // order of the quad's corners.
                quad->colors[0] = corner(8);
                quad->colors[1] = corner(4);
                quad->colors[2] = corner(2);
                quad->colors[3] = corner(1);
                const int low = d & 0x0F;
                const int high = d >> 4;
                // 7 lacks just the top bit and 13 just the bottom one. When one of these corners
                // differs from the other three, the quad is split along the other diagonal.
                quad->swapDiagonal = low == 7 || low == 13 || high == 7 || high == 13;
            }
            backend.AddQuad(*quad, cell.x, cell.y, z, m_atlas[m_cellWords[i] >> 8], m_flips[i]);
        }
        // Each kind has its own texture, so its cells go out as one batch before the next kind
        // begins.
        backend.Flush();
    }
    RevealStep(frameMs);
}

// Numbers connected land cells from 1 in storage order with a row-wise flood fill. Cells connect
// along x and y in the grid, not diagonally. m_islands must be all 0 at the start.
void CGroundMap::LabelIslands() {
    std::vector<bool> sea(m_islands.size());
    // Computed once up front, because a sea test reads up to a full cell of tiles and the fill
    // asks about the same cells repeatedly.
    for (std::size_t i = 0; i < sea.size(); ++i) sea[i] = IsSeaCell(static_cast<int>(i));
    const auto open = [&](int x, int y) {
        const std::size_t i = static_cast<std::size_t>(x + m_width * y);
        return m_islands[i] == 0 && !sea[i];
    };
    int next = 0;
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            if (!open(x, y)) continue;
            ++next;
            std::deque<std::pair<int, int>> seeds{{x, y}};
            while (!seeds.empty()) {
                const auto [sx, sy] = seeds.front();
                seeds.pop_front();
                // A cell can be queued from several rows, so one that has been labelled in the
                // meantime is dropped here.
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
                // After a row has been filled from left to right, the rows above and below get one
                // seed per stretch of land, at its right end. If the span is 2 to 6 and x = 4 is
                // sea in the next row, the seeds are 3 and 6. The fill of each seed then widens to
                // both sides.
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
