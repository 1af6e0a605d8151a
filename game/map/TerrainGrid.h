#pragma once
// CGroundMap: the terrain under the town, a staggered diamond grid of cells
// of 5 x 5 tiles read from a tile-map file and two tile mask files. It
// answers which terrain type a tile has, which island a cell belongs to,
// whether a footprint lies on the player's land or meets its terrain
// conditions, and how far the camera may scroll. It keeps the player's land
// (a level per cell: 0 not owned, 1..254 being revealed, 255 owned) and the
// expansions that grew it, and draws the cells as textured diamonds, one
// batch per terrain kind, in the ground of today's season where the data
// has one. Loading validates the files (they may come from
// content packs): a bad tile map fails its load.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/map/Drawable2D.h"
#include "game/map/GroundMap.h"
#include "master_libs/Kesto/core/Vector.h"

class CLandExpansionEntity;
class CTerrainConditionEntity;

namespace tamsa {
class Record;
}

namespace game {

class BatchQuad;
class CIsoRenderer;
class CMapElement;
class IGroundMapOwner;
class IPlayerQueries;

class CGroundMap : public IGroundMap, public Drawable2D {
public:
    static constexpr int kTilesPerCell = 5;
    static constexpr int kOriginColumn = -150;
    static constexpr int kOriginRow = 50;
    static constexpr int kKinds = 2;          // 0 grass, 1 sea
    static constexpr int kTilesPerKind = 28;  // tile indexes 0..27
    static constexpr int kMaskBytes = 25;
    static constexpr int kSeaType = 1;
    static constexpr std::uint8_t kOwned = 255;
    static constexpr std::uint32_t kUnownedColour = 0xFFD6D6D6u;
    // The explored-zone count past which every zone is explored.
    static constexpr int kLastExplorationCount = 174;

    struct Bounds {
        float minX = 0.0f;
        float minY = 0.0f;
        float maxX = 0.0f;
        float maxY = 0.0f;
    };
    // A terrain condition of a template by id; null for an unknown id.
    using ConditionLookup = std::function<const CTerrainConditionEntity*(int id)>;

    explicit CGroundMap(std::string path = std::string());
    ~CGroundMap() override;
    CGroundMap(const CGroundMap&) = delete;
    CGroundMap& operator=(const CGroundMap&) = delete;

    // Reads the tile map at the path and both kinds' mask files through the
    // stream manager's main group and draws through `layer` (not owned),
    // whose grid is the town's own, owned land. False (nothing loaded) when
    // the tile map is missing or either file is bad, as the byte form says.
    bool Load(CIsoRenderer& layer);
    // Reads a tile map: false (and nothing loaded) when its size does not
    // match its header, a size is not positive, a kind is not 0 or 1, or a
    // tile index is not below the tiles of its kind's mask file.
    // `masks[kind]` is that kind's mask file (empty: missing; its masks stay
    // zero, every tile index allowed). The town's `ownedColumns` x
    // `ownedRows` tiles from (0, 0) start as owned land.
    bool Load(const std::vector<std::uint8_t>& tileMap, const std::vector<std::uint8_t> masks[kKinds],
              int ownedColumns, int ownedRows);
    // The layer drawn through and projected with (not owned); makes the batch
    // quads of the loaded kinds. Load(layer) sets it.
    void SetDrawLayer(CIsoRenderer& layer);
    // Frees the cells, both batch quads and every expansion.
    void Unload();
    bool IsLoaded() const { return !m_cellWords.empty(); }
    // Told when the land grows (not owned); null: nobody is.
    void SetOwner(IGroundMapOwner* owner) { m_owner = owner; }
    // The owner's player; the null form without an owner.
    const IPlayerQueries& Player() const;
    const std::string& GetPath() const { return m_path; }

    // The cell of a town tile (floor divisions); may lie outside the grid.
    static kesto::core::TVector2D<int> TileToCell(int column, int row);
    static kesto::core::TVector2D<int> TileToCell(const kesto::core::TVector2D<int>& tile) {
        return TileToCell(tile.x, tile.y);
    }
    // The town tile at the top corner of cell (x, y).
    static kesto::core::TVector2D<int> CellTopTile(int x, int y);
    // -1 outside the grid.
    int CellIndex(int x, int y) const;
    // The sea type outside the grid, else the mask byte read through the
    // cell's flip flags.
    int GetTileType(const kesto::core::TVector2D<int>& tile) const;
    bool IsSeaCell(int index) const;
    bool FindFirstLandCell(int& x, int& y) const;

    // Whether the footprint's tiles meet the terrain rule: false at once on a
    // tile whose type `forbiddenMask` holds; otherwise each tile counts for
    // the first condition (of at most four, looked up by id) that accepts its
    // type and still needs tiles, and the answer is whether every condition
    // got its count. An id of 0 cancels every condition; an unknown id is
    // no condition.
    bool CanPlaceOnTerrain(int column, int row, int columns, int rows, std::uint8_t forbiddenMask,
                           const std::vector<int>& conditionIds, const ConditionLookup& lookup) const;
    // The same test of the element's footprint at its tile under its map
    // template's forbidden mask and condition ids, looked up in the
    // registered table; true for an element without a map template.
    bool CanPlaceOnTerrain(const CMapElement& element) const;
    // The terrain condition table the element form looks ids up in (the game
    // registers its table); empty: none, so no conditions apply.
    static void SetTerrainConditions(ConditionLookup lookup);
    // The rectangle of allowed camera centres at `zoom` over the draw
    // layer's screen; the camera uses the same formula (CMapCamera).
    Bounds GetCameraBounds(float zoom) const;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    std::uint8_t GetLandLevel(int index) const { return m_landLevels[static_cast<std::size_t>(index)]; }
    void SetLandLevel(int index, std::uint8_t level) {
        m_landLevels[static_cast<std::size_t>(index)] = level;
    }
    std::uint8_t GetCornerMask(int index) const { return m_cornerMasks[static_cast<std::size_t>(index)]; }
    int GetIslandNumber(int index) const { return m_islands[static_cast<std::size_t>(index)]; }

    // Land levels and land expansion. Rectangles are (column, row, columns,
    // rows) in tiles; only cells inside the grid that are still at level 0
    // change, each at the first of its tiles visited (columns outer, rows
    // inner). The visit is clamped to the grid (a crafted rectangle from a
    // save cannot make it long); the stored expansion keeps the whole one.
    void RecomputeShading();
    // Makes the cells owned at once, then stores the expansion and tells the owner.
    void ApplyExpansion(int column, int row, int columns, int rows);
    // Scrolls the camera to the area over 1000 ms and raises its cells to
    // levels rising towards the sides that touch land, so the reveal step
    // turns them owned from there outwards; stores it and tells the owner.
    void RevealArea(int column, int row, int columns, int rows);
    void ApplyExpansions(const std::vector<const CLandExpansionEntity*>& expansions);
    const std::vector<std::unique_ptr<CLandExpansionEntity>>& GetExpansions() const { return m_expansions; }
    // Writes every expansion as one record (head id 4) into `record`'s bytes;
    // an empty list leaves the record as it is. False when one cannot be written.
    bool SaveExpansions(tamsa::Record& record) const;
    // Applies the expansions stored in `record`, stopping at the first record
    // that does not read (those before it stay applied).
    void LoadExpansions(const tamsa::Record& record);
    // Reveals a zone the player has explored; nothing for another.
    void RevealZone(int zoneId);
    // The next zone worth exploring: the target tile of the first candidate
    // beside an expansion that is not land and can be reached by the camera;
    // (-10, 10) before any expansion. False when none qualifies.
    bool FindExplorationTarget(kesto::core::TVector2D<int>& tile) const;
    // Whether the player has explored more than 174 zones.
    bool IsExplorationCountReached() const;

    // The highest level being revealed (1..254); 0 when none, 255 when every
    // cell is owned.
    int GetRevealLevel() const;
    // Grey rising from 214 towards white with the reveal level, opaque.
    static std::uint32_t LevelColour(int revealLevel);
    // Raises the cells at the reveal level by `ms` levels (to at most 255).
    void RevealStep(int ms);

    // Draws the cells on screen through the draw layer's backend, one batch
    // and flush per kind, then runs the reveal step with the application's
    // last frame time.
    void Draw();
    void Draw(int frameMs);

    // IGroundMap
    int GetWidthInCells() const override { return m_width; }
    int GetHeightInCells() const override { return m_height; }
    int GetTileWidth() const override;
    int GetTileHeight() const override;
    // Checks the footprint's four corner tiles; a cell being revealed counts.
    bool IsAreaOnGround(const CVisualMapObject* object, int column, int row, int columns,
                        int rows) const override;
    int GetIslandAt(int column, int row) const override;
    int GetTileType(int column, int row) const override { return GetTileType({column, row}); }
    int GetLandLevelAt(int column, int row) const override;
    // The camera bounds at zoom 1; false while nothing is loaded.
    bool GetPixelBounds(PixelBounds& out) const override;

    // The texture kind `kind` draws with: its own season's when one of
    // today's seasons has a ground in the data, else the kind's one texture.
    static std::string GroundTextureName(int kind);

private:
    int CellOfTile(int column, int row) const;
    bool IsOnGround(int column, int row) const { return GetLandLevelAt(column, row) != 0; }
    void LabelIslands();
    void MakeBatchQuads();
    // Visits the rectangle clamped to the grid's tiles, setting each level-0
    // cell at its first visited tile to `level(i, j)` (i, j the offsets from
    // the rectangle's corner).
    void RaiseArea(int column, int row, int columns, int rows,
                   const std::function<std::uint8_t(std::int64_t, std::int64_t)>& level);
    void AddExpansion(int column, int row, int columns, int rows);
    float ScreenWidth() const;
    float ScreenHeight() const;

    CIsoRenderer* m_layer = nullptr;
    IGroundMapOwner* m_owner = nullptr;
    std::string m_path;
    std::vector<std::unique_ptr<CLandExpansionEntity>> m_expansions;
    int m_width = 0;
    int m_height = 0;
    std::vector<std::uint16_t> m_cellWords;  // low byte kind, high byte tile index
    std::vector<std::uint8_t> m_flips;       // bit 0 transposed, bit 1 anti-transposed
    std::vector<std::uint8_t> m_landLevels;
    std::vector<std::uint8_t> m_cornerMasks;
    // One number per cell, wide enough for every island a grid can hold.
    std::vector<int> m_islands;
    std::unique_ptr<BatchQuad> m_quads[kKinds];
    kesto::core::Vector2f m_atlas[kTilesPerKind][4];
    kesto::core::Vector2f m_drawOrigin = kesto::core::Vector2f(-150.0f, 50.0f);
    std::vector<std::uint8_t> m_masks;  // kind * 700 + tile * 25 + u + 5 * v
    // The cells on screen in the frame drawn last, by kind; kept between frames.
    struct DrawnCell {
        std::size_t index;
        float x;
        float y;
    };
    std::vector<DrawnCell> m_drawnCells[kKinds];
};

}  // namespace game
