#pragma once
// CHexGrid: what the world map draws: a grid of hex cells on which the island
// tiles sit in two lists (the fixed layout, and the friends' islands with
// their bridges), a background picture covering the screen and two bands of
// drifting clouds, one behind the islands and one in front. It fixes the cell
// geometry, the slots friends' islands take (highest levels first, nearest
// the fixed islands), the drawing order and the cell lookups of touches. The
// grid owns its tiles and clouds; its camera (a CMapCamera it is registered
// with) writes the screen origin and zoom into it.

#include <memory>
#include <vector>

#include "game/map/Drawable2D.h"
#include "game/map/Loadable.h"
#include "game/world/HexDrawableTile.h"
#include "master_libs/Kesto/core/Vector.h"

class CFriendCacheDataEntity;

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class CWorldCloud;
struct Session;

// A cell of the grid (column, row).
struct HexCell {
    int column = 0;
    int row = 0;
    bool operator==(const HexCell& other) const { return column == other.column && row == other.row; }
};

class CHexGrid : public ILoadable, public Drawable2D {
public:
    static constexpr HexCell kFirstFriendSlot = {7, 12};
    static constexpr float kFarBandEnd = 115000.0f;
    static constexpr float kNearBandEnd = 50.0f;

    // Its tiles draw through `session`, which outlives the grid.
    CHexGrid(Session& session, int columns, int rows, float hexWidth, float hexHeight, float screenWidth,
             float screenHeight);
    ~CHexGrid() override;
    CHexGrid(const CHexGrid&) = delete;
    CHexGrid& operator=(const CHexGrid&) = delete;

    void SetSize(int columns, int rows);
    // The size of the world state; its own current island becomes 1 when it
    // reads 0. Nothing without a loaded world.
    void ResizeFromWorld();
    // The size (and own current island 1) into the world state; nothing
    // without a loaded world.
    void StoreSizeInWorld() const;
    // Widens the grid to n columns; the camera's map size follows.
    void GrowColumns(int columns);
    kesto::core::Vector2f GetPixelSize() const { return {m_pixelWidth, m_pixelHeight}; }

    // Tiles of the fixed layout, appended with bob clock column x 250; null
    // when a bridge has no parent.
    CHexDrawableTile* AddSpecialIsland(int templateId, int column, int row, int islandId);
    CHexDrawableTile* AddOwnTown(int templateId, int column, int row, const std::string& townName, int level);
    CHexDrawableTile* AddBridge(const CHexDrawableTile& parent, int kind, int column, int row, int bobClock);
    // A friend's island in the next slot, with its bridges; then the friends
    // are re-sorted by level and the grid widened when the next slot nears
    // its edge.
    void AddFriendIsland(std::shared_ptr<CFriendCacheDataEntity> friendEntry);
    bool HasFriendIsland(const CFriendCacheDataEntity* friendEntry) const;
    // Deletes every tile; the next friend slot starts again. The selected tile
    // is cleared with them.
    void ClearTiles();
    // By row, ascending.
    void SortFixedTiles();
    // The first tile at exactly the cell (friends first), or null.
    CHexDrawableTile* FindTile(int column, int row) const;
    // FindTile at the cell, else at the cell above: an island covers its own
    // cell and the one below it.
    CHexDrawableTile* FindTileOrAbove(int column, int row) const;
    // Nothing for null or a tile of class 2.
    void SelectTile(CHexDrawableTile* tile);
    CHexDrawableTile* GetSelectedTile() const { return m_selected; }
    void ClearSelectedTile() { m_selected = nullptr; }
    void SetZoom(float zoom);
    // The cell under a screen point with the current origin and zoom; false
    // when the column or the row is negative.
    bool ScreenToCell(const kesto::core::Vector2f& screen, HexCell& cell) const;
    // The slot after `slot` in the friends' order.
    static HexCell NextFriendSlot(const HexCell& slot);

    bool IsLoaded() const override { return m_loaded; }
    // Takes the sprites and makes the clouds.
    void Load() override;
    // Deletes the clouds and gives the sprites back; the tiles stay.
    void Unload() override;
    void Update(int ms);
    void Draw();

    int GetColumns() const { return m_columns; }
    int GetRowSpan() const { return m_rowSpan; }
    int GetHalfColumns() const { return m_halfColumns; }
    float GetHexWidth() const { return m_hexWidth; }
    float GetHexHeight() const { return m_hexHeight; }
    float GetColumnOffset() const { return m_columnOffset; }
    HexCell GetNextFriendSlot() const { return m_nextFriendSlot; }
    const std::vector<std::unique_ptr<CHexDrawableTile>>& GetFriendTiles() const { return m_friendTiles; }
    const std::vector<std::unique_ptr<CHexDrawableTile>>& GetFixedTiles() const { return m_fixedTiles; }
    const std::vector<std::unique_ptr<CWorldCloud>>& GetClouds() const { return m_clouds; }
    HexTileGeometry GetTileGeometry() const;
    HexDrawView GetDrawView() const;

private:
    void UpdateSpans();
    void MakeClouds();
    void SortFriendTiles();
    CHexDrawableTile* AppendFixed(std::unique_ptr<CHexDrawableTile> tile, int column, int row, int bobClock);

    Session& m_session;
    int m_columns = 0;
    int m_rowSpan = 0;
    float m_hexWidth;
    float m_hexHeight;
    float m_spans[3] = {0.0f, 0.0f, 0.0f};
    float m_columnOffset;
    float m_pixelWidth = 0.0f;
    float m_pixelHeight = 0.0f;
    int m_halfColumns = 0;
    float m_screenWidth;
    float m_screenHeight;
    CHexDrawableTile* m_selected = nullptr;
    // Island, near clouds, background, character, label, far clouds.
    kesto::Pellis::Sprite* m_islandSprite = nullptr;
    kesto::Pellis::Sprite* m_nearCloudSprite = nullptr;
    kesto::Pellis::Sprite* m_backgroundSprite = nullptr;
    kesto::Pellis::Sprite* m_characterSprite = nullptr;
    kesto::Pellis::Sprite* m_labelSprite = nullptr;
    kesto::Pellis::Sprite* m_farCloudSprite = nullptr;
    bool m_loaded = false;
    std::vector<std::unique_ptr<CWorldCloud>> m_clouds;
    std::vector<std::unique_ptr<CHexDrawableTile>> m_friendTiles;
    std::vector<std::unique_ptr<CHexDrawableTile>> m_fixedTiles;
    HexCell m_nextFriendSlot = kFirstFriendSlot;
};

}  // namespace game
