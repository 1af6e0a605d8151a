// The town map's side of an island's exploration: the rewards the defeated
// creatures leave, clearing, converting to a town, losing and abandoning
// the island, the danger area and the cloud curtain.

#include <algorithm>
#include <cstdio>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/EncounterTemplateManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "datarecords/entities/gen/CTreasureTemplateEntity.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "datarecords/entities/types/CWorldStateEntity.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/map/CloudCurtain.h"
#include "game/map/Creature.h"
#include "game/map/DangerAreaFx.h"
#include "game/map/GameMap.h"
#include "game/map/IslandEncounters.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/WorldManager.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamUtil.h"

namespace game {

namespace {

// Carries an island's exploration from arrival to its end. Entering scatters elements and resets
// the counters, each kill adds to them and spawns a reward, and the last kill turns the tile into
// a cleared island. Conversion to a town and defeat both end in EndExploration, which a flag lets
// run once. The danger area is driven per frame: BeginExplorationFrame raises its target, creature
// reports lower it, and UpdateExplorationFx advances it. The island's state lives in the world's
// tile entity, and the exploration host is told after that entity has changed.
constexpr int kFlowerTemplate = 459;
constexpr int kExplorationMinigameId = 1193;
constexpr int kRandomElementsOnEntry = 20;
constexpr int kWonAchievementKind = 1007;
constexpr int kLostAchievementKind = 1008;
constexpr int kWonEvent = 13908;
constexpr int kLostEvent = 14499;
constexpr int kExplorationTrackingValue = 14285;

// Without the manager or a matching achievement nothing is counted, so callers need no check of
// their own.
void CountAchievement(ITownPlayer& player, int kind) {
    const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance();
    const auto achievement = achievements != nullptr ? achievements->FindByItemAndKind(-1, kind) : nullptr;
    if (achievement != nullptr) player.AddAchievementProgress(achievement->GetId(), 1);
}

}  // namespace

// Hands out the world's own entity and not a copy, so what callers set on it changes the island
// itself. Null without a world manager, which every caller has to test for.
CHexaTileEntity* CGameMap::GetIslandTile() const {
    CWorldManager* world = CWorldManager::GetInstance();
    return world != nullptr ? world->GetOrCreateTileEntity(m_islandIndex) : nullptr;
}

void CGameMap::OnEncounterIslandEntered(bool entered) {
    const CHexaTileEntity* tile = GetIslandTile();
    // The kind is read from the tile, not from m_islandKind, so EnterIsland has to set it on the
    // tile before it calls this.
    if (!entered || tile == nullptr || tile->GetKind() != CWorldManager::kEncounterIsland) return;
    SpawnRandomGroupElements(*this, kRandomElementsOnEntry);
    m_exploration = SExplorationCounters();
}

void CGameMap::OnCreatureKilled(int creatureTemplateId) {
    CHexaTileEntity* tile = GetIslandTile();
    if (tile == nullptr) return;
    std::vector<int32_t>& cleared = tile->m_clearedElements;
    // Inserting at the upper bound keeps the list sorted and keeps duplicates, one entry per kill:
    // a second 5 turns {3, 5, 9} into {3, 5, 5, 9}. The list must already be sorted for the search
    // to hold.
    cleared.insert(std::upper_bound(cleared.begin(), cleared.end(), creatureTemplateId), creatureTemplateId);
    bool creaturesLeft = false;
    for (const auto& element : m_elements) {
        const auto* creature = dynamic_cast<const CCreature*>(element.get());
        // A dying creature may still be among the elements, so it does not count as left.
        // Otherwise the last kill would leave the island uncleared.
        if (creature != nullptr && creature->GetBehaviour() != CCreature::kDying) creaturesLeft = true;
    }
    const CEncounterTemplateManager* encounters = CEncounterTemplateManager::GetInstance();
    const auto encounter = encounters != nullptr ? encounters->GetItemById(tile->GetEncounterId()) : nullptr;
    // A missing encounter or reward template costs only the reward. The clearing below still runs,
    // so bad data cannot keep the island from being finished.
    if (encounter == nullptr) {
        std::fprintf(stderr, "exploration: island %d has no encounter template %d; no reward\n",
                     m_islandIndex, tile->GetEncounterId());
    } else {
        const int reward = encounter->PickRandomReward();
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        const auto t = templates != nullptr ? templates->GetItemById(reward) : nullptr;
        if (t == nullptr) {
            std::fprintf(stderr, "exploration: no reward template %d\n", reward);
        } else {
            // The counters are a tally for the event sent by EndExploration; nothing is paid to
            // the purse here. The two casts are independent, so one reward can add coins and
            // energy as well as experience.
            if (const auto* treasure = dynamic_cast<const CTreasureTemplateEntity*>(t.get())) {
                m_exploration.coins += treasure->GetCoinReward();
                m_exploration.energy += treasure->GetEnergyReward();
            }
            if (const auto* mapTemplate = dynamic_cast<const CMapTemplateEntity*>(t.get()))
                m_exploration.experience += mapTemplate->GetCollectXp();
            SpawnElementsOnMap(*this, 1, reward, kPlaceOnRing);
        }
    }
    // While creatures remain the host only refreshes its display; the tile keeps its kind and
    // everything below waits for the last kill.
    if (creaturesLeft) {
        m_session.explorationHost.RefreshExploration(*tile);
        return;
    }
    // The kind and its time are set before OnIslandChanged, so the host reads the new state from
    // the tile.
    tile->SetKind(CWorldManager::kClearedIsland);
    tile->SetKindTime(static_cast<double>(m_session.clock.GetGameTime()));
    // The middle of the map can only be turned into a camera position by the renderer, so without
    // one the camera stays where it is.
    if (m_iso != nullptr) {
        m_camera->ScrollTo(
            m_iso->TileToIso(m_townRecord->GetMapWidth() / 2, m_townRecord->GetMapHeight() / 2), 1000);
    }
    m_session.explorationHost.OnIslandChanged(*tile);
    CMapElement* flower = FindElementByTemplateId(kFlowerTemplate);
    ITownPlayer& player = m_session.townPlayer;
    // This test has to come before RecordId below, which makes it false for every later island.
    // The id is recorded even when no flower was found.
    if (!player.IsIdRecorded(kExplorationMinigameId) && flower != nullptr) {
        // The first island ever cleared points at its flower from above.
        flower->SetMarked(true);
        flower->SetMarkKind(CMapElement::kMarkAbove);
    }
    player.RecordId(kExplorationMinigameId);
}

// Clearing the island does not end the exploration by itself. The win is counted here, once the
// tile is a town and the host has been told.
void CGameMap::ConvertIslandToTown() {
    CHexaTileEntity* tile = GetIslandTile();
    if (tile == nullptr) return;
    tile->SetKind(CWorldManager::kTownIsland);
    m_session.explorationHost.OnIslandChanged(*tile);
    EndExploration(true);
}

void CGameMap::EndExploration(bool won) {
    // The first outcome stands: a later call, won or lost, changes no achievement and sends no
    // event.
    if (m_explorationEnded) return;
    m_explorationEnded = true;
    const int elapsed =
        static_cast<int>(m_session.clock.GetGameTime() - m_session.townPlayer.GetMinigameStartTime());
    CountAchievement(m_session.townPlayer, won ? kWonAchievementKind : kLostAchievementKind);
    // The event values go by position, so their order is part of the event. A win reports the
    // collected coins, energy and experience; a loss reports only the tracking value and the
    // elapsed time.
    if (won) {
        m_session.explorationHost.TrackEvent(
            kWonEvent, {m_exploration.coins, m_exploration.energy, kExplorationTrackingValue, elapsed,
                        m_exploration.experience});
    } else {
        m_session.explorationHost.TrackEvent(kLostEvent, {kExplorationTrackingValue, elapsed});
    }
}

// Pausing and read-only come first, so the lost map stands still and IsSavedTown refuses to save
// it while the popup is open. The popup's callback holds this map, which must still exist when it
// runs. The loss is counted at once, without waiting for the player's answer.
void CGameMap::OnExplorationLost() {
    if (m_explorationEnded) return;
    SetPaused(true);
    SetReadOnly(true);
    m_session.explorationHost.ShowPopup("STR_POP_EXPLORATION_LOSE", [this]() { AbandonIsland(); });
    EndExploration(false);
}

void CGameMap::AbandonIsland() {
    RemoveEncounterElements();
    // Read-only keeps SaveMap from writing back the file removed below.
    SetReadOnly(true);
    const int island = m_islandIndex;
    const CWorldManager* world = CWorldManager::GetInstance();
    const CWorldStateEntity* state = world != nullptr ? world->GetWorldState() : nullptr;
    // Island 1 counts as home even when no world state is loaded, so a missing state cannot cost
    // the player the main town. Indices of 0 or less and those from kFirstOutsideIsland up are
    // refused as well.
    const bool home = island == 1 || (state != nullptr && island == state->GetHomeIslandId());
    if (home || island <= 0 || island >= CWorldManager::kFirstOutsideIsland) {
        std::fprintf(stderr, "exploration: the town of island %d is never deleted\n", island);
    } else {
        // The name must be the one the town is saved under: island 12 loses the user file
        // "gamemap12".
        kesto::stream::RemoveFile(kesto::System::GetUserFolder(GetGameMapName(island).c_str()));
    }
    // The island is plain again before the town state replaces this map.
    if (CHexaTileEntity* tile = GetIslandTile()) tile->SetKind(CWorldManager::kPlainIsland);
    m_session.explorationHost.LoadHomeMap();
}

// The distance must be below both the shown level and the target. With level 80 and target 100,
// reports of 60, 70 and 40 leave the target at 60, 60 and 40. With level 50, a report of 60
// changes nothing.
void CGameMap::ReportCreatureDistance(float distance) {
    if (m_dangerArea == nullptr) return;
    // Only ever lowered within a frame, so the nearest creature wins.
    if (distance < m_dangerArea->GetLevel() && distance < m_dangerArea->GetTarget())
        m_dangerArea->SetTarget(distance);
}

// Until this has run there is no danger area, and the distance reports, updates and draws that
// need it do nothing. Without a renderer the curtain is made with a size of 0 by 0.
void CGameMap::StartCloudCurtain() {
    const float width = m_iso != nullptr ? m_iso->GetScreenWidth() : 0.0f;
    const float height = m_iso != nullptr ? m_iso->GetScreenHeight() : 0.0f;
    m_curtain = std::make_unique<CCloudCurtain>(width, height, m_session.explorationHost.GetUIScale());
    // The danger area belongs to the islands under the curtain.
    m_dangerArea = std::make_unique<CDangerAreaFx>();
}

bool CGameMap::IsCurtainCovering() const {
    return m_curtain != nullptr && m_curtain->IsCovering();
}

// Has to run before the creatures report their distances. Reports can only lower the target, so
// without this reset it would never rise again after a creature has gone.
void CGameMap::BeginExplorationFrame() {
    // A paused map holds its danger area with its elements.
    if (m_dangerArea != nullptr && !m_paused) m_dangerArea->SetTarget(100.0f);
}

// A pause stops the danger area but not the curtain, which goes on moving over a paused map.
void CGameMap::UpdateExplorationFx(int elapsedMs) {
    if (m_dangerArea != nullptr && !m_paused) m_dangerArea->Update(elapsedMs);
    if (m_curtain != nullptr) m_curtain->Update(elapsedMs);
}

// Called for two layers: false draws the danger area beneath the objects, true the curtain above
// them. The curtain can fall back on the global backend, while the danger area needs the
// renderer's origin and zoom.
void CGameMap::DrawExplorationFx(bool overObjects) {
    if (overObjects) {
        if (m_curtain != nullptr) {
            m_curtain->Draw(m_iso != nullptr ? m_iso->GetDrawBackend() : GetGraphicsDrawBackend());
        }
        return;
    }
    if (m_dangerArea != nullptr && m_iso != nullptr) {
        m_dangerArea->Draw(*this, m_iso->GetOrigin().x, m_iso->GetOrigin().y, m_iso->GetZoom());
    }
}

}  // namespace game
