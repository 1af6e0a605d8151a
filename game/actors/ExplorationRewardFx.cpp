/*
 * Runs the ring, petals and purification that follow a won exploration. CExplorationRewardFx owns
 * a CRingWaveFx as its clock: each Update advances the ring, derives a front radius from it and
 * uses that for new petals and, in map mode, for the purified area. Window-mode petals stay in the
 * effect's own vector and are updated and drawn by it, while map-mode petals go to the current
 * CFxList. layerKind selects the mode, so it must be set before the first Update. OnFinished then
 * applies the lasting results of the win in map mode.
 */
#include "game/actors/ExplorationRewardFx.h"

#include <algorithm>
#include <cmath>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/types/CTaskTemplateEntity.h"
#include "game/actors/FxList.h"
#include "game/actors/ParticleFx.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/TownInput.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr const char* kPetalBurst = "PS005 Petals";

// One step of the game's generator: a value whose low 31 bits are all ones
// is drawn again.
std::uint32_t Step() {
    std::uint32_t w = kesto::core::RandomWord();
    while ((w & 0x7FFFFFFFu) == 0x7FFFFFFFu) w = kesto::core::RandomWord();
    return w;
}

// Uses the low 16 bits only, giving a value from 0 up to but not including 1: 0x8000 becomes 0.5.
float Fraction(std::uint32_t w) {
    return static_cast<float>(w & 0xFFFFu) / 65536.0f;
}

// The tile of a map point: the point truncated, then integer divisions.
std::pair<int, int> IsoToTile(const CIsoRenderer& iso, float x, float y) {
    const int px = static_cast<int>(x);
    const int py = static_cast<int>(y);
    const int a = px / iso.GetTileWidth();
    const int b = py / iso.GetTileHeight();
    return {a + b, b - a};
}

float EndRadius(const IMapHost& host) {
    return host.IsLargeScreen() ? CExplorationRewardFx::kEndRadiusLarge : CExplorationRewardFx::kEndRadius;
}

}  // namespace

CRingWaveFx::CRingWaveFx(CIsoRenderer* renderer, int column, int row, float startRadius, float endRadius,
                         float duration)
    : CFxObject(renderer, column, row, 0.0f, 0.0f, kProductionIcons, kProductionIconAnim, false),
      m_startRadius(startRadius),
      m_endRadius(endRadius),
      m_duration(duration),
      m_speed((endRadius - startRadius) / duration) {
    drawPriority = 0;
}

CRingWaveFx::CRingWaveFx(float x, float y, float startRadius, float endRadius, float duration)
    : CFxObject(x, y, 0.0f, 0.0f, kProductionIcons, kProductionIconAnim, false),
      m_startRadius(startRadius),
      m_endRadius(endRadius),
      m_duration(duration),
      m_speed((endRadius - startRadius) / duration) {
    drawPriority = 0;
}

float CRingWaveFx::GetInnerRadius() const {
    // The glow band is 1000 wide once the ring is large enough: a radius of 1500 leaves an inner
    // radius of 500, while up to 1001 the inner radius stays at 1.
    return std::max(1.0f, GetRadius() - 1000.0f);
}

void CRingWaveFx::Draw(float originX, float originY, float zoom, TDrawLayer /*layer*/) {
    const kesto::core::Vector2f p = GetScreenPositionAt(originX, originY, zoom);
    const float r = GetRadius();
    const float inner = GetInnerRadius();
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    // Halving the vertical radii makes the ellipse twice as wide as high, the same shape
    // SpawnPetals walks.
    backend.DrawGlowRing(p, r, r * 0.5f, inner, inner * 0.5f, kMiddleColour, kEdgeColour);
}

// Draws the random values in a fixed order before the base class is constructed, since the base
// initialiser needs all three. Each offset lies from 0 up to just under 30; a low half of 0x8000
// gives 15.
CFlowerFx::Look CFlowerFx::DrawLook() {
    Look look;
    look.offsetX = static_cast<float>(Step() & 0xFFFFu) * 15.0f / 32768.0f;
    look.offsetY = static_cast<float>(Step() & 0xFFFFu) * 15.0f / 32768.0f;
    look.animation = RandomRange(0, 7);
    return look;
}

CFlowerFx::CFlowerFx(CIsoRenderer* renderer, int column, int row)
    : CFlowerFx(renderer, column, row, DrawLook()) {}

CFlowerFx::CFlowerFx(float x, float y, bool sparkle) : CFlowerFx(x, y, sparkle, DrawLook()) {}

CFlowerFx::CFlowerFx(CIsoRenderer* renderer, int column, int row, const Look& look)
    : CFxObject(renderer, column, row, look.offsetX, look.offsetY, kSprite, look.animation, false) {}

CFlowerFx::CFlowerFx(float x, float y, bool sparkle, const Look& look)
    : CFxObject(x, y, look.offsetX, look.offsetY, kSprite, look.animation, false), m_sparkle(sparkle) {}

void CFlowerFx::OnFinished() {
    // The chance is drawn before the list is looked up, so the generator advances even when no
    // burst can be added.
    if (Fraction(Step()) >= 0.05f) return;
    CFxList* list = CFxList::GetCurrent();
    if (list == nullptr) return;
    if (layerKind == 1) {
        if (m_sparkle) {
            // In window mode m_column and m_row are passed on as the burst's x and y, and only
            // petals with the sparkle flag leave one.
            list->Add(std::make_unique<CParticleFx>(static_cast<float>(m_column), static_cast<float>(m_row),
                                                    kPetalBurst));
        }
        return;
    }
    list->Add(std::make_unique<CParticleFx>(GetRenderer(), m_column, m_row, kPetalBurst));
}

CExplorationRewardFx::CExplorationRewardFx(CIsoRenderer* renderer, int column, int row)
    : CFxObject(renderer, column, row, 0.0f, 0.0f, kProductionIcons, kProductionIconAnim, false) {
    layerKind = 0;
    m_wave = std::make_unique<CRingWaveFx>(renderer, column, row, kStartRadius,
                                           EndRadius(GetSession().mapHost), kDurationMs);
}

CExplorationRewardFx::CExplorationRewardFx(float x, float y, bool dense)
    : CFxObject(x, y, 0.0f, 0.0f, kProductionIcons, kProductionIconAnim, false), m_dense(dense) {
    layerKind = 1;
    m_wave = std::make_unique<CRingWaveFx>(x, y, kStartRadius, EndRadius(GetSession().mapHost), kDurationMs);
}

CExplorationRewardFx::~CExplorationRewardFx() = default;

void CExplorationRewardFx::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    // A dense effect paints nothing here, so its owner has to draw the ring and petals through
    // GetWave and GetPetals if they are to appear.
    if (m_dense || layer != 0) return;
    if (m_wave != nullptr) m_wave->Draw(originX, originY, zoom, 0);
    for (const std::unique_ptr<CFlowerFx>& petal : m_petals) {
        const std::pair<int, int> at = petal->GetColumnAndRow();
        // Petals are asked for their own layer 2 although this pass is layer 0, with the origin
        // shifted by their column and row. In map mode the vector is empty.
        petal->Draw(originX + static_cast<float>(at.first), originY + static_cast<float>(at.second), zoom, 2);
    }
}

void CExplorationRewardFx::Update(int ms) {
    // The ring moves first, so that petals and purification below use this step's radius.
    if (m_wave != nullptr) m_wave->Update(ms);
    for (std::size_t i = 0; i < m_petals.size();) {
        CFlowerFx* petal = m_petals[i].get();
        petal->Update(ms);
        if (!petal->IsFinished()) {
            ++i;
            continue;
        }
        // OnFinished must run before the erase destroys the petal. The index then stays put,
        // because the next petal has moved into its slot.
        petal->OnFinished();
        m_petals.erase(m_petals.begin() + static_cast<std::ptrdiff_t>(i));
    }
    const float front = m_wave != nullptr ? m_wave->GetFrontRadius() : kStartRadius;
    // Spawning after the loop means that a new window petal gets its first Update on the next
    // call.
    SpawnPetals(front);
    CIsoRenderer* iso = GetRenderer();
    if (IsWindowMode() || iso == nullptr) return;
    const kesto::core::Vector2f& p = GetPosition();
    const std::pair<int, int> edge = IsoToTile(*iso, p.x + front, p.y);
    // A step to the right on screen raises the column and lowers the row, so both differences add
    // up. From tile (0, 0) at point (0, 0), with tiles 64 wide and a front of 640, the edge tile
    // is (10, -10) and the radius 10 + 10 - 2 = 18. While the edge is still in the centre tile the
    // result is -2.
    m_lastPurifyRadius = (edge.first - m_column) + (m_row - edge.second) - 2;
    if (CGameMap* map = CGameMap::GetInstance()) map->PurifyRing(m_column, m_row, m_lastPurifyRadius);
}

void CExplorationRewardFx::SpawnPetals(float front) {
    // The step spaces candidates 4 units apart along the circle: a front of 400 gives about 100 of
    // them per call, whatever time has passed.
    float step = kTwoPi / (front * 0.25f);
    float chance = 0.1f;
    if (IsWindowMode() && m_dense) {
        step *= 0.5f;
        // Halving the step doubles the candidates as well as raising the chance, so at a front of
        // 400 a dense call yields about 200 * 0.35 / 2 = 35 petals against 100 * 0.1 / 2 = 5.
        chance = 0.35f;
    }
    // A front at or inside the centre has no circumference to walk.
    if (!(step > 0.0f) || !std::isfinite(step)) return;
    const kesto::core::Vector2f& p = GetPosition();
    CIsoRenderer* iso = GetRenderer();
    CFxList* list = CFxList::GetCurrent();
    for (float angle = 0.0f; angle < kTwoPi; angle += step) {
        const float px = p.x + front * std::cos(angle);
        const float py = p.y + front * std::sin(angle) * 0.5f;
        if (Fraction(Step()) >= chance) continue;
        // A second, fresh word halves the chance again by testing a single bit.
        if ((Step() & 4u) == 0) continue;
        if (IsWindowMode()) {
            auto petal = std::make_unique<CFlowerFx>(static_cast<float>(static_cast<int>(px)),
                                                     static_cast<float>(static_cast<int>(py)), m_dense);
            petal->layerKind = 1;
            m_petals.push_back(std::move(petal));
        } else if (iso != nullptr && list != nullptr) {
            const std::pair<int, int> tile = IsoToTile(*iso, px, py);
            // Map petals are handed to the list, which then owns them; without a renderer or a
            // current list the candidate is skipped.
            list->Add(std::make_unique<CFlowerFx>(iso, tile.first, tile.second));
        }
    }
}

bool CExplorationRewardFx::IsFinished() const {
    // Only the ring decides the end; petals still held in the vector are not waited for.
    return m_wave == nullptr || m_wave->IsFinished();
}

void CExplorationRewardFx::OnFinished() {
    if (IsWindowMode()) return;
    CGameMap* map = CGameMap::GetInstance();
    // Covers the elements that the growing ring did not reach.
    if (map != nullptr) map->PurifyAll();
    const TTaskTemplateManager* tasks = TTaskTemplateManager::GetInstance();
    const std::shared_ptr<CTaskTemplateEntity> task =
        tasks != nullptr ? tasks->GetItemById(kQuestTaskTemplate) : nullptr;
    // A missing task template skips only the quest event; the win and the popup below still go
    // ahead.
    if (task != nullptr && map != nullptr)
        map->GetSession().questEvents.NotifyEvent(kQuestEventKind, task->GetTargetObjectId(), 1);
    ITownInput* town = map != nullptr ? map->GetTownInput() : nullptr;
    if (town == nullptr) return;
    town->SetExplorationWon();
    const StringMgr* strings = StringMgr::GetInstance();
    // Without a string manager the popup shows the text key itself.
    town->PushHomePopup(strings != nullptr ? strings->GetString(kWinTextKey) : std::string(kWinTextKey),
                        kWinPopupNumber);
}

}  // namespace game
