/*
 * Moves a resident between its home and the elements its kind picks, once per Update, and shows or
 * hides it by fading its sprite. A call-out through TryCallOut sets a flag; Update then asks the
 * kind for a target, and GoTo finds a path and raises that target's visitor count. Arrival hands
 * control to the kind through OnReachTarget, and ReturnHome clears the flag so the cycle can start
 * again. Home and target are kept as ids with 0 for none, and looked up on the map at each use.
 */
#include "game/actors/WalkingWorker.h"

#include <algorithm>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "game/contracts/FairyManager.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace {

// The sprite stands on the middle of its tile.
constexpr float kAnchorY = 13.0f;

// The low 16 bits of the draw give 0 to 65535, scaled to 0 up to 0.4. A speed of 120 becomes 96 to
// just under 144.
float RandomSpeed(float speed) {
    const std::uint32_t r = kesto::core::RandomWord() & 0xFFFFu;
    return speed * (0.8f + static_cast<float>(r) * 6.103516e-6f);
}

std::pair<int, int> StartTile(const CMapElement* home) {
    return home != nullptr ? DoorTile(*home) : std::pair<int, int>{0, 0};
}

}  // namespace

std::pair<int, int> DoorTile(const CMapElement& element) {
    const CMapElement::SEntrance entrance = element.GetEntranceCell();
    return {entrance.column, entrance.row};
}

CWalkingWorker::CWalkingWorker(CGameMap& map, const CMapElement* home, int kind, float roadFactor,
                               std::string spriteFile, float speed)
    : CWorker(map.GetIsoRenderer()),
      m_map(map),
      m_walker(this, RandomSpeed(speed), map.GetPathFinder(), kWalkerFlag, StartTile(home).first,
               StartTile(home).second, roadFactor),
      m_spriteFile(std::move(spriteFile)) {
    m_kind = kind;
    m_homeId = home != nullptr ? home->GetEntity().GetElementId() : 0;
    anchor = kesto::core::Vector2f(0.0f, kAnchorY);
    scale = kesto::core::Vector2f(1.0f, 1.0f);
    SyncTile();
}

CWalkingWorker::~CWalkingWorker() = default;

std::pair<int, int> CWalkingWorker::GetColumnAndRow() const {
    return {m_walker.GetColumn(), m_walker.GetRow()};
}

bool CWalkingWorker::IsLoaded() const {
    return GetSprite() != nullptr;
}

void CWalkingWorker::Load() {
    SetSprite(std::make_unique<SpritePlayer>(kesto::String(m_spriteFile.c_str()), 0.0f, 0.0f));
    UpdateWalkAnim();
    // Clears the top byte, so the new sprite starts transparent and Update fades it in if the
    // worker is visible.
    GetSprite()->color &= 0x00FFFFFFu;
}

void CWalkingWorker::Unload() {
    SetSprite(nullptr);
}

int CWalkingWorker::GetAlpha() const {
    return GetSprite() != nullptr ? static_cast<int>(GetSprite()->color >> 24) : 0;
}

CMapElement* CWalkingWorker::GetHome() const {
    return m_homeId != 0 ? m_map.GetElementById(m_homeId) : nullptr;
}

CMapElement* CWalkingWorker::GetTarget() const {
    return m_targetId != 0 ? m_map.GetElementById(m_targetId) : nullptr;
}

void CWalkingWorker::LowerTargetCount(CMapElement* target) const {
    if (target == nullptr || m_uncounted) return;
    target->SetVisitorCount(std::max(target->GetVisitorCount() - 1, 0));
}

void CWalkingWorker::PlaceAtDoor(const CMapElement& element) {
    const std::pair<int, int> door = DoorTile(element);
    PlaceAt(door.first, door.second);
}

void CWalkingWorker::PlaceAt(int column, int row) {
    m_walker.SetTile(column, row);
    // The empty route drops whatever was left of the old path.
    m_walker.SetRoute({});
    SyncTile();
}

// The walker holds the real position and the base class a copy, so call this after each change of
// the walker's tile.
void CWalkingWorker::SyncTile() {
    SetTile(m_walker.GetColumn(), m_walker.GetRow());
}

bool CWalkingWorker::TryCallOut(int homeId) {
    if (homeId != m_homeId || m_readyToLeave || !CanBeCalledOut()) return false;
    m_readyToLeave = true;
    return true;
}

void CWalkingWorker::Update(int elapsedMs) {
    UpdateActivity(elapsedMs);
    m_retryMs = std::max(m_retryMs - elapsedMs, 0);
    if (m_state == kWalking) {
        if (m_walker.Update(elapsedMs) == CPathWalker::kArrived) {
            if (CMapElement* target = GetTarget()) {
                OnReachTarget(*target);
                // The element must still exist after OnReachTarget, since it is read again here.
                m_lastTypeCode = target->GetTypeCode();
            }
            // Written after the kind's call, so a state set inside OnReachTarget does not last. It
            // also applies when the target has vanished during the walk.
            m_state = kAtTarget;
        }
        SyncTile();
    } else if (m_state == kLeaving) {
        // An unloaded worker reports alpha 0, so it is gone at its next update without a fade.
        if (GetAlpha() == 0) m_gone = true;
    } else if (m_readyToLeave && CanLeaveTarget()) {
        // ChooseTarget runs even while the retry wait makes GoTo refuse its answer.
        if (GoTo(ChooseTarget())) m_state = kWalking;
    }
    if (m_walker.GetDirection() != m_lastDirection) {
        m_lastDirection = m_walker.GetDirection();
        UpdateWalkAnim();
    }
    SpritePlayer* sprite = GetSprite();
    if (sprite == nullptr) return;
    // A 16 ms frame gives 16 * 500 / 1000 = 8, so a full fade takes 32 such frames.
    const int step = elapsedMs * kFadePerSecond / 1000;
    int alpha = GetAlpha();
    if (m_visible && alpha < 255) {
        alpha = std::min(alpha + step, 255);
    } else if (!m_visible && alpha > 0) {
        alpha = std::max(alpha - step, 0);
    }
    sprite->color = (sprite->color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(alpha) << 24);
    sprite->Update(elapsedMs);
}

bool CWalkingWorker::GoTo(CMapElement* element) {
    if (m_retryMs > 0 || element == nullptr) return false;
    const std::pair<int, int> door = DoorTile(*element);
    // The search comes before ReleaseTarget, so a failed one leaves the old target and its count
    // untouched.
    if (!m_walker.FindPathTo(door.first, door.second, false)) {
        m_retryMs = kRetryMs;
        return false;
    }
    ReleaseTarget();
    m_targetId = element->GetEntity().GetElementId();
    if (!m_uncounted) element->SetVisitorCount(element->GetVisitorCount() + 1);
    m_state = kWalking;
    // Must run before m_visible is set: only a fairy coming out of hiding is reported, not one
    // going from plant to plant.
    if (m_kind == kFairy && !m_visible) GetSession().fairyManager.OnFairyWentOut(m_blond);
    m_visible = true;
    return true;
}

void CWalkingWorker::WalkToTarget() {
    CMapElement* target = GetTarget();
    if (target == nullptr) return;
    const std::pair<int, int> door = DoorTile(*target);
    m_walker.FindPathTo(door.first, door.second, false);
}

void CWalkingWorker::ReleaseTarget() {
    LowerTargetCount(GetTarget());
    m_targetId = 0;
}

// Puts the worker at its door at once instead of walking it there; it then needs a new call-out.
// Without a home it keeps its tile and target.
void CWalkingWorker::ReturnHome() {
    m_state = kAtTarget;
    if (const CMapElement* home = GetHome()) {
        LowerTargetCount(GetTarget());
        PlaceAtDoor(*home);
        m_targetId = 0;
    }
    m_readyToLeave = false;
    m_visible = false;
    ResetActivity();
}

// Unlike ReleaseTarget this keeps the target id, so a second call would notify and count down
// again.
void CWalkingWorker::AbandonTarget() {
    if (CMapElement* target = GetTarget()) {
        target->OnWorkerKilled();
        LowerTargetCount(target);
    }
}

void CWalkingWorker::Leave() {
    m_visible = false;
    SetAnimBase(0);
    m_state = kLeaving;
    AbandonTarget();
}

void CWalkingWorker::OnElementRemoved(int event, CMapElement* element) {
    if (element == nullptr) return;
    const int id = element->GetEntity().GetElementId();
    // The test against 0 keeps a worker without a home from matching an element whose id is 0.
    const bool isHome = m_homeId != 0 && id == m_homeId;
    const bool isTarget = m_targetId != 0 && id == m_targetId;
    if (event == kElementMoved) {
        if (isHome || isTarget) ReturnHome();
    } else if (event == kElementRemoved) {
        if (isHome) {
            if (m_uncounted) {
                m_homeId = 0;
            } else {
                Leave();
            }
        } else if (isTarget) {
            ReturnHome();
        }
    }
}

void CWalkingWorker::SetAnimBase(int firstAnimation) {
    m_animBase = firstAnimation;
    UpdateWalkAnim();
}

void CWalkingWorker::UpdateWalkAnim() {
    SpritePlayer* sprite = GetSprite();
    if (sprite == nullptr) return;
    // Maps a direction to its animation within a group of four: direction 1 with base 4 plays
    // animation 7.
    static constexpr int kOffsets[4] = {2, 3, 0, 1};
    const int direction = std::clamp(m_walker.GetDirection(), 0, 3);
    sprite->SetAnim(m_animBase + kOffsets[direction], true);
}

void CWalkingWorker::ChangeSprite(const std::string& file) {
    // Read before Unload, which clears the sprite that IsLoaded tests.
    const bool loaded = IsLoaded();
    Unload();
    m_spriteFile = file;
    // A worker of an unloaded map loads with it.
    if (loaded) Load();
}

}  // namespace game
