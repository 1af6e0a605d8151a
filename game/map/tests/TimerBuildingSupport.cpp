/*
 * Gives tests a town whose buildings run on timers, with time, purse and screens under the test's
 * control. Constructing a TimerTown starts the fake clock, builds the fixture around the fakes,
 * then adds templates and registers the element classes. Two separate means move a building on:
 * FakeClock::Advance shifts the clock, while Tap feeds updates to one element and leaves the clock
 * alone. The clock value is one global, so clocks alive together would share it.
 */
#include "game/map/tests/TimerBuildingSupport.h"

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CBakeryTemplateEntity.h"
#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CPetFoodTemplateEntity.h"
#include "datarecords/entities/gen/CTimeBasedBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/core/framework/GameClock.h"
#include "game/map/Bakery.h"
#include "game/map/CommunityBuilding.h"
#include "game/map/TimeBasedBuilding.h"
#include "master_libs/Kesto/System.h"

namespace timertest {

namespace {

// Milliseconds, kept at namespace scope because NowMs is installed as a plain function and carries
// no state of its own.
std::int64_t g_nowMs = 0;

std::int64_t NowMs() {
    return g_nowMs;
}

template <class T>
std::shared_ptr<T> Building(int id, int clicks, int minutes, int kind, int amount, int experience) {
    auto t = std::make_shared<T>();
    t->SetId(id);
    t->SetSizeX(2);
    t->SetSizeY(2);
    // The same 7 that FindSpell gives as the target of kSpellSpeed; change the two together.
    t->SetCategory(7);
    t->SetBuildSteps(clicks);
    t->SetProductionMinutes(minutes);
    t->SetRewardKind(kind);
    t->SetRewardAmount(amount);
    t->SetCollectXp(experience);
    // No production animation: no sprite files in these tests.
    t->SetOverlaySprite("");
    return t;
}

void AddTemplates(CTemplateManager& templates) {
    using TB = CTimeBasedBuildingTemplateEntity;
    templates.Insert(kTimeBased, Building<TB>(kTimeBased, 2, 10, 0, 30, 4));
    auto game = Building<TB>(kTimeBasedGame, 2, 10, 0, 30, 4);
    game->SetMinigameId(kMinigame);
    templates.Insert(kTimeBasedGame, game);
    templates.Insert(kTimeBasedRubies, Building<TB>(kTimeBasedRubies, 1, 10, 1, 2, 4));
    templates.Insert(kTimeBasedFree, Building<TB>(kTimeBasedFree, 1, 10, 2, 5, 4));
    using CB = CCommunityBuildingTemplateEntity;
    for (const auto& [id, clicks, kind, amount] :
         {std::tuple{kCommunity, 3, 0, 20}, std::tuple{kCommunityQuick, 1, 0, 20},
          std::tuple{kCommunityRubies, 2, 1, 2}, std::tuple{kCommunityGame, 2, 0, 20}}) {
        auto t = Building<CB>(id, clicks, 10, kind, amount, 3);
        t->SetTownCounterBonus(15);
        if (id == kCommunityGame) t->SetMinigameId(kMinigame);
        templates.Insert(id, t);
    }
    auto bakery = std::make_shared<CBakeryTemplateEntity>();
    bakery->SetId(kBakery);
    bakery->SetSizeX(2);
    bakery->SetSizeY(2);
    bakery->SetBuildSteps(2);
    bakery->SetCollectXp(6);
    bakery->SetWorkAnimation(3);
    bakery->SetOverlaySprite("");
    // kFoodMissing is listed but gets no template below, so tests can meet a food id whose lookup
    // finds nothing.
    bakery->m_petFoodIds = {kFoodBiscuit, kFoodCake, kFoodMissing};
    templates.Insert(kBakery, bakery);
    for (const auto& [id, minutes, kind] : {std::tuple{kFoodBiscuit, 10, 1}, std::tuple{kFoodCake, 2, 3}}) {
        auto food = std::make_shared<CPetFoodTemplateEntity>();
        food->SetId(id);
        food->SetFoodInt9(minutes);
        food->SetFoodInt1(kind);
        food->SetTextId(id == kFoodBiscuit ? "STR_FOOD_BISCUIT" : "STR_FOOD_CAKE");
        templates.Insert(id, food);
    }
}

}  // namespace

// Energy has no lower bound: 5 with a change of -7 leaves -2. A refused change returns false and
// alters nothing; inventory items are accepted but not kept.
bool FakeWallet::Apply(const game::PurseChange& change) {
    switch (change.entry) {
        case game::PurseEntry::kEnergy:
            energy += change.amount;
            return true;
        case game::PurseEntry::kPetFood:
            if (change.amount < 0) return false;
            m_pantry.food[change.id] += change.amount;
            return true;
        case game::PurseEntry::kInventoryItem:
            return true;
        default:
            return false;
    }
}

int FakePantry::GetPetFoodCount(int id) const {
    const auto it = food.find(id);
    return it != food.end() ? it->second : 0;
}

// For an unknown spell, kind and target stay as the caller left them.
bool RecordingScreens::FindSpell(int spell, int& kind, int& target) const {
    if (spell == kSpellFinish) {
        kind = 1;
        target = 0;
        return true;
    }
    if (spell == kSpellSpeed) {
        kind = 3;
        target = 7;
        return true;
    }
    return false;
}

FakeClock::FakeClock() {
    g_nowMs = kStartSeconds * 1000;
    kesto::SystemImpl::SetTimeSource(&NowMs);
}

FakeClock::~FakeClock() {
    kesto::SystemImpl::SetTimeSource(nullptr);
}

std::int64_t FakeClock::Seconds() {
    return game::NullGameClock().GetGameTime();
}

void FakeClock::Advance(std::int64_t seconds) {
    // Advance(600) adds 600000 ms, ten minutes. No element is updated here.
    g_nowMs += seconds * 1000;
}

// Members are built in the order the class declares them, so the clock and the fakes exist before
// the town that is handed them.
TimerTown::TimerTown(const game::Session& parts)
    : town(towntest::Overlay(parts,
                             game::Session{.elementScreens = screens, .mapHost = host, .purse = wallet})) {
    AddTemplates(*CTemplateManager::GetInstance());
    // Idempotent: a head id already taken keeps its selector.
    RegisterGameEntityReaders();
    game::TimeBasedBuilding::Register();
    game::CCommunityBuilding::Register();
    game::CBakery::Register();
}

// The body runs before the members are destroyed, so the bakery state is reset while the town
// still exists.
TimerTown::~TimerTown() {
    game::CBakery::ResetForTests();
}

game::CMapElement* TimerTown::Build(std::uint32_t code, int templateId, int column, int row) {
    return town.Place(code, templateId, column, row, 0, true);
}

game::CMapElement* TimerTown::SaveAndReload(game::CMapElement* element) {
    CRecordBufferOutput out;
    if (!element->WriteRecord(out)) return nullptr;
    // The bytes are already in `out`. From here the old element is off the map, even if reading
    // back fails and null is returned.
    Map().RemoveElement(element, false);
    CRecordBufferInput in(out.Bytes());
    std::unique_ptr<CEntity> entity = CEntityRWRegistry::GetInstance().ReadEntity(in);
    auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
    if (record == nullptr) return nullptr;
    return Map().AddElement(game::CMapElement::Create(*record, &Map()), false);
}

void Tap(game::CMapElement& element, int ms) {
    element.OnClick();
    // Whole steps of 500 ms, rounded up: 1200 gives three updates, 1500 ms in all, and 0 gives the
    // press alone.
    for (int t = 0; t < ms; t += 500) element.Update(500);
}

}  // namespace timertest
