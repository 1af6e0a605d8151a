/*
 * Turns click stages into building steps, collections or windows for a building whose timer runs
 * in CTimedBuilding. The base Update calls SetState(1) once the time is up; a tap then pays at its
 * action point and returns to state 0 at its end. pendingClickState links the stages of a tap: 1
 * started, 2 paid, 3 ended, and 0 when the start was refused.
 */
#include "game/map/TimeBasedBuilding.h"

#include "datarecords/entities/gen/CCommunityBuildingEntity.h"
#include "datarecords/entities/gen/CTimeBasedBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/ElementScreens.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/map/ElementFactory.h"

namespace game {

namespace {

constexpr int kActionPointMs = 1000;
constexpr int kCollectTapMs = 2000;
constexpr int kBuildTapMs = 3000;

// Gives null for a record of another kind. CTimedBuilding casts its record statically to
// CCommunityBuildingEntity, so this check is what makes those casts valid.
std::unique_ptr<CMapElement> MakeTimeBased(const CMapElementEntity& record, CGameMap* map,
                                           const SElementMakeContext& /*context*/) {
    // The record must carry the timer fields this building keeps.
    if (dynamic_cast<const CCommunityBuildingEntity*>(&record) == nullptr) return nullptr;
    return std::make_unique<TimeBasedBuilding>(record, map);
}

}  // namespace

TimeBasedBuilding::TimeBasedBuilding(const CMapElementEntity& record, CGameMap* map)
    : CTimedBuilding(record, map) {
    // The base constructor has read the saved state without touching the icon; setting the same
    // state again shows the icon that belongs to it.
    if (!IsInConstruction()) SetState(GetState());
}

TimeBasedBuilding::~TimeBasedBuilding() = default;

bool TimeBasedBuilding::Register() {
    return CElementFactory::Register(MakeEntityTag("TBBU"), &MakeTimeBased);
}

const CTimeBasedBuildingTemplateEntity* TimeBasedBuilding::Template() const {
    return dynamic_cast<const CTimeBasedBuildingTemplateEntity*>(GetTemplateEntity());
}

int TimeBasedBuilding::RewardKind() const {
    const CTimeBasedBuildingTemplateEntity* t = Template();
    return t != nullptr ? t->GetRewardKind() : 0;
}

int TimeBasedBuilding::RewardAmount() const {
    const CTimeBasedBuildingTemplateEntity* t = Template();
    return t != nullptr ? t->GetRewardAmount() : 0;
}

void TimeBasedBuilding::SetState(int state) {
    if (state == 1) {
        switch (RewardKind()) {
            case IFlyingIconManager::kCoins:
                ShowStatusIcon(kStatusReady);
                break;
            case IFlyingIconManager::kMana:
                ShowStatusIcon(kStatusManaReady);
                break;
            case IFlyingIconManager::kEnergy:
                ShowStatusIcon(kStatusEnergyReady);
                break;
            default:
                break;
        }
    } else if (state == 0) {
        if (HostsMinigame()) {
            ShowStatusIcon(kStatusMinigame);
        } else {
            HideStatus();
        }
    }
    WriteState(state);
}

CVisualMapObject::_StatusDescription TimeBasedBuilding::GetStatusDescription() const {
    if (GetState() != 1 && !IsInConstruction()) return CTimedBuilding::GetStatusDescription();
    _StatusDescription d;
    d.text = "STR_UI_HOUSE_COLLECT";
    d.total = IsInConstruction() ? kBuildTapMs : kCollectTapMs;
    d.actionPoint = kActionPointMs;
    return d;
}

void TimeBasedBuilding::OnDefaultClick(EEventScheduling stage) {
    if (IsInConstruction()) {
        if (stage == kClickStart) {
            pendingClickState = 1;
        } else if (stage == kClickActionPoint) {
            if (pendingClickState != 1) return;
            // Moving on to 2 before paying keeps a repeated action point from paying twice in one
            // tap.
            pendingClickState = 2;
            GiveBuildClickReward(GetPosition());
        } else if (stage == kClickEnd) {
            pendingClickState = 3;
            if (DoBuildStep()) SetState(0);
        }
        return;
    }
    if (HostsMinigame()) {
        OpenMinigameLauncher();
        return;
    }
    // This test runs at the later stages too, so the state has to stay 1 until the tap ends;
    // otherwise the end stage would open the info window.
    if (GetState() == 0) {
        GetSession().elementScreens.ShowInfoWindow(*this);
        return;
    }
    if (GetState() != 1) return;
    if (stage == kClickStart) {
        // The result can be ignored: without energy pendingClickState is 0, and both later stages
        // then return without paying or changing the state.
        StartCollectTap(GetTemplateId() == kFreeTemplate);
    } else if (stage == kClickActionPoint) {
        if (pendingClickState != 1) return;
        pendingClickState = 2;
        CollectMeInstantly(0);
    } else if (stage == kClickEnd) {
        if (pendingClickState != 2) return;
        pendingClickState = 3;
        SetState(0);
    }
}

void TimeBasedBuilding::OnFirstCreation() {
    CTimedBuilding::OnFirstCreation();
    ResetTimeStampsToNow();
}

void TimeBasedBuilding::OnConstructionFinished(bool allSteps) {
    CTimedBuilding::OnConstructionFinished(allSteps);
    const CTemplateEntity* minigame = GetMinigameTemplateEntity();
    if (minigame != nullptr && !GetSession().townPlayer.IsIdRecorded(minigame->GetId())) {
        SetProductionStart(0.0);
        SetState(1);
        // Comes after SetState(1), which may just have put up the icon of the reward kind.
        ShowStatusIcon(GetStatusIconAnimation());
        return;
    }
    // Replaces the start stamped at first creation, so the time spent building does not count as
    // production.
    ResetTimeStampsToNow();
    SetState(0);
}

}  // namespace game
