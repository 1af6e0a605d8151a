/*
 * Runs a workshop's cycle from building site to producing, ready and collected. Finishing the
 * construction picks the first state; worker visits then count up in the record until the
 * template's number is reached, and a tap, delivered in stages, spends energy, pays out and
 * returns the workshop to producing. State changes go through SetState, which keeps the record,
 * m_state and the status icon together. A workshop waiting for mana joins the cycle once a tap has
 * paid for it, which also starts a fairy that Update fades and Draw paints.
 */
#include "game/map/Workshop.h"

#include <algorithm>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CWorkshopEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/WonderManager.h"
#include "master_libs/Kesto/core/String.h"

namespace game {

namespace {

constexpr const char* kFairyFile = "population/worker_fairy.bsprite";
constexpr const char* kCollectSound = "sfx_building_collect_workshops.mpc";
constexpr int kTrackingEvent = 13055;
constexpr int kTrackingCollect = 44410;
constexpr int kCollectQuestEvent = 2;
constexpr int kManaQuestEvent = 11;

}  // namespace

CWorkshop::CWorkshop(const CMapElementEntity& record, CGameMap* map) : CConstructable(record, map) {
    // Before the template is first looked up, which caches it.
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (templates != nullptr && !templates->GetItemById(record.GetTemplateId())) {
        RecordForEdit().SetTemplateId(kFallbackTemplate);
    }
    // The minigame is set before SetState runs, since state 0 chooses its icon by HostsMinigame().
    const CResourceBuildingTemplateEntity* t = WorkshopTemplate();
    if (t != nullptr && t->GetMinigameId() != 0) {
        SetMinigameTemplate(GetSession().buildingActions.FindMinigame(t->GetMinigameId()));
    }
    // A building site takes over the saved state without SetState, so no ready or minigame icon is
    // put on it here.
    if (!IsInConstruction()) SetState(Record().GetState());
    m_state = Record().GetState();
}

CWorkshop::~CWorkshop() = default;

// The unchecked cast rests on the constructor's precondition that the record is a "WORK" one; with
// another type it would be undefined behaviour.
const CWorkshopEntity& CWorkshop::Record() const {
    return static_cast<const CWorkshopEntity&>(GetEntity());
}

CWorkshopEntity& CWorkshop::RecordForEdit() {
    return static_cast<CWorkshopEntity&>(GetEntityForEdit());
}

// Null when there is no template or it is of another type, so callers test the result before use.
const CResourceBuildingTemplateEntity* CWorkshop::WorkshopTemplate() const {
    return dynamic_cast<const CResourceBuildingTemplateEntity*>(GetTemplateEntity());
}

// One template number has two uses: the visits that make the workshop ready and the mana a tap
// pays in state -1. Without a template it is 0, and then a single visit is enough.
int CWorkshop::VisitsNeeded() const {
    const CResourceBuildingTemplateEntity* t = WorkshopTemplate();
    return t != nullptr ? t->GetManaCost() : 0;
}

// State -1 leaves the status icon as it was; only 0 and 1 change it.
void CWorkshop::SetState(int state) {
    if (state == 1) {
        ShowStatusIcon(kStatusReady);
    } else if (state == 0) {
        if (HostsMinigame()) {
            ShowStatusIcon(kStatusMinigame);
        } else {
            HideStatus();
        }
    }
    RecordForEdit().SetState(static_cast<int8_t>(state));
    m_state = state;
}

int CWorkshop::GetConstructionStep() const {
    return Record().GetConstructionStep();
}

void CWorkshop::IncreaseCostructionStep() {
    RecordForEdit().SetConstructionStep(static_cast<int8_t>(Record().GetConstructionStep() + 1));
}

int CWorkshop::GetBuildClicks() const {
    const CResourceBuildingTemplateEntity* t = WorkshopTemplate();
    return t != nullptr ? t->GetBuildSteps() : 0;
}

void CWorkshop::OnConstructionFinished(bool allSteps) {
    CConstructable::OnConstructionFinished(allSteps);
    const CTemplateEntity* minigame = GetMinigameTemplateEntity();
    // Starts ready if it has a minigame whose id the town player has not recorded, otherwise
    // producing.
    SetState(minigame != nullptr && !GetSession().townPlayer.IsIdRecorded(minigame->GetId()) ? 1 : 0);
    // The wonders requiring this building learn of it.
    IWonderManager& wonders = GetSession().wonderManager;
    wonders.OnBuildingFinished(GetTemplateId());
    if (GetMap() != nullptr && GetMap()->IsOwnTownShown()) wonders.CheckUnlockedWonders(true);
}

CVisualMapObject::_StatusDescription CWorkshop::GetStatusDescription() const {
    const bool building = IsInConstruction();
    if (!building && m_state != 1) return CConstructable::GetStatusDescription();
    _StatusDescription d;
    d.text = "STR_UI_HOUSE_COLLECT";
    d.total = building ? 3000 : 2000;
    d.actionPoint = 1000;
    return d;
}

void CWorkshop::Update(int elapsedMs) {
    CConstructable::Update(elapsedMs);
    if (IsInConstruction()) return;
    RecordForEdit().SetLastUpdate(static_cast<double>(GetSession().buildingActions.Now()));
    // A fairy time below 1 means no fairy. The tap that pays the mana sets it to 1, which is what
    // gets the fade going here.
    if (m_fairyTime < 1) return;
    bool ended = true;
    if (m_fairySprite != nullptr) {
        m_fairySprite->Update(elapsedMs);
        ended = m_fairySprite->IsAnimOver();
    }
    // The time climbs to kFairyFullMs while the animation plays and runs back to 0 once it is
    // over. With no sprite loaded it counts as over, so the time still ends at 0.
    if (ended) {
        m_fairyTime = std::max(m_fairyTime - elapsedMs, 0);
    } else {
        m_fairyTime = std::min(m_fairyTime + elapsedMs, kFairyFullMs);
    }
}

// Linear and rounded down: 200 of 400 gives 127, and from 400 on it is 255.
int CWorkshop::FairyAlpha(int fairyTime) {
    return fairyTime >= kFairyFullMs ? 255 : fairyTime * 255 / kFairyFullMs;
}

void CWorkshop::OnWorkerVisit(unsigned /*workerId*/) {
    // Visits count only while the workshop is producing and the map's visit mode is 0; a ready one
    // ignores them until it is collected.
    if (GetMap() == nullptr || GetMap()->GetVisitMode() != 0 || m_state != 0 || IsInConstruction()) return;
    CWorkshopEntity& record = RecordForEdit();
    record.SetVisitCount(static_cast<int16_t>(record.GetVisitCount() + 1));
    ShowFxAtCorner(kVisitFx);
    // With 3 visits needed, the first two only count and show the effect; the third makes the
    // workshop ready and sets the count back to 0 for the next round.
    if (record.GetVisitCount() >= VisitsNeeded()) {
        ShowStatusIcon(kStatusReady);
        SetState(1);
        record.SetVisitCount(0);
    }
}

// Unknown spells are refused. Kind 1 fits only a building site, kind 3 only a ready workshop of
// the type the spell targets.
bool CWorkshop::CanReceiveSpell(int spellId) const {
    SSpellInfo spell;
    if (!GetSession().buildingActions.FindSpell(spellId, spell)) return false;
    if (spell.kind == 1) return IsInConstruction();
    if (spell.kind == 3) return !IsInConstruction() && spell.targetType == GetTemplateType() && m_state == 1;
    return false;
}

void CWorkshop::ReceiveSpell(int spellId) {
    SSpellInfo spell;
    if (GetSession().buildingActions.FindSpell(spellId, spell) && spell.kind == 1)
        OnConstructionFinished(true);
}

void CWorkshop::LoadSprite() {
    CConstructable::LoadSprite();
    m_fairySprite = std::make_unique<SpritePlayer>(kesto::String(kFairyFile), 0.0f, 0.0f);
}

void CWorkshop::UnloadSprite() {
    if (!IsLoaded()) return;
    CConstructable::UnloadSprite();
    // Update and Draw both test for a null sprite, so unloading in the middle of a fade is
    // allowed.
    m_fairySprite.reset();
}

CMapElement::_ProgressInfo CWorkshop::GetProgressInfo() const {
    if (m_state != 0) return CConstructable::GetProgressInfo();
    _ProgressInfo info;
    info.timed = true;
    info.visitors = true;
    info.total = VisitsNeeded();
    info.remaining = Record().GetVisitCount();
    const CResourceBuildingTemplateEntity* t = WorkshopTemplate();
    const bool rubies = t != nullptr && t->GetProductMoneyKind() == IFlyingIconManager::kRubies;
    // Skipping has no price when the product is rubies; the same test keeps a missing template
    // from being read.
    info.skipCost = rubies || t == nullptr ? 0 : t->GetBuildingInt1();
    return info;
}

// Ends the round as the last needed visit would, with the count at 0 and the state at 1. It
// charges nothing itself.
void CWorkshop::CashBoost() {
    RecordForEdit().SetVisitCount(0);
    ShowStatusIcon(kStatusReady);
    SetState(1);
}

// Pays out without asking whether the workshop is ready, so the caller must have checked that.
// Quest event and collection count happen for every action value, while the sound and the drops
// come only with 0, 1 and 2.
void CWorkshop::CollectMeInstantly(ECollectSpecialAction action) {
    if (IsInConstruction()) return;
    GetSession().questEvents.NotifyEvent(kCollectQuestEvent, GetTemplateId(), 1);
    const CResourceBuildingTemplateEntity* t = WorkshopTemplate();
    IFlyingIconManager& icons = GetSession().flyingIcons;
    if (t != nullptr) {
        // Multiplying before dividing keeps the precision: 50 with a 25 percent bonus is 6250 /
        // 100, so 62 after rounding down.
        icons.AddIcons(t->GetProductAmount() * (GetBonusPercent() + 100) / 100, t->GetProductMoneyKind(),
                       GetPosition(), false, false);
        icons.AddIcons(t->GetCollectXp(), IFlyingIconManager::kExperience, GetPosition(), false, false);
    }
    // While the action point is awaited the state is left alone; in a tap, OnDefaultClick sets it
    // to 0 at kClickEnd.
    if (!IsWaitingForActionPoint()) SetState(0);
    IBuildingActions& actions = GetSession().buildingActions;
    if (action == 1) {
        const std::pair<int, int> tile = GetColumnAndRow();
        GetSession().mapEffects.SpawnParticleFx("PS007 Fireworks", tile.first, tile.second);
    }
    if (action == 0 || action == 1) {
        actions.PlaySound(kCollectSound);
        actions.RandomDrops(*this, false, true);
    } else if (action == 2) {
        actions.PlaySound(kCollectSound);
        actions.RandomDrops(*this, true, true);
    }
    CountCollection();
}

// A tap arrives in stages, and pendingClickState records how far it got: 1 started, 2 action point
// done, 3 ended. Since the action point needs a 1 and leaves a 2, a repeated one cannot reward
// twice.
void CWorkshop::OnDefaultClick(EEventScheduling stage) {
    if (IsInConstruction()) {
        if (stage == kClickStart) {
            pendingClickState = 1;
        } else if (stage == kClickActionPoint && pendingClickState == 1) {
            GiveBuildClickReward(GetPosition());
            pendingClickState = 2;
        } else if (stage == kClickEnd) {
            pendingClickState = 3;
            DoBuildStep();
        }
        return;
    }
    IBuildingActions& actions = GetSession().buildingActions;
    if (HostsMinigame()) {
        pendingClickState = 1;
        actions.OpenMinigame(*this);
        return;
    }
    IPurse& wallet = GetSession().purse;
    if (m_state == 0) {
        actions.OpenElementInfo(*this);
    } else if (m_state == 1) {
        if (stage == kClickStart) {
            // The energy is taken at the start and the product given at the action point. Without
            // energy pendingClickState goes to 0, so the later stages of this tap do nothing.
            if (wallet.HasEnoughEnergy(1)) {
                pendingClickState = 1;
                wallet.Apply({.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -1});
                ShowCollectFx(kCollectFx, -1);
                GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingCollect, 1);
            } else {
                pendingClickState = 0;
                ShowStatusIcon(kStatusReady);
            }
        } else if (stage == kClickActionPoint && pendingClickState == 1) {
            pendingClickState = 2;
            CollectMeInstantly(0);
        } else if (stage == kClickEnd && pendingClickState == 2) {
            pendingClickState = 3;
            SetState(0);
        }
    } else if (m_state == -1) {
        const int mana = VisitsNeeded();
        IPurse& purse = GetSession().purse;
        // Checked before anything changes, so a refused tap leaves mana, record and state
        // untouched.
        if (!purse.HasEnoughMana(mana)) {
            actions.ShowPopup("STR_POP_SUPPLY_MANA");
            return;
        }
        purse.Apply({.reason = PurseReason::kSpend, .entry = PurseEntry::kMana, .amount = -mana});
        GetSession().questEvents.NotifyEvent(kManaQuestEvent, GetTemplateId(), 1);
        m_fairyTime = 1;
        // The count starts at the full number, so the next visit already makes the workshop ready:
        // with 5 needed it goes to 6, which passes the test in OnWorkerVisit.
        RecordForEdit().SetVisitCount(static_cast<int16_t>(mana));
        SetState(0);
    }
}

void CWorkshop::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    CConstructable::Draw(originX, originY, zoom, layer);
    if (layer != 2 || IsInConstruction() || m_fairyTime <= 0 || m_fairySprite == nullptr) return;
    const std::pair<int, int> tile = GetColumnAndRow();
    // The anchor is the tile one building width along the columns. At tile (10, 4), 2 columns wide
    // and zoom 1, column 12 and row 4 give an offset of 26 * 8 = 208 across and 13 * 16 = 208
    // down.
    const float column = static_cast<float>(tile.first + GetSizeColumns());
    const float row = static_cast<float>(tile.second);
    m_fairySprite->x = originX + zoom * 26.0f * (column - row);
    m_fairySprite->y = originY + zoom * 13.0f * (column + row);
    m_fairySprite->SetScale(zoom);
    // Only the top byte, the alpha, is replaced; the sprite's colour bits stay.
    m_fairySprite->color =
        (m_fairySprite->color & 0x00FFFFFFu) | (static_cast<std::uint32_t>(FairyAlpha(m_fairyTime)) << 24);
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    backend.DrawSprite(*m_fairySprite);
}

}  // namespace game
