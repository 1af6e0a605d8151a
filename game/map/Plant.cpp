/*
 * Runs a plot from empty soil to harvest by deriving its state from a stored planting time and the
 * clock. Update compares the derived state with the shown one and hands a change to SetState,
 * which writes the record, status icon, sprite frame and draw priority. A seeded plot stays out of
 * that comparison until a worker's visit or a spell starts its growth. Seeding and harvesting are
 * timed clicks tracked through pendingClickState, and both a harvest and a cleaning end in
 * ResetPlot. The soil patch is a second sprite drawn under the plant.
 */
#include "game/map/Plant.h"

#include <algorithm>
#include <cmath>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/gen/CPlantEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapHost.h"
#include "game/contracts/Purse.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/graphics/FrameRectArea.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/GameMap.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/TimedBuilding.h"
#include "game/map/Worker.h"
#include "game/prices/MarketPricing.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Pellis/ASprite.h"

namespace game {

namespace {

constexpr const char* kPatchFile = "iso_map/elements/plants/patch.bsprite";

// One hit area for every plot's patch, built once.
FrameRectArea g_patchArea;
// HitTest ignores the patch while this is false; LoadSprite tries again with the next plot as long
// as the patch sprite has no ASprite.
bool g_patchAreaBuilt = false;
constexpr const char* kPlaceSound = "sfx_plants_place_object.mpc";
constexpr const char* kCleanSound = "sfx_plants_clean_wilted.mpc";
constexpr int kTrackingEvent = 13055;
constexpr int kTrackingCollect = 44410;
constexpr int kHarvestQuestEvent = 1;
constexpr int kSpellQuestEvent = 3;
constexpr int kSeedQuestEvent = 16;
constexpr int kHarvestAchievementKind = 997;
constexpr int kStatusReady = 0;
constexpr std::uint32_t kWalkerBlocking = 0xF0;
// Sprite frame and draw priority of each state.
constexpr int kFrames[] = {0, 0, 0, 1, 2, 3};
// Both tables are indexed by the EState value, so a new state needs an entry in each, and the
// range test in UpdateSpriteFrame has to follow. The first three states share frame 0 and priority
// 0; from kSecondHalf on the plant has its own frame and priority 2.
constexpr int kPriorities[] = {0, 0, 0, 2, 2, 2};

}  // namespace

// The saved state goes through SetState, so the icon and the visit mode rule apply at once.
// UpdateSpriteFrame does nothing while there is no sprite, which is why LoadSprite calls it again.
CPlant::CPlant(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {
    drawPriority = 0;
    SetState(Record().GetState());
}

CPlant::~CPlant() = default;

// The cast is unchecked: the element's entity has to be a CPlantEntity.
const CPlantEntity& CPlant::Record() const {
    return static_cast<const CPlantEntity&>(GetEntity());
}

CPlantEntity& CPlant::RecordForEdit() {
    return static_cast<CPlantEntity&>(GetEntityForEdit());
}

// Null without a template and also when the template is of another type, so each caller tests the
// result.
const CPlantTemplateEntity* CPlant::PlantTemplate() const {
    return dynamic_cast<const CPlantTemplateEntity*>(GetTemplateEntity());
}

int CPlant::GrowMinutes() const {
    const CPlantTemplateEntity* t = PlantTemplate();
    return t != nullptr ? t->GetGrowMinutes() : 0;
}

int CPlant::StateAt(std::int64_t elapsed, int growMinutes, int wiltMinutes) {
    const std::int64_t grow = static_cast<std::int64_t>(growMinutes) * 60;
    // A template without a grow time gives kEmpty, which also keeps the division below from
    // dividing by zero.
    if (grow == 0) return kEmpty;
    // The integer quotient is 0 in the first half and 1 in the second. With 10 minutes of growth
    // (600 s), 299 s gives 598 / 600 = 0 and 300 s gives 1. With 5 minutes to wilting, 600 to 900
    // s is ready and 901 s is wilted.
    if (elapsed < grow) return elapsed * 2 / grow == 1 ? kSecondHalf : kFirstHalf;
    return elapsed > 60 * (static_cast<std::int64_t>(growMinutes) + wiltMinutes) ? kWilted : kReady;
}

int CPlant::ComputeState() const {
    const CPlantTemplateEntity* t = PlantTemplate();
    // Whole seconds of the clock; a planting time still ahead counts as
    // none elapsed.
    return StateAt(ElapsedSince(Record().GetPlantTime(), GetSession().buildingActions.Now()), GrowMinutes(),
                   t != nullptr ? t->GetWiltMinutes() : 0);
}

// The record gets the real state, while m_state is the one shown and may differ from it in visit
// mode.
void CPlant::SetState(int state) {
    RecordForEdit().SetState(static_cast<int8_t>(state));
    m_state = state;
    if (state == kReady) {
        ShowStatusIcon(kStatusReady);
    } else {
        // The override comes after the icon branch, so a visited plot looks ready but gets no
        // ready icon.
        if (GetMap() != nullptr && GetMap()->GetVisitMode() != 0 && state != kEmpty) m_state = kReady;
        HideStatus();
    }
    UpdateSpriteFrame();
}

void CPlant::UpdateSpriteFrame() {
    // The range test guards the table lookups below; a state read from a saved record arrives here
    // too.
    if (GetSprite() == nullptr || m_state < 0 || m_state > kWilted) return;
    GetSprite()->SetFrame(kFrames[m_state]);
    const int priority = kPriorities[m_state];
    RefreshSpriteRect();
    // A resort is requested when the priority really changes. StartSeeding raises drawPriority by
    // hand, and this comparison brings it back to 0 once the plot is seeded.
    if (priority != drawPriority) {
        drawPriority = priority;
        RequestResort(true);
    }
}

void CPlant::Update(int elapsedMs) {
    // A seeded plot keeps its state because its planting time is not yet meaningful; deriving a
    // state from it could start or even finish the growth without a gardener.
    if (m_state != kSeeded) {
        const int computed = ComputeState();
        if (computed != m_state) SetState(computed);
    }
    CMapElement::Update(elapsedMs);
    if (m_patchSprite == nullptr) return;
    // The patch takes the plant's colour, so both highlight alike. A pressed plot without a
    // highlight is skipped to keep the colour that SetIsPressed gave it.
    if (GetHighlightMode() != 0 || !IsPressed()) {
        UpdateSpriteColour();
        if (GetSprite() != nullptr) m_patchSprite->color = GetSprite()->color;
    }
}

void CPlant::SetIsPressed(bool pressed) {
    CMapElement::SetIsPressed(pressed);
    if (m_patchSprite != nullptr) m_patchSprite->color = pressed ? kPressedColor : kReleasedColor;
}

CVisualMapObject::_StatusDescription CPlant::GetStatusDescription() const {
    // m_seeding is tested beside the state because a plot being seeded is still kEmpty. Both timed
    // actions run for 2000 with the action point halfway.
    if (m_state != kReady && !m_seeding) return CMapElement::GetStatusDescription();
    _StatusDescription d;
    d.text = "STR_UI_PLANT_HARVEST";
    d.total = 2000;
    d.actionPoint = 1000;
    return d;
}

// A seeding that is still pending is completed here instead of by its completion callback.
// FinishSeeding clears m_seeding, so whichever of the two comes second does nothing.
int CPlant::ProcessPendingClick() {
    if (pendingClickState == kSeedingState) {
        FinishSeeding();
        return 0;
    }
    return CMapElement::ProcessPendingClick();
}

void CPlant::OnFirstCreation() {
    CMapElement::OnFirstCreation();
    SetState(kEmpty);
    GetSession().buildingActions.PlaySound(kPlaceSound);
}

void CPlant::AddToMap() {
    CMapElement::AddToMap();
    if (GetMap() == nullptr) return;
    if (GetMap()->GetOccupancyGrid() != nullptr) {
        const std::pair<int, int> tile = GetColumnAndRow();
        // The border tiles of a plot do not block walkers.
        GetMap()->GetOccupancyGrid()->ClearOutline(tile.first, tile.second, GetSizeColumns(), GetSizeRows(),
                                                   kWalkerBlocking);
    }
    // The gardener of a plot put back on the map follows it.
    if (CWorker* worker = GetMap()->FindWorkerOfElement(GetEntity().GetElementId())) {
        // A worker already at work is set on the entrance cell of the new position; one still on
        // its way is sent walking again.
        if (worker->IsAtTarget()) {
            const SEntrance entrance = GetEntranceCell();
            worker->PlaceAt(entrance.column, entrance.row);
        } else {
            worker->WalkToTarget();
        }
    }
}

bool CPlant::HitTest(kesto::core::Vector2f point, const kesto::core::Vector2f& origin, float zoom) const {
    if (CMapElement::HitTest(point, origin, zoom)) return true;
    // The patch is tested in sprite pixels: the point is taken back to local coordinates and
    // rounded, then checked against the bounds before the rectangles are searched. All edges count
    // as inside.
    const kesto::core::Vector2f local = ScreenToLocal(point, origin, zoom);
    const int x = static_cast<int>(std::nearbyint(local.x));
    const int y = static_cast<int>(std::nearbyint(local.y));
    const kesto::core::Recti& b = g_patchArea.bounds;
    if (!g_patchAreaBuilt || x < b.min.x || x > b.max.x || y < b.min.y || y > b.max.y) return false;
    for (auto it = g_patchArea.rects.rbegin(); it != g_patchArea.rects.rend(); ++it) {
        if (x >= it->min.x && x <= it->max.x && y >= it->min.y && y <= it->max.y) return true;
    }
    return false;
}

const FrameRectArea& CPlant::GetPatchHitArea() {
    return g_patchArea;
}

void CPlant::ResetForTests() {
    g_patchArea = FrameRectArea();
    g_patchAreaBuilt = false;
}

// The base turn comes first, because the patch copies the flags the plant sprite has afterwards.
void CPlant::Rotate() {
    CMapElement::Rotate();
    if (m_patchSprite != nullptr && GetSprite() != nullptr) m_patchSprite->flags = GetSprite()->flags;
}

// The middle column of the last row. A 5 by 5 plot at tile (10, 20) gives column 10 + 5 / 2 = 12
// and row 20 + 5 - 1 = 24. Without a template the plot counts as one tile and the entrance is that
// tile.
CMapElement::SEntrance CPlant::GetEntranceCell() const {
    const std::pair<int, int> tile = GetColumnAndRow();
    const CMapTemplateEntity* t = GetMapTemplate();
    const int columns = t != nullptr ? t->GetSizeX() : 1;
    const int rows = t != nullptr ? t->GetSizeY() : 1;
    SEntrance entrance;
    entrance.column = tile.first + columns / 2;
    entrance.row = tile.second + rows - 1;
    return entrance;
}

void CPlant::OnWorkerVisit(unsigned /*workerId*/) {
    if (m_state != kSeeded && m_state <= kReady) return;
    // Growth is counted from the visit, not from the seeding. With the time set to now, no time
    // has elapsed, so the next ComputeState agrees with the kFirstHalf set below.
    RecordForEdit().SetPlantTime(static_cast<double>(GetSession().buildingActions.Now()));
    SetState(kFirstHalf);
}

// A plot takes one gardener at a time, and none once it grows.
bool CPlant::CanReceiveWorker() const {
    return m_state == kSeeded && GetVisitorCount() == 0;
}

bool CPlant::CanReceiveSpell(int spellId) const {
    SSpellInfo spell;
    if (!GetSession().buildingActions.FindSpell(spellId, spell)) return false;
    // Growable means seeded or in either half. Kind 4 works on any such plant, kind 0 just on
    // plants of the spell's target type.
    const bool growable = m_state != kEmpty && m_state != kReady && m_state != kWilted;
    if (spell.kind == 4) return growable;
    if (spell.kind == 0) return growable && GetTemplateType() == spell.targetType;
    return false;
}

void CPlant::ReceiveSpell(int spellId) {
    SSpellInfo spell;
    IBuildingActions& actions = GetSession().buildingActions;
    if (!actions.FindSpell(spellId, spell)) return;
    if (spell.kind == 0) {
        // The flag takes the result of the call after it returns, so that value stands even if the
        // callback has already run. The callback holds a plain pointer to this plant, which has to
        // live until it is called.
        m_spellInFlight = actions.CastSpellFx(
            *this, spellId, [this](bool cast, int itemId) { OnGrowthSpellDone(cast, itemId); });
    } else if (spell.kind == 4) {
        // No effect is started for this kind; the flag stays set until GrowInstantly or
        // OnGrowthSpellDone clears it.
        m_spellInFlight = true;
    }
}

// Shortens the growth by moving the planting time into the past, so that ComputeState needs no
// knowledge of spells.
void CPlant::OnGrowthSpellDone(bool cast, int itemId) {
    m_spellInFlight = false;
    const std::int64_t now = GetSession().buildingActions.Now();
    // A seeded plant has had no gardener, so its clock starts now, before the advance is taken
    // off.
    if (m_state == kSeeded) RecordForEdit().SetPlantTime(static_cast<double>(now));
    if (cast) GetSession().questEvents.NotifyEvent(kSpellQuestEvent, itemId, 1);
    const int before = m_state;
    const CPlantTemplateEntity* t = PlantTemplate();
    const std::int64_t grow = GrowMinutes();
    // The division comes last to keep the precision. A plant of 60 minutes with a 50 percent spell
    // gives 60 * 50 * 60 / 100 = 1800 s.
    const std::int64_t advance = grow * (t != nullptr ? t->GetGrowthSpellPercent() : 0) * 60 / 100;
    RecordForEdit().SetPlantTime(Record().GetPlantTime() - static_cast<double>(advance));
    const int computed = ComputeState();
    // The planting time is then rewritten to one second past the grow time, which StateAt calls
    // ready if the wilting time is at least a minute. Without this a large advance could carry the
    // plant straight past its ready span.
    if (computed == kReady || computed == kWilted) {
        // A spell makes the plant ready, never wilted.
        RecordForEdit().SetPlantTime(static_cast<double>(now - grow * 60 - 1));
        SetState(kReady);
    } else if (before == kSeeded) {
        // Update never moves a plant out of kSeeded, so the new state is set here. A plant that
        // was already growing is picked up by the next Update.
        SetState(computed);
    }
}

void CPlant::GrowInstantly(bool notifyQuest, int itemId) {
    m_spellInFlight = false;
    SetState(kReady);
    // The elapsed time becomes exactly the grow time, the first second that StateAt calls ready,
    // so Update does not turn the plant back.
    RecordForEdit().SetPlantTime(
        static_cast<double>(GetSession().buildingActions.Now() - GrowMinutes() * 60));
    if (notifyQuest) GetSession().questEvents.NotifyEvent(kSpellQuestEvent, itemId, 1);
}

void CPlant::LoadSprite() {
    CMapElement::LoadSprite();
    m_patchSprite = std::make_unique<SpritePlayer>(kesto::String(kPatchFile), 0.0f, 0.0f);
    // The new sprite starts without the frame of the current state, so the frame is applied again
    // after each load.
    UpdateSpriteFrame();
    const kesto::Pellis::ASprite* patch = m_patchSprite->GetSprite();
    // The first plot whose patch sprite is available builds the area for all plots. The frame's
    // rectangle is rounded to whole pixels, as HitTest rounds its point.
    if (!g_patchAreaBuilt && patch != nullptr) {
        kesto::core::Rectf r;
        patch->GetFrameRect(r, 0, 0.0f, 0.0f, 0, 0.0f, 0.0f);
        g_patchArea.SetFromRect(kesto::core::Recti(
            static_cast<int>(std::nearbyint(r.min.x)), static_cast<int>(std::nearbyint(r.min.y)),
            static_cast<int>(std::nearbyint(r.max.x)), static_cast<int>(std::nearbyint(r.max.y))));
        g_patchArea.BuildFromSpriteFrame(patch, -1, 0);
        g_patchAreaBuilt = true;
    }
}

void CPlant::UnloadSprite() {
    // Plant and patch are released together; a second call finds no patch and leaves the base
    // alone.
    if (!IsLoaded() || m_patchSprite == nullptr) return;
    CMapElement::UnloadSprite();
    m_patchSprite.reset();
}

// Times are in milliseconds, as int, so grow times up to 35791 minutes fit. A 10 minute plant
// visited 240 s ago has 600000 - 240000 = 360000 left, and the skip cost is asked for 360 seconds.
// A ready plant has 0 left.
CMapElement::_ProgressInfo CPlant::GetProgressInfo() const {
    if (m_state == kEmpty || m_state >= kWilted) return CMapElement::GetProgressInfo();
    _ProgressInfo info;
    info.timed = true;
    info.visitors = false;
    info.total = GrowMinutes() * 60 * 1000;
    info.remaining = info.total;
    // A seeded plant shows its full grow time, since nothing has been counted yet.
    if (m_state != kSeeded) {
        const std::int64_t elapsedMs =
            ElapsedSince(Record().GetPlantTime(), GetSession().buildingActions.Now()) * 1000;
        info.remaining = static_cast<std::int32_t>(std::max<std::int64_t>(0, info.total - elapsedMs));
    }
    info.skipCost = CMarketPricing::GetSkipCost(info.remaining / 1000);
    return info;
}

// Back to waiting: Update stops deriving the state and CanReceiveWorker can accept another
// gardener. The next visit sets a new planting time, so earlier growth is lost.
void CPlant::OnWorkerKilled() {
    SetState(kSeeded);
    RefreshSpriteRect();
}

void CPlant::StartSeeding(int seedTemplateId) {
    m_pendingSeed = seedTemplateId;
    // Set before OnClick, so that the status description and OnDefaultClick already take their
    // seeding branches if the click asks for them.
    m_seeding = true;
    SetCompletionCallback([this]() { FinishSeeding(); });
    CVisualMapObject::OnClick();
    drawPriority = 2;
    // Assigned after OnClick, so whatever the click leaves in the field is replaced and
    // ProcessPendingClick recognises the seeding.
    pendingClickState = kSeedingState;
}

void CPlant::FinishSeeding() {
    // Both the completion callback and ProcessPendingClick lead here, so the second arrival has to
    // stop.
    if (!m_seeding) return;
    m_seeding = false;
    CancelPendingClick();
    SetCompletionCallback(nullptr);
    // The template changes before the sprites are reloaded, and SetState follows the reload so
    // that its frame lands on the new sprite.
    RecordForEdit().SetTemplateId(m_pendingSeed);
    GetSession().questEvents.NotifyEvent(kSeedQuestEvent, m_pendingSeed, 1);
    ReloadSprites();
    if (IsMarked() && GetMap() != nullptr) GetMap()->ClearMarks();
    SetState(kSeeded);
    pendingClickState = 0;
}

void CPlant::ReloadSprites() {
    UnloadSprite();
    LoadSprite();
    // Another template: the map's tile index takes its footprint again.
    if (GetMap() != nullptr) GetMap()->OnElementMoved(this);
}

// The empty plot's template goes in before the reload, so the soil sprite replaces the plant. The
// state comes last, applied to the sprite just loaded.
void CPlant::ResetPlot() {
    RecordForEdit().SetTemplateId(kEmptyPlot);
    ReloadSprites();
    RecordForEdit().SetPlantTime(static_cast<double>(GetSession().buildingActions.Now()));
    SetState(kEmpty);
}

void CPlant::FinishHarvest() {
    if (const CAchievementEntityManager* achievements = CAchievementEntityManager::GetInstance()) {
        if (const auto a = achievements->FindByItemAndKind(GetTemplateId(), kHarvestAchievementKind)) {
            GetSession().townPlayer.AddAchievementProgress(a->GetId(), 1);
        }
    }
    // The achievement and the quest event both need the harvested plant's template id, so they
    // come before ResetPlot overwrites it.
    GetSession().questEvents.NotifyEvent(kHarvestQuestEvent, GetTemplateId(), 1);
    ResetPlot();
}

void CPlant::CleanWilted() {
    GetSession().purse.Apply(
        {.reason = PurseReason::kSpend, .entry = PurseEntry::kMoney, .amount = -kCleaningCoins});
    ResetPlot();
}

// A harvest moves pendingClickState from 1 (energy paid) to 2 (yield given) to 3 (finished). Each
// stage demands the value left by the one before, so a repeated or orphaned stage neither pays
// twice nor empties the plot.
void CPlant::OnDefaultClick(EEventScheduling stage) {
    IBuildingActions& actions = GetSession().buildingActions;
    if (m_seeding) {
        // The seeding action ends through its completion.
        if (stage == kClickStart) pendingClickState = 1;
        return;
    }
    switch (m_state) {
        case kEmpty:
            actions.OpenPlantMarket(*this);
            return;
        case kSeeded:
        case kFirstHalf:
        case kSecondHalf:
            actions.OpenElementInfo(*this);
            return;
        case kWilted:
            actions.PlaySound(kCleanSound);
            CleanWilted();
            return;
        case kReady:
            break;
        default:
            return;
    }
    if (stage == kClickStart) {
        IPurse& wallet = GetSession().purse;
        // Without energy the click state stays 0, so the later stages of this click give nothing
        // and the ready icon is shown again.
        if (!wallet.HasEnoughEnergy(kHarvestEnergy)) {
            pendingClickState = 0;
            ShowStatusIcon(kStatusReady);
            return;
        }
        wallet.Apply(
            {.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -kHarvestEnergy});
        pendingClickState = 1;
        GetSession().mapHost.TrackEvent(kTrackingEvent, kTrackingCollect, kHarvestEnergy);
    } else if (stage == kClickActionPoint) {
        if (pendingClickState != 1) return;
        const CPlantTemplateEntity* t = PlantTemplate();
        if (t != nullptr) {
            IFlyingIconManager& icons = GetSession().flyingIcons;
            // The bonus is a percentage on top of the harvest: 20 with a bonus of 15 gives 20 *
            // 115 / 100 = 23, rounded down.
            icons.AddIcons(t->GetHarvestAmount() * (GetBonusPercent() + 100) / 100, t->GetHarvestMoneyKind(),
                           GetPosition(), false, false);
            icons.AddIcons(t->GetCollectXp(), IFlyingIconManager::kExperience, GetPosition(), false, false);
        }
        actions.RandomDrops(*this, false, false);
        pendingClickState = 2;
    } else if (stage == kClickEnd) {
        // The harvest did not get as far as its yield; the plant stays ready and its icon returns.
        if (pendingClickState != 2) {
            ShowStatusIcon(kStatusReady);
            return;
        }
        pendingClickState = 3;
        ShowCollectFx(kCollectFx, -1);
        FinishHarvest();
    }
}

void CPlant::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    // The patch goes down before the plant in the same layer, so the plant covers it. Layers other
    // than 2, 3 and 5 draw nothing for a plot.
    if (layer == 2) {
        if (m_patchSprite != nullptr) {
            const kesto::core::Vector2f at = GetScreenPositionAt(originX, originY, zoom);
            m_patchSprite->x = at.x;
            m_patchSprite->y = at.y;
            m_patchSprite->SetScale(zoom);
            IIsoDrawBackend& backend =
                GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
            backend.DrawSprite(*m_patchSprite);
        }
        CMapElement::Draw(originX, originY, zoom, layer);
    } else if (layer == 3) {
        CMapElement::Draw(originX, originY, zoom, layer);
        if (ShowsTutorialPointer()) {
            const kesto::core::Vector2f at = GetScreenPositionAt(originX, originY, zoom);
            IIsoDrawBackend& backend =
                GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
            backend.DrawHighlight(at.x, at.y);
        }
    } else if (layer == 5) {
        CMapElement::Draw(originX, originY, zoom, layer);
    }
}

bool CPlant::ShowsTutorialPointer() const {
    const IQuestEvents& quests = GetSession().questEvents;
    if (!quests.IsFirstQuestSlotFlagged() || m_state != kEmpty || GetMap() == nullptr) return false;
    // Claiming has an effect on the frame, so the cheap tests come first and a planted plot does
    // not use up the claim.
    if (!GetMap()->ClaimTutorialHintForFrame()) return false;
    int firstTask = 0;
    return quests.GetOpenQuestProgress(kTutorialQuest, firstTask) && firstTask == 0;
}

}  // namespace game
