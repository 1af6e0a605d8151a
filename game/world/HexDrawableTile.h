#pragma once
// CHexDrawableTile: one picture on the world map's hex grid: an island (the
// player's town, a special island, a fake neighbour, a friend's island) with
// its name plate, or a bridge between islands. It knows its cell, bobs up and
// down on a 5-second swing that starts at 250 ms per column, swings its plate
// scroll clock between -3000 and 3000 ms, and draws itself tinted while
// pressed. CHexTileBase holds what every tile has: island id, class, picture
// and hexa template.

#include <cstdint>
#include <memory>
#include <string>

#include "game/input/TouchReceiver.h"
#include "master_libs/Kesto/core/String.h"

class CFriendCacheDataEntity;
class CHexaTemplateEntity;

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class SpritePlayer;
struct Session;

// The cell geometry a tile is made with (handed over by the grid).
struct HexTileGeometry {
    float hexWidth = 194.0f;
    float hexHeight = 160.0f;
    // 1.5 x hex width x zoom, 2 x hex height x zoom, 0.5 x hex height x zoom.
    float spanWidth = 0.0f;
    float spanHeight = 0.0f;
    float spanBelow = 0.0f;
    float columnOffset = 0.0f;  // 0.2 x hex width
};

// Where and how the grid is drawn this frame.
struct HexDrawView {
    float originX = 0.0f;
    float originY = 0.0f;
    float zoom = 1.0f;
    float screenWidth = 0.0f;
    float screenHeight = 0.0f;
    // The contracts the tiles draw through (not owned); null: the null session.
    Session* session = nullptr;
};

class CHexTileBase : public TouchReceiver {
public:
    // Island ids.
    static constexpr int kOwnTown = -2;
    static constexpr int kBridge = -1;
    static constexpr int kFriendIsland = 1;
    static constexpr int kDreamIsland = 2;
    static constexpr int kAddFriendsIsland = 3;
    static constexpr int kRandomFriendIsland = 4;
    // Tile classes: other islands, and the own town and bridges.
    static constexpr int kIslandClass = 4;
    static constexpr int kPlainClass = 0;

    CHexTileBase(int islandId, int tileClass);
    ~CHexTileBase() override;

    virtual void Update(int /*ms*/) {}

    int GetIslandId() const { return m_islandId; }
    int GetTileClass() const { return m_tileClass; }
    // Null when the picture's sprite could not be loaded.
    SpritePlayer* GetPicture() const { return m_picture.get(); }
    const std::shared_ptr<CHexaTemplateEntity>& GetTemplate() const { return m_template; }

protected:
    int m_islandId;
    int m_tileClass;
    std::unique_ptr<SpritePlayer> m_picture;
    std::shared_ptr<CHexaTemplateEntity> m_template;
};

class CHexDrawableTile : public CHexTileBase {
public:
    // The picture's colour while pressed.
    static constexpr std::uint32_t kTint = 0xFF999999u;
    static constexpr int kBobClockPerColumn = 250;
    static constexpr int kPlateClockLimit = 3000;
    // Plate frames of the label sprite.
    static constexpr int kPlateFrame = 74;
    static constexpr int kAddFriendsPlateFrame = 155;
    // The window layout (index) whose elements 6 and 9 style the plate.
    static constexpr int kLabelLayout = 93;
    static constexpr int kNameElement = 6;
    static constexpr int kLevelElement = 9;
    static constexpr int kFriendTemplate = 409;
    static constexpr std::uint32_t kDebugTextColour = 0xFF1B528Au;

    // A friend's island: template 409, the friend's name and level.
    static std::unique_ptr<CHexDrawableTile> MakeFriendIsland(
        const HexTileGeometry& geometry, std::shared_ptr<CFriendCacheDataEntity> friendEntry,
        float screenWidth);
    // A special island (2 to 9): its name comes from its text key at each update.
    static std::unique_ptr<CHexDrawableTile> MakeSpecialIsland(const HexTileGeometry& geometry,
                                                               int templateId, int islandId,
                                                               float screenWidth);
    static std::unique_ptr<CHexDrawableTile> MakeOwnTown(const HexTileGeometry& geometry, int templateId,
                                                         const std::string& townName, int level,
                                                         float screenWidth);
    // A bridge of kind 0 or 1 with the parent's geometry; no plate.
    static std::unique_ptr<CHexDrawableTile> MakeBridge(const CHexDrawableTile& parent, int kind);

    ~CHexDrawableTile() override;

    // Places the tile and restarts its bob clock.
    void SetCell(int column, int row, int bobClock);
    void Update(int ms) override;
    void Draw(const HexDrawView& view);
    // The plate centred at x with its top at y.
    void DrawLabel(float x, float y, const std::string& name, int level, const HexDrawView& view);
    // The two text styles from the label layout; `show` also shows the label.
    void ApplyLabelStyle(bool show);
    void SetTinted(bool on);
    // The friend's level; 0 without a friend.
    int GetFriendLevel() const;

    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    float GetBobOffset() const { return m_bobOffset; }
    int GetBobClock() const { return m_bobClock; }
    int GetPlateClock() const { return m_plateClock; }
    int GetPlateDirection() const { return m_plateDirection; }
    const std::string& GetName() const { return m_name; }
    int GetLevel() const { return m_level; }
    bool IsLabelEnabled() const { return m_labelEnabled; }
    bool IsLabelShown() const { return m_labelShown; }
    void SetLabelShown(bool shown) { m_labelShown = shown; }
    const std::shared_ptr<CFriendCacheDataEntity>& GetFriend() const { return m_friend; }
    const HexTileGeometry& GetGeometry() const { return m_geometry; }
    // The plate frame this tile paints.
    int GetPlateFrame() const;
    // The text key of a special island's name; null for other ids.
    static const char* GetNameKey(int islandId);
    // The bob offset for a bob clock: 0 to 50 grid pixels, 5000 ms a swing.
    static float BobOffsetAt(int bobClock);

private:
    struct TextStyle {
        std::string font;
        std::uint32_t colour = 0xFFFFFFFFu;
        std::uint32_t outline = 0;
        float scale = 1.0f;
        // What `font` was looked up for: the layout's font slot, the
        // language and the fonts; it is looked up again when one changes, or
        // while the fonts named none.
        int fontSlot = -1;
        int fontLanguage = -1;
        const void* fonts = nullptr;
    };

    CHexDrawableTile(int islandId, int tileClass, const HexTileGeometry& geometry);
    // The island picture from the hexa template and the label sprite.
    void LoadIsland(int templateId, float screenWidth);
    void DrawPortrait(float centreX, float y, float plateScale);
    void DrawMarker(float x, float y, const HexDrawView& view) const;
    // In debug mode: the cell's row and column, and the cell tinted by the
    // oddness of its column and row.
    void DrawCellDebug(float left, const HexDrawView& view) const;

    int m_animation = 0;
    int m_column = 0;
    int m_row = 0;
    HexTileGeometry m_geometry;
    float m_bobOffset = 0.0f;
    kesto::Pellis::Sprite* m_labelSprite = nullptr;  // one use held
    std::shared_ptr<CFriendCacheDataEntity> m_friend;
    std::string m_name;
    // A special island's name key (empty for other islands), made once.
    kesto::String m_nameKey;
    int m_level = 0;
    int m_bobClock = 0;
    int m_plateClock = kPlateClockLimit;
    int m_plateDirection = 1;
    bool m_labelEnabled = false;
    bool m_labelShown = false;
    TextStyle m_nameStyle;
    TextStyle m_levelStyle;
    float m_screenWidth = 0.0f;
};

}  // namespace game
