/*
 * Keeps a map of islands in step with the friend cache and turns touches into travel or a popup.
 * Load builds the fixed tiles, and each Update while loaded syncs the friends before it moves the
 * camera and the grid. The touch handlers pass their touch to the camera and share m_pressedTile
 * and m_pressingTouch: a press sets them, and a release acts only when the same touch lifts over
 * the same tile. The tile pointers held here are borrowed from the grid, so a rebuild clears them
 * before the tiles are deleted.
 */
#include "game/world/WorldGrid.h"

#include <utility>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/Session.h"
#include "game/gui/TutorialGates.h"
#include "game/input/SoundMgr.h"
#include "game/map/MapCamera.h"
#include "game/onlinecore/FriendCache.h"
#include "game/onlinecore/FriendIslandPopup.h"
#include "game/player/Player.h"
#include "game/world/HexDrawableTile.h"
#include "game/world/HexGrid.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kTownTemplate = 256;
constexpr int kDreamTemplate = 413;
constexpr int kAddFriendsTemplate = 410;
constexpr int kRandomFriendTemplate = 411;
constexpr int kNeighbourTemplate = 409;

// A bridge sits on the cell midway between two islands: (4, 17) lies between the town at (3, 16)
// and the dream island at (5, 18). In the tables below kind 0 joins islands whose row rises with
// the column, kind 1 those whose row falls as the column rises, and the delay is column x 250.
struct BridgeCell {
    int kind, column, row, delay;
};

struct IslandCell {
    int templateId, column, row, islandId;
};

// The town's own bridges.
constexpr BridgeCell kTownBridges[] = {{0, 4, 17, 1000}, {1, 4, 15, 1000}};
// A child-protected player's fake neighbours and their bridges.
constexpr BridgeCell kNeighbourBridges[] = {{1, 2, 17, 500},  {0, 2, 15, 500},  {1, 6, 17, 1500},
                                            {0, 6, 15, 1500}, {1, 4, 19, 1000}, {0, 2, 19, 500}};
// The last number is the island id. IsTravelIsland accepts ids up to 9, so a neighbour numbered
// higher could be selected but not travelled to.
constexpr IslandCell kNeighbours[] = {{kAddFriendsTemplate, 1, 18, 5},
                                      {kRandomFriendTemplate, 5, 14, 6},
                                      {kNeighbourTemplate, 1, 14, 7},
                                      {kNeighbourTemplate, 7, 16, 8},
                                      {kNeighbourTemplate, 3, 20, 9}};
// Everyone else's online islands and the add-friends island's bridge.
constexpr BridgeCell kOnlineBridges[] = {{1, 2, 17, 500}};
constexpr IslandCell kOnlineIslands[] = {{kAddFriendsTemplate, 1, 18, CHexTileBase::kAddFriendsIsland},
                                         {kRandomFriendTemplate, 5, 14, CHexTileBase::kRandomFriendIsland}};

bool IsTravelIsland(int islandId) {
    return islandId == CHexTileBase::kOwnTown || (islandId >= CHexTileBase::kDreamIsland && islandId <= 9);
}

void PlayClick() {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(CWorldGrid::kClickSound),
                         kesto::stream::StreamManager::GetMainGroup());
}

}  // namespace

CWorldGrid::CWorldGrid(Session& session, float screenWidth, float screenHeight)
    : TouchReceiver(true),
      m_session(session),
      m_grid(std::make_unique<CHexGrid>(session, kColumns, kRows, kHexWidth, kHexHeight, screenWidth,
                                        screenHeight)),
      m_camera(std::make_unique<CMapCamera>(screenWidth, screenHeight)) {
    // The camera keeps a plain pointer to the grid and drives its origin and zoom, which is why
    // the destructor deletes the camera first.
    m_camera->AddDrawable(m_grid.get());
    m_camera->SetZoomLimits(0.45f, 1.0f, 0.4f, 1.2f);
    m_camera->SetMapSize(m_grid->GetPixelSize() * 1.2f);
    // The factor is 1 / 1440: a screen 1440 wide starts at zoom 1, one 720 wide at 0.5.
    m_camera->SetZoom(screenWidth * 0.00069444446f);
    m_camera->SetPosition(m_camera->GetPosition() + kesto::core::Vector2f(-3800.0f, -1126.0f));
}

CWorldGrid::~CWorldGrid() {
    // The popup leaves the window stack before the tiles it names go.
    m_friendPopup.reset();
    m_closedPopup.reset();
    m_camera.reset();
    m_grid.reset();
}

void CWorldGrid::Load() {
    m_grid->Load();
    if (!m_layoutBuilt) {
        m_grid->ResizeFromWorld();
        BuildFixedLayout();
        m_layoutBuilt = true;
    }
    m_loaded = true;
}

void CWorldGrid::Unload() {
    if (!m_loaded) return;
    m_grid->Unload();
    m_loaded = false;
    // The next Load sizes the grid and builds the layout again, taking the player's town name and
    // level afresh. The old tiles live on until then.
    m_layoutBuilt = false;
}

void CWorldGrid::BuildFixedLayout() {
    // A rebuild releases every tile: nothing may point at them any more.
    m_pressedTile = nullptr;
    m_pressingTouch = -1;
    // With this null, a popup still open across the rebuild can close later without touching a
    // deleted tile.
    m_popupTile = nullptr;
    // Friends' islands go with the rest, so the count restarts at 0 and SyncFriends adds them
    // again.
    m_friendCount = 0;
    m_grid->ClearTiles();

    const CPlayer* player = CPlayer::GetInstance();
    CHexDrawableTile* town =
        m_grid->AddOwnTown(kTownTemplate, 3, 16, player != nullptr ? player->GetTownName() : "",
                           player != nullptr ? player->GetLevel() : 0);
    m_grid->SelectTile(town);
    // Each bridge takes the town as its parent, even one that joins two other islands, so the town
    // has to be added first.
    const auto addBridges = [this, town](const auto& bridges) {
        for (const BridgeCell& b : bridges) m_grid->AddBridge(*town, b.kind, b.column, b.row, b.delay);
    };
    const auto addIslands = [this](const auto& islands) {
        for (const IslandCell& i : islands)
            m_grid->AddSpecialIsland(i.templateId, i.column, i.row, i.islandId);
    };
    addBridges(kTownBridges);
    m_grid->AddSpecialIsland(kDreamTemplate, 5, 18, CHexTileBase::kDreamIsland);
    if (m_session.coppaAccessor.IsCoppaLimited()) {
        addBridges(kNeighbourBridges);
        addIslands(kNeighbours);
    } else {
        addIslands(kOnlineIslands);
        addBridges(kOnlineBridges);
    }
    m_grid->SortFixedTiles();
}

// Runs each frame but does nothing while the cache size equals m_friendCount. Going from 5 friends
// to 3 rebuilds the layout and adds the islands anew; going from 3 to 5 keeps the tiles, and
// HasFriendIsland skips friends already placed.
void CWorldGrid::SyncFriends() {
    const IFriendCache::Friends& friends = m_session.friendCache.GetFriends();
    const int count = static_cast<int>(friends.size());
    if (count == m_friendCount) return;
    if (m_friendCount > count) BuildFixedLayout();
    if (!m_session.coppaAccessor.IsCoppaLimited()) {
        for (const auto& [key, entry] : friends) {
            if (entry != nullptr && entry->GetLevel() > 0 && !m_grid->HasFriendIsland(entry.get()))
                m_grid->AddFriendIsland(entry);
        }
    }
    // This is the cache size, not the number of islands: null entries and friends at level 0 or
    // below count too, though they get no island.
    m_friendCount = count;
}

void CWorldGrid::Update(int ms) {
    // Comes before the loaded test, so a closed popup is freed even while the grid is unloaded.
    m_closedPopup.reset();
    if (!m_loaded) return;
    // A new island can widen the grid and with it the camera's map size, so this precedes the
    // camera's own update.
    SyncFriends();
    m_camera->Update(ms);
    m_grid->Update(ms);
}

void CWorldGrid::Draw() {
    if (m_loaded) m_grid->Draw();
}

CHexDrawableTile* CWorldGrid::GetSelectedTile() const {
    return m_grid->GetSelectedTile();
}

void CWorldGrid::SyncWorldSize() const {
    if (m_loaded) m_grid->StoreSizeInWorld();
}

TouchReceiver* CWorldGrid::OnTouchPress(int id, kesto::core::TVector2D<float> pos) {
    m_camera->OnTouchPress(id, pos);
    HexCell cell;
    const bool valid = m_grid->ScreenToCell(pos, cell);
    m_pressedColumn = cell.column;
    m_pressedRow = cell.row;
    if (!valid) return this;
    CHexDrawableTile* tile = m_grid->FindTileOrAbove(cell.column, cell.row);
    if (tile == nullptr || tile->GetIslandId() == CHexTileBase::kBridge) return this;
    // A press on another island takes over from the earlier one, whose tint is removed and whose
    // label is shown again.
    if (m_pressedTile != nullptr && m_pressedTile != tile) {
        m_pressedTile->SetTinted(false);
        m_pressedTile->SetLabelShown(true);
    }
    m_pressedTile = tile;
    tile->SetTinted(true);
    // A tile with its label disabled is tinted but does not claim the touch, so with
    // m_pressingTouch at -1 its release selects nothing.
    if (tile->IsLabelEnabled()) m_pressingTouch = id;
    return this;
}

void CWorldGrid::ReleasePress() {
    if (m_pressedTile != nullptr) m_pressedTile->SetTinted(false);
    m_pressedTile = nullptr;
    m_pressingTouch = -1;
    m_pressedColumn = 0;
    m_pressedRow = 0;
}

void CWorldGrid::OnTouchDrag(int id, kesto::core::TVector2D<float> pos) {
    m_camera->OnTouchDrag(id, pos);
    // Other fingers may move the camera but cannot end this press.
    if (m_pressedTile == nullptr || m_pressingTouch != id) return;
    HexCell cell;
    // A finger off the grid keeps the press.
    if (m_grid->ScreenToCell(pos, cell) && m_grid->FindTile(cell.column, cell.row) != m_pressedTile)
        ReleasePress();
}

void CWorldGrid::OnTouchRelease(int id, kesto::core::TVector2D<float> pos) {
    // The tint goes whichever finger lifts, and also while a tutorial runs, although the tap then
    // has no further effect.
    if (m_pressedTile != nullptr) m_pressedTile->SetTinted(false);
    m_camera->OnTouchRelease(id);
    if (m_pressedTile == nullptr || id != m_pressingTouch || IsTutorialRunning()) return;
    HexCell cell;
    if (m_grid->ScreenToCell(pos, cell) && m_grid->FindTileOrAbove(cell.column, cell.row) == m_pressedTile) {
        CHexDrawableTile& tile = *m_pressedTile;
        // TravelToIsland receives no tile and refers to the selected one, so the selection has to
        // come first.
        m_grid->SelectTile(&tile);
        if (tile.GetIslandId() == CHexTileBase::kFriendIsland) {
            OpenFriendPopup(tile, pos);
        } else if (IsTravelIsland(tile.GetIslandId())) {
            if (m_owner != nullptr) m_owner->TravelToIsland();
            PlayClick();
        }
    }
    // The press is over, but m_pressedTile stays set until a later press replaces it or a cancel,
    // popup close or rebuild clears it; -1 is what stops further drags and releases from acting on
    // it.
    m_pressingTouch = -1;
}

void CWorldGrid::OnTouchCancel(int id) {
    m_camera->OnTouchRelease(id);
    if (m_pressedTile == nullptr || m_pressingTouch != id) return;
    m_pressedTile->SetTinted(false);
    m_pressedTile = nullptr;
    m_pressingTouch = -1;
}

void CWorldGrid::OpenFriendPopup(CHexDrawableTile& tile, kesto::core::TVector2D<float> pos) {
    // An open popup is reused: tapping a second friend reopens it with new data, and the first
    // island gets its label back.
    if (m_friendPopup == nullptr) m_friendPopup = m_session.friendIslandPopupMaker.MakePopup();
    // Without the online layer there is no popup to open.
    if (m_friendPopup == nullptr) return;
    if (m_popupTile != nullptr && m_popupTile != &tile) m_popupTile->SetLabelShown(true);
    m_popupTile = &tile;
    tile.SetLabelShown(false);
    FriendPopupRequest request;
    request.x = pos.x;
    request.y = pos.y;
    // A tile without a friend entry leaves key, name and level at their defaults.
    if (const auto& entry = tile.GetFriend()) {
        request.key = entry->GetFriendId();
        request.name = entry->GetDisplayName();
        request.level = entry->GetLevel();
    }
    // The callback captures this grid, which owns the popup and deletes it first in its
    // destructor.
    m_friendPopup->Open(request, [this] { OnFriendPopupClosed(); });
    PlayClick();
}

void CWorldGrid::OnFriendPopupClosed() {
    // The popup is still running its own code: it goes at the next update.
    m_closedPopup = std::move(m_friendPopup);
    if (m_popupTile != nullptr) m_popupTile->SetLabelShown(true);
    m_popupTile = nullptr;
    if (m_pressedTile != nullptr) m_pressedTile->SetTinted(false);
    m_pressedTile = nullptr;
}

}  // namespace game
