/*
 * Drives a wonder through two phases, construction by taps and then a repeating cycle of
 * producing, ready and collected. Update compares the game clock with the start time in the record
 * and calls CashBoost when the period is over; Collect pays out and restarts the time, and
 * BecomeProducing closes the cycle. OnDefaultClick serves both phases and uses pendingClickState
 * to keep the stages of one click in order. Whenever construction completes here, the wonder
 * manager is asked to recount the total bonus.
 */
#include "game/map/Wonder.h"

#include <algorithm>
#include <climits>

#include "datarecords/entities/gen/CWonderEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/TimedBuilding.h"
#include "game/map/WonderManager.h"
#include "game/prices/MarketPricing.h"

namespace game {

namespace {

constexpr int kTrackingEvent = 13055;
constexpr int kTrackingCollect = 44410;
constexpr const char* kCollectText = "STR_UI_HOUSE_COLLECT";

std::unique_ptr<CMapElement> MakeWonder(const CMapElementEntity& record, CGameMap* map,
                                        const SElementMakeContext& /*context*/) {
    // Refusing any other record type here is what lets both Record() methods use static_cast
    // without a check.
    if (dynamic_cast<const CWonderEntity*>(&record) == nullptr) return nullptr;
    return std::make_unique<CWonder>(record, map);
}

}  // namespace

CWonder::CWonder(const CMapElementEntity& record, CGameMap* map) : CConstructable(record, map) {}

CWonder::~CWonder() = default;

bool CWonder::Register() {
    return CElementFactory::Register(MakeEntityTag("WOND"), &MakeWonder);
}

CWonderEntity& CWonder::Record() {
    return static_cast<CWonderEntity&>(GetEntityForEdit());
}

const CWonderEntity& CWonder::Record() const {
    return static_cast<const CWonderEntity&>(GetEntity());
}

const CWonderTemplateEntity* CWonder::GetWonderTemplate() const {
    return dynamic_cast<const CWonderTemplateEntity*>(GetTemplateEntity());
}

int CWonder::ProductionMinutes() const {
    // Without a template the period is 0 minutes, and Update makes the wonder ready as soon as one
    // second has passed.
    const CWonderTemplateEntity* t = GetWonderTemplate();
    return t != nullptr ? t->GetProductionMinutes() : 0;
}

int CWonder::GetConstructionStep() const {
    return Record().GetConstructionStep();
}

void CWonder::IncreaseCostructionStep() {
    Record().SetConstructionStep(static_cast<std::int8_t>(Record().GetConstructionStep() + 1));
}

int CWonder::GetBuildClicks() const {
    const CWonderTemplateEntity* t = GetWonderTemplate();
    return t != nullptr ? t->GetBuildSteps() : 0;
}

std::int64_t CWonder::GetElapsedSeconds() const {
    return ElapsedSince(Record().GetProductionStart(), GetSession().clock.GetGameTime());
}

void CWonder::ResetTimeStampsToNow() {
    Record().SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
}

void CWonder::BecomeProducing() {
    // Leaves the start time alone: callers set it themselves, and Collect does so before this
    // runs.
    HideStatus();
    Record().SetState(0);
    m_ready = false;
}

void CWonder::Update(int elapsedMs) {
    CConstructable::Update(elapsedMs);
    // m_ready starts false and is not read back from the record's state. After a load, the first
    // Update works it out again from the recorded start time.
    if (IsInConstruction() || m_ready) return;
    // While the town tutorial runs, elapsed counts as 0 and can never exceed the period, so no
    // wonder becomes ready. The start time is untouched, so the real elapsed time applies again
    // afterwards.
    const std::int64_t elapsed = IsTownTutorialRunning(GetSession()) ? 0 : GetElapsedSeconds();
    // The comparison is strict: with 60 minutes the wonder is ready at 3601 seconds, not at 3600.
    // Widening before the multiplication keeps long periods from overflowing int.
    if (elapsed > static_cast<std::int64_t>(ProductionMinutes()) * 60) CashBoost();
}

void CWonder::CashBoost() {
    ShowStatusIcon(kStatusReady);
    Record().SetState(1);
    m_ready = true;
}

void CWonder::OnDefaultClick(EEventScheduling stage) {
    if (IsInConstruction()) {
        if (stage == kClickStart) {
            pendingClickState = 1;
        } else if (stage == kClickActionPoint) {
            // The reward needs a start stage before it, and moving on to 2 keeps a repeated action
            // point from paying twice.
            if (pendingClickState != 1) return;
            GiveBuildClickReward(GetPosition());
            pendingClickState = 2;
        } else {
            // True means this tap completed the building. Production time then starts from now,
            // and the total is recounted only at this point because unfinished wonders add nothing
            // to it.
            if (DoBuildStep()) {
                BecomeProducing();
                Record().SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
                GetSession().wonderManager.UpdateTotalBonus();
            }
            pendingClickState = 0;
        }
        return;
    }
    if (!m_ready) {
        // A tap on a producing wonder shows what it does.
        ShowInfoWindow();
        return;
    }
    if (stage == kClickStart) {
        pendingClickState = 1;
        GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingCollect, 0);
    } else if (stage == kClickActionPoint) {
        if (pendingClickState != 1) return;
        pendingClickState = 2;
        Collect();
    } else if (pendingClickState == 2) {
        // Moving to 3 makes a repeated end stage do nothing. The end stage also does nothing if
        // the action point, and so Collect, never ran.
        pendingClickState = 3;
        BecomeProducing();
    }
}

void CWonder::Collect() {
    if (IsInConstruction()) return;
    // Restarted while m_ready is still true, so the new period counts from the collection and not
    // from the end of the click. If the old start time stayed, Update would make the wonder ready
    // again right after BecomeProducing.
    Record().SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
    GetSession().questEvents.NotifyEvent(kCollectQuestEvent, GetTemplateId(), 1);
    const CWonderTemplateEntity* t = GetWonderTemplate();
    IFlyingIconManager& icons = GetSession().flyingIcons;
    if (t != nullptr) {
        icons.AddIcons(t->GetRewardAmount(), t->GetRewardKind(), GetPosition(), false, false);
        icons.AddIcons(t->GetCollectXp(), IFlyingIconManager::kExperience, GetPosition(), false, false);
    }
    // During a click the ready state lasts until the end stage, which calls BecomeProducing
    // itself. A collection outside a click has no such stage and switches at once.
    if (!IsClickRunning()) BecomeProducing();
    TryDropCollectible(false);
    TryDropInventoryItem(false);
    CountCollection();
}

CVisualMapObject::_StatusDescription CWonder::GetStatusDescription() const {
    if (IsInConstruction()) {
        _StatusDescription d;
        d.text = kCollectText;
        d.total = 3000;
        d.actionPoint = 1000;
        return d;
    }
    // A ready wonder with a minigame template falls through to the base description.
    if (m_ready && GetMinigameTemplateEntity() == nullptr) {
        _StatusDescription d;
        d.text = kCollectText;
        d.total = 2000;
        d.actionPoint = 1000;
        return d;
    }
    return CConstructable::GetStatusDescription();
}

CMapElement::_ProgressInfo CWonder::GetProgressInfo() const {
    if (m_ready) return CConstructable::GetProgressInfo();
    _ProgressInfo info;
    info.timed = true;
    info.visitors = false;
    const std::int64_t total = static_cast<std::int64_t>(ProductionMinutes()) * 60000;
    // With a 60 minute period and 600 seconds elapsed, 3,600,000 - 600,000 leaves 3,000,000 ms,
    // and the skip cost is asked for 3000 seconds. An overdue period gives 0, not a negative rest.
    const std::int64_t remaining = std::max<std::int64_t>(total - GetElapsedSeconds() * 1000, 0);
    // The sums are 64-bit, but the fields hold 32 bits: a period above 35,791 minutes no longer
    // fits in milliseconds and is shown as INT32_MAX.
    info.total = static_cast<std::int32_t>(std::clamp<std::int64_t>(total, INT32_MIN, INT32_MAX));
    info.remaining = static_cast<std::int32_t>(std::min<std::int64_t>(remaining, INT32_MAX));
    info.skipCost = CMarketPricing::GetSkipCost(remaining / 1000);
    return info;
}

bool CWonder::CanReceiveSpell(int spell) const {
    int kind = 0;
    int target = 0;
    if (!GetSession().elementScreens.FindSpell(spell, kind, target)) return false;
    return kind == kSpellFinishConstruction && IsInConstruction();
}

// Checks only the kind of the spell. Whether the wonder is still in construction is the question
// CanReceiveSpell answers, so ask that first.
void CWonder::ReceiveSpell(int spell) {
    int kind = 0;
    int target = 0;
    if (!GetSession().elementScreens.FindSpell(spell, kind, target) || kind != kSpellFinishConstruction)
        return;
    OnConstructionFinished(true);
    HideStatus();
    // Must follow OnConstructionFinished, since the recount takes in completed wonders only.
    GetSession().wonderManager.UpdateTotalBonus();
}

void CWonder::LoadSprite() {
    CConstructable::LoadSprite();
    if (const CWonderTemplateEntity* t = GetWonderTemplate()) {
        // Comes after the base load because it works with the finished sprite.
        m_productionAnimation = LoadProductionAnimation(*t, GetFinishedSprite(), m_animationOffset);
    }
}

void CWonder::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    // Calls the CMapElement drawing directly, so the build effects are drawn explicitly below, on
    // top of the production animation.
    CMapElement::Draw(originX, originY, zoom, layer);
    if (layer != 2) return;
    if (IsProductionAnimationRunning() && m_productionAnimation != nullptr && !IsInConstruction()) {
        DrawProductionAnimation(*this, *m_productionAnimation, m_animationOffset, originX, originY, zoom);
    }
    DrawBuildEffects(originX, originY, zoom);
}

}  // namespace game
