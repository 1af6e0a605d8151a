/*
 * Runs the timer, the collection and the construction counters on top of CConstructable. Start,
 * state and step are kept in the record, and m_state mirrors the stored state. Update compares the
 * start with the game clock and calls the derived SetState(1) when the time is up.
 * CollectMeInstantly moves the start to now, pays, and has the state go back to 0, at once or at
 * the end of a running tap.
 */
#include "game/map/TimedBuilding.h"

#include <algorithm>
#include <cstdint>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CCommunityBuildingEntity.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

constexpr int kTrackingEvent = 13055;
constexpr int kTrackingCollect = 44410;
constexpr int kCollectEnergy = 1;
constexpr int kEnergyFx = 19;

// The leading decimal digits of the text; 0 without any.
int LeadingNumber(const std::string& text) {
    int value = 0;
    for (char c : text) {
        // Stopping above 100000 keeps the int from overflowing: the largest value that still takes
        // a digit is 100000, which gives at most 1000009. "12_a" gives 12, and "1234567" stops at
        // 123456.
        if (c < '0' || c > '9' || value > 100000) break;
        value = value * 10 + (c - '0');
    }
    return value;
}

}  // namespace

std::int64_t ElapsedSince(double start, std::int64_t now) {
    // Game seconds pass 2^32 (the time ratio multiplies the wall clock): the
    // whole seconds of the stamp count. Not a number, below 1 or beyond 64
    // bits: no stamp, as 0 is.
    std::int64_t from = 0;
    // Both comparisons are false for NaN, and the upper bound is 2^63, the first value the cast
    // could not hold. A start of 100.9 counts as 100, so at 160 the result is 60; without a stamp
    // the result is the whole clock value.
    if (start >= 1.0 && start < 9223372036854775808.0) from = static_cast<std::int64_t>(start);
    return now >= from ? now - from : 0;
}

bool IsTownTutorialRunning(const Session& session) {
    return session.townPlayer.GetTutorialStep() < ITownPlayer::kTutorialOver;
}

std::unique_ptr<SpritePlayer> LoadProductionAnimation(const CBuildingTemplateEntity& t,
                                                      const SpritePlayer* own,
                                                      kesto::core::Vector2f& offset) {
    // An early return leaves offset as it was, so it has a meaning only together with a non-null
    // result.
    if (t.GetOverlaySprite().empty()) return nullptr;
    const std::string& folder = t.GetOverlaySpriteFolder();
    auto animation = std::make_unique<SpritePlayer>(
        folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(folder.c_str()),
        kesto::String(ToBinarySpritePath(t.GetOverlaySprite()).c_str()), 0.0f, 0.0f);
    if (animation->GetSprite() == nullptr) return nullptr;
    animation->SetAnim(LeadingNumber(t.GetOverlayAnimation()), false);
    // Stays in force when the own sprite is missing or has no such rectangle; the animation then
    // stands at the building's screen position.
    offset.Set(0.0f, 0.0f);
    // The building's own sprite places the animation: rectangle 0 of frame 0.
    if (own != nullptr && own->GetSprite() != nullptr) {
        float x = 0.0f;
        float y = 0.0f;
        float w = 0.0f;
        float h = 0.0f;
        if (own->GetSprite()->GetFrameRectData(0, 0, x, y, w, h)) offset.Set(x, y);
    }
    return animation;
}

void DrawProductionAnimation(const CVisualMapObject& building, SpritePlayer& animation,
                             const kesto::core::Vector2f& offset, float originX, float originY, float zoom) {
    IIsoDrawBackend& backend = building.GetRenderer() != nullptr ? building.GetRenderer()->GetDrawBackend()
                                                                 : GetGraphicsDrawBackend();
    const kesto::core::Vector2f s = building.GetScreenPositionAt(originX, originY, zoom);
    // The offset is in unzoomed units and has to scale with the building: an offset of 40 at zoom
    // 0.5 moves the animation by 20.
    animation.x = s.x + zoom * offset.x;
    animation.y = s.y + zoom * offset.y;
    animation.SetScale(zoom);
    backend.DrawSprite(animation);
}

CTimedBuilding::CTimedBuilding(const CMapElementEntity& record, CGameMap* map) : CConstructable(record, map) {
    const CBuildingTemplateEntity* t = GetBuildingTemplate();
    if (t != nullptr && t->GetMinigameId() != 0) {
        const CTemplateManager* templates = CTemplateManager::GetInstance();
        const CTemplateEntity* minigame =
            templates != nullptr ? templates->GetItemById(t->GetMinigameId()).get() : nullptr;
        // The minigames' own table is the game's.
        if (minigame == nullptr) minigame = GetSession().buildingActions.FindMinigame(t->GetMinigameId());
        SetMinigameTemplate(minigame);
    }
    // Only the mirror is filled here. SetState is pure virtual at this level, so showing the icon
    // of the loaded state is left to the derived constructor.
    m_state = Record().GetState();
}

CTimedBuilding::~CTimedBuilding() = default;

// The cast is unchecked and relies on the constructor having been given a record of this kind.
CCommunityBuildingEntity& CTimedBuilding::Record() {
    return static_cast<CCommunityBuildingEntity&>(GetEntityForEdit());
}

const CCommunityBuildingEntity& CTimedBuilding::Record() const {
    return static_cast<const CCommunityBuildingEntity&>(GetEntity());
}

// Null when the template is missing or of another kind; callers then fall back to 0 minutes, 0
// build steps and no experience.
const CBuildingTemplateEntity* CTimedBuilding::GetBuildingTemplate() const {
    return dynamic_cast<const CBuildingTemplateEntity*>(GetTemplateEntity());
}

double CTimedBuilding::GetProductionStart() const {
    return Record().GetProductionStart();
}

void CTimedBuilding::SetProductionStart(double seconds) {
    Record().SetProductionStart(seconds);
}

std::int64_t CTimedBuilding::GetElapsedSeconds() const {
    return ElapsedSince(GetProductionStart(), GetSession().clock.GetGameTime());
}

int CTimedBuilding::GetProductionMinutes() const {
    const CBuildingTemplateEntity* t = GetBuildingTemplate();
    return t != nullptr ? t->GetProductionMinutes() : 0;
}

// State changes have to pass through here, or the saved record and m_state drift apart. The record
// keeps the state in 8 bits.
void CTimedBuilding::WriteState(int state) {
    Record().SetState(static_cast<std::int8_t>(state));
    m_state = state;
}

int CTimedBuilding::GetConstructionStep() const {
    return Record().GetConstructionStep();
}

void CTimedBuilding::IncreaseCostructionStep() {
    Record().SetConstructionStep(static_cast<std::int8_t>(GetConstructionStep() + 1));
}

int CTimedBuilding::GetBuildClicks() const {
    const CBuildingTemplateEntity* t = GetBuildingTemplate();
    return t != nullptr ? t->GetBuildSteps() : 0;
}

int CTimedBuilding::GetTemplateType() const {
    const CTemplateEntity* t = GetTemplateEntity();
    return t != nullptr ? t->GetCategory() : -1;
}

void CTimedBuilding::ResetTimeStampsToNow() {
    SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
}

void CTimedBuilding::Update(int elapsedMs) {
    CConstructable::Update(elapsedMs);
    if (IsInConstruction() || m_state != 0) return;
    const std::int64_t elapsed = IsTownTutorialRunning(GetSession()) ? 0 : GetElapsedSeconds();
    // The comparison is strict: with 5 minutes, 300 seconds are not enough and 301 are. During the
    // tutorial elapsed is held at 0, which does not pass even 0 minutes; the start is not moved,
    // so that time counts once the tutorial is over.
    if (elapsed > static_cast<std::int64_t>(GetProductionMinutes()) * 60) SetState(1);
}

void CTimedBuilding::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    CMapElement::Draw(originX, originY, zoom, layer);
    // The production animation and the build effects belong to layer 2 alone, with the effects
    // painted last, over the animation.
    if (layer != 2) return;
    if (IsProductionAnimationRunning() && m_productionAnimation != nullptr && !IsInConstruction()) {
        DrawProductionAnimation(*this, *m_productionAnimation, m_animationOffset, originX, originY, zoom);
    }
    DrawBuildEffects(originX, originY, zoom);
}

void CTimedBuilding::LoadSprite() {
    // Has to come first, because the animation takes its offset from the building's own sprite.
    CConstructable::LoadSprite();
    if (const CBuildingTemplateEntity* t = GetBuildingTemplate()) {
        m_productionAnimation = LoadProductionAnimation(*t, GetSprite(), m_animationOffset);
    }
}

CMapElement::_ProgressInfo CTimedBuilding::GetProgressInfo() const {
    if (m_state != 0) return CConstructable::GetProgressInfo();
    _ProgressInfo info;
    info.timed = true;
    info.visitors = false;
    // Milliseconds in 64 bits, since 35792 minutes already exceed a 32-bit int; only the values
    // handed out are clamped. 60 minutes give 3600000, and after 600 seconds 3000000 remain, so
    // the skip cost is asked for 3000 seconds.
    const std::int64_t total = static_cast<std::int64_t>(GetProductionMinutes()) * 60000;
    const std::int64_t remaining = std::max<std::int64_t>(total - GetElapsedSeconds() * 1000, 0);
    info.total = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
    info.remaining = static_cast<std::int32_t>(std::min<std::int64_t>(remaining, INT32_MAX));
    info.skipCost =
        RewardKind() == IFlyingIconManager::kRubies ? 0 : CMarketPricing::GetSkipCost(remaining / 1000);
    return info;
}

void CTimedBuilding::CollectMeInstantly(ECollectSpecialAction action) {
    if (IsInConstruction()) return;
    // The timer restarts before the state can go back to 0: with the old start, Update could make
    // the building ready again at its next call. Only construction is checked above, so whether a
    // collection is due is for the caller to decide.
    SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
    GetSession().questEvents.NotifyEvent(kCollectQuestEvent, GetTemplateId(), 1);
    IFlyingIconManager& icons = GetSession().flyingIcons;
    icons.AddIcons(RewardAmount(), RewardKind(), GetPosition(), false, false);
    const CBuildingTemplateEntity* t = GetBuildingTemplate();
    icons.AddIcons(t != nullptr ? t->GetCollectXp() : 0, IFlyingIconManager::kExperience, GetPosition(),
                   false, false);
    // During a tap the state changes at its end.
    if (!IsClickRunning()) SetState(0);
    if (action == 1) {
        const std::pair<int, int> tile = GetColumnAndRow();
        GetSession().mapEffects.SpawnParticleFx("PS007 Fireworks", tile.first, tile.second);
    }
    // Action 2 passes true to both drop calls; other actions pass false.
    TryDropCollectible(action == 2);
    TryDropInventoryItem(action == 2);
    CountCollection();
}

bool CTimedBuilding::CanReceiveSpell(int spell) const {
    int kind = 0;
    int target = 0;
    if (!GetSession().elementScreens.FindSpell(spell, kind, target)) return false;
    if (kind == kSpellFinishConstruction) return IsInConstruction();
    // Needs a finished building that is not ready yet and whose template category matches the
    // spell's target; without a template the category is -1.
    if (kind == kSpellSpeedProduction)
        return !IsInConstruction() && target == GetTemplateType() && m_state != 1;
    return false;
}

void CTimedBuilding::ReceiveSpell(int spell) {
    int kind = 0;
    int target = 0;
    if (!GetSession().elementScreens.FindSpell(spell, kind, target)) return;
    // Construction is not tested again here, so CanReceiveSpell has to be asked first.
    if (kind == kSpellFinishConstruction) OnConstructionFinished(true);
}

void CTimedBuilding::OpenMinigameLauncher() {
    pendingClickState = 1;
    IElementScreens& screens = GetSession().elementScreens;
    if (!screens.CanOpenMinigameLauncher()) return;
    const MinigameLaunch launch = GetMinigameLaunch();
    screens.OpenMinigameLauncher(GetTemplateEntity(), *this, launch.cooldownStart, launch.cooldownMinutes,
                                 launch.minigameId, 0);
}

CMapElement::MinigameLaunch CTimedBuilding::GetMinigameLaunch() const {
    const CBuildingTemplateEntity* t = GetBuildingTemplate();
    // The production timer doubles as the launcher's cooldown.
    return {GetProductionStart(), GetProductionMinutes(), t != nullptr ? t->GetMinigameId() : 0};
}

bool CTimedBuilding::StartCollectTap(bool free) {
    if (free) {
        pendingClickState = 1;
        GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingCollect, 0);
        return true;
    }
    IPurse& wallet = GetSession().purse;
    if (!wallet.HasEnoughEnergy(kCollectEnergy)) {
        // With 0 the action point finds no started tap and pays nothing.
        pendingClickState = 0;
        return false;
    }
    pendingClickState = 1;
    // The energy is spent at the start of the tap, ahead of the reward, so the check above must
    // have passed.
    wallet.Apply({.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -kCollectEnergy});
    ShowCollectFx(kEnergyFx, -kCollectEnergy);
    // The last value tells the two kinds of tap apart: 1 with energy spent, 0 for a free one.
    GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingCollect, 1);
    return true;
}

}  // namespace game
