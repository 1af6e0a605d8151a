/*
 * Moves a creature cell by cell, strikes it when tapped, and removes it once it dies or gets too
 * near the centre. Update drives a small state machine: waiting ends in ChooseNextMove, walking
 * slides the sprite, and OnArrived closes both a walk and a hit, either spending a queued tap or
 * starting a new wait. The record holds the cell, facing and hits; the cell changes before the
 * sprite gets there, so the drawn position trails the record. m_taps counts accepted taps and
 * GetHitsTaken those already struck, the difference being what m_pendingHits still owes.
 */
#include "game/map/Creature.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/gen/CCreatureEntity.h"
#include "datarecords/entities/gen/CCreatureTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/map/OccupancyGrid.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr const char* kLightningSprite = "spells/lightning.bsprite";
constexpr std::uint32_t kAnyFlag = 0xFFFFFFFFu;
// Column and row steps of the four facings: up, right, down, left.
constexpr int kStepColumn[4] = {0, 1, 0, -1};
constexpr int kStepRow[4] = {-1, 0, 1, 0};
// What a facing adds to an animation played by direction.
constexpr int kDirectionAnim[4] = {2, 3, 0, 1};

std::unique_ptr<CMapElement> MakeCreature(const CMapElementEntity& record, CGameMap* map,
                                          const SElementMakeContext& context) {
    return std::make_unique<CCreature>(record, map, context.explorationNotRecorded);
}

void PlayMapSound(const char* name) {
    if (!SoundMgr::HasInstance()) return;
    SoundMgr::GetInstance()->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

// The mask keeps the result within 0 to 3, the index range of the step and animation tables, even
// for a negative orientation: -1 gives 3.
int Facing(const CMapElementEntity& record) {
    return static_cast<int>(static_cast<unsigned>(record.GetOrientation()) & 3u);
}

// The larger of the two offsets counts, so rings are squares: from centre (10, 10), cell (13, 8)
// is max(3, 2) = 3 away.
int CellDistance(int column, int row, std::pair<int, int> centre) {
    return std::max(std::abs(column - centre.first), std::abs(row - centre.second));
}

// A player without a sprite has no animation to wait for: missing art never
// holds the element's steps up.
bool AnimOver(const SpritePlayer* player) {
    return player == nullptr || player->GetSprite() == nullptr || player->IsAnimOver();
}

}  // namespace

CCreature::CCreature(const CMapElementEntity& record, CGameMap* map, bool firstExploration)
    : CMapElement(record, map),
      m_template(dynamic_cast<const CCreatureTemplateEntity*>(GetTemplateEntity())),
      m_firstExploration(firstExploration) {
    // Saved hits count as taps already made, so a creature loaded with 2 of 5 hits accepts three
    // more.
    m_taps = GetHitsTaken();
    ShowProgressBar(GetHitPoints() - GetHitsTaken(), GetHitPoints(), 1, nullptr, nullptr);
}

CCreature::~CCreature() {
    CCreature::UnloadSprite();
}

bool CCreature::Register() {
    return CElementFactory::Register(MakeEntityTag("CREA"), &MakeCreature);
}

const char* CCreature::HitSound(int hitPoints) {
    return hitPoints < 2 ? "sfx_explore_monster_hit_bat.mpc" : "sfx_explore_monster_hit_frog.mpc";
}

CCreatureEntity& CCreature::Record() {
    return static_cast<CCreatureEntity&>(GetEntityForEdit());
}

int CCreature::GetHitsTaken() const {
    const auto* record = dynamic_cast<const CCreatureEntity*>(&GetEntity());
    return record != nullptr ? record->GetHits() : 0;
}

int CCreature::GetHitPoints() const {
    // Without a template this gives 0, which makes OnDefaultClick ignore taps and sends LoadSprite
    // down its dying branch.
    return m_template != nullptr ? m_template->GetHitPoints() : 0;
}

std::pair<int, int> CCreature::GetCentre() const {
    const CGameMap* map = GetMap();
    if (map == nullptr) return {0, 0};
    // Looked up anew on each call, so the next move is measured from wherever the flower stands by
    // then.
    if (const CMapElement* flower = map->FindElementByTemplateId(kFlowerTemplate))
        return flower->GetColumnAndRow();
    return {map->GetTownRecord().GetMapWidth() / 2, map->GetTownRecord().GetMapHeight() / 2};
}

void CCreature::ChooseNextMove() {
    const int first = RandomRange(0, 4);
    const std::pair<int, int> centre = GetCentre();
    const std::pair<int, int> cell = GetColumnAndRow();
    const int current = CellDistance(cell.first, cell.second, centre);
    const COccupancyGrid* grid = GetMap() != nullptr ? GetMap()->GetOccupancyGrid() : nullptr;
    const int attempts = 8 + RandomRange(0, 3);
    // Goes round the four directions from a random start, so eight or more attempts look at each
    // neighbour at least twice. With no free neighbour the loop runs out and OnArrived starts
    // another wait.
    for (int k = 0; k < attempts; ++k) {
        const int left = attempts - k;
        const int direction = (first + k) % 4;
        const int column = cell.first + kStepColumn[direction];
        const int row = cell.second + kStepRow[direction];
        if (grid != nullptr && grid->IsAnyInArea(column, row, 1, 1, kAnyFlag)) continue;
        const int next = CellDistance(column, row, centre);
        const float offNew = std::abs(static_cast<float>(next) - m_ringRadius);
        const float offNow = std::abs(static_cast<float>(current) - m_ringRadius);
        // With the ring at 10 and the creature at 13, a step to 12 is off by 2, outside the
        // tolerance of 1 but better than the present 3, so it is taken. A sidestep that stays at
        // 13 has to wait for the last three attempts, and a step out to 14 for the very last one.
        const bool accept = offNew <= static_cast<float>(m_ringTolerance) || offNow > offNew ||
                            (left <= 3 && offNow == offNew) || left == 1;
        if (!accept) continue;
        // The distance counts from the choice, not from the arrival, so the loss test in Update
        // can fire while the sprite is still sliding.
        m_distance = static_cast<float>(next);
        m_stepsLeft = 1;
        Record().SetOrientation(static_cast<std::int8_t>(direction));
        m_behaviour = kWalking;
        PlayAnim(kWalkAnim, true, true);
        TryStep();
        return;
    }
    OnArrived();
}

bool CCreature::TryStep() {
    const int direction = Facing(GetEntity());
    const std::pair<int, int> cell = GetColumnAndRow();
    const int column = cell.first + kStepColumn[direction];
    const int row = cell.second + kStepRow[direction];
    COccupancyGrid* grid = GetMap() != nullptr ? GetMap()->GetOccupancyGrid() : nullptr;
    if (grid != nullptr && grid->IsAnyInArea(column, row, 1, 1, kAnyFlag)) return false;
    // The old area is cleared before the new one is marked: for a creature larger than one cell
    // the two overlap, and clearing last would wipe part of the new mark.
    if (grid != nullptr)
        grid->UnmarkArea(cell.first, cell.second, GetSizeColumns(), GetSizeRows(), GetOccupancyFlags());
    Record().SetTileX(column);
    Record().SetTileY(row);
    if (GetMap() != nullptr) GetMap()->OnElementMoved(this);
    if (grid != nullptr) grid->MarkArea(column, row, GetSizeColumns(), GetSizeRows(), GetOccupancyFlags());
    return true;
}

void CCreature::OnArrived() {
    const std::pair<int, int> cell = GetColumnAndRow();
    SetTilePosition(cell.first, cell.second);
    // One queued tap is spent per arrival. The end of its hit animation leads back here, so quick
    // taps strike one after another.
    if (m_pendingHits >= 1) {
        --m_pendingHits;
        TakeHit();
        return;
    }
    m_behaviour = kWaiting;
    m_countdown = 1000 + RandomRange(0, 1000);
    PlayAnim(kIdleAnim, true, true);
}

void CCreature::TakeHit() {
    const int hits = GetHitsTaken() + 1;
    // The record keeps hits in a signed byte, hence the cap at 127; the bar and the death test
    // below use the uncapped number.
    Record().SetHits(static_cast<std::int8_t>(std::min(hits, 127)));
    const int hitPoints = GetHitPoints();
    ShowProgressBar(hitPoints - hits, hitPoints, 1, nullptr, nullptr);
    if (hits < hitPoints) {
        PlayMapSound(HitSound(hitPoints));
        m_behaviour = kHit;
    } else {
        m_behaviour = kDying;
        m_countdown = 1000;
        // The kill is reported at the fatal hit, while the element itself stays for the 1000 ms
        // fade.
        if (GetMap() != nullptr) GetMap()->OnCreatureKilled(GetTemplateId());
        PlayMapSound(HitSound(hitPoints));
    }
    PlayAnim(kHitAnim, false, false);
    StartLightning();
}

void CCreature::OnDefaultClick(EEventScheduling /*stage*/) {
    // Taps beyond the hit points are dropped. With 3 hit points, a tap while waiting strikes at
    // once, two more during the hit are queued, and a fourth does nothing, so no hit is left
    // pending at death.
    if (m_taps >= GetHitPoints()) return;
    if (m_behaviour == kWaiting) {
        TakeHit();
    } else {
        ++m_pendingHits;
    }
    ++m_taps;
    // Ends a walk at the cell it is already heading for, where OnArrived picks up the queued tap.
    m_stepsLeft = 0;
}

void CCreature::Update(int elapsedMs) {
    CMapElement::Update(elapsedMs);
    CGameMap* map = GetMap();
    // Distances are whole cells, so this fires at 2 or less. It returns before the behaviour runs,
    // so no further step is chosen.
    if (m_distance < kLoseDistance) {
        if (map != nullptr) map->OnExplorationLost();
        MarkForRemoval();
        return;
    }
    if (map != nullptr) map->ReportCreatureDistance(m_distance);
    SetOnLand(true);
    // Shrinks during hits as well as walks and waits, so tapping does not hold the ring back; from
    // 20 it reaches 0 after 50,000 ms.
    m_ringRadius = std::max(0.0f, m_ringRadius - static_cast<float>(elapsedMs) * kShrinkPerMs);
    UpdateLightning(elapsedMs);
    switch (m_behaviour) {
        case kWaiting:
            m_countdown -= elapsedMs;
            if (m_countdown < 1 && m_taps <= GetHitsTaken()) ChooseNextMove();
            break;
        case kWalking:
            Walk(elapsedMs);
            break;
        case kHit:
            if (AnimOver(GetSprite())) OnArrived();
            break;
        default:
            m_countdown -= elapsedMs;
            if (m_countdown > 0) {
                if (GetSprite() != nullptr) {
                    // Fades the alpha byte with the countdown and leaves the colour bits alone:
                    // 500 ms left gives 500 * 255 / 1000 = 127.
                    const auto alpha = static_cast<std::uint32_t>(m_countdown * 255 / 1000);
                    GetSprite()->color = (GetSprite()->color & 0x00FFFFFFu) | (alpha << 24);
                }
            } else {
                if (GetSprite() != nullptr) GetSprite()->color &= 0x00FFFFFFu;
                MarkForRemoval();
            }
            break;
    }
}

void CCreature::Walk(int elapsedMs) {
    const CIsoRenderer* iso = GetRenderer();
    const std::pair<int, int> cell = GetColumnAndRow();
    const float step = static_cast<float>(elapsedMs) * 0.1f;
    bool reached = iso == nullptr;
    if (!reached) {
        const float w = static_cast<float>(iso->GetTileWidth());
        const float h = static_cast<float>(iso->GetTileHeight());
        // Isometric position of the cell the record already names: for cell (5, 3) it is one tile
        // width across and four tile heights down.
        const kesto::core::Vector2f target(w * static_cast<float>(cell.first - cell.second) * 0.5f,
                                           h * static_cast<float>(cell.first + cell.second) * 0.5f);
        const kesto::core::Vector2f& at = GetPosition();
        const float dx = target.x - at.x;
        const float dy = target.y - at.y;
        const float remaining = dx * dx + dy * dy;
        // Comparing squares also catches a remaining distance of zero, so the division by the
        // length below never divides by zero, and a long frame cannot overshoot the target.
        reached = remaining <= step * step;
        if (!reached) {
            const float length = std::sqrt(remaining);
            SetPosition(at.x + dx / length * step, at.y + dy / length * step);
        }
    }
    if (!reached) return;
    SetTilePosition(cell.first, cell.second);
    --m_stepsLeft;
    // ChooseNextMove grants a single step, so the count normally drops to 0 here and the walk
    // ends; further steps would need a higher count, no queued tap and a free cell ahead.
    if (m_pendingHits == 0 && m_stepsLeft >= 1 && TryStep()) return;
    m_stepsLeft = 0;
    OnArrived();
}

void CCreature::PlayAnim(int animation, bool loop, bool byDirection) {
    // Walking with facing 1 plays 4 + 3 = 7. The hit animation is started without a direction and
    // stays 8.
    if (byDirection) animation += kDirectionAnim[Facing(GetEntity())];
    if (GetSprite() != nullptr) GetSprite()->SetAnim(animation, loop);
}

void CCreature::StartLightning() {
    if (m_lightningBack != nullptr) m_lightningBack->SetAnim(1, false);
    if (m_lightningFront != nullptr) m_lightningFront->SetAnim(0, false);
    m_lightningPlaying = true;
}

void CCreature::UpdateLightning(int elapsedMs) {
    if (!m_lightningPlaying) return;
    bool over = true;
    for (SpritePlayer* player : {m_lightningBack.get(), m_lightningFront.get()}) {
        if (player != nullptr) player->Update(elapsedMs);
        // Both halves must be over before the flag drops, since Draw shows them together.
        over = over && AnimOver(player);
    }
    if (over) m_lightningPlaying = false;
}

void CCreature::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    const bool lightning = layer == 2 && m_lightningPlaying;
    const kesto::core::Vector2f at = GetScreenPositionAt(originX, originY, zoom);
    // The back half goes under the creature and the front half over it, so the bolt seems to
    // surround it.
    if (lightning && m_lightningBack != nullptr) {
        m_lightningBack->x = at.x;
        m_lightningBack->y = at.y;
        m_lightningBack->Draw();
    }
    CMapElement::Draw(originX, originY, zoom, layer);
    if (lightning && m_lightningFront != nullptr) {
        m_lightningFront->x = at.x;
        m_lightningFront->y = at.y;
        m_lightningFront->Draw();
    }
    if (layer == 3 && m_firstExploration) {
        PaintTimedSpriteAnim(GetSession().gameHost.GetAnimationMillis(), at.x + zoom * m_hintOffset.x,
                             at.y + zoom * m_hintOffset.y, 0, 0, 1.0f);
    }
}

void CCreature::LoadSprite() {
    CMapElement::LoadSprite();
    m_lightningBack = std::make_unique<SpritePlayer>(kesto::String(kLightningSprite), 0.0f, 0.0f);
    m_lightningFront = std::make_unique<SpritePlayer>(kesto::String(kLightningSprite), 0.0f, 0.0f);
    if (GetHitsTaken() < GetHitPoints()) {
        // Needs the sprite loaded above, because OnArrived starts the idle animation on it.
        OnArrived();
    } else {
        m_behaviour = kDying;
        PlayAnim(kHitAnim, false, false);
        // A creature saved with its hits used up gets no fade and no second kill report; the first
        // Update in this state removes it.
        m_countdown = 0;
    }
    if (GetSprite() != nullptr) {
        kesto::core::Rectf rect;
        GetSprite()->GetRect(rect);
        m_hintOffset.y += rect.GetHeight();
    }
}

void CCreature::UnloadSprite() {
    if (!IsLoaded()) return;
    m_lightningBack.reset();
    m_lightningFront.reset();
    CMapElement::UnloadSprite();
}

}  // namespace game
