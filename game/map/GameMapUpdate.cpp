// The town map's frame: the worker boost, the elements, the birds, the
// effects and icons, the iso layer and the camera, in that order; the
// ambience and music, the warm-up of a resumed town, and the frame's drawing.

#include <cstdint>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/MapElement.h"
#include "game/map/TerrainGrid.h"
#include "game/map/TownGround.h"
#include "game/map/TownInput.h"
#include "game/map/Worker.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace {

constexpr int kBoostMs = 120000;
constexpr float kBoostFactor = 3.1f;
constexpr int kWarmUpFirstMs = 5001;
constexpr int kWarmUpStepMs = 32;
// Far past any game time, so a track that ends early never restarts at once.
constexpr std::int64_t kMusicPlaying = INT64_MAX;

// One draw of the game's generator: its low 31 bits are never all ones.
std::uint32_t RandomDraw() {
    std::uint32_t v = kesto::core::RandomWord();
    while ((v & 0x7FFFFFFFu) == 0x7FFFFFFFu) v = kesto::core::RandomWord();
    return v;
}

}  // namespace

void CGameMap::Update(int elapsedMs) {
    const int countdown = m_boostCountdown != nullptr ? *m_boostCountdown : 0;
    if (countdown <= -1) {
        EndWorkerBoost();
    } else if (countdown >= 1 && !m_workerBoost && m_townState != nullptr && GetVisitMode() == 0 &&
               !m_shipped) {
        StartWorkerBoost(0, kBoostFactor);
    }
    const int zone = m_townRecord->GetInt1();
    if (zone != 0 && m_zoneRevealEnabled) {
        if (m_townGround != nullptr) m_townGround->RevealZone(zone);
        m_townRecord->SetInt1(0);
    }
    for (std::size_t i = 0; i < m_workers.size();) {
        CWorker* worker = m_workers[i].get();
        if (worker->IsFinished()) {
            // Gone in this update, without another walk.
            RemoveWorker(worker);
            continue;
        }
        worker->Update(elapsedMs);
        ++i;
    }
    BeginExplorationFrame();
    if (!m_paused) {
        // One read of the clock for every element (thousands of houses would
        // read it each, every frame).
        m_elementsUpdateTime = m_session.clock.GetGameTime();
        m_elementsUpdating = true;
        // Elements may leave the list while it runs: the entry in hand goes.
        for (std::size_t i = 0; i < m_elements.size();) {
            CMapElement* element = m_elements[i].get();
            if (element->IsMarkedForRemoval()) {
                RemoveElement(element, true);
                continue;
            }
            element->Update(elapsedMs);
            ++i;
        }
        m_elementsUpdating = false;
    }
    if (!m_ambienceStarted && (m_townInput == nullptr || m_townInput->CanStartAmbience())) {
        m_ambienceStarted = true;
        const bool town = m_islandKind == 3 && m_islandIndex <= 255;
        m_session.townAudio.PlaySoundGroup(town ? 4 : 5, 1, 1);
    }
    UpdateExplorationFx(elapsedMs);
    Flyover(elapsedMs);
    m_session.mapEffects.Update(elapsedMs);
    m_session.flyingIcons.Update(elapsedMs);
    if (m_iso != nullptr) m_iso->Update(elapsedMs);
    m_camera->Update(elapsedMs);
}

void CGameMap::Draw() {
    ++m_drawFrame;
    if (auto* town = dynamic_cast<ITownGround*>(m_terrain.get())) {
        town->Draw();
    } else if (auto* ground = dynamic_cast<CGroundMap*>(m_terrain.get())) {
        ground->Draw();
    }
    DrawExplorationFx(false);
    if (m_iso != nullptr) m_iso->Draw();
    m_session.flyingIcons.Draw();
    DrawExplorationFx(true);
}

bool CGameMap::ClaimTutorialHintForFrame() {
    if (m_hintFrame == m_drawFrame) return false;
    m_hintFrame = m_drawFrame;
    return true;
}

void CGameMap::Flyover(int elapsedMs) {
    const int old = m_flyoverTimer;
    m_flyoverTimer = old - elapsedMs;
    if (m_flyoverTimer > -1) return;
    const int columns = m_townRecord->GetMapWidth();
    const int rows = m_townRecord->GetMapHeight();
    int a = 0;
    int b = 0;
    if (old == -1) {
        // The first bird after the map was made starts at the map's edge.
        a = RandomRange(0, columns);
        b = rows;
    } else {
        a = RandomRange(-20, columns + 20);
        b = rows + 40;
    }
    const std::uint32_t v = RandomDraw();
    const float offsetY = static_cast<float>(-150 - RandomRange(0, 100));
    if ((v & 4u) != 0) {
        m_session.mapEffects.CreateFx(2, b, a, 0.0f, offsetY);
    } else {
        m_session.mapEffects.CreateFx(1, a, b, 0.0f, offsetY);
    }
    m_flyoverTimer = 5000 + RandomRange(0, 5000);
}

void CGameMap::StartWorkerBoost(int kind, float factor) {
    if (m_boostCountdown != nullptr) *m_boostCountdown = kBoostMs;
    for (const std::unique_ptr<CWorker>& worker : m_workers) {
        if (worker->GetKind() == kind) worker->SetSpeedFactor(factor);
    }
    m_workerBoost = true;
}

void CGameMap::EndWorkerBoost() {
    if (m_boostCountdown != nullptr) *m_boostCountdown = 0;
    for (const std::unique_ptr<CWorker>& worker : m_workers) worker->SetSpeedFactor(1.0f);
    m_workerBoost = false;
}

void CGameMap::RequestZoneReveal(int zoneId) {
    m_townRecord->SetInt1(zoneId);
    m_zoneRevealEnabled = true;
}

void CGameMap::WarmUp() {
    const std::uint32_t v = RandomDraw();
    if (m_islandKind != 3) return;
    Update(kWarmUpFirstMs);
    for (int n = 2000 + static_cast<int>(((v & 0x7FFFFFFFu) >> 2) % 5000); n > 0; n -= kWarmUpStepMs) {
        Update(kWarmUpStepMs);
    }
}

void CGameMap::UpdateMusic() {
    const std::int64_t now = m_session.clock.GetGameTime();
    ITownAudio& audio = m_session.townAudio;
    if (!audio.IsMusicPlaying() && (m_nextMusicTime == 0 || now > m_nextMusicTime)) {
        m_nextMusicTime = kMusicPlaying;
        const int group = m_islandKind == 3 ? 0 : 1;
        audio.PlaySoundGroup(group, group, 0);
        return;
    }
    if (m_nextMusicTime == kMusicPlaying) m_nextMusicTime = now + 15 + RandomRange(0, 20);
}

void CGameMap::RestartMusic() {
    if (m_session.townAudio.IsMusicPlaying()) return;
    m_nextMusicTime = 0;
    UpdateMusic();
}

}  // namespace game
