/*
 * Turns taps on the map into an offer to buy a block of land. OnMapClick converts the point to a
 * tile, the tile to its block corner, and asks IsBlockOffered whether a marker may stand there.
 * The marker is the memory of the previous tap, so a second tap on the same block can open the
 * window. The window's callbacks act on the marker but leave the window object alone; UpdateState
 * deletes it once the GUI stack no longer holds it.
 */
#include "game/states/GS_DefaultToolState.h"

#include <cmath>
#include <utility>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PendingTownPopups.h"
#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/gui/ExpansionPopupGui.h"
#include "game/gui/GUIStack.h"
#include "game/map/ExpansionFx.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapElement.h"
#include "game/map/MapZones.h"
#include "game/map/SpecialElement.h"
#include "game/map/WorldManager.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

// The world shows the player's own towns (no world yet counts as its own).
bool IsOwnWorld() {
    const CWorldManager* world = CWorldManager::GetInstance();
    const CWorldStateEntity* state = world != nullptr ? world->GetWorldState() : nullptr;
    return state == nullptr || state->GetVisitMode() == CWorldStateEntity::kOwnIsland;
}

bool IsLand(const IGroundMap& ground, int column, int row) {
    return ground.GetLandLevelAt(column, row) != 0;
}

// Without an application the step is 0, so the marker is updated with no time passed.
int FrameMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    return application != nullptr ? static_cast<int>(application->GetFrameTime().millis) : 0;
}

}  // namespace

GS_DefaultToolState::GS_DefaultToolState() = default;

GS_DefaultToolState::~GS_DefaultToolState() {
    // The stack holds the window without owning it, so it has to be taken off before the member is
    // destroyed.
    ReleaseWindow();
}

void GS_DefaultToolState::GetBlockCorner(int column, int row, int& cornerColumn, int& cornerRow) {
    GetZoneOrigin(column, row, cornerColumn, cornerRow);
}

bool GS_DefaultToolState::IsBlockOffered(int column, int row) {
    const CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr || map->GetIsoRenderer() == nullptr) return false;
    const IGroundMap* ground = map->GetGround();
    // Without terrain every tile is land: nothing to add.
    if (ground == nullptr || IsLand(*ground, column, row) || !IsOwnWorld()) return false;
    const int side = kZoneTiles;
    // One tile just outside each side is probed, level with the corner tile. For the 20-tile block
    // at (40, 20) these are (39, 20), (60, 20), (40, 40) and (40, 19); one land tile among them is
    // enough.
    if (!IsLand(*ground, column - 1, row) && !IsLand(*ground, column + side, row) &&
        !IsLand(*ground, column, row + side) && !IsLand(*ground, column, row - 1)) {
        return false;
    }
    IGroundMap::PixelBounds view;
    if (!ground->GetPixelBounds(view)) return false;
    const IGameHost& host = map->GetSession().gameHost;
    // The ground's bounds grow by half a screen on each side, so a sample tile lying up to that
    // far outside them still counts as in view.
    view.minX -= host.GetScreenWidth() / 2.0f;
    view.maxX += host.GetScreenWidth() / 2.0f;
    view.minY -= host.GetScreenHeight() / 2.0f;
    view.maxY += host.GetScreenHeight() / 2.0f;
    const CIsoRenderer& iso = *map->GetIsoRenderer();
    int inView = 0;
    // Four sample tiles stand for the whole block, and two of them inside the widened bounds are
    // enough for the offer.
    for (const auto& [dc, dr] : {std::pair{0, 0}, {16, 0}, {0, 16}, {19, 19}}) {
        const kesto::core::Vector2f p = iso.TileToIso(column + dc, row + dr);
        if (p.x >= view.minX && p.x <= view.maxX && p.y >= view.minY && p.y <= view.maxY) ++inView;
    }
    return inView >= 2 && map->GetVisitMode() == 0;
}

void GS_DefaultToolState::OnMapClick(Position world, Position /*screen*/) {
    const IPlayerQueries& player = GetSession().playerQueries;
    if (!player.HasPlayer() || player.GetTutorialStep() < kExpansionTutorialStep) return;
    // Block corners are multiples of 20, so -9999 cannot equal one, and a first tap cannot pass
    // for a second. The old marker goes before the remaining checks, so a tap on land that is not
    // offered also clears it.
    std::pair<int, int> previous{kNoBlock, kNoBlock};
    if (m_marker != nullptr) previous = m_marker->GetColumnAndRow();
    m_marker.reset();

    CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr || map->GetIsoRenderer() == nullptr) return;
    CIsoRenderer* iso = map->GetIsoRenderer();
    const float w = static_cast<float>(iso->GetTileWidth());
    const float h = static_cast<float>(iso->GetTileHeight());
    // This inverts the isometric projection. With tiles 100 wide and 50 high, the point (100, 100)
    // gives 1 + 2 = 3 for the column and 2 - 1 = 1 for the row.
    const int column = static_cast<int>(std::trunc(world.x / w + world.y / h));
    const int row = static_cast<int>(std::trunc(world.y / h - world.x / w));
    int x = 0;
    int y = 0;
    GetBlockCorner(column, row, x, y);
    if (IsBlockOffered(x, y)) m_marker = std::make_unique<CExpansionFx>(iso, iso->TileToIso(x, y), x, y);

    // A tap on a different block stops here with the marker moved; the window needs the same
    // corner twice in a row.
    if (m_marker == nullptr || previous != std::pair{x, y} || !IsOwnWorld()) return;
    // A window still held from an earlier tap must leave the stack before reset replaces it, or
    // the stack would be left with a pointer to a deleted window.
    ReleaseWindow();
    m_expansionGui.reset(CExpansionPopupGui::Show(
        GetSession(), m_marker.get(), CSpecialElement::ComposeInstanceId(x, y),
        [this] { OnExpansionClosed(); }, [this] { OnExpansionBought(); }, false));
    m_expansionGui->SetOwnership(WindowOwnership::kOwner);
}

void GS_DefaultToolState::OnElementClick(CMapElement* element) {
    if (element != nullptr) element->OnClick();
}

void GS_DefaultToolState::OnExpansionClosed() {
    m_marker.reset();
}

void GS_DefaultToolState::OnExpansionBought() {
    if (m_marker == nullptr) return;
    // The position is copied out first because the next line deletes the marker that holds it.
    const auto [column, row] = m_marker->GetColumnAndRow();
    m_marker.reset();
    int x = 0;
    int y = 0;
    GetBlockCorner(column, row, x, y);
    // The id is composed in the same way as the one given to the window, and this one value goes
    // to both the player's record and the map, so the two agree on the block.
    const int block = CSpecialElement::ComposeInstanceId(x, y);
    if (CPlayer* player = CPlayer::GetInstance()) player->AddOwnedExpansion(block);
    if (CGameMap* map = CGameMap::GetInstance()) map->ExpandLand(block);
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        // The land is already granted at this point; a missing achievement table or record just
        // skips the progress.
        if (const auto a = achievements->FindByItemAndKind(-1, kExpansionAchievementKind)) {
            GetSession().townPlayer.AddAchievementProgress(a->GetId(), 1);
        }
    }
}

void GS_DefaultToolState::UpdateState() {
    GetSession().pendingTownPopups.ShowPendingTownPopups();
    if (m_marker != nullptr) m_marker->Update(FrameMillis());
    // A missing GUI stack counts as a closed window too, so the object is not kept waiting for a
    // stack that is gone.
    if (m_expansionGui != nullptr &&
        (!GUIStack::HasInstance() || !GUIStack::GetInstance()->Contains(m_expansionGui.get()))) {
        m_expansionGui.reset();
    }
}

void GS_DefaultToolState::SuspendState() {
    // The window was handed a plain pointer to the marker, so it goes before the marker does.
    ReleaseWindow();
    m_marker.reset();
}

void GS_DefaultToolState::ReleaseWindow() {
    if (m_expansionGui == nullptr) return;
    if (GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_expansionGui.get())) {
        GUIStack::GetInstance()->RemoveGui(m_expansionGui.get());
    }
    m_expansionGui.reset();
}

}  // namespace game
