/*
 * Runs a town house from its building steps through repeated production and collection. A finished
 * house waits in state 0 until enough time has passed since the start stamp, then Update moves it
 * to state 1, and a tap or CollectMeInstantly pays out, restamps the start and brings it back to
 * 0. The state is kept both in m_state and in the record's ready flag, so code that changes one
 * writes the other too. A house with a minigame opens a screen instead of paying out, and the pond
 * takes its readiness from its giver's cooldown rather than from the clock.
 */
#include "game/map/House.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/BuildingActions.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/MapCamera.h"
#include "game/map/TimedBuilding.h"
#include "game/map/TownInput.h"
#include "game/map/WonderManager.h"
#include "game/map/Worker.h"
#include "game/player/GameConfig.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

namespace {

constexpr int kTrackingEvent = 13055;
constexpr int kTrackingCollect = 44410;
// Both kinds of tap reach their action point after 1000 ms of the bar: 1000 of 2000 for
// collecting, 1000 of 3000 for a building step.
constexpr int kActionPointMs = 1000;
constexpr int kCollectTapMs = 2000;
constexpr int kBuildTapMs = 3000;
constexpr int kCallOutMs = 2000;
constexpr int kEnergyFx = 19;
constexpr int kSpellFinishConstruction = 1;
constexpr int kSpellSpeedProduction = 3;
// No tutorial pointer at this step: the player is shown something else.
constexpr int kTutorialPointerOff = 5;

// Returns null for a record of another type. The unchecked casts to CHouseEntity in GetHouseRecord
// and Record rely on this test.
std::unique_ptr<CMapElement> MakeHouse(const CMapElementEntity& record, CGameMap* map,
                                       const SElementMakeContext& /*context*/) {
    if (record.GetType() != MakeEntityTag("HOUS")) return nullptr;
    return std::make_unique<CHouse>(record, map);
}

}  // namespace

CHouse::CHouse(const CMapElementEntity& record, CGameMap* map) : CConstructable(record, map) {
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (t != nullptr && t->GetMinigameId() != 0) {
        if (templates != nullptr) m_minigame = templates->GetItemById(t->GetMinigameId()).get();
        // The minigames' own table is the game's.
        if (m_minigame == nullptr) m_minigame = GetSession().buildingActions.FindMinigame(t->GetMinigameId());
    }
    // Goes through SetState so that the icon matches the stored flag. A stored 1 can therefore
    // turn into 0 here, in the record as well, when the town is a friend's or the tutorial runs. A
    // house still in construction is left alone.
    if (!IsInConstruction()) SetState(GetHouseRecord().GetProductionReady());
    const std::uint32_t r = kesto::core::RandomWord();
    // Gives a start value from -5000 to -1, so houses made together do not call out their
    // residents together. With the 2000 ms threshold in Update, the first call comes after roughly
    // 2 to 7 seconds of updates.
    m_callOutTimer = static_cast<int>(((r & 0x7FFFFFFFu) >> 2) % 5000) - 5000;
}

CHouse::~CHouse() = default;

bool CHouse::Register() {
    return CElementFactory::Register(MakeEntityTag("HOUS"), &MakeHouse);
}

const CHouseEntity& CHouse::GetHouseRecord() const {
    return static_cast<const CHouseEntity&>(GetEntity());
}

CHouseEntity& CHouse::Record() {
    return static_cast<CHouseEntity&>(GetEntityForEdit());
}

const CProductionBuildingTemplateEntity* CHouse::GetProductionTemplate() const {
    // Asked every frame: cast again only when the element's template changed.
    const std::uint32_t generation = GetTemplateGeneration();
    // The separate known flag lets a null result be cached too: a template of another class is not
    // cast again until the generation changes.
    if (!m_productionTemplateKnown || generation != m_productionTemplateGeneration) {
        m_productionTemplateKnown = true;
        m_productionTemplateGeneration = generation;
        m_productionTemplate = dynamic_cast<const CProductionBuildingTemplateEntity*>(GetTemplateEntity());
    }
    return m_productionTemplate;
}

const CTemplateEntity* CHouse::GetMinigameTemplateEntity() const {
    return m_minigame;
}

// Cuts the fraction off instead of rounding: 15 with a 10 percent bonus gives 15 * 110 = 1650,
// then 16.5, then 16.
int CHouse::ProductionWithBonus(int amount, int bonusPercent) {
    // 32-bit product first, then the hundredth in double precision.
    const std::int32_t raised = amount * (bonusPercent + 100);
    return static_cast<int>(std::trunc(static_cast<double>(raised) * 0.01));
}

// Tells whether skipping the wait would have an effect. The conditions mirror SetState(1), which
// refuses to make a house without a minigame ready in a friend's town or during the tutorial.
bool CHouse::CanCashBoost() const {
    if (IsInConstruction() || m_state != 0) return false;
    if (m_minigame != nullptr) return true;
    return (GetMap() == nullptr || GetMap()->GetVisitMode() == 0) && !IsTownTutorialRunning(GetSession());
}

// Asking for 1 is a request that may end as 0, so the record is written from m_state and not from
// the argument. A minigame house is tested first and becomes ready even in a friend's town or
// during the tutorial. Values other than 0 and 1 are stored without touching the icon.
void CHouse::SetState(int state) {
    if (state == 1) {
        if (m_minigame != nullptr) {
            ShowStatusIcon(kStatusMinigame);
            m_state = 1;
        } else if ((GetMap() != nullptr && GetMap()->GetVisitMode() != 0) ||
                   IsTownTutorialRunning(GetSession())) {
            // Never ready in a friend's town or during the tutorial.
            HideStatus();
            m_state = 0;
        } else {
            ShowStatusIcon(kStatusReady);
            FadeOutProgressBar();
            m_state = 1;
        }
    } else if (state == 0) {
        HideStatus();
        m_state = 0;
    } else {
        m_state = state;
    }
    Record().SetProductionReady(static_cast<std::int8_t>(m_state));
}

int CHouse::GetPopulation() const {
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    return t != nullptr ? t->GetPopulation() : 0;
}

void CHouse::SetConstructionStep(std::int8_t step) {
    Record().SetConstructionStep(step);
}

int CHouse::GetConstructionStep() const {
    return GetHouseRecord().GetConstructionStep();
}

void CHouse::IncreaseCostructionStep() {
    Record().SetConstructionStep(static_cast<std::int8_t>(GetConstructionStep() + 1));
}

int CHouse::GetBuildClicks() const {
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    return t != nullptr ? t->GetBuildSteps() : 0;
}

int CHouse::GetTemplateType() const {
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    return t != nullptr ? t->GetCategory() : -1;
}

int CHouse::GetWorkerType() const {
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    return t != nullptr ? t->GetWorkerType() : -1;
}

void CHouse::ResetTimeStampsToNow() {
    Record().SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
}

std::int64_t CHouse::GetElapsedSeconds() const {
    std::int64_t now = 0;
    // During the map's element pass the clock has been read once for all elements, and that shared
    // time is used. Outside the pass, or without a map, the clock is read here.
    if (GetMap() == nullptr || !GetMap()->GetElementsUpdateTime(now)) now = GetSession().clock.GetGameTime();
    const double stored = GetHouseRecord().GetProductionStart();
    // A stamp from the future (or not a number) counts as no time elapsed.
    if (!(stored <= static_cast<double>(now))) return 0;
    // The stored stamp loses its fraction first: a stamp of 100.9 at time 160 counts as 60
    // seconds.
    return now - static_cast<std::int64_t>(stored);
}

bool CHouse::IsPond() const {
    return m_minigame != nullptr && m_minigame->GetId() == kPondMinigame;
}

void CHouse::UpdatePond() {
    const CWorker* giver = GetMap() != nullptr ? GetMap()->FindMinigameWorker(kPondGiver) : nullptr;
    // Without its giver on the map the pond keeps its state.
    if (giver == nullptr) return;
    const int cooldown = giver->GetRemainingCooldown();
    // The two tests cannot both fire in one update. A cooldown of 1 or more takes a ready pond
    // back to 0, and exactly 0 makes a waiting pond ready; other combinations change nothing.
    if (m_state == 1 && cooldown >= 1) {
        HideStatus();
        Record().SetProductionReady(0);
        m_state = 0;
    } else if (m_state == 0 && cooldown == 0) {
        // IsPond implies a minigame, so this call takes SetState's first branch and does reach
        // state 1.
        SetState(1);
    }
}

void CHouse::Update(int elapsedMs) {
    CConstructable::Update(elapsedMs);
    if (IsInConstruction()) return;
    if (IsPond()) {
        UpdatePond();
    } else if (m_state == 0) {
        const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
        // Zero elapsed time during the tutorial holds production back, since even a template of 0
        // minutes needs more than 0 seconds.
        const std::int64_t elapsed = IsTownTutorialRunning(GetSession()) ? 0 : GetElapsedSeconds();
        // The comparison is strict: with 5 minutes the house is still waiting at 300 seconds and
        // ready at 301. In a friend's town SetState(1) leaves the state at 0, so this is tried
        // again in each update.
        if (t != nullptr && elapsed > static_cast<std::int64_t>(t->GetProductionMinutes()) * 60) SetState(1);
    }
    m_callOutTimer += elapsedMs;
    // The timer keeps growing while the house is off the player's land, so the call comes in the
    // first update after land reaches it. From then on it starts again at 0, without the random
    // offset.
    if (m_callOutTimer >= kCallOutMs && IsOnLand()) {
        if (GetMap() != nullptr) GetMap()->CallOutResident(GetEntity().GetElementId());
        m_callOutTimer = 0;
    }
}

// During the tutorial a finished house cannot be clicked. One in construction can, provided that
// it is on land, its build effect has ended and the step is not 5.
bool CHouse::CanBeClicked() const {
    if (!IsTownTutorialRunning(GetSession())) return CConstructable::CanBeClicked();
    if (GetBuildEffectTimeLeft() > 0 || !IsOnLand() || GetSession().townPlayer.GetTutorialStep() == 5)
        return false;
    return IsInConstruction();
}

CVisualMapObject::_StatusDescription CHouse::GetStatusDescription() const {
    _StatusDescription d;
    if (IsInConstruction()) {
        d.total = kBuildTapMs;
        d.actionPoint = kActionPointMs;
    } else if (m_state == 1 && m_minigame == nullptr) {
        d.total = kCollectTapMs;
        d.actionPoint = kActionPointMs;
    } else {
        return CConstructable::GetStatusDescription();
    }
    d.text = "STR_UI_HOUSE_COLLECT";
    return d;
}

// One tap arrives as start, action point and end, and pendingClickState remembers how far it got:
// 1 started, 2 action done, 3 finished or handed to a minigame. Each later stage of a collection
// needs the number left by the one before, so a refused or repeated stage does nothing.
void CHouse::OnDefaultClick(EEventScheduling stage) {
    if (IsInConstruction()) {
        if (stage == kClickEnd) {
            if (DoBuildStep()) {
                HideStatus();
                Record().SetProductionReady(0);
                m_state = 0;
            }
            pendingClickState = 0;
        } else if (stage == kClickActionPoint) {
            // The reward is given only once per tap, because the state moves on to 2 right after
            // it.
            if (pendingClickState == 1) {
                GiveBuildClickReward(GetPosition());
                pendingClickState = 2;
            }
        } else if (stage == kClickStart) {
            pendingClickState = 1;
        }
        return;
    }
    // Neither the stage nor m_state is looked at here, so a minigame house never reaches the
    // energy and collection steps below.
    if (m_minigame != nullptr) {
        pendingClickState = 3;
        OpenMinigameScreen();
        return;
    }
    if (m_state == 0) {
        GetSession().elementScreens.ShowInfoWindow(*this);
        return;
    }
    if (m_state != 1) return;
    if (stage == kClickStart) {
        IPurse& wallet = GetSession().purse;
        // Too little energy resets the tap to 0, which makes its action point and end fall through
        // without a collection.
        if (!wallet.HasEnoughEnergy(kCollectEnergy)) {
            pendingClickState = 0;
            ShowStatusIcon(kStatusReady);
            return;
        }
        pendingClickState = 1;
        // Energy is paid at the start of the tap, before the product is handed out at the action
        // point.
        wallet.Apply(
            {.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -kCollectEnergy});
        ShowCollectFx(kEnergyFx, -kCollectEnergy);
        GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingCollect, 1);
    } else if (stage == kClickActionPoint) {
        if (pendingClickState != 1) return;
        pendingClickState = 2;
        // The tap is still running, so the collection leaves the ready state in place, and the end
        // stage below clears it.
        CollectMeInstantly(0);
    } else if (stage == kClickEnd) {
        if (pendingClickState != 2) return;
        pendingClickState = 3;
        HideStatus();
        Record().SetProductionReady(0);
        m_state = 0;
    }
}

void CHouse::OpenMinigameScreen() {
    IMinigameScreens& minigames = GetSession().minigameScreens;
    // The pond needs its giver to open: without one, nothing opens and the launcher below is not
    // tried. When the pond screen itself cannot open, the pond is treated like other minigame
    // houses.
    if (IsPond() && minigames.CanOpenPond()) {
        CWorker* giver = GetMap() != nullptr ? GetMap()->FindMinigameWorker(kPondGiver) : nullptr;
        if (giver != nullptr)
            minigames.OpenPond(*giver, -1, IsMarked() ? kPondMarkedVariant : kPondVariant, -1);
        return;
    }
    IElementScreens& screens = GetSession().elementScreens;
    if (!screens.CanOpenMinigameLauncher()) return;
    if (GetMap() != nullptr && GetMap()->GetCamera() != nullptr)
        GetMap()->GetCamera()->ScrollTo(GetPosition(), kLauncherScrollMs);
    const MinigameLaunch launch = GetMinigameLaunch();
    screens.OpenMinigameLauncher(GetTemplateEntity(), *this, launch.cooldownStart, launch.cooldownMinutes,
                                 launch.minigameId, 0);
}

// For a minigame house the production stamp and minutes serve as the start and length of the
// cooldown. A missing template gives 0 minutes and minigame id 0.
CMapElement::MinigameLaunch CHouse::GetMinigameLaunch() const {
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    return {GetHouseRecord().GetProductionStart(), t != nullptr ? t->GetProductionMinutes() : 0,
            t != nullptr ? t->GetMinigameId() : 0};
}

// Pays out and restarts production, both for the tap's action point and for callers outside a tap.
// It does nothing while a popup is shown or the house is in construction. The stamp is set to now
// before the payout, so the next wait counts from the collection itself.
void CHouse::CollectMeInstantly(ECollectSpecialAction action) {
    const ITownInput* input = GetMap() != nullptr ? GetMap()->GetTownInput() : nullptr;
    if ((input != nullptr && input->IsPopupShown()) || IsInConstruction()) return;
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    Record().SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
    Record().SetHouseShort1(0);
    GetSession().questEvents.NotifyEvent(kCollectQuestEvent, GetTemplateId(), 1);
    if (t != nullptr) {
        IFlyingIconManager& icons = GetSession().flyingIcons;
        // The bonus raises the product only; the experience below is paid as the template states
        // it.
        icons.AddIcons(ProductionWithBonus(t->GetProductAmount(), GetBonusPercent()),
                       t->GetProductMoneyKind(), GetPosition(), false, false);
        icons.AddIcons(t->GetCollectXp(), IFlyingIconManager::kExperience, GetPosition(), false, false);
    }
    // Outside a tap no end stage will follow, so the ready state is cleared here.
    if (!IsClickRunning()) {
        HideStatus();
        Record().SetProductionReady(0);
        m_state = 0;
    }
    if (action == 1) SpawnParticleFx("PS007 Fireworks");
    // Actions 0 to 2 try for drops, and 2 also passes true to both tries. Other values pay out
    // without a drop.
    if (action >= 0 && action <= 2) {
        TryDropCollectible(action == 2);
        TryDropInventoryItem(action == 2);
    }
    CountCollection();
}

void CHouse::OnConstructionFinished(bool allSteps) {
    CConstructable::OnConstructionFinished(allSteps);
    // Population is added here and taken back in OnDeleted, which skips houses in construction
    // because they have not added any yet.
    if (GetMap() != nullptr) GetMap()->AddPopulation(GetPopulation(), true);
    if (!m_residentsSpawned) SpawnResidents();
    // A minigame whose id is not yet recorded for the player is ready at once: the zero stamp
    // leaves no cooldown to wait for. Otherwise the first wait starts now.
    if (m_minigame != nullptr && !GetSession().townPlayer.IsIdRecorded(m_minigame->GetId())) {
        Record().SetProductionStart(0.0);
        SetState(1);
    } else {
        Record().SetProductionStart(static_cast<double>(GetSession().clock.GetGameTime()));
        HideStatus();
        Record().SetProductionReady(0);
        m_state = 0;
    }
    // The wonders requiring this building learn of it.
    IWonderManager& wonders = GetSession().wonderManager;
    wonders.OnBuildingFinished(GetTemplateId());
    if (GetMap() != nullptr && GetMap()->IsOwnTownShown()) wonders.CheckUnlockedWonders(true);
}

bool CHouse::CanReceiveWorker() const {
    return !IsInConstruction() && IsOnLand();
}

bool CHouse::CanReceiveSpell(int spell) const {
    int kind = 0;
    int target = 0;
    if (!GetSession().elementScreens.FindSpell(spell, kind, target)) return false;
    if (kind == kSpellFinishConstruction) return IsInConstruction();
    if (kind == kSpellSpeedProduction)
        return !IsInConstruction() && target == GetTemplateType() && m_state == 1;
    return false;
}

// CanReceiveSpell must have accepted the spell first, as construction is not tested again here.
// Finishing a house a second time would add its population twice.
void CHouse::ReceiveSpell(int spell) {
    int kind = 0;
    int target = 0;
    if (!GetSession().elementScreens.FindSpell(spell, kind, target)) return;
    if ((kind & 0xFF) == kSpellFinishConstruction) OnConstructionFinished(true);
}

void CHouse::HandleBonus() {
    PreviewOwnBonus();
}

void CHouse::LoadSprite() {
    CConstructable::LoadSprite();
    // Dropped before the template is asked for, so a house without one does not keep an animation
    // from an earlier load.
    m_productionAnimation.reset();
    if (const CProductionBuildingTemplateEntity* t = GetProductionTemplate()) {
        m_productionAnimation = LoadProductionAnimation(*t, GetFinishedSprite(), m_animationOffset);
    }
}

void CHouse::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    CConstructable::Draw(originX, originY, zoom, layer);
    if (layer == 2) {
        // The production animation is drawn before the build effects, which therefore appear on
        // top of it.
        if (IsProductionAnimationRunning() && m_productionAnimation != nullptr && !IsInConstruction()) {
            DrawProductionAnimation(*this, *m_productionAnimation, m_animationOffset, originX, originY, zoom);
        }
        DrawBuildEffects(originX, originY, zoom);
        return;
    }
    // Pass 3: the tutorial points at a house to build while no bar shows.
    if (layer != 3 || !IsInConstruction() || IsClickRunning() || GetBuildEffectTimeLeft() > 0) return;
    const int step = GetSession().townPlayer.GetTutorialStep();
    if (!IsTownTutorialRunning(GetSession()) || step == kTutorialPointerOff) return;
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    const kesto::core::Vector2f s = GetScreenPositionAt(originX, originY, zoom);
    backend.DrawHighlight(s.x, s.y);
}

void CHouse::AddToMap() {
    CConstructable::AddToMap();
    // A house that joins the map already finished gets its residents here; one in construction
    // gets them in OnConstructionFinished. The flag keeps the two paths from making them twice.
    if (!m_residentsSpawned && !IsInConstruction()) SpawnResidents();
}

void CHouse::SpawnResidents() {
    const int ratio = CGameConfig::HasInstance() ? CGameConfig::GetInstance()->rationPopCit : 1;
    // A zero or negative ratio from the configuration counts as 1.
    const int count = std::max(1, GetPopulation() / std::max(ratio, 1));
    if (GetMap() != nullptr && GetMap()->IsOnTownIsland()) {
        for (int i = 0; i < count; ++i) {
            std::unique_ptr<CWorker> resident(
                GetSession().homeWorkers.CreateHomeWorker(GetWorkerType(), *this));
            if (resident != nullptr) GetMap()->AddWorker(std::move(resident));
        }
    }
    // Set even when no resident was made, for example away from the town island, so it is not
    // tried again for this object.
    m_residentsSpawned = true;
}

void CHouse::OnDeleted() {
    CConstructable::OnDeleted();
    if (IsInConstruction() || GetMap() == nullptr) return;
    GetMap()->RemoveHomeWorkers(GetWorkerType(), GetPopulation(), GetEntity().GetElementId());
    GetMap()->AddPopulation(-GetPopulation(), false);
}

// With 5 minutes of production and 120 seconds gone, total is 300000, remaining is 180000 and the
// skip is priced for 180 seconds.
CMapElement::_ProgressInfo CHouse::GetProgressInfo() const {
    if (m_state == 1) return CConstructable::GetProgressInfo();
    _ProgressInfo info;
    info.timed = true;
    info.visitors = false;
    const CProductionBuildingTemplateEntity* t = GetProductionTemplate();
    const std::int64_t total =
        t != nullptr ? static_cast<std::int64_t>(t->GetProductionMinutes()) * 60000 : 0;
    const std::int64_t remaining = std::max<std::int64_t>(total - GetElapsedSeconds() * 1000, 0);
    // The sums are done in 64 bits and capped for the 32-bit fields: 35791 minutes still fit in
    // milliseconds, 35792 do not. The skip cost uses the uncapped remainder.
    info.total = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    info.remaining = static_cast<std::int32_t>(std::min<std::int64_t>(remaining, INT32_MAX));
    // Nothing for a skip without effect.
    info.skipCost = CanCashBoost() ? CMarketPricing::GetSkipCost(remaining / 1000) : 0;
    return info;
}

}  // namespace game
