/*
 * Holds the world map: two lists of tiles, the clouds and the sprites taken for them. Islands
 * enter through Add functions that refresh the zoom-dependent spans first; a friend island also
 * gets a slot, bridges and a re-sort by level. Update() passes time to clouds and tiles, and
 * Draw() paints background, far clouds, tiles and near clouds in that order. ScreenToCell() and
 * FindTile() lead from a screen point back to a tile.
 */
#include "game/world/HexGrid.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/IslandEncounters.h"
#include "game/map/MapCamera.h"
#include "game/map/WorldManager.h"
#include "game/world/WorldCloud.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

constexpr float kWideScreen = 2048.0f;
constexpr int kFarFrames = 1;  // far clouds use frames 1 to 10
constexpr int kNearFrames = 14;
constexpr std::uint32_t kCloudSeed = 0xFEEDFEEDu;
constexpr int kSpreadMs = 100000;

CWorldStateEntity* WorldState() {
    CWorldManager* world = CWorldManager::GetInstance();
    return world != nullptr ? world->GetWorldState() : nullptr;
}

kesto::Pellis::Sprite* TakeSprite(const char* file) {
    kesto::Pellis::Sprite* sprite = SpriteCache::GetInstance()->GetSpriteDefault(kesto::String(file));
    if (sprite != nullptr) sprite->Grab();
    return sprite;
}

// Clears the caller's pointer too, so a second call does nothing.
void GiveBack(kesto::Pellis::Sprite*& sprite) {
    if (sprite != nullptr) sprite->Drop();
    sprite = nullptr;
}

// The clouds' own multiplier sequence: the same clouds' depths at every load.
class CloudSequence {
public:
    // Seed and factor are odd, so the state stays odd modulo 2 to the 32nd and its low 23 bits
    // give a value strictly between 0 and 1.
    float Next() {
        m_state *= 16807u;
        return static_cast<float>(m_state & 0x7FFFFFu) / 8388608.0f;
    }

private:
    std::uint32_t m_state = kCloudSeed;
};

// Draws again while the speed is too close to zero. The far band's values give -0.1 to just under
// 0.1. The shift must exceed kMinSpeed, or the loop never ends.
float DrawSpeed(float scale, float shift) {
    float speed = 0.0f;
    do {
        speed = static_cast<float>(DrawRandom() & 0xFFFFu) * scale - shift;
    } while (std::fabs(speed) <= CWorldCloud::kMinSpeed);
    return speed;
}

}  // namespace

CHexGrid::CHexGrid(Session& session, int columns, int rows, float hexWidth, float hexHeight,
                   float screenWidth, float screenHeight)
    : m_session(session),
      m_hexWidth(hexWidth),
      m_hexHeight(hexHeight),
      m_columnOffset(0.2f * hexWidth),
      m_screenWidth(screenWidth),
      m_screenHeight(screenHeight) {
    SetSize(columns, rows);
    offsetX = -0.5f * m_pixelWidth;
    offsetY = -0.5f * m_pixelHeight;
}

CHexGrid::~CHexGrid() {
    CHexGrid::Unload();
}

// Drops the selection but keeps the tiles. 7 columns and 10 rows give a row span of 13 and, with
// hexes of 194 by 160, a map of 1552 by 1760.
void CHexGrid::SetSize(int columns, int rows) {
    if (m_screenWidth >= kWideScreen) zoomFactor = 1.5f;
    m_columns = columns;
    m_rowSpan = rows + columns / 2;
    m_halfColumns = columns / 2;
    m_selected = nullptr;
    m_pixelWidth = static_cast<float>(columns + 1) * m_hexWidth;
    m_pixelHeight = static_cast<float>(rows + 1) * m_hexHeight;
}

void CHexGrid::ResizeFromWorld() {
    CWorldStateEntity* state = WorldState();
    if (state == nullptr) return;
    if (state->GetCurrentIsland() == 0) state->SetCurrentIsland(1);
    SetSize(state->GetWidth(), state->GetHeight());
}

void CHexGrid::StoreSizeInWorld() const {
    CWorldStateEntity* state = WorldState();
    if (state == nullptr) return;
    state->SetWidth(m_columns);
    // Subtracts the half kept by SetSize(), not m_columns / 2, because GrowColumns() leaves it
    // alone. A grid of 7 columns and 10 rows grown to 12 columns still stores 13 - 3 = 10.
    state->SetHeight(m_rowSpan - m_halfColumns);
    state->SetCurrentIsland(1);
}

void CHexGrid::GrowColumns(int columns) {
    m_columns = columns;
    m_pixelWidth = static_cast<float>(columns + 1) * m_hexWidth;
    if (CMapCamera* camera = GetCamera()) camera->SetMapSize(GetPixelSize() * 1.2f);
}

// Runs before GetTileGeometry(), which copies these spans. Zoom 1 and hexes of 194 by 160 give
// 291, 320 and 80.
void CHexGrid::UpdateSpans() {
    const float z = GetZoom();
    m_spans[0] = 1.5f * m_hexWidth * z;
    m_spans[1] = 2.0f * m_hexHeight * z;
    m_spans[2] = 0.5f * m_hexHeight * z;
}

HexTileGeometry CHexGrid::GetTileGeometry() const {
    HexTileGeometry geometry;
    geometry.hexWidth = m_hexWidth;
    geometry.hexHeight = m_hexHeight;
    geometry.spanWidth = m_spans[0];
    geometry.spanHeight = m_spans[1];
    geometry.spanBelow = m_spans[2];
    geometry.columnOffset = m_columnOffset;
    return geometry;
}

HexDrawView CHexGrid::GetDrawView() const {
    HexDrawView view;
    view.originX = GetOriginX();
    view.originY = GetOriginY();
    view.zoom = GetZoom();
    view.screenWidth = m_screenWidth;
    view.screenHeight = m_screenHeight;
    view.session = &m_session;
    return view;
}

// The returned pointer survives growth and sorting of the list, which move the owning pointers and
// not the tiles; ClearTiles() ends it. Row order needs SortFixedTiles() afterwards.
CHexDrawableTile* CHexGrid::AppendFixed(std::unique_ptr<CHexDrawableTile> tile, int column, int row,
                                        int bobClock) {
    tile->SetCell(column, row, bobClock);
    m_fixedTiles.push_back(std::move(tile));
    return m_fixedTiles.back().get();
}

CHexDrawableTile* CHexGrid::AddSpecialIsland(int templateId, int column, int row, int islandId) {
    UpdateSpans();
    return AppendFixed(
        CHexDrawableTile::MakeSpecialIsland(GetTileGeometry(), templateId, islandId, m_screenWidth), column,
        row, column * CHexDrawableTile::kBobClockPerColumn);
}

CHexDrawableTile* CHexGrid::AddOwnTown(int templateId, int column, int row, const std::string& townName,
                                       int level) {
    UpdateSpans();
    return AppendFixed(
        CHexDrawableTile::MakeOwnTown(GetTileGeometry(), templateId, townName, level, m_screenWidth), column,
        row, column * CHexDrawableTile::kBobClockPerColumn);
}

CHexDrawableTile* CHexGrid::AddBridge(const CHexDrawableTile& parent, int kind, int column, int row,
                                      int bobClock) {
    return AppendFixed(CHexDrawableTile::MakeBridge(parent, kind), column, row, bobClock);
}

// Friend columns lie two apart and alternate between three slots and two. With a first row of 12
// the rows run 12, 16, 20, then 14, 18, then 12 again. The literals 14 and 12 must fit
// kFirstFriendSlot.
HexCell CHexGrid::NextFriendSlot(const HexCell& slot) {
    const int pair = ((slot.column - kFirstFriendSlot.column) / 2) & 1;
    const int step = (slot.row - kFirstFriendSlot.row) / 4;
    if (step < 2 - pair) return {slot.column, slot.row + 4};
    return {slot.column + 2, pair == 0 ? 14 : 12};
}

void CHexGrid::AddFriendIsland(std::shared_ptr<CFriendCacheDataEntity> friendEntry) {
    UpdateSpans();
    const HexCell slot = m_nextFriendSlot;
    const int pair = ((slot.column - kFirstFriendSlot.column) / 2) & 1;
    const int step = (slot.row - kFirstFriendSlot.row) / 4;
    constexpr int kClock = CHexDrawableTile::kBobClockPerColumn;

    auto island =
        CHexDrawableTile::MakeFriendIsland(GetTileGeometry(), std::move(friendEntry), m_screenWidth);
    island->SetCell(slot.column, slot.row, slot.column * kClock);
    // Stays valid after the move below, since only the owning pointer moves.
    const CHexDrawableTile& parent = *island;
    m_friendTiles.push_back(std::move(island));
    const auto addBridge = [&](int kind, int row) {
        auto bridge = CHexDrawableTile::MakeBridge(parent, kind);
        bridge->SetCell(slot.column - 1, row, (slot.column - 1) * kClock);
        m_friendTiles.push_back(std::move(bridge));
    };
    // A three-slot column gets no bridge above its first island or below its last. With a first
    // row of 12, row 12 gets one at 13, row 16 at 15 and 17, row 20 at 19; a two-slot column gets
    // both for each island.
    if (slot.row - kFirstFriendSlot.row > 3 || pair == 1) addBridge(0, slot.row - 1);
    if (step < 2 - pair || pair == 1) addBridge(1, slot.row + 1);

    m_nextFriendSlot = NextFriendSlot(slot);
    SortFriendTiles();
    if (m_columns < m_nextFriendSlot.column + 3) GrowColumns(m_nextFriendSlot.column + 3);
}

// Deals out the slots by falling level, so levels 5, 30 and 12 seat 30 first. Tiles without a
// friend entry, such as bridges, keep their cells. The second sort restores row order, so higher
// rows are painted later, over the earlier ones.
void CHexGrid::SortFriendTiles() {
    std::stable_sort(m_friendTiles.begin(), m_friendTiles.end(),
                     [](const auto& a, const auto& b) { return a->GetFriendLevel() > b->GetFriendLevel(); });
    HexCell cursor = kFirstFriendSlot;
    for (const auto& tile : m_friendTiles) {
        if (tile->GetFriend() == nullptr) continue;
        tile->SetCell(cursor.column, cursor.row, cursor.column * CHexDrawableTile::kBobClockPerColumn);
        cursor = NextFriendSlot(cursor);
    }
    std::stable_sort(m_friendTiles.begin(), m_friendTiles.end(),
                     [](const auto& a, const auto& b) { return a->GetRow() < b->GetRow(); });
}

// Compares entry addresses, not friend ids. Pass a real entry, as null would match a bridge.
bool CHexGrid::HasFriendIsland(const CFriendCacheDataEntity* friendEntry) const {
    return std::any_of(m_friendTiles.begin(), m_friendTiles.end(),
                       [friendEntry](const auto& tile) { return tile->GetFriend().get() == friendEntry; });
}

void CHexGrid::ClearTiles() {
    // The selection points at a tile the lists own, so it must not outlive them.
    m_selected = nullptr;
    m_friendTiles.clear();
    m_fixedTiles.clear();
    m_nextFriendSlot = kFirstFriendSlot;
}

void CHexGrid::SortFixedTiles() {
    std::stable_sort(m_fixedTiles.begin(), m_fixedTiles.end(),
                     [](const auto& a, const auto& b) { return a->GetRow() < b->GetRow(); });
}

CHexDrawableTile* CHexGrid::FindTile(int column, int row) const {
    for (const auto* list : {&m_friendTiles, &m_fixedTiles}) {
        for (const auto& tile : *list) {
            if (tile->GetColumn() == column && tile->GetRow() == row) return tile.get();
        }
    }
    return nullptr;
}

// Lets an island also answer for the cell below its own: a miss at column 3, row 7 tries row 6.
CHexDrawableTile* CHexGrid::FindTileOrAbove(int column, int row) const {
    if (CHexDrawableTile* tile = FindTile(column, row)) return tile;
    return FindTile(column, row - 1);
}

void CHexGrid::SelectTile(CHexDrawableTile* tile) {
    if (tile == nullptr || tile->GetTileClass() == 2) return;
    m_selected = tile;
}

void CHexGrid::SetZoom(float zoom) {
    if (CMapCamera* camera = GetCamera()) camera->SetZoom(zoom);
}

// Undoes origin and zoom, then counts rows in half hexes, as even columns sit half a hex lower. At
// grid y 350 and hex height 160, an odd column gives 4.375 and row 2, an even one 3.375 and row 1.
// Truncation goes towards zero, so points up to a hex left of column 0 still count as column 0.
// Upper limits are not tested.
bool CHexGrid::ScreenToCell(const kesto::core::Vector2f& screen, HexCell& cell) const {
    const float z = GetZoom();
    const float gx = (screen.x - GetOriginX()) / z;
    const float gy = (screen.y - GetOriginY()) / z;
    cell.column = static_cast<int>(std::trunc((gx - m_columnOffset) / m_hexWidth));
    const float even = (cell.column % 2 == 0) ? 1.0f : 0.0f;
    cell.row = static_cast<int>(std::trunc(2.0f * gy / m_hexHeight - even)) >> 1;
    return cell.column >= 0 && cell.row >= 0;
}

// Each pointer takes its own use, even of the same file, to match the GiveBack() calls. The clouds
// come last because they are handed the sprites. Call Unload() before loading again.
void CHexGrid::Load() {
    const bool wide = m_screenWidth >= kWideScreen;
    m_islandSprite = TakeSprite("world/map_tiles.bsprite");
    m_nearCloudSprite = TakeSprite("world/clouds_rocks_bridge.bsprite");
    m_backgroundSprite = TakeSprite("world/clouds_rocks_bridge.bsprite");
    m_characterSprite = TakeSprite("map_char.bsprite");
    m_labelSprite = TakeSprite(wide ? "ui/hud_ui_2048.bsprite" : "ui/hud_ui.bsprite");
    m_farCloudSprite = TakeSprite("world/clouds_rocks_bridge.bsprite");
    MakeClouds();
    m_loaded = true;
}

// The clouds go before the sprites they were made with. The flag turns a repeated call, such as
// the destructor's, into nothing.
void CHexGrid::Unload() {
    if (!m_loaded) return;
    m_clouds.clear();
    GiveBack(m_islandSprite);
    GiveBack(m_nearCloudSprite);
    GiveBack(m_backgroundSprite);
    GiveBack(m_characterSprite);
    GiveBack(m_labelSprite);
    GiveBack(m_farCloudSprite);
    m_loaded = false;
}

// Adds the far band first, as Draw() expects. A sequence value of 0.5 takes depth 1000000 to
// 950000 in the far band and 2500 to 2062.5 in the near one. The end is tested after adding, so a
// band's last cloud lies at or beyond it.
void CHexGrid::MakeClouds() {
    CloudSequence sequence;
    const float width = m_pixelWidth;
    const float height = m_pixelHeight;
    const auto add = [this](kesto::Pellis::Sprite* sprite, int frame, float depth,
                            kesto::core::Vector2f position, kesto::core::Vector2f wrap, float speed) {
        auto cloud = std::make_unique<CWorldCloud>(sprite, frame, depth, position,
                                                   kesto::core::Vector2f(speed, 0.0f), wrap);
        // Runs the cloud 100 seconds ahead, so that it has already left its starting edge.
        cloud->Update(kSpreadMs);
        m_clouds.push_back(std::move(cloud));
    };

    float depth = 1000000.0f;
    do {
        const float depthStep = -0.1f * depth * sequence.Next();
        const float speed = DrawSpeed(1.0f / 327680.0f, 0.1f);
        // Puts the start on the side the cloud comes from: a positive speed gives start x -500 and
        // wrap x 4 * width + 500, a negative one swaps them.
        const float side = speed > 0.0f ? -1.0f : 1.0f;
        depth += depthStep;
        const int frame = static_cast<int>((5u * ((DrawRandom() >> 2) & 0xFFFFu)) >> 15);
        const float h = DrawFraction();
        add(m_farCloudSprite, kFarFrames + frame, depth,
            {2.0f * (width + side * (width + 250.0f)), 4.0f * height * h},
            {2.0f * (width - side * (width + 250.0f)), 6000.0f}, speed);
    } while (depth > kFarBandEnd);

    depth = 2500.0f;
    do {
        const float depthStep = -0.35f * depth * sequence.Next();
        const float speed = DrawSpeed(0.14f / 65536.0f, 0.07f);
        const float side = speed > 0.0f ? -1.0f : 1.0f;
        depth += depthStep;
        const int frame = kNearFrames + static_cast<int>((DrawRandom() >> 17) & 1u);
        const float h = DrawFraction();
        add(m_nearCloudSprite, frame, depth, {0.5f * (width + side * (width + 1000.0f)), height * h},
            {0.5f * (width - side * (width + 1000.0f)), 1000.0f}, speed);
    } while (depth > kNearBandEnd);
}

void CHexGrid::Update(int ms) {
    for (const auto& cloud : m_clouds) cloud->Update(ms);
    for (const auto& tile : m_friendTiles) tile->Update(ms);
    for (const auto& tile : m_fixedTiles) tile->Update(ms);
}

void CHexGrid::Draw() {
    if (m_backgroundSprite != nullptr && m_backgroundSprite->GetFrameCount() > 0) {
        const kesto::core::Rectf bounds = m_backgroundSprite->GetFrameModuleBounds(0);
        const float fw = bounds.GetWidth();
        const float fh = bounds.GetHeight();
        if (fw > 0.0f && fh > 0.0f) {
            // The larger ratio covers the whole screen and the overhang is split evenly: a 500 by
            // 500 frame on a 1000 by 500 screen gets scale 2 and is painted at 0, -250.
            const float scale = std::max(m_screenWidth / fw, m_screenHeight / fh);
            m_backgroundSprite->SetScale(scale);
            m_backgroundSprite->PaintFrame(0, (m_screenWidth - scale * fw) / 2.0f,
                                           (m_screenHeight - scale * fh) / 2.0f, 0);
            m_backgroundSprite->SetScale(1.0f);
        }
    }
    const float z = GetZoom();
    std::size_t next = 0;
    // The index carries on into the near loop below, so far clouds must stand at the front of the
    // list.
    for (; next < m_clouds.size() && m_clouds[next]->IsFar(); ++next)
        m_clouds[next]->Draw(z, GetOriginX(), GetOriginY(), m_screenWidth, m_screenHeight);

    if (m_islandSprite != nullptr) m_islandSprite->SetScale(z);
    UpdateSpans();
    const HexDrawView view = GetDrawView();
    for (const auto& tile : m_fixedTiles) tile->Draw(view);
    for (const auto& tile : m_friendTiles) tile->Draw(view);

    for (; next < m_clouds.size(); ++next)
        m_clouds[next]->Draw(z, GetOriginX(), GetOriginY(), m_screenWidth, m_screenHeight);
}

}  // namespace game
