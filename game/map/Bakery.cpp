/*
 * Runs a map building that bakes pet food: it is built in steps, then moves between idle, baking
 * and ready. StartProduction stores the food's id and start time in the entity record, Update
 * makes the oven ready once the game clock has passed the baking time, and TakeProduct or a tap
 * empties it. A tap reaches OnDefaultClick in stages, linked by pendingClickState. The state is
 * held twice, in m_state and in the record, so changes go through SetState. LoadSprite fills the
 * product list in which the timing and collecting code looks foods up, so it has to run before
 * them.
 */
#include "game/map/Bakery.h"

#include <algorithm>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBakeryEntity.h"
#include "datarecords/entities/gen/CBakeryTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/core/framework/GameClock.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/map/TimedBuilding.h"
#include "game/prices/MarketPricing.h"

namespace game {

namespace {

constexpr int kActionPointMs = 1000;
constexpr int kCollectTapMs = 2000;
constexpr int kBuildTapMs = 3000;
constexpr int kScrollMs = 500;
constexpr int kCollectEnergy = 1;
constexpr int kEnergyFx = 19;
constexpr int kTutorialLockedStep = 5;

int g_requestedFood = 0;

std::unique_ptr<CMapElement> MakeBakery(const CMapElementEntity& record, CGameMap* map,
                                        const SElementMakeContext& /*context*/) {
    // Refuses a record of another type with null. Record() later uses static_cast without a check,
    // so this is the test that keeps that cast valid.
    if (dynamic_cast<const CBakeryEntity*>(&record) == nullptr) return nullptr;
    return std::make_unique<CBakery>(record, map);
}

}  // namespace

CBakery::CBakery(const CMapElementEntity& record, CGameMap* map) : CConstructable(record, map) {
    m_state = Record().GetState();
}

CBakery::~CBakery() = default;

bool CBakery::Register() {
    return CElementFactory::Register(MakeEntityTag("PFBE"), &MakeBakery);
}

void CBakery::SetRequestedFood(int foodId) {
    g_requestedFood = foodId;
}

int CBakery::GetRequestedFood() {
    return g_requestedFood;
}

void CBakery::ResetForTests() {
    g_requestedFood = 0;
}

const CBakeryTemplateEntity* CBakery::Template() const {
    return dynamic_cast<const CBakeryTemplateEntity*>(GetTemplateEntity());
}

CBakeryEntity& CBakery::Record() {
    return static_cast<CBakeryEntity&>(GetEntityForEdit());
}

const CBakeryEntity& CBakery::Record() const {
    return static_cast<const CBakeryEntity&>(GetEntity());
}

int CBakery::GetConstructionStep() const {
    return Record().GetByte1();
}

void CBakery::IncreaseCostructionStep() {
    Record().SetByte1(static_cast<std::int8_t>(GetConstructionStep() + 1));
}

int CBakery::GetBuildClicks() const {
    const CBakeryTemplateEntity* t = Template();
    return t != nullptr ? t->GetBuildSteps() : 0;
}

void CBakery::SetState(int state) {
    const CBakeryTemplateEntity* t = Template();
    // While the building site is shown, the animation is left alone; icon, record and m_state
    // still change.
    SpritePlayer* sprite = IsSiteShown() ? nullptr : GetSprite();
    const int idle = t != nullptr ? t->GetMapAnimationNumber() : 0;
    if (state == kStateReady) {
        if (sprite != nullptr) sprite->SetAnim(idle, true);
        ShowStatusIcon(kStatusReady);
    } else if (state == kStateBaking) {
        if (sprite != nullptr) sprite->SetAnim(t != nullptr ? t->GetWorkAnimation() : idle, true);
        HideStatus();
    } else if (state == kStateIdle) {
        if (sprite != nullptr) sprite->SetAnim(idle, true);
        HideStatus();
    }
    Record().SetState(static_cast<std::int8_t>(state));
    m_state = state;
}

// The pointer leads into m_products, which LoadSprite clears and refills, so it must not be kept
// across a sprite reload.
const CBakeryProduct* CBakery::GetProduct(std::size_t index) const {
    return index < m_products.size() ? &m_products[index] : nullptr;
}

int CBakery::FindProductIndex(int id) const {
    for (std::size_t i = 0; i < m_products.size(); ++i) {
        if (m_products[i].id == id) return static_cast<int>(i);
    }
    return -1;
}

bool CBakery::IsCurrentProduct(const CBakeryProduct& product) const {
    return product.id == GetProductId();
}

const CBakeryProduct* CBakery::GetCurrentProduct() const {
    const int index = FindProductIndex(GetProductId());
    return index >= 0 ? &m_products[static_cast<std::size_t>(index)] : nullptr;
}

int CBakery::GetProductId() const {
    return Record().GetInt1();
}

std::int64_t CBakery::GetProductionStartTime() const {
    return Record().GetInt64Value1();
}

std::int64_t CBakery::GetElapsedSeconds() const {
    return ElapsedSince(static_cast<double>(GetProductionStartTime()), GetSession().clock.GetGameTime());
}

std::int64_t CBakery::GetRemainingSeconds() const {
    const CBakeryProduct* product = GetCurrentProduct();
    const std::int64_t baking = product != nullptr ? product->bakingSeconds : 0;
    // A start of 1000, 600 s of baking and a clock at 1200 leave 400 s; at 1700 the difference is
    // -100 and the result 0.
    const std::int64_t remaining = GetProductionStartTime() + baking - GetSession().clock.GetGameTime();
    return std::max<std::int64_t>(remaining, 0);
}

bool CBakery::StartProduction(const CBakeryProduct* product) {
    if (product == nullptr) return false;
    // Food and start time are written before the state, so a bakery that counts as baking already
    // has the values the timing methods read.
    Record().SetInt1(product->id);
    Record().SetInt64Value1(GetSession().clock.GetGameTime());
    SetState(kStateBaking);
    return true;
}

bool CBakery::TakeProduct() {
    // Only a ready product the bakery knows is credited: an empty oven or a
    // stale id would give the player food that was never baked.
    if (IsInConstruction() || m_state != kStateReady || GetCurrentProduct() == nullptr) return false;
    // The credit reads the food id from the record, so it has to come before ClearProduct sets
    // that id to 0.
    GetSession().purse.Apply(
        {.reason = PurseReason::kCollect, .entry = PurseEntry::kPetFood, .amount = 1, .id = GetProductId()});
    ClearProduct();
    SetState(kStateIdle);
    return true;
}

void CBakery::ClearProduct() {
    Record().SetInt64Value1(0);
    Record().SetInt1(0);
}

void CBakery::Update(int elapsedMs) {
    CConstructable::Update(elapsedMs);
    if (IsInConstruction() || m_state != kStateBaking) return;
    const CBakeryProduct* product = GetCurrentProduct();
    const std::int64_t baking = product != nullptr ? product->bakingSeconds : 0;
    // Strictly more than the baking time must have passed: with 600 s, an elapsed 600 keeps baking
    // and 601 makes it ready. An id missing from the product list counts as 0 s of baking, so it
    // turns ready after the first second.
    if (baking < GetElapsedSeconds()) SetState(kStateReady);
}

bool CBakery::CanBeClicked() const {
    if (!IsTownTutorialRunning(GetSession())) return CConstructable::CanBeClicked();
    // During the town tutorial only an unfinished bakery on land takes taps, once its build effect
    // has run out, and none at step 5.
    return GetBuildEffectTimeLeft() <= 0 && IsOnLand() &&
           GetSession().townPlayer.GetTutorialStep() != kTutorialLockedStep && IsInConstruction();
}

CVisualMapObject::_StatusDescription CBakery::GetStatusDescription() const {
    _StatusDescription d;
    d.text = "STR_UI_HOUSE_COLLECT";
    d.total = IsInConstruction() ? kBuildTapMs : kCollectTapMs;
    d.actionPoint = kActionPointMs;
    return d;
}

// pendingClickState carries one tap through its stages: 1 after the start, 2 once the reward is
// given, then 0 after a build step or 3 after a collection. The action point demands 1 and raises
// it to 2, so a repeated call gives no second reward.
void CBakery::OnDefaultClick(EEventScheduling stage) {
    if (IsInConstruction()) {
        if (stage == kClickStart) {
            pendingClickState = 1;
        } else if (stage == kClickActionPoint) {
            if (pendingClickState != 1) return;
            GiveBuildClickReward(GetPosition());
            pendingClickState = 2;
        } else if (stage == kClickEnd) {
            if (DoBuildStep()) SetState(kStateIdle);
            pendingClickState = 0;
        }
        return;
    }
    if (m_state == kStateReady) {
        if (stage == kClickStart) {
            IPurse& wallet = GetSession().purse;
            if (!wallet.HasEnoughEnergy(kCollectEnergy)) {
                // Too little energy: with 0 here, the later stages of this tap find neither 1 nor
                // 2 and return, so the food stays in the oven.
                pendingClickState = 0;
                ShowStatusIcon(kStatusReady);
                return;
            }
            pendingClickState = 1;
            wallet.Apply(
                {.reason = PurseReason::kSpend, .entry = PurseEntry::kEnergy, .amount = -kCollectEnergy});
            ShowCollectFx(kEnergyFx, -kCollectEnergy);
        } else if (stage == kClickActionPoint) {
            if (pendingClickState != 1) return;
            pendingClickState = 2;
            CollectMeInstantly(0);
        } else if (stage == kClickEnd) {
            if (pendingClickState != 2) return;
            pendingClickState = 3;
            // The state stays ready until this stage. Were it idle earlier, the end of the tap
            // would run past this branch and open the food window.
            SetState(kStateIdle);
        }
        return;
    }
    if (m_state == kStateBaking) {
        GetSession().elementScreens.ShowInfoWindow(*this);
        SetMarked(false);
        return;
    }
    if (m_state != kStateIdle) return;
    if (GetMap() != nullptr && GetMap()->GetCamera() != nullptr) {
        GetMap()->GetCamera()->ScrollTo(GetPosition(), kScrollMs);
    }
    IPurse& pantry = GetSession().purse;
    bool holdsTutorialFood = false;
    for (const CBakeryProduct& product : m_products) {
        if (product.petKind == kTutorialPetKind && pantry.GetPetFoodCount(product.id) > 0)
            holdsTutorialFood = true;
    }
    const int mode = GetSession().townPlayer.IsPetTutorialStep() && !holdsTutorialFood ? 1 : 0;
    GetSession().elementScreens.OpenPetFoodWindow(*this, mode);
    SetMarked(false);
}

void CBakery::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    CConstructable::Draw(originX, originY, zoom, layer);
    // The overlays belong to layer 2 only. The build effects are drawn after the production
    // animation and so lie over it.
    if (layer != 2) return;
    if (IsProductionAnimationRunning() && m_productionAnimation != nullptr && !IsInConstruction()) {
        DrawProductionAnimation(*this, *m_productionAnimation, m_animationOffset, originX, originY, zoom);
    }
    DrawBuildEffects(originX, originY, zoom);
}

void CBakery::LoadSprite() {
    CConstructable::LoadSprite();
    const CBakeryTemplateEntity* t = Template();
    m_productionAnimation =
        t != nullptr ? LoadProductionAnimation(*t, GetSprite(), m_animationOffset) : nullptr;
    // Rebuilt, not appended: a sprite reload must not list a food twice.
    m_products.clear();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (t != nullptr && templates != nullptr) {
        for (int id : t->m_petFoodIds) {
            const auto food = std::dynamic_pointer_cast<CPetFoodTemplateEntity>(templates->GetItemById(id));
            // An id that is unknown or belongs to another kind of template is skipped, so
            // m_products can be shorter than m_petFoodIds.
            if (food == nullptr) continue;
            CBakeryProduct product;
            product.id = id;
            // The template holds minutes: 10 becomes 600 s.
            product.bakingSeconds = food->GetFoodInt9() * 60;
            product.petKind = food->GetFoodInt1();
            product.name = food->GetTextId();
            m_products.push_back(product);
        }
    }
    // Sets the recorded state again, so that the newly loaded sprite gets the matching animation
    // and the icon fits. An unfinished bakery is skipped; it turns idle when construction ends.
    if (!IsInConstruction()) SetState(Record().GetState());
}

CMapElement::_ProgressInfo CBakery::GetProgressInfo() const {
    if (m_state != kStateBaking) return CConstructable::GetProgressInfo();
    _ProgressInfo info;
    const CBakeryProduct* product = GetCurrentProduct();
    if (product != nullptr) info.text = product->name;
    info.timed = true;
    info.visitors = false;
    // Widened before the multiplication, as milliseconds outgrow 32 bits at about 24.8 days. With
    // 600 s of baking and 250 s elapsed, the total is 600000, the remaining time 350000, and the
    // skip cost is asked for 350 s.
    const std::int64_t total =
        product != nullptr ? static_cast<std::int64_t>(product->bakingSeconds) * 1000 : 0;
    const std::int64_t remaining = std::max<std::int64_t>(total - GetElapsedSeconds() * 1000, 0);
    info.total = static_cast<std::int32_t>(std::min<std::int64_t>(total, INT32_MAX));
    info.remaining = static_cast<std::int32_t>(std::min<std::int64_t>(remaining, INT32_MAX));
    info.skipCost = CMarketPricing::GetSkipCost(remaining / 1000);
    return info;
}

void CBakery::CollectMeInstantly(ECollectSpecialAction action) {
    if (IsInConstruction()) return;
    const CBakeryTemplateEntity* t = Template();
    IFlyingIconManager& icons = GetSession().flyingIcons;
    icons.AddIcons(t != nullptr ? t->GetCollectXp() : 0, IFlyingIconManager::kExperience, GetPosition(),
                   false, false);
    if (action == 1) {
        const std::pair<int, int> tile = GetColumnAndRow();
        GetSession().mapEffects.SpawnParticleFx("PS007 Fireworks", tile.first, tile.second);
    }
    const CBakeryProduct* product = GetCurrentProduct();
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    if (product != nullptr && templates != nullptr && templates->GetItemById(product->id) != nullptr) {
        icons.AddItemIcon(GetPosition(), product->id, 1, false);
    }
    ClearProduct();
    CountCollection();
    SetMarked(false);
    // The oven is empty now; during a tap the end of the tap says so.
    if (!IsClickRunning()) SetState(kStateIdle);
}

bool CBakery::CanReceiveSpell(int spell) const {
    int kind = 0;
    int target = 0;
    // FindSpell fills kind before it is compared; only kind 1 works here, and only on an
    // unfinished bakery. The target is not used.
    return GetSession().elementScreens.FindSpell(spell, kind, target) && kind == 1 && IsInConstruction();
}

void CBakery::ReceiveSpell(int spell) {
    int kind = 0;
    int target = 0;
    // Unlike CanReceiveSpell, this does not ask whether the bakery is under construction; that is
    // left to the caller.
    if (GetSession().elementScreens.FindSpell(spell, kind, target) && kind == 1) OnConstructionFinished(true);
}

void CBakery::OnConstructionFinished(bool allSteps) {
    CConstructable::OnConstructionFinished(allSteps);
    // Comes after the base call, since SetState sets no animation while the site is shown.
    SetState(kStateIdle);
}

}  // namespace game
