/*
 * Runs a mine on the town map from construction through loading to collection. Worker deliveries
 * raise the load and the upgrade progress in the record; a full load makes the mine ready, which
 * stops deliveries until a collection ends with SetState(0). Clicks come in stages linked by
 * pendingClickState: the start pays the energy, the action point gives the goods and the end
 * clears the state. The record holds what is saved, while m_ready and the load text mirror it, so
 * they have to change together.
 */
#include "game/map/MineralSource.h"

#include <cstdio>

#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "datarecords/entities/types/CMineralSourceTemplateEntity.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/ElementBar.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "master_libs/Kesto/core/String.h"

namespace game {

namespace {

constexpr const char* kOverlayFile = "iso_map/elements/natural_elements/mine_01.bsprite";
constexpr int kOverlayAnimation = 4;
constexpr int kTrackingEvent = 13055;
constexpr int kTrackingCollect = 44410;
constexpr int kCollectQuestEvent = 2;

std::shared_ptr<CMineralSourceUpgradeEntity> UpgradeData(int level, int templateId) {
    const auto* table = MineralSourceUpgradeDataTemplateManager::GetInstance();
    return table != nullptr ? table->GetUpgradeData(level, templateId) : nullptr;
}

}  // namespace

CMineralSource::CMineralSource(const CMapElementEntity& record, CGameMap* map) : CConstructable(record, map) {
    m_overlaySprite = std::make_unique<SpritePlayer>(kesto::String(kOverlayFile), 0.0f, 0.0f);
    const int capacity = TemplateCapacity();
    SetLoadText(Record().GetMiningSteps(), capacity);
    // A record with a full load, such as 10 of 10, becomes ready here. Its load restarts at 0,
    // while the text set just before still reads 10/10.
    if (Record().GetMiningSteps() == static_cast<int16_t>(capacity)) {
        RecordForEdit().SetMiningSteps(0);
        BecomeReady();
    }
    // Reads back the flag that BecomeReady may just have set, so a mine made ready above stays
    // ready.
    if (!IsInConstruction()) SetState(Record().GetCollectable());
    SetTextScale(kTextScale);
    // The template's figure is the starting value; ApplyUpgradeData replaces it with the one of
    // the mine's level.
    m_capacity = capacity;
}

CMineralSource::~CMineralSource() = default;

const CMineralSourceEntity& CMineralSource::Record() const {
    // The cast is unchecked, here and in RecordForEdit, so the object must be made from a mineral
    // source record.
    return static_cast<const CMineralSourceEntity&>(GetEntity());
}

CMineralSourceEntity& CMineralSource::RecordForEdit() {
    return static_cast<CMineralSourceEntity&>(GetEntityForEdit());
}

const CMineralSourceTemplateEntity* CMineralSource::MineTemplate() const {
    // Gives null for a missing template or one of another type; the callers then fall back to 0.
    return dynamic_cast<const CMineralSourceTemplateEntity*>(GetTemplateEntity());
}

int CMineralSource::TemplateCapacity() const {
    const CMineralSourceTemplateEntity* t = MineTemplate();
    return t != nullptr ? t->GetStepsPerCollection() : 0;
}

int CMineralSource::WorkerLimit() const {
    // A level below 0 means no upgrade level yet, and the template sets the limit. From level 0
    // on, as many workers fit as the load has steps.
    if (m_level >= 0) return m_capacity;
    const CMineralSourceTemplateEntity* t = MineTemplate();
    return t != nullptr ? t->GetShort1() : 0;
}

int CMineralSource::RequirementOf(int level) const {
    const auto data = UpgradeData(level, GetTemplateId());
    if (data == nullptr) {
        std::fprintf(stderr, "mine %d: no upgrade data for level %d\n", GetTemplateId(), level);
        // Without data the old threshold stays in force, so the caller's assignment changes
        // nothing.
        return m_nextRequirement;
    }
    return data->GetUpgradeTarget();
}

void CMineralSource::SetLoadText(int load, int capacity) {
    // Two ints take at most 11 characters each, so with the slash and the terminator 24 are
    // enough.
    char text[32];
    std::snprintf(text, sizeof text, "%d/%d", load, capacity);
    m_loadText = text;
}

void CMineralSource::HideBar() {
    // The flag has to follow the bar, since ApplyUpgradeData changes the maximum only while it is
    // set.
    m_bar.shown = false;
    FadeOutProgressBar();
}

// Leaves the mine as SetState(1) does. It does not touch the load, so callers reset that
// themselves.
void CMineralSource::BecomeReady() {
    ShowStatusIcon(kStatusReady);
    HideBar();
    RecordForEdit().SetCollectable(1);
    m_ready = 1;
}

// Values other than 0 and 1 change neither icon nor bar but are still stored, in the record as a
// signed byte.
void CMineralSource::SetState(int state) {
    if (state == 1) {
        ShowStatusIcon(kStatusReady);
        HideBar();
    } else if (state == 0) {
        if (HostsMinigame()) {
            ShowStatusIcon(kStatusMinigame);
        } else {
            HideStatus();
        }
        HideBar();
    }
    RecordForEdit().SetCollectable(static_cast<int8_t>(state));
    m_ready = state;
}

int CMineralSource::GetConstructionStep() const {
    return Record().GetByte1();
}

void CMineralSource::IncreaseCostructionStep() {
    RecordForEdit().SetByte1(static_cast<int8_t>(Record().GetByte1() + 1));
}

int CMineralSource::GetBuildClicks() const {
    const CMineralSourceTemplateEntity* t = MineTemplate();
    return t != nullptr ? t->GetBuildClicks() : 0;
}

void CMineralSource::OnConstructionFinished(bool allSteps) {
    CConstructable::OnConstructionFinished(allSteps);
    const CTemplateEntity* minigame = GetMinigameTemplateEntity();
    // A mine whose minigame id is not yet recorded for the player is ready as soon as it is built;
    // any other starts out empty.
    if (minigame != nullptr && !GetSession().townPlayer.IsIdRecorded(minigame->GetId())) {
        BecomeReady();
    } else {
        SetState(0);
    }
}

CVisualMapObject::_StatusDescription CMineralSource::GetStatusDescription() const {
    const bool building = IsInConstruction();
    if (!building && m_ready == 0) return CConstructable::GetStatusDescription();
    _StatusDescription d;
    d.text = "STR_UI_HOUSE_COLLECT";
    // The action point lies at 1000 in both cases, so building has 2000 left after it and
    // collecting 1000.
    d.total = building ? 3000 : 2000;
    d.actionPoint = 1000;
    return d;
}

void CMineralSource::ShowProgressBar(int value, int maximum, int type, const char* text, const char* text2) {
    CConstructable::ShowProgressBar(value, maximum, type, text, text2);
    // Keeps a copy of what the bar shows; a null text is stored as an empty one.
    m_bar.shown = true;
    m_bar.value = value;
    m_bar.maximum = maximum;
    m_bar.text = text != nullptr ? text : "";
}

void CMineralSource::Update(int elapsedMs) {
    CConstructable::Update(elapsedMs);
    if (!IsInConstruction() && m_overlaySprite != nullptr) m_overlaySprite->Update(elapsedMs);
    if (m_upgradeAvailable) {
        m_upgradeLabelTime += elapsedMs;
        // Only the label times out; the upgrade stays available until ApplyUpgradeData runs with
        // reset.
        if (m_upgradeLabelTime > kUpgradeLabelMs) m_upgradeLabelShown = false;
    }
}

void CMineralSource::AddToMap() {
    CConstructable::AddToMap();
    ShowProgressBar(Record().GetMiningSteps(), m_nextRequirement, 2, m_loadText.c_str(), nullptr);
}

void CMineralSource::Rotate() {
    CConstructable::Rotate();
    // The overlay is a sprite of its own, so it must take over the building's flags to turn with
    // it.
    if (m_overlaySprite != nullptr && GetSprite() != nullptr) m_overlaySprite->flags = GetSprite()->flags;
}

void CMineralSource::OnWorkerVisit(unsigned /*workerId*/) {
    // A ready mine shows its bar only while the upgrade label is up, because Draw places that
    // label by the bar.
    if (m_ready != 0 && !(m_upgradeAvailable && m_upgradeLabelShown)) return;
    const int load = Record().GetMiningSteps();
    // The delivery that fills the mine sets the load back to 0, so for a ready mine 0 means a full
    // bar.
    if (load == 0) {
        ShowProgressBar(m_capacity, m_capacity, 2, m_loadText.c_str(), nullptr);
    } else if (load < m_capacity) {
        ShowProgressBar(load, m_capacity, 2, m_loadText.c_str(), nullptr);
    }
}

bool CMineralSource::CanReceiveWorker() const {
    // In a friend's town workers are accepted without limit, and OnDwarfDelivery records nothing
    // there.
    if (GetMap() != nullptr && GetMap()->GetVisitMode() == 1) return true;
    return GetVisitorCount() < WorkerLimit() && !IsInConstruction() && m_ready == 0;
}

bool CMineralSource::CanReceiveSpell(int spellId) const {
    SSpellInfo spell;
    if (!GetSession().buildingActions.FindSpell(spellId, spell)) return false;
    // Kind 1 needs a construction to finish; kind 3 needs a finished mine that is still loading
    // and matches the spell's target type.
    if (spell.kind == 1) return IsInConstruction();
    if (spell.kind == 3) return !IsInConstruction() && m_ready == 0 && spell.targetType == GetTemplateType();
    return false;
}

void CMineralSource::ReceiveSpell(int spellId) {
    SSpellInfo spell;
    // Does not test that a construction is running, so CanReceiveSpell has to be asked first.
    if (GetSession().buildingActions.FindSpell(spellId, spell) && spell.kind == 1)
        OnConstructionFinished(true);
}

void CMineralSource::LoadSprite() {
    CConstructable::LoadSprite();
    // Comes after the base call because ApplyUpgradeData sets the animation on the loaded sprite.
    RefreshLevel();
}

void CMineralSource::RefreshLevel() {
    m_level = Record().GetUpgradeLevel();
    if (m_level >= 0) {
        // The temporary shared pointer lives until the call returns, so ApplyUpgradeData must not
        // keep the raw one. Passing false leaves a pending upgrade in place.
        ApplyUpgradeData(UpgradeData(m_level, GetTemplateId()).get(), false);
        m_overlayOffset = kesto::core::Vector2f(0.0f, 0.0f);
    } else {
        // With no level yet, the next upgrade to reach is level 0.
        m_nextRequirement = RequirementOf(0);
        kesto::core::Rectf rect;
        // Index 1 is the second stored rectangle, hence the test for more than one; its corner
        // places the overlay on the mine.
        if (m_overlaySprite != nullptr && m_overlaySprite->GetStoredRectCount() > 1) {
            m_overlaySprite->GetStoredRect(1, rect);
            m_overlayOffset = rect.min;
            m_overlaySprite->x = rect.min.x;
            m_overlaySprite->y = rect.min.y;
        }
    }
    // A finished upgrade saved with the town still waits for its coins.
    if (m_level != kLastLevel && m_nextRequirement > 0 && Record().GetUpgradeProgress() >= m_nextRequirement)
        m_upgradeAvailable = true;
    if (m_overlaySprite != nullptr) m_overlaySprite->SetAnim(kOverlayAnimation, true);
}

// Null data returns false before anything is changed. `reset` withdraws the upgrade offer, for
// when the upgrade has been carried out and not merely reloaded.
bool CMineralSource::ApplyUpgradeData(const CMineralSourceUpgradeEntity* data, bool reset) {
    if (data == nullptr) {
        std::fprintf(stderr, "mine %d: no upgrade data to apply\n", GetTemplateId());
        return false;
    }
    m_overlayOffset = kesto::core::Vector2f(0.0f, 0.0f);
    if (reset) m_upgradeAvailable = false;
    RecordForEdit().SetUpgradeLevel(data->GetLevel());
    m_collectBonus = data->GetFloat1();
    // Animations run one ahead of levels: level 0 plays animation 1.
    if (GetSprite() != nullptr) GetSprite()->SetAnim(data->GetLevel() + 1, true);
    m_capacity = data->GetStepsPerCollection();
    InvalidateHitArea();
    // The last level has no successor to look up, so the old requirement stays; the upgrade checks
    // leave that level out as well.
    if (data->GetLevel() < kLastLevel) m_nextRequirement = RequirementOf(data->GetLevel() + 1);
    if (m_bar.shown) {
        // A bar already on screen would otherwise keep the previous level's maximum.
        m_bar.maximum = m_nextRequirement;
        if (GetProgressBar() != nullptr) GetProgressBar()->SetMaxValue(static_cast<float>(m_nextRequirement));
    }
    return true;
}

void CMineralSource::OnDwarfDelivery() {
    // Only deliveries in the player's own town count, and only while the mine is loading and has
    // room for a worker.
    if (GetMap() == nullptr || GetMap()->GetVisitMode() != 0 || !CanReceiveWorker()) return;
    CMineralSourceEntity& record = RecordForEdit();
    record.SetUpgradeProgress(record.GetUpgradeProgress() + 1);
    if (record.GetUpgradeLevel() != kLastLevel && record.GetUpgradeProgress() >= m_nextRequirement) {
        // Caps the progress: with a requirement of 50, a delivery that makes it 51 is stored as
        // 50.
        record.SetUpgradeProgress(m_nextRequirement);
        // The label's time starts once, when the upgrade first becomes available; later deliveries
        // must not bring it back.
        if (!m_upgradeAvailable) {
            m_upgradeLabelShown = true;
            m_upgradeLabelTime = 0;
        }
        m_upgradeAvailable = true;
    }
    const int16_t load = static_cast<int16_t>(record.GetMiningSteps() + 1);
    record.SetMiningSteps(load);
    if (load < m_capacity) {
        SetLoadText(load, m_capacity);
    } else {
        // With a capacity of 10, a load of 9 becomes 10: the record goes back to 0, the text shows
        // 10/10 and the mine is ready.
        record.SetMiningSteps(0);
        SetLoadText(m_capacity, m_capacity);
        BecomeReady();
    }
}

int CMineralSource::CollectIcons(int amount, float collectBonus, int bonusPercent) {
    // Rounds down twice: 50 with a collect bonus of 15 gives 57, and 10 percent on top makes 62.7,
    // so 62. Multiplying before the division by 100 keeps the second bonus from being lost in
    // integer arithmetic.
    const int boosted = static_cast<int>(static_cast<float>(amount) * (1.0f + collectBonus * 0.01f));
    return boosted * (bonusPercent + 100) / 100;
}

void CMineralSource::CollectMeInstantly(ECollectSpecialAction action) {
    if (IsInConstruction()) return;
    GetSession().questEvents.NotifyEvent(kCollectQuestEvent, GetTemplateId(), 1);
    const CMineralSourceTemplateEntity* t = MineTemplate();
    const int amount = t != nullptr ? t->GetMineInt1() : 0;
    const int kind = t != nullptr ? t->GetMineInt2() : 0;
    IFlyingIconManager& icons = GetSession().flyingIcons;
    icons.AddIcons(CollectIcons(amount, m_collectBonus, GetBonusPercent()), kind, GetPosition(), false,
                   false);
    icons.AddIcons(t != nullptr ? t->GetCollectXp() : 0, IFlyingIconManager::kExperience, GetPosition(),
                   false, false);
    RecordForEdit().SetMiningSteps(0);
    SetLoadText(0, m_capacity);
    // While an action point is awaited the state is left alone; for a click, the end stage clears
    // it.
    if (!IsWaitingForActionPoint()) SetState(0);
    IBuildingActions& actions = GetSession().buildingActions;
    // Action 1 adds fireworks to the plain drops of action 0, and 2 sets both drop flags. Any
    // other value gives no drops, but the collection still counts.
    if (action == 0) {
        actions.RandomDrops(*this, false, false);
    } else if (action == 2) {
        actions.RandomDrops(*this, true, true);
    } else if (action == 1) {
        const std::pair<int, int> tile = GetColumnAndRow();
        GetSession().mapEffects.SpawnParticleFx("PS007 Fireworks", tile.first, tile.second);
        actions.RandomDrops(*this, false, false);
    }
    CountCollection();
}

void CMineralSource::OnDefaultClick(EEventScheduling stage) {
    // Handled before the level check, so building goes on at any player level.
    if (IsInConstruction()) {
        if (stage == kClickStart) {
            pendingClickState = 1;
        } else if (stage == kClickActionPoint && pendingClickState == 1) {
            // Moving on to 2 means that a repeated action point can't pay the reward again.
            pendingClickState = 2;
            GiveBuildClickReward(GetPosition());
        } else if (stage == kClickEnd) {
            pendingClickState = 3;
            if (DoBuildStep()) SetState(0);
        }
        return;
    }
    IPurse& wallet = GetSession().purse;
    if (wallet.GetLevel() < kMinPlayerLevel) return;
    if (HostsMinigame()) {
        pendingClickState = 1;
        return;
    }
    // A collected mine must stay ready until the end stage; otherwise that stage would come here
    // and open the upgrade window.
    if (m_ready == 0) {
        GetSession().buildingActions.OpenMineUpgrade(*this);
        return;
    }
    if (stage == kClickStart) {
        if (wallet.HasEnoughEnergy(kCollectEnergy)) {
            pendingClickState = 1;
            // The energy is taken before any goods appear. Without enough of it the state goes to
            // 0, so the later stages of this click do nothing.
            wallet.Apply(
                {.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -kCollectEnergy});
            GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingCollect, kCollectEnergy);
        } else {
            pendingClickState = 0;
            ShowStatusIcon(kStatusReady);
        }
    } else if (stage == kClickActionPoint && pendingClickState == 1) {
        pendingClickState = 2;
        // Runs only after a paid start, and the 2 set above keeps it to once per click.
        CollectMeInstantly(0);
    } else if (stage == kClickEnd && pendingClickState == 2) {
        pendingClickState = 3;
        SetState(0);
    }
}

void CMineralSource::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    CConstructable::Draw(originX, originY, zoom, layer);
    // The label and overlay belong to one layer; without this test they would be drawn again on
    // each pass.
    if (layer != 2) return;
    if (m_upgradeAvailable && m_upgradeLabelShown && GetProgressBar() != nullptr) {
        const IElementBar& bar = *GetProgressBar();
        TextDraw text;
        text.size = DeviceTextScale();
        text.x = bar.GetX() + bar.GetWidth() * 0.5f;
        // The gap above the bar grows with the text: 30 at scale 1, 60 at scale 2.
        text.y = bar.GetY() - 30.0f * text.size;
        text.flags = kTextCentre;
        text.colour = 0xFFFFFFFFu;
        const std::string label = StringMgr::HasInstance()
                                      ? StringMgr::GetInstance()->GetString(kesto::String(kUpgradeLabelKey))
                                      : std::string(kUpgradeLabelKey);
        GetSession().fontText.DrawString(LanguageFont(1), label, text);
    }
    if (IsInConstruction() || m_overlaySprite == nullptr) return;
    const kesto::core::Vector2f at = GetScreenPositionAt(originX, originY, zoom);
    // The offset is in unzoomed units: 12 becomes 6 at zoom 0.5. The position is set anew on every
    // draw, replacing the one from RefreshLevel.
    m_overlaySprite->x = at.x + m_overlayOffset.x * zoom;
    m_overlaySprite->y = at.y + m_overlayOffset.y * zoom;
    if (Record().GetMirrored() != 0 && GetSprite() != nullptr) m_overlaySprite->flags = GetSprite()->flags;
    m_overlaySprite->SetScale(zoom);
    // Without a renderer the overlay goes to the general graphics backend, so it is still drawn.
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    backend.DrawSprite(*m_overlaySprite);
}

}  // namespace game
