/*
 * Runs a building from its construction taps through a confirmed inauguration to repeated reward
 * collections. OnDefaultClick is the hub: it picks the branch from the construction step and the
 * saved state, then follows a tap through its start, action point and end with pendingClickState.
 * The second to last tap leads to EnterWaiting; the last step is taken by Inaugurate, which the
 * screen's confirmation calls. After that SetState moves the building between producing and ready
 * and keeps the status icon in line with the record.
 */
#include "game/map/CommunityBuilding.h"

#include "datarecords/entities/gen/CCommunityBuildingEntity.h"
#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/input/SoundMgr.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kActionPointMs = 1000;
constexpr int kCollectTapMs = 2000;
constexpr int kBuildTapMs = 3000;
constexpr int kInaugurationEnergy = 1;

void PlaySound(const char* name) {
    if (!SoundMgr::HasInstance()) return;
    SoundMgr::GetInstance()->PlaySound(kesto::String(name), kesto::stream::StreamManager::GetMainGroup());
}

std::unique_ptr<CMapElement> MakeCommunity(const CMapElementEntity& record, CGameMap* map,
                                           const SElementMakeContext& /*context*/) {
    // A record of another entity type yields no element.
    if (dynamic_cast<const CCommunityBuildingEntity*>(&record) == nullptr) return nullptr;
    return std::make_unique<CCommunityBuilding>(record, map);
}

}  // namespace

CCommunityBuilding::CCommunityBuilding(const CMapElementEntity& record, CGameMap* map)
    : CTimedBuilding(record, map) {
    // Runs the saved state through SetState again to restore its icon; a building saved as ready
    // turns back to producing when it is built for a visited town.
    if (!IsInConstruction()) SetState(GetState());
}

CCommunityBuilding::~CCommunityBuilding() = default;

bool CCommunityBuilding::Register() {
    return CElementFactory::Register(MakeEntityTag("COMM"), &MakeCommunity);
}

const CCommunityBuildingTemplateEntity* CCommunityBuilding::Template() const {
    return dynamic_cast<const CCommunityBuildingTemplateEntity*>(GetTemplateEntity());
}

int CCommunityBuilding::RewardKind() const {
    const CCommunityBuildingTemplateEntity* t = Template();
    return t != nullptr ? t->GetRewardKind() : 0;
}

int CCommunityBuilding::RewardAmount() const {
    const CCommunityBuildingTemplateEntity* t = Template();
    return t != nullptr ? t->GetRewardAmount() : 0;
}

int CCommunityBuilding::GetCommunityValue() const {
    const CCommunityBuildingTemplateEntity* t = Template();
    return t != nullptr ? t->GetTownCounterBonus() : 0;
}

bool CCommunityBuilding::IsAtWaitingStep() const {
    // With 5 build clicks the building waits at step 4, and the inauguration supplies the fifth.
    return GetConstructionStep() == GetBuildClicks() - 1;
}

// Writes the state that results, which may differ from the one asked for: ready becomes producing
// without a map or in a visit. A ready building whose reward is neither coins nor rubies keeps the
// icon it had.
void CCommunityBuilding::SetState(int state) {
    if (state == kStateProducing) {
        if (HostsMinigame()) {
            ShowStatusIcon(kStatusMinigame);
        } else {
            HideStatus();
        }
    } else if (state == kStateReady) {
        if (GetMap() != nullptr && GetMap()->GetVisitMode() == 0) {
            if (RewardKind() == IFlyingIconManager::kCoins) {
                ShowStatusIcon(kStatusReady);
            } else if (RewardKind() == IFlyingIconManager::kRubies) {
                ShowStatusIcon(kStatusRubiesReady);
            }
        } else {
            state = kStateProducing;
        }
    } else if (state == kStateWaiting) {
        // Only noted here; EnterWaiting is what shows the icon.
        m_statusToShow = kStatusWaiting;
    }
    WriteState(state);
}

void CCommunityBuilding::EnterWaiting() {
    m_statusToShow = kStatusWaiting;
    WriteState(kStateWaiting);
    ShowStatusIcon(kStatusWaiting);
    ShowFinishedLook();
}

void CCommunityBuilding::OnClick() {
    // Chosen before the click is passed on, while the step is still the one the player tapped.
    m_clickCooldownMs = IsAtWaitingStep() ? 0 : kBuildTapMs;
    // The waiting building opens its screen at once: no build effect, no sound.
    if (IsAtWaitingStep()) {
        CVisualMapObject::OnClick();
        return;
    }
    CTimedBuilding::OnClick();
}

bool CCommunityBuilding::CanBeClicked() const {
    return CTimedBuilding::CanBeClicked() && m_clickCooldownMs <= 0;
}

void CCommunityBuilding::Update(int elapsedMs) {
    if (m_clickCooldownMs > 0) m_clickCooldownMs -= elapsedMs;
    CTimedBuilding::Update(elapsedMs);
}

CVisualMapObject::_StatusDescription CCommunityBuilding::GetStatusDescription() const {
    if (GetState() != kStateReady && !IsInConstruction()) return CTimedBuilding::GetStatusDescription();
    _StatusDescription d;
    d.text = "STR_UI_HOUSE_COLLECT";
    // The tap lasts 3000 ms for a build step and 2000 ms for a collection; a total of 0 lets the
    // waiting building react without a progress delay.
    d.total = IsAtWaitingStep() ? 0 : IsInConstruction() ? kBuildTapMs : kCollectTapMs;
    d.actionPoint = kActionPointMs;
    return d;
}

void CCommunityBuilding::OnDefaultClick(EEventScheduling stage) {
    // Tested before the construction branch, because the waiting step must open the screen instead
    // of running a build step.
    if (IsAtWaitingStep()) {
        // The screen may outlive the building: the confirmation finds it by id.
        CGameMap* map = GetMap();
        const int id = GetEntity().GetElementId();
        // Without a map there is no id lookup to go through, so this version holds the building
        // itself; with a map it is replaced by the lookup below.
        std::function<void()> confirm = [this]() { Inaugurate(); };
        if (map != nullptr) {
            confirm = [id]() {
                CGameMap* town = CGameMap::GetInstance();
                auto* building =
                    town != nullptr ? dynamic_cast<CCommunityBuilding*>(town->GetElementById(id)) : nullptr;
                if (building != nullptr) building->Inaugurate();
            };
        }
        // Turning the offer down leaves the building waiting.
        GetSession().elementScreens.PushInauguration(GetTemplateEntity(), std::string(), 1,
                                                     std::move(confirm), nullptr);
        return;
    }
    if (IsInConstruction()) {
        if (stage == kClickStart) {
            pendingClickState = 1;
        } else if (stage == kClickActionPoint) {
            // An action point without a started tap earns no experience.
            if (pendingClickState == 0) return;
            pendingClickState = 2;
            GiveBuildClickReward(GetPosition());
        } else if (stage == kClickEnd) {
            // DoBuildStep refuses to run at pendingClickState 0, so the reset has to come after
            // it.
            DoBuildStep();
            pendingClickState = 0;
            if (IsAtWaitingStep()) EnterWaiting();
        }
        return;
    }
    if (HostsMinigame()) {
        OpenMinigameLauncher();
        return;
    }
    if (GetState() == kStateProducing) {
        GetSession().elementScreens.ShowInfoWindow(*this);
        return;
    }
    if (GetState() != kStateReady) return;
    if (stage == kClickStart) {
        StartCollectTap(false);
    } else if (stage == kClickActionPoint) {
        // The stages must come in order, 1 to 2 here and 2 to 3 at the end, so a repeated action
        // point cannot collect twice.
        if (pendingClickState != 1) return;
        pendingClickState = 2;
        if (GetSession().questEvents.IsQuestActive(kForcedDropQuest) && !m_forcedDropGiven) {
            // Kept in the object and not in the record, so the forced drop is available again
            // after a load.
            m_forcedDropGiven = true;
            CollectMeInstantly(2);
        } else {
            CollectMeInstantly(0);
        }
    } else if (stage == kClickEnd) {
        if (pendingClickState != 2) return;
        pendingClickState = 3;
        SetState(kStateProducing);
    }
}

// Charges the energy first, then takes the last build step. DoBuildStep reaches this class's
// OnConstructionFinished, which can write the waiting or ready state again, so SetState must
// follow it to leave the building producing. The base OnConstructionFinished is called by name
// because the override does not hand out the completion rewards.
void CCommunityBuilding::Inaugurate() {
    // Once, at the waiting step, and only with the energy it costs.
    if (!IsAtWaitingStep() || m_inaugurating) return;
    IPurse& wallet = GetSession().purse;
    if (!wallet.HasEnoughEnergy(kInaugurationEnergy)) return;
    // Blocks a second confirmation arriving while the steps below still run, which would charge
    // the energy again.
    m_inaugurating = true;
    wallet.Apply(
        {.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -kInaugurationEnergy});
    // The confirmation may come long after the tap (or after a reload): the
    // last step runs as the accepted tap it stands for.
    pendingClickState = 1;
    DoBuildStep();
    pendingClickState = 0;
    SetState(kStateProducing);
    if (GetMap() != nullptr) GetMap()->AddCommunity(GetCommunityValue());
    CConstructable::OnConstructionFinished(false);
    m_inaugurating = false;
}

// Raises the steps only as far as the waiting step, even when all are asked for, so finishing at
// once does not skip the inauguration. From step 1 of 5 clicks the loop runs three times and stops
// at step 4; the cap of 256 ends it if the step cannot rise.
void CCommunityBuilding::OnConstructionFinished(bool /*allSteps*/) {
    const int waitingStep = GetBuildClicks() - 1;
    for (int i = 0; GetConstructionStep() < waitingStep && i < 256; ++i) IncreaseCostructionStep();
    StopConstructionSound();
    PlaySound("sfx_rewards_building_built.mpc");
    const CTemplateEntity* minigame = GetMinigameTemplateEntity();
    // A minigame whose id the player has not recorded yet makes the building ready at once instead
    // of waiting.
    if (minigame != nullptr && !GetSession().townPlayer.IsIdRecorded(minigame->GetId())) {
        SetProductionStart(0.0);
        SetState(kStateReady);
        ShowStatusIcon(GetStatusIconAnimation());
        return;
    }
    ResetTimeStampsToNow();
    EnterWaiting();
}

void CCommunityBuilding::ShowStatusIcon(int animation) {
    CTimedBuilding::ShowStatusIcon(animation);
    // At the waiting step the building looks finished although one step is left, so the finished
    // sprite is put back with each icon.
    if (IsAtWaitingStep()) ShowFinishedLook();
}

void CCommunityBuilding::LoadSprite() {
    CTimedBuilding::LoadSprite();
    if (!IsAtWaitingStep()) return;
    m_statusToShow = kStatusWaiting;
    // Also swaps a freshly loaded building site for the finished look, through the override above.
    ShowStatusIcon(m_statusToShow);
}

void CCommunityBuilding::CashBoost() {
    GetSession().mapHost.TrackEvent(kCashBoostEvent, GetTemplateId(), GetTemplateType());
    SetState(kStateReady);
}

void CCommunityBuilding::OnFirstCreation() {
    CTimedBuilding::OnFirstCreation();
    SetState(kStateProducing);
}

void CCommunityBuilding::OnDeleted() {
    // Takes back what Inaugurate added; a building still in construction has added nothing.
    if (!IsInConstruction() && GetMap() != nullptr) GetMap()->AddCommunity(-GetCommunityValue());
}

}  // namespace game
