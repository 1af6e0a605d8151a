/*
 * Carries one map element over the map until the player confirms, cancels or sells it. ResumeState
 * lifts a standing element or picks a start cell for a new one; touches then go through
 * MoveTowards, and RunValidityTest colours each new spot. Confirming records the cell in
 * RunPlacedSteps, while cancelling leaves the old record. SuspendState puts the element at the
 * recorded cell and returns it to the map, or hands a confirmed new one over. Until that handover
 * NewElementPlacement owns the new element.
 */
#include "game/states/GS_PutMapElement.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CMarketPriceGenEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUIStack.h"
#include "game/gui/Gui.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PopupManager.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/TerrainGrid.h"
#include "game/map/WonderManager.h"
#include "game/prices/MarketPricing.h"
#include "game/states/GS_Shire.h"
#include "game/states/PlacementTemplates.h"
#include "game/states/TownServices.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Rect.h"

namespace game {

namespace {

using L = PlacementLayouts;

constexpr const char* kHintMove = "STR_UI_MOVE_ROTATE_SELL";
constexpr const char* kHintPlace = "STR_UI_CHOOSE_PLACE_FOR_ITEM";
constexpr const char* kPlaceConfirm = "STR_POP_PLACE_CONFIRM";
constexpr const char* kPlaceCloser = "STR_POP_PLACE_CLOSER";
constexpr const char* kRemoveConfirm = "STR_POP_REMOVE_CONFIRM";
constexpr int kScrollToMs = 1000;
// Bit 1 of a forbidden-terrain mask: the confirmation text instead of "closer".
constexpr std::uint8_t kConfirmTerrainBit = 2;
// What the map tells its workers of an element the player moved.
constexpr int kElementMovedNotice = 0;

// Gives the single-cell step MoveTowards takes along an axis: Sign(-7) is 0 - 1 = -1, and Sign(0)
// is 0.
int Sign(int v) {
    return (v > 0) - (v < 0);
}

// Without an application no time passes, so the element's update gets 0.
int FrameMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? static_cast<int>(application->GetFrameTime().millis) : 0;
}

// Without a string manager the key itself is shown, so callers always have some text.
std::string Text(const char* key) {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : std::string(key);
}

// The first "%d" of a text table's entry becomes `value`; the text is never
// used as a format.
std::string FormatOneInt(std::string text, int value) {
    // "Sell for %d?" with 27 becomes "Sell for 27?". Text without the mark comes back unchanged,
    // and other percent signs stay as they are.
    const std::size_t at = text.find("%d");
    if (at != std::string::npos) text.replace(at, 2, std::to_string(value));
    return text;
}

// Gives null for a null ground and for any other kind of ground map; callers then skip the terrain
// rules.
const CGroundMap* AsGroundMap(const IGroundMap* ground) {
    return dynamic_cast<const CGroundMap*>(ground);
}

// The marker: the placement grid's sprite with a frame and colour.
class GridMarker : public CPlacementGrid {
public:
    using CPlacementGrid::CPlacementGrid;
    void Show(int frame, std::uint32_t colour) {
        if (SpritePlayer* sprite = GetSprite()) {
            // The frame is set only when it differs or an animation is running, while the colour
            // is refreshed on every call.
            if (sprite->GetFrame() != frame || sprite->GetAnim() >= 0) sprite->SetFrame(frame);
            sprite->color = colour;
        }
    }
};

}  // namespace

// Builds the tool's windows and marker but shows nothing yet; that waits for ResumeState. The
// element is only pointed to, so its owner must keep it alive until the tool gives it up.
GS_PutMapElement::GS_PutMapElement(Session& session, int mode, CMapElement* element, Callback onPlaced,
                                   Callback onCancelled, bool cancelOnDestroy, bool freePlacement)
    : m_popups(std::make_unique<CPopupManager<CPopupGui>>()),
      m_mode(mode),
      m_onPlaced(std::move(onPlaced)),
      m_onCancelled(std::move(onCancelled)),
      m_element(element),
      m_cancelOnDestroy(cancelOnDestroy),
      m_freePlacement(freePlacement) {
    // Without a map the renderer stays null, which is why later uses test m_renderer first.
    if (CGameMap* map = Map()) m_renderer = map->GetIsoRenderer();
    m_gridMarker = std::make_unique<GridMarker>(m_renderer, kGridSprite);
    IPlacementWindowFactory& windows = session.placementWindowFactory;
    m_toolGui = windows.MakeMapTool(session.gameHost.GetScreenType() == kScreenTablet, [this, &session] {
        OnCancel();
        // The town's hold on its map ends with the tool (this state may be gone now).
        if (GS_Shire* town = FindTownState(session.gameHost.GetStateMachine())) town->ResetPushFlag();
    });
    const CTemplateEntity* t = m_element != nullptr ? m_element->GetTemplateEntity() : nullptr;
    // Path templates get a panel with the rotate flag off; with no element or template the flag
    // stays on.
    const bool rotate = t == nullptr || t->GetType() != kPathTemplateCode;
    m_panel = windows.MakePlacementPanel(
        mode == kModeMove ? L::kMove : L::kPlace, [this](int e, bool free) { OnPanelButton(e, free); },
        rotate, freePlacement);
    // The paths beside a moved path join to it while it moves.
    if (m_element != nullptr && m_element->GetTypeCode() == kPathElementCode)
        CMapElement::SetSelectedElement(m_element);
    // Picking up the guided item moves the tutorial on to kGuidedTutorialStep. SuspendState takes
    // it further once a new element of that item is on the map.
    if (m_element != nullptr && session.townPlayer.GetTutorialStep() <= 2 &&
        m_element->GetTemplateId() == session.shopWindowFactory.GetGuidedItemId()) {
        session.townPlayer.SetTutorialStep(kGuidedTutorialStep);
        session.mapHost.ShowTutorialForCurrentLevel();
    }
}

// The cancel callback runs first, while the members are still whole. The windows then leave the
// GUI stack before their owners are reset, so the stack never holds a deleted window. Confirming
// or asking for a sale clears m_cancelOnDestroy and so silences the callback here.
GS_PutMapElement::~GS_PutMapElement() {
    if (m_cancelOnDestroy && m_onCancelled) m_onCancelled();
    // Ended without its suspend: what it holds still goes back.
    if (m_resumed) SuspendState();
    GUIStack* stack = GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
    for (CGui* window : {m_toolGui != nullptr ? m_toolGui->GetWindow() : nullptr,
                         m_panel != nullptr ? m_panel->GetWindow() : nullptr}) {
        if (stack != nullptr && window != nullptr && stack->Contains(window)) stack->RemoveGui(window);
    }
    m_gridMarker.reset();
    m_toolGui.reset();
    m_panel.reset();
    m_element = nullptr;
    m_onPlaced = nullptr;
    m_onCancelled = nullptr;
    m_popups.reset();
}

CGameMap* GS_PutMapElement::Map() const {
    return CGameMap::GetInstance();
}

void GS_PutMapElement::SetScrollEnabled(bool enabled) {
    if (CGameMap* map = Map()) map->SetScrollEnabled(enabled);
}

// Picks the marker frame for a footprint's longer side, and the marker's size in tiles. Side 3
// gives frame 2 and size 5, one tile more on each edge; sides below 1 or above 5 share frame 5 and
// size 11.
void GS_PutMapElement::GetMarkerFrame(int side, int& frame, int& size) {
    if (side >= 1 && side <= 5) {
        frame = side - 1;
        size = side + 2;
    } else {
        frame = 5;
        size = 11;
    }
}

// Works from the regular price, whatever the current price is. In currency 0 the value is 30
// percent, multiplied before dividing so that little is lost: 99 gives 2970 / 100 = 29. In another
// currency each unit counts 90, so 5 gives 450.
int GS_PutMapElement::GetSaleValue(int templateId) {
    const std::shared_ptr<CMarketPriceEntity> price = CMarketPricing::FindPriceEntity(templateId);
    if (price == nullptr) return kUnsoldValue;
    if (price->GetRegularCurrency() != 0) return price->GetRegularPrice() * 90;
    return price->GetRegularPrice() * 30 / 100;
}

// All three tests must pass: the element's own, the terrain's, and the whole footprint lying on
// the ground. A null ground or one of another type drops only the tests that need it.
bool GS_PutMapElement::IsSpotValid(const CMapElement& element) {
    const CGameMap* map = element.GetMap();
    const IGroundMap* ground = map != nullptr ? map->GetGround() : nullptr;
    const auto [column, row] = element.GetColumnAndRow();
    const CGroundMap* terrain = AsGroundMap(ground);
    return element.CanBePlacedHere() && (terrain == nullptr || terrain->CanPlaceOnTerrain(element)) &&
           (ground == nullptr ||
            ground->IsAreaOnGround(&element, column, row, element.GetSizeColumns(), element.GetSizeRows()));
}

// Picks the first cell for a new element: the cell under the camera, else the first land cell if
// that is off the ground. A preset spot overrides both; without one, a blocked cell starts a
// search nearby. Without a map or renderer the element is left as it is.
void GS_PutMapElement::ChooseStartCell() {
    CGameMap* map = Map();
    if (map == nullptr || m_renderer == nullptr) return;
    // The sizes read below come from the footprint, so it must be current first.
    m_element->RefreshFootprint();
    const int columns = m_element->GetSizeColumns();
    const int rows = m_element->GetSizeRows();
    const float w = static_cast<float>(m_renderer->GetTileWidth());
    const float h = static_cast<float>(m_renderer->GetTileHeight());
    CMapCamera* camera = map->GetCamera();
    const kesto::core::Vector2f at = camera != nullptr ? camera->GetPosition() : kesto::core::Vector2f(0, 0);
    // Turns a world position into an isometric cell. With tiles of 64 by 32 and the camera at
    // (128, 320), x / w is 2 and y / h is 10, giving column 12 and row 8. The ScrollTo below is
    // the inverse: 64 * (12 - 8) / 2 = 128 and 32 * (12 + 8) / 2 = 320.
    int column = static_cast<int>(std::trunc(at.x / w + at.y / h));
    int row = static_cast<int>(std::trunc(at.y / h - at.x / w));

    const IGroundMap* ground = map->GetGround();
    if (ground != nullptr && !ground->IsAreaOnGround(m_element, column, row, columns, rows)) {
        const CGroundMap* terrain = AsGroundMap(ground);
        int x = 0;
        int y = 0;
        if (terrain != nullptr && terrain->FindFirstLandCell(x, y)) {
            const kesto::core::TVector2D<int> tile = CGroundMap::CellTopTile(x, y);
            column = tile.x;
            row = tile.y;
            if (camera != nullptr) {
                camera->ScrollTo(kesto::core::Vector2f(w * static_cast<float>(column - row) / 2.0f,
                                                       h * static_cast<float>(column + row) / 2.0f),
                                 kScrollToMs);
            }
        }
    }
    // A preset spot is taken as it is, without asking the occupancy grid.
    if (const CGameMap::TSpot* spot = map->GetLastPresetSpot()) {
        column = spot->first;
        row = spot->second;
    } else if (const COccupancyGrid* grid = map->GetOccupancyGrid();
               grid != nullptr &&
               grid->IsAreaBlocked(m_element, column, row, columns, rows, m_element->GetOccupancyFlags())) {
        const IGameHost& host = GetSession().gameHost;
        const float zoom = camera != nullptr && camera->GetZoom() > 0.0f ? camera->GetZoom() : 1.0f;
        // The search range comes from the screen and shrinks as the zoom grows. With 64 by 32
        // tiles and a screen 640 wide and 960 high at zoom 1, k is 30 - 10 = 20 and halfWidth is
        // 640 * 20 / 960, cut to 13. When k is 0 or less, the loops make no pass and the cell
        // stays as it was.
        const int k = static_cast<int>(
            std::trunc(std::trunc(host.GetScreenHeight() / h - host.GetScreenWidth() / w) / zoom));
        const int halfWidth = static_cast<int>(
            std::trunc(host.GetScreenWidth() * static_cast<float>(k) / host.GetScreenHeight()));
        const int halfHeight = k;
        bool found = false;
        // Scans column by column and takes the first free area, which need not be the nearest.
        // Only occupancy is tested here; RunValidityTest judges the spot later. The inner break
        // leaves one loop only, so found has to stop the outer one.
        for (int c = column - halfWidth; c < column + halfWidth && !found; ++c) {
            for (int r = row - halfHeight; r < row + halfHeight; ++r) {
                if (!grid->IsAreaBlocked(m_element, c, r, columns, rows, m_element->GetOccupancyFlags())) {
                    column = c;
                    row = r;
                    found = true;
                    break;
                }
            }
        }
    }
    m_element->SetColumnAndRow(column, row);
    m_element->SetPlacementMode(true);
}

// Without an element it returns before m_resumed is set, so SuspendState has nothing to undo.
void GS_PutMapElement::ResumeState() {
    if (m_element == nullptr) return;
    if (m_mode == kModeMove) {
        // The cell and orientation must be read before the element is lifted: SuspendState brings
        // it back to them unless a confirmed move has recorded new ones.
        const auto [column, row] = m_element->GetColumnAndRow();
        m_column = column;
        m_row = row;
        m_savedOrientation = m_element->GetEntity().GetOrientation();
        m_element->RemoveFromMap(true);
        m_lifted = true;
        m_element->SetPlacementMode(true);
        // A moved element follows the finger at once; a new one waits for OnElementPress to start
        // the drag.
        m_dragging = true;
        SetScrollEnabled(false);
        if (m_toolGui != nullptr) m_toolGui->SetHintText(kHintMove);
    } else {
        ChooseStartCell();
        if (m_toolGui != nullptr) m_toolGui->SetHintText(kHintPlace);
    }
    m_resumed = true;
    m_orientation = m_element->GetEntity().GetOrientation();
    m_element->RefreshFootprint();
    if (m_renderer != nullptr) {
        // The element is not on the map now, either lifted or not yet added, so it goes to the
        // renderer directly and has to be taken out directly too.
        m_renderer->AddObject(m_element);
        m_renderer->AddObject(m_gridMarker.get());
    }
    RunValidityTest();
    // The marker is square, so the longer side decides: a footprint of 2 by 3 uses side 3.
    const int side = std::max(m_element->GetSizeColumns(), m_element->GetSizeRows());
    int frame = 0;
    int size = 0;
    GetMarkerFrame(side, frame, size);
    m_markerFrame = frame;
    // Shifts the marker by half of what it exceeds the footprint, rounded to whole tiles. Side 3
    // with size 5 gives floor(1.5) = 1 tile height; side 6 with size 11 gives floor(3.0) = 3.
    m_gridMarker->anchor =
        kesto::core::Vector2f(0.0f, std::floor(static_cast<float>(size - side) * 0.5f + 0.5f) *
                                        -static_cast<float>(CMapElement::kTileHeight));
    const auto [column, row] = m_element->GetColumnAndRow();
    m_gridMarker->SetColumnAndRow(column, row);
    // RunValidityTest has shown the marker already, but before m_markerFrame was worked out, so it
    // is shown again with the right frame.
    static_cast<GridMarker&>(*m_gridMarker).Show(m_markerFrame, m_markerColour);
    GUIStack& stack = *GUIStack::GetInstance();
    for (CGui* window : {m_toolGui->GetWindow(), m_panel->GetWindow()}) {
        if (window != nullptr && !stack.Contains(window)) stack.AddGui(window);
    }
}

// Must follow every change of cell, orientation or footprint, because the shade, the tint and the
// marker colour all show its last result.
void GS_PutMapElement::RunValidityTest() {
    if (m_element == nullptr) return;
    m_valid = IsSpotValid(*m_element);
    const auto [column, row] = m_element->GetColumnAndRow();
    if (m_renderer != nullptr) {
        m_renderer->ShowShade(column, row, m_element->GetSizeColumns(), m_element->GetSizeRows(),
                              m_valid ? 1 : 0);
    }
    m_element->SetHighlightMode(m_valid ? kTintValid : kTintInvalid);
    m_markerColour = m_valid ? kValidColour : kInvalidColour;
    static_cast<GridMarker&>(*m_gridMarker).Show(m_markerFrame, m_markerColour);
}

// While the element is dragged the map must not scroll under the same finger. Each way a touch
// ends, by click, map click or cancelled input, turns scrolling on again.
void GS_PutMapElement::OnElementPress(CMapElement* /*element*/) {
    m_dragging = true;
    SetScrollEnabled(false);
}

void GS_PutMapElement::OnElementClick(CMapElement* /*element*/) {
    m_dragging = false;
    SetScrollEnabled(true);
}

void GS_PutMapElement::OnTouchInputCancel() {
    m_dragging = false;
    SetScrollEnabled(true);
}

// A tap on the map moves the element there even when no drag was started, unlike OnDrag.
void GS_PutMapElement::OnMapClick(Position world, Position /*screen*/) {
    MoveTowards(world);
    m_dragging = false;
    SetScrollEnabled(true);
}

void GS_PutMapElement::OnDrag(Position world, Position /*screen*/) {
    if (!m_dragging) return;
    MoveTowards(world);
}

// Moves the element as near to p as the land allows, in three tries: two different walks back from
// the target, then a walk forward from the current cell. Only land is tested here, so the element
// may pass over or stop on a cell that IsSpotValid refuses.
void GS_PutMapElement::MoveTowards(Position p) {
    if (m_element == nullptr || m_renderer == nullptr) return;
    const CGameMap* map = Map();
    const IGroundMap* ground = map != nullptr ? map->GetGround() : nullptr;
    const int a = m_element->GetSizeColumns();
    const int b = m_element->GetSizeRows();
    const float w = static_cast<float>(m_renderer->GetTileWidth());
    const float h = static_cast<float>(m_renderer->GetTileHeight());
    // Puts the middle of the footprint, not its first cell, under p. With 64 by 32 tiles and a 2
    // by 2 element, dx is 0 and dy is 64, so p = (128, 352) becomes (128, 320): column 12, row 8.
    const float dx = w * static_cast<float>(a - b) / 2.0f;
    const float dy = h * static_cast<float>(a + b) / 2.0f;
    const float tx = p.x - dx / 2.0f;
    const float ty = p.y - dy / 2.0f;
    const int targetColumn = static_cast<int>(std::trunc(tx / w + ty / h));
    const int targetRow = static_cast<int>(std::trunc(ty / h - tx / w));
    const auto [c, r] = m_element->GetColumnAndRow();
    const auto onLand = [&](int column, int row) {
        return ground == nullptr || ground->IsAreaOnGround(m_element, column, row, a, b);
    };

    int m = targetColumn;
    int o = targetRow;
    bool found = false;
    // Walks from the target towards the current cell, stepping the axis with more left to go and
    // the row on a tie. From (4, 2) to (0, 0) it passes (3, 2), (2, 2), (2, 1), (1, 1) and (1, 0).
    // The first cell on land wins; the current cell is not tested.
    while (m != c || o != r) {
        if (onLand(m, o)) {
            found = true;
            break;
        }
        if (std::abs(c - m) > std::abs(r - o)) {
            m += Sign(c - m);
        } else {
            o += Sign(r - o);
        }
    }
    // The second walk takes another route and uses up the shorter distance first: from (4, 2) it
    // passes (4, 1) and (4, 0), then follows the row home. It can meet land the first walk went
    // around.
    if (!found) {
        m = targetColumn;
        o = targetRow;
        while (m != c || o != r) {
            if (onLand(m, o)) {
                found = true;
                break;
            }
            if (m == c) {
                o += Sign(r - o);
            } else if (std::abs(c - m) <= std::abs(r - o)) {
                m += Sign(c - m);
            } else if (o != r) {
                o += Sign(r - o);
            } else {
                m += Sign(c - m);
            }
        }
    }
    // With no land on either walk, the element goes forward from where it stands, up to one step
    // on each axis per pass, as long as the next cell is on land. It can thus slide along a shore.
    // Each step shortens the way to the target, so the loop ends.
    if (!found) {
        m = c;
        o = r;
        for (;;) {
            bool moved = false;
            if (m != targetColumn && onLand(m + Sign(targetColumn - m), o)) {
                m += Sign(targetColumn - m);
                moved = true;
            }
            if (o != targetRow && onLand(m, o + Sign(targetRow - o))) {
                o += Sign(targetRow - o);
                moved = true;
            }
            if (!moved) break;
        }
    }
    // An unchanged cell needs no new test, which spares the work on most small drags.
    if (m == c && o == r) return;
    m_element->SetColumnAndRow(m, o);
    m_element->SetRotation(m_orientation);
    RunValidityTest();
    m_element->HandleBonus();
}

void GS_PutMapElement::UpdateState() {
    if (m_element == nullptr) return;
    // A placed element runs its full update only once loaded; a moved one, or one still loading,
    // only has its sprite colour refreshed.
    if (m_mode == kModePlace && m_element->IsLoaded()) {
        m_element->Update(FrameMillis());
    } else {
        m_element->UpdateSpriteColour();
    }
    if (m_renderer != nullptr && m_panel != nullptr && m_element->IsLoaded()) {
        kesto::core::Rectf rect;
        m_element->GetScreenRect(rect, m_renderer->GetOrigin(), m_renderer->GetZoom());
        m_panel->FollowElement(rect.min.x, rect.min.y, rect.max.x, rect.max.y,
                               m_element->GetScreenPosition(m_renderer->GetOrigin(), m_renderer->GetZoom()));
    }
    // The marker is an object of its own, so it has to be given the element's cell each frame.
    const auto [column, row] = m_element->GetColumnAndRow();
    m_gridMarker->SetColumnAndRow(column, row);
}

void GS_PutMapElement::ShowInfoPopup(const char* key) {
    // No manager is passed, so this message is not in m_popups; SuspendState takes down only the
    // sale question.
    CPopupGui::ShowPopup(CPopupGui::kMessage, Text(key), nullptr, {}, {}, false, false, kPopupOrder, "", "",
                         0, CPopupGui::kNoReward, 0);
}

// Rotating, selling and confirming each return on their own. A refused spot returns without a pop,
// so the tool stays open and the player can try elsewhere.
void GS_PutMapElement::OnPanelButton(int element, bool freePlacement) {
    if (element < L::kFirstButton || element > L::kLastButton || m_element == nullptr) return;
    if (element == L::kPlaceRotate || element == L::kMoveRotate) {
        // Turning can change the footprint, so it is refreshed before the test. m_orientation must
        // take the new value, because MoveTowards sets it on the element again after each move.
        m_element->Rotate();
        m_element->RefreshFootprint();
        m_orientation = m_element->GetEntity().GetOrientation();
        RunValidityTest();
        return;
    }
    if (element == L::kMoveSell) {
        if (m_mode != kModeMove) return;
        // From here on destroying the tool no longer runs the cancel callback; OnCancel still
        // does.
        m_cancelOnDestroy = false;
        const std::string text = FormatOneInt(Text(kRemoveConfirm), GetSaleValue(m_element->GetTemplateId()));
        m_sellPopup = CPopupGui::ShowPopup(
            CPopupGui::kQuestion, text, m_popups.get(), {}, [this] { OnSellConfirmed(); }, false, false,
            kPopupOrder, "", "", 0, CPopupGui::kNoReward, 0);
        return;
    }
    // Confirm (5 or 7).
    const CGameMap* map = m_element->GetMap();
    const CGroundMap* terrain = map != nullptr ? AsGroundMap(map->GetGround()) : nullptr;
    // Terrain is asked before the full test so that the message can fit the cause. A forbidden
    // mask of 6 has the tested bit (6 & 2 = 2) and gives the confirm text, while 5 & 2 = 0 gives
    // the closer text.
    if (terrain != nullptr && !terrain->CanPlaceOnTerrain(*m_element)) {
        const CMapTemplateEntity* t = m_element->GetMapTemplate();
        const bool confirmText = t != nullptr && (t->GetForbiddenTerrainMask() & kConfirmTerrainBit) != 0;
        ShowInfoPopup(confirmText ? kPlaceConfirm : kPlaceCloser);
        return;
    }
    if (!IsSpotValid(*m_element)) {
        ShowInfoPopup(kPlaceConfirm);
        return;
    }
    // A repeat purchase is paid on placement, so the purse is checked once more. With a price of
    // 100 and 80 left, the tool closes without recording or reporting a placement, and the
    // no-money popup follows. ClearBonusPreview still uses this state after PopState, so the pop
    // must not delete it at once.
    if (element == L::kPlaceConfirm && !freePlacement && IsRepeatPurchase(m_element->GetTemplateEntity())) {
        const std::shared_ptr<CMarketPriceEntity> price =
            CMarketPricing::FindPriceEntity(m_element->GetTemplateId());
        if (price != nullptr && GetSession().purse.GetMoney(price->GetCurrency()) < price->GetPrice()) {
            PopState(true);
            ClearBonusPreview();
            CPopupGui::ShowNoMoneyPopup(GetSession(), price->GetCurrency(), {}, {}, true, price->GetPrice(),
                                        true);
            return;
        }
    }
    m_element->SetPlacementConfirmed(true);
    m_cancelOnDestroy = false;
    // The cell is recorded before m_onPlaced runs and the state pops, because SuspendState places
    // the element from that record.
    RunPlacedSteps();
    // Cleared before the callback, which may build the next tool: that tool's constructor can
    // select its own path element, and clearing later would undo it.
    CMapElement::SetSelectedElement(nullptr);
    if (m_onPlaced) m_onPlaced();
    PopState(true);
}

// The key is a template id when byItem is set and a target code otherwise. A match gains one step
// of progress; with no match nothing happens.
void GS_PutMapElement::AddAchievement(int key, bool byItem) {
    const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance();
    if (achievements == nullptr) return;
    const std::shared_ptr<CAchievementEntity> a =
        byItem ? achievements->FindByItemAndKind(key, kAchievementKind)
               : achievements->FindByTargetAndKind(key, kAchievementKind);
    if (a != nullptr) GetSession().townPlayer.AddAchievementProgress(a->GetId(), 1);
}

void GS_PutMapElement::RunPlacedSteps() {
    const CTemplateEntity* t = m_element->GetTemplateEntity();
    const int templateId = m_element->GetTemplateId();
    if (m_mode == kModeMove) {
        GetSession().questEvents.NotifyEvent(kQuestEventMoved, templateId, 1);
        // Workers bound for it or living in it start over from their homes.
        if (CGameMap* map = m_element->GetMap()) map->NotifyWorkers(kElementMovedNotice, m_element);
    } else if (t != nullptr && t->IsDecoration()) {
        if (SoundMgr* sounds = SoundMgr::GetInstance()) {
            sounds->PlaySound(kesto::String(kPlaceSound), kesto::String(), false, 1.0f, 0, 0, -1);
        }
        AddAchievement(kDecorationTarget, false);
        if (GetTemplateGroupId(t) == kGroupTargets[0]) AddAchievement(kGroupTargets[0], false);
        AddAchievement(templateId, true);
    } else if (GetTemplateGroupId(t) == kGroupTargets[1]) {
        AddAchievement(kGroupTargets[1], false);
    }
    // From now on this cell and orientation are the ones SuspendState restores, which is what
    // makes a move final. Without this step the element would return to where it was lifted.
    const auto [column, row] = m_element->GetColumnAndRow();
    m_column = column;
    m_row = row;
    m_savedOrientation = m_element->GetEntity().GetOrientation();
    m_placed = true;
    // A new element is saved once the town holds it (SuspendState), with
    // the purse that paid for it; a moved one is in the town already.
    if (m_mode == kModeMove) GetSession().mapHost.SaveGame();
}

// Needs m_element, so it has to run before the element is given up. The other elements go back to
// 0, and only those showing a preview are touched; the carried element takes -1.
void GS_PutMapElement::ClearBonusPreview() {
    if (m_element == nullptr) return;
    if (CGameMap* map = m_element->GetMap()) {
        for (const auto& other : map->GetElements()) {
            if (other.get() != m_element && other->GetPreviewBonus() != 0) other->SetBonusPreview(0);
        }
    }
    m_element->SetOwnBonusPreview(-1);
}

// Nothing is moved back here. The recorded cell is unchanged and m_placed is false, so the
// following SuspendState returns a lifted element and leaves a new one with its owner.
void GS_PutMapElement::OnCancel() {
    if (m_onCancelled) m_onCancelled();
    ClearBonusPreview();
    CMapElement::SetSelectedElement(nullptr);
    PopState(true);
}

void GS_PutMapElement::OnSellConfirmed() {
    if (m_element != nullptr && m_mode == kModeMove) {
        // The template, its id and the value are all read before RemoveElement, after which the
        // element must not be used.
        const CTemplateEntity* t = m_element->GetTemplateEntity();
        const int templateId = m_element->GetTemplateId();
        GetSession().questEvents.NotifyEvent(kQuestEventMoved, templateId, 1);
        const int value = GetSaleValue(templateId);
        GetSession().purse.Apply(
            {.reason = PurseReason::kRefund, .entry = PurseEntry::kMoney, .amount = value});
        GetSession().popupServices.SendTrackingEvent(
            kSellEvent, {static_cast<std::uint32_t>(value), t != nullptr ? t->GetTrackingItemId() : 0,
                         t != nullptr ? t->GetTrackingItemType() : 0, GetTrackingLevelValue()});
        // Back at its own cell first, so leaving the map frees only its own tiles.
        if (m_renderer != nullptr) m_renderer->RemoveObject(m_element);
        m_element->SetColumnAndRow(m_column, m_row);
        m_element->SetRotation(m_savedOrientation);
        m_element->SetPlacementMode(false);
        // Keeps SuspendState from putting the sold element back on the map; clearing m_element
        // below does the same for the rest of its work.
        m_lifted = false;
        CMapElement::SetSelectedElement(nullptr);
        if (CGameMap* map = m_element->GetMap()) map->RemoveElement(m_element, true);
        m_element = nullptr;
    }
    // A sale reports through the same callback as a placement, so the caller cannot tell the two
    // apart by it.
    if (m_onPlaced) m_onPlaced();
    PopState(true);
    // Runs after the removal so that the total is taken without the sold element. GetSession is
    // used after PopState, so the state must still be alive.
    GetSession().wonderManager.UpdateTotalBonus();
}

// SuspendState must have set the recorded cell and orientation first, as AddToMap takes the
// element where it stands.
void GS_PutMapElement::PutBack() {
    CGameMap* map = m_element->GetMap();
    // Lifting kept the template counted.
    if (map != nullptr) map->DecTemplateCount(m_element->GetTemplateId());
    m_element->AddToMap();
    m_lifted = false;
}

// Undoes ResumeState for every ending. m_resumed limits it to one run per resume, since both
// destructors can call it again after a normal suspend.
void GS_PutMapElement::SuspendState() {
    if (!m_resumed) return;
    m_resumed = false;
    if (GUIStack::HasInstance()) {
        GUIStack& stack = *GUIStack::GetInstance();
        for (CGui* window : {m_toolGui->GetWindow(), m_panel->GetWindow()}) {
            if (window != nullptr && stack.Contains(window)) stack.RemoveGui(window);
        }
        // The question may already be answered and deleted, so the pointer is looked up in the
        // manager's list before the stack is asked about it.
        const auto& popups = m_popups->GetPopups();
        if (m_sellPopup != nullptr && std::find(popups.begin(), popups.end(), m_sellPopup) != popups.end() &&
            stack.Contains(m_sellPopup)) {
            stack.RemoveGui(m_sellPopup);
        }
        m_sellPopup = nullptr;
    }
    // The tool may end in the middle of a drag, and the map would otherwise stay fixed.
    SetScrollEnabled(true);
    if (m_renderer != nullptr) {
        m_renderer->HideShade();
        m_renderer->RemoveObject(m_gridMarker.get());
    }
    // After a sale the element is gone and only the windows and the marker had to be cleared.
    if (m_element == nullptr) return;
    const CTemplateEntity* t = m_element->GetTemplateEntity();
    if (m_renderer != nullptr) m_renderer->RemoveObject(m_element);
    m_element->SetHighlightMode(0);
    // One path serves both endings: after a confirmed placement this is the new cell, after a
    // cancelled move the old one.
    m_element->SetColumnAndRow(m_column, m_row);
    if ((t != nullptr && t->GetType() == kPathTemplateCode) || IsRepeatPurchase(t))
        m_element->SuggestPlacements();
    m_element->SetRotation(m_savedOrientation);
    CGameMap* map = m_element->GetMap();
    if (m_mode == kModeMove) {
        if (m_lifted) PutBack();
        m_element->SetPlacementMode(false);
        if (m_renderer != nullptr) m_renderer->MarkUnsorted();
        CMapElement::SetSelectedElement(nullptr);
        // Only the town changed; a failed write is told as the game's own save tells it.
        if (map != nullptr && map->IsSavedTown() && !map->SaveMap())
            kesto::LogLine(kesto::LogLevel::kWarning,
                           "placement: the town could not be written after the move");
        return;
    }
    m_element->SetPlacementMode(false);
    // An unconfirmed new element is not added; it stays with NewElementPlacement and is deleted
    // there.
    if (!m_placed || map == nullptr) return;
    // The town map takes the element: it is no longer this state's to touch.
    CMapElement* element = m_element;
    // The null also tells ~NewElementPlacement to release its pointer. Otherwise the map and the
    // holder would both delete the element.
    m_element = nullptr;
    map->AddElement(std::unique_ptr<CMapElement>(element), true);
    GetSession().mapHost.SaveGame();
    const int templateId = element->GetTemplateId();
    GetSession().questEvents.NotifyEvent(kQuestEventPlaced, templateId, 1);
    const int step = GetSession().townPlayer.GetTutorialStep();
    // Only a tutorial between step 1 and the guided step moves on, so placing the item again later
    // does not set it back.
    if (step >= 1 && step <= kGuidedTutorialStep &&
        templateId == GetSession().shopWindowFactory.GetGuidedItemId()) {
        GetSession().townPlayer.SetTutorialStep(kPlacedTutorialStep);
        GetSession().mapHost.ShowTutorialForCurrentLevel();
    }
}

namespace {

// Holds the new element; a base before the placement, so it goes after it.
struct NewElementHolder {
    std::unique_ptr<CMapElement> element;
};

// The order of the bases matters: the holder is built first, so element.get() below reads a filled
// pointer, and it is destroyed last, so the tool's destructor still has a live element.
class NewElementPlacement : private NewElementHolder, public GS_PutMapElement {
public:
    NewElementPlacement(Session& session, std::unique_ptr<CMapElement> made, Callback onPlaced,
                        Callback onCancelled, bool freePlacement)
        : NewElementHolder{std::move(made)},
          GS_PutMapElement(session, kModePlace, NewElementHolder::element.get(), std::move(onPlaced),
                           std::move(onCancelled), true, freePlacement) {}
    // The release has to be decided here, because ~GS_PutMapElement clears m_element in every case
    // and the holder then deletes whatever it still has.
    ~NewElementPlacement() override {
        // A confirmed element goes to the map here at the latest; then it is the map's.
        SuspendState();
        if (GetElement() == nullptr) static_cast<void>(NewElementHolder::element.release());
    }
};

}  // namespace

// Gives a tool that the caller must push on a state stack. With a null element neither callback
// runs and the result is null. The tool is made with cancelOnDestroy set, so being discarded while
// unconfirmed counts as a cancel.
GS_PutMapElement* PlaceNewElement(Session& session, std::unique_ptr<CMapElement> element,
                                  GS_PutMapElement::Callback onPlaced, GS_PutMapElement::Callback onCancelled,
                                  bool freePlacement) {
    if (element == nullptr) return nullptr;
    return new NewElementPlacement(session, std::move(element), std::move(onPlaced), std::move(onCancelled),
                                   freePlacement);
}

// Makes the element from a fresh record stamped with the game time, but does not add it to the
// map; SuspendState does that after a confirmation. Gives null without a map or a record, or when
// Create returns none.
std::unique_ptr<CMapElement> MakeNewElement(Session& session, const CTemplateEntity& t) {
    CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return nullptr;
    const std::unique_ptr<CMapElementEntity> record = CreateMapElementEntity(t, session.clock.GetGameTime());
    std::unique_ptr<CMapElement> element = record != nullptr ? CMapElement::Create(*record, map) : nullptr;
    if (element != nullptr) element->LoadSprite();
    return element;
}

}  // namespace game
