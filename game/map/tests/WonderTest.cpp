// Wonders: the area bonus from placement, the map-wide total after the last
// build tap, the reward timer and its free collection, and the wonder
// manager's unlocked set and progress banner.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CWonderEntity.h"
#include "datarecords/entities/gen/CWonderTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/Wonder.h"
#include "game/map/WonderManager.h"
#include "game/map/tests/TimerBuildingSupport.h"

namespace {

using game::CMapElement;
using game::CWonder;
using game::CWonderManager;

// These codes pick the class the factory makes; the template id passed beside them picks its
// numbers.
constexpr std::uint32_t kHous = MakeEntityTag("HOUS");
constexpr std::uint32_t kWond = MakeEntityTag("WOND");

constexpr int kGarden = 410;      // 2 x 2, 3 build clicks, +5 % within 1 tile, 10 minutes, 40 coins, 6 xp
constexpr int kTower = 411;       // requires a house and a quick house
constexpr int kOpenWonder = 412;  // requires nothing

// The wonders of this test share every number and differ only in id and requirement list, so a
// difference between them comes from the requirements. Ten production minutes are the 600 seconds
// by which the tests advance the clock.
std::shared_ptr<CWonderTemplateEntity> WonderTemplate(int id, std::vector<int> required) {
    auto t = std::make_shared<CWonderTemplateEntity>();
    t->SetId(id);
    t->SetSizeX(2);
    t->SetSizeY(2);
    t->SetBuildSteps(3);
    t->SetBonus(5);
    t->SetBonusRange(1);
    t->SetProductionMinutes(10);
    t->SetRewardKind(0);
    t->SetRewardAmount(40);
    t->SetCollectXp(6);
    // Derived from the id so that a tracked event tells which wonder it is about: 410 gives 4100,
    // 411 gives 4110, 412 gives 4120.
    t->SetTrackingItemId(id * 10);
    t->SetTrackingItemType(3);
    t->SetOverlaySprite("");
    t->m_wonderIntList1 = std::move(required);
    return t;
}

// Plays the banner for the manager. `shown` decides the answer to a restart: a refused restart
// leaves no entry, so `calls` shows either a restart or a fresh show, never the failed attempt
// before it.
class RecordingBanner : public game::IWonderBanner {
public:
    bool RestartShown(const CWonderTemplateEntity& wonder) override {
        if (!shown) return false;
        calls.push_back("restart " + std::to_string(wonder.GetId()));
        return true;
    }
    void Show(const CWonderTemplateEntity& wonder) override {
        calls.push_back("show " + std::to_string(wonder.GetId()));
    }
    bool shown = false;
    std::vector<std::string> calls;
};

// Each test gets a fresh timer town, three wonder templates and a new manager. The manager knows
// no wonder templates until a test adds them, which only the unlock and banner tests do.
class WonderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(CWonder::Register());
        timer = std::make_unique<timertest::TimerTown>(
            game::Session{.wonderBanner = banner, .wonderManager = game::CurrentWonderManager()});
        CTemplateManager& templates = *CTemplateManager::GetInstance();
        templates.Insert(kGarden, WonderTemplate(kGarden, {}));
        templates.Insert(kTower, WonderTemplate(kTower, {towntest::kHouse, towntest::kQuickHouse}));
        templates.Insert(kOpenWonder, WonderTemplate(kOpenWonder, {}));
        manager = CWonderManager::CreateInstance();
    }
    void TearDown() override {
        // The manager goes first, while the town it works with still exists; `manager` must not be
        // used after this.
        CWonderManager::DestroyInstance();
        timer.reset();
    }
    // Null when nothing was built or when the element is not a wonder, so callers check before
    // use.
    CWonder* PlaceWonder(int templateId, int column, int row) {
        return dynamic_cast<CWonder*>(timer->Build(kWond, templateId, column, row));
    }
    // Three taps match the template's three build steps, and 3000 ms lets each one run to its end.
    // A failed placement comes back as null.
    CWonder* BuiltWonder() {
        CWonder* wonder = PlaceWonder(kGarden, 20, 20);
        for (int i = 0; wonder != nullptr && i < 3; ++i) timertest::Tap(*wonder, 3000);
        return wonder;
    }
    // A house of the template with its construction complete.
    CMapElement* FinishedHouse(int templateId, int column, int row) {
        CMapElement* house = timer->town.Place(kHous, templateId, column, row, 0, true);
        auto& record = static_cast<CHouseEntity&>(house->GetEntityForEdit());
        // Written straight into the record, so no tap runs and the test reports the completion
        // itself. Three is the full count for kHouse and lies beyond the single click of
        // kQuickHouse.
        record.SetConstructionStep(3);
        return house;
    }

    // Declared before `timer` so that it is destroyed after the town whose session uses it.
    RecordingBanner banner;
    std::unique_ptr<timertest::TimerTown> timer;
    CWonderManager* manager = nullptr;
};

TEST_F(WonderTest, AreaBonusFromPlacementAndTotalOnlyAfterTheLastBuildTap) {
    // The house covers columns 8 and 9 and the wonder starts at column 10, so they touch and the
    // range of 1 tile is enough.
    CMapElement* house = timer->town.Place(kHous, towntest::kHouse, 8, 10, 0, true);
    CWonder* wonder = PlaceWonder(kGarden, 10, 10);
    ASSERT_NE(wonder, nullptr);
    ASSERT_TRUE(wonder->IsInConstruction());
    EXPECT_EQ(house->GetBonusPercent(), 5) << "in construction it already gives its area bonus";
    // Recomputed on purpose: the 0 below then means that an unfinished wonder is left out, not
    // that the total is stale.
    manager->UpdateTotalBonus();
    EXPECT_EQ(manager->GetTotalBonus(), 0);

    for (int tap = 1; tap <= 3; ++tap) {
        timertest::Tap(*wonder, 3000);
        EXPECT_EQ(wonder->GetConstructionStep(), tap);
        EXPECT_EQ(manager->GetTotalBonus(), tap == 3 ? 5 : 0) << tap;
    }
    EXPECT_EQ(timer->Map().GetWonderTotalBonus(), 5);
    EXPECT_EQ(house->GetBonusPercent(), 5) << "the total reaches a building when it is added again";
    // As a town load adds them: the building with the total, then the wonder.
    wonder->RemoveFromMap(true);
    timer->Map().RemoveElement(wonder, true);
    // Only the area share is gone. The map's total is still 5, which is what the house picks up
    // when it is added again below.
    EXPECT_EQ(house->GetBonusPercent(), 0);
    house->RemoveFromMap(true);
    house->AddToMap();
    EXPECT_EQ(house->GetBonusPercent(), 5) << "added again: no decoration around it, and the total";
    auto record = towntest::TownFixture::Record(kWond, kGarden, 10, 10);
    // All three steps are in the record before the element is created, so this wonder enters the
    // map finished, without taps.
    static_cast<CWonderEntity&>(*record).SetConstructionStep(3);
    wonder =
        dynamic_cast<CWonder*>(timer->Map().AddElement(CMapElement::Create(*record, &timer->Map()), false));
    ASSERT_NE(wonder, nullptr);
    EXPECT_EQ(house->GetBonusPercent(), 10) << "the area rule and the total";
    CMapElement* far = timer->town.Place(kHous, towntest::kHouse, 30, 30, 0, true);
    EXPECT_EQ(far->GetBonusPercent(), 5) << "outside the area only the total";

    // Dragged, it previews its area where it stands and gives it where it is dropped.
    wonder->RemoveFromMap(true);
    EXPECT_EQ(house->GetBonusPercent(), 5);
    // It now covers columns 28 and 29, next to the far house at column 30 and out of reach of the
    // first one. HandleBonus fills only the preview; AddToMap turns it into the real bonus, 5 from
    // the area plus 5 from the total.
    wonder->SetColumnAndRow(28, 30);
    wonder->HandleBonus();
    EXPECT_EQ(far->GetPreviewBonus(), 5);
    wonder->AddToMap();
    EXPECT_EQ(far->GetBonusPercent(), 10);
}

// One spell does the work of the three taps, and the total follows without a call to
// UpdateTotalBonus. The speed spell is refused during construction, and the finishing spell once
// there is nothing left to finish.
TEST_F(WonderTest, SpellFinishesTheConstructionAndCountsInTheTotal) {
    CWonder* wonder = PlaceWonder(kGarden, 10, 10);
    EXPECT_FALSE(wonder->CanReceiveSpell(timertest::kSpellSpeed));
    ASSERT_TRUE(wonder->CanReceiveSpell(timertest::kSpellFinish));
    wonder->ReceiveSpell(timertest::kSpellFinish);
    EXPECT_FALSE(wonder->IsInConstruction());
    EXPECT_EQ(manager->GetTotalBonus(), 5);
    EXPECT_FALSE(wonder->CanReceiveSpell(timertest::kSpellFinish));
}

TEST_F(WonderTest, ReadyStrictlyAfterThePeriodAndCollectedWithoutEnergy) {
    CWonder* wonder = BuiltWonder();
    ASSERT_NE(wonder, nullptr);
    ASSERT_FALSE(wonder->IsInConstruction());
    // Readiness is measured on the clock and noticed in Update: 600 seconds is exactly the period,
    // and the 601st makes the wonder ready.
    timer->clock.Advance(600);
    wonder->Update(10);
    EXPECT_FALSE(wonder->IsReady()) << "exactly the period is not ready";
    timer->clock.Advance(1);
    wonder->Update(10);
    ASSERT_TRUE(wonder->IsReady());
    EXPECT_EQ(wonder->GetStatusIconAnimation(), CWonder::kStatusReady);

    const int energy = timer->wallet.energy;
    // Emptied so that the totals and the first host event below belong to the collection alone.
    // The quest events are not emptied, which is why the last one is compared.
    timer->town.icons.icons.clear();
    timer->host.events.clear();
    timertest::Tap(*wonder, 2000);
    EXPECT_FALSE(wonder->IsReady());
    EXPECT_EQ(timer->wallet.energy, energy) << "no energy for a wonder";
    EXPECT_EQ(timer->wallet.checks, 0);
    EXPECT_EQ(timer->town.icons.Total(0), 40);
    EXPECT_EQ(timer->town.icons.Total(5), 6);
    ASSERT_FALSE(timer->host.events.empty());
    EXPECT_EQ(timer->host.events.front(), std::make_tuple(13055, 44410, 0));
    EXPECT_EQ(timer->town.quests.events.back(), (towntest::QuestEvent{2, kGarden, 1}));
    // The next period starts at the collection.
    timer->clock.Advance(600);
    // Had the period kept its old start, 1201 seconds would have passed and the wonder would be
    // ready. CashBoost then makes it ready with the clock standing still.
    wonder->Update(10);
    EXPECT_FALSE(wonder->IsReady());
    wonder->CashBoost();
    EXPECT_TRUE(wonder->IsReady());
}

// The clock has not moved since the last build tap, so there is nothing to collect and the tap
// falls through to the information window.
TEST_F(WonderTest, ATapOnAProducingWonderOpensItsInformation) {
    CWonder* wonder = BuiltWonder();
    timer->screens.infoWindows.clear();
    timertest::Tap(*wonder, 1000);
    ASSERT_EQ(timer->screens.infoWindows.size(), 1u);
    EXPECT_EQ(timer->screens.infoWindows.front(), wonder);
    EXPECT_FALSE(wonder->IsReady());
}

TEST_F(WonderTest, UnlockedOnceEveryRequirementStandsFinishedOrNot) {
    for (int id : {kGarden, kTower, kOpenWonder}) {
        manager->AddWonderTemplate(std::dynamic_pointer_cast<const CWonderTemplateEntity>(
            CTemplateManager::GetInstance()->GetItemById(id)));
    }
    timer->host.events.clear();
    // The garden has no requirements either, so this check unlocks two wonders and tracks both.
    manager->CheckUnlockedWonders(true);
    EXPECT_TRUE(manager->IsUnlocked(kOpenWonder)) << "no requirements: unlocked at the first check";
    EXPECT_FALSE(manager->IsUnlocked(kTower));

    timer->town.Place(kHous, towntest::kHouse, 0, 0, 0, true);
    manager->CheckUnlockedWonders(true);
    EXPECT_FALSE(manager->IsUnlocked(kTower)) << "one requirement still missing";
    CMapElement* quick = timer->town.Place(kHous, towntest::kQuickHouse, 4, 0, 0, true);
    ASSERT_TRUE(static_cast<game::CConstructable*>(quick)->IsInConstruction());
    manager->CheckUnlockedWonders(false);
    EXPECT_TRUE(manager->IsUnlocked(kTower)) << "buildings in construction count";
    // The tower is already in the unlocked set, so even this tracking check reports nothing for
    // it.
    manager->CheckUnlockedWonders(true);

    std::vector<std::tuple<int, int, int>> unlocks;
    // The host records other events too, so only unlock events are kept. Expected are 4100 and
    // 4120, in the order the templates were added; the tower's 4110 must be absent.
    for (const auto& e : timer->host.events) {
        if (std::get<0>(e) == CWonderManager::kUnlockEvent) unlocks.push_back(e);
    }
    const std::vector<std::tuple<int, int, int>> expected = {
        {CWonderManager::kUnlockEvent, kGarden * 10, 3}, {CWonderManager::kUnlockEvent, kOpenWonder * 10, 3}};
    EXPECT_EQ(unlocks, expected) << "the tower was noted without tracking, and each only once";
}

TEST_F(WonderTest, BannerForTheFirstFinishedBuildingOfARequiredTemplate) {
    // Only the tower is known to the manager, so every banner call must name 411.
    manager->AddWonderTemplate(std::dynamic_pointer_cast<const CWonderTemplateEntity>(
        CTemplateManager::GetInstance()->GetItemById(kTower)));
    struct Step {
        int templateId;
        bool bannerShown;
        const char* call;  // null: nothing
    };
    const Step steps[] = {
        {towntest::kHouse, false, "show 411"},
        {towntest::kHouse, false, nullptr},  // a second house of the template
        {towntest::kQuickHouse, true, "restart 411"},
        {towntest::kMinigameHouse, false, nullptr},  // not required
    };
    int column = 0;
    for (const Step& s : steps) {
        banner.calls.clear();
        banner.shown = s.bannerShown;
        FinishedHouse(s.templateId, column, 0);
        // The houses are 2 tiles wide, so columns 0, 3, 6 and 9 keep them from overlapping.
        column += 3;
        // Called with the house already standing finished on the map. The houses stay there from
        // step to step, which is how the second kHouse comes to be no longer the first.
        manager->OnBuildingFinished(s.templateId);
        EXPECT_EQ(banner.calls,
                  s.call != nullptr ? std::vector<std::string>{s.call} : std::vector<std::string>{})
            << s.templateId;
    }
}

}  // namespace
