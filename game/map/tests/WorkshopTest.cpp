// Workshops: visits make them ready, a tap collects, a workshop waiting for
// mana takes it on a tap and the very next visit makes it ready.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/gen/CWorkshopEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/WonderManager.h"
#include "game/map/Workshop.h"
#include "game/map/tests/WorkerBuildingSupport.h"

namespace {

using game::CWorkshop;
using game::IFlyingIconManager;
using workertest::WorkerTown;

constexpr std::uint32_t kWorkCode = MakeEntityTag("WORK");

// The state goes into the record before the element is made, so the workshop starts in it: -1
// waits for mana, 0 produces, 1 is ready. The cast gives null if the code made another kind of
// element, which is why callers assert the result before using it.
CWorkshop* PlaceWorkshop(WorkerTown& town, int state, int templateId = workertest::kWorkshop) {
    return dynamic_cast<CWorkshop*>(town.PlaceEdited<CWorkshopEntity>(
        kWorkCode, templateId, 6, 6, [&](CWorkshopEntity& r) { r.SetState(static_cast<int8_t>(state)); }));
}

// The counter reads 1 and 2 after the first visits. The third one turns the state to 1 and sets
// the counter back to 0, so a ready workshop carries no visits over into its next round.
TEST(WorkshopTest, TheThirdVisitMakesTheWorkshopReady) {
    WorkerTown town;
    CWorkshop* workshop = PlaceWorkshop(town, 0);
    ASSERT_NE(workshop, nullptr);
    for (int visit = 1; visit <= 3; ++visit) {
        SCOPED_TRACE(visit);
        // Visits 1 and 3 come from a worker and visit 2 from a citizen. Both must feed the same
        // counter, or the third visit would not finish the work.
        if (visit % 2 == 0) {
            workshop->OnCitizenVisit(1);
        } else {
            workshop->OnWorkerVisit(1);
        }
        EXPECT_EQ(workshop->GetState(), visit == 3 ? 1 : 0);
        EXPECT_EQ(workshop->Record().GetVisitCount(), visit == 3 ? 0 : visit);
    }
    EXPECT_EQ(workshop->Record().GetState(), 1);
    EXPECT_EQ(workshop->GetStatusIconAnimation(), CWorkshop::kStatusReady);
    ASSERT_EQ(town.effects.shown.size(), 3u) << "every visit shows its effect";
    for (const auto& fx : town.effects.shown) {
        EXPECT_EQ(fx.kind, CWorkshop::kVisitFx);
        // The workshop stands at 6 and is 2 wide, hence 6 + 2 = 8.
        EXPECT_EQ(fx.column, 8) << "at the 2 x 2 workshop's far corner";
        EXPECT_EQ(fx.row, 8);
    }
    workshop->OnWorkerVisit(1);
    EXPECT_EQ(workshop->Record().GetVisitCount(), 0) << "visits while ready are ignored";
    EXPECT_EQ(town.effects.shown.size(), 3u);
}

// The last case has state 0, where a visit would count in the own town, so only the visit mode can
// be what stops it. An ignored visit must show no effect either.
TEST(WorkshopTest, VisitsAreIgnoredWhereTheyDoNotCount) {
    const struct {
        const char* name;
        int state;
        int visitMode;
    } cases[] = {{"waiting for mana", -1, 0}, {"ready", 1, 0}, {"in a friend's town", 0, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerTown town;
        CWorkshop* workshop = PlaceWorkshop(town, c.state);
        ASSERT_NE(workshop, nullptr);
        town.visit.Set(c.visitMode);
        workshop->OnWorkerVisit(1);
        EXPECT_EQ(workshop->Record().GetVisitCount(), 0);
        EXPECT_EQ(workshop->GetState(), c.state);
        EXPECT_TRUE(town.effects.shown.empty());
    }
}

TEST(WorkshopTest, AManaSupplyMakesTheNextVisitReady) {
    WorkerTown town;
    CWorkshop* workshop = PlaceWorkshop(town, -1);
    ASSERT_NE(workshop, nullptr);
    // One less than the price of 3: the tap opens the popup, and neither the mana nor the state
    // changes.
    town.wallet.mana = 2;
    workshop->OnClick();
    EXPECT_EQ(town.actions.opened, (std::vector<std::string>{"STR_POP_SUPPLY_MANA"}));
    EXPECT_EQ(workshop->GetState(), -1);
    EXPECT_EQ(town.wallet.mana, 2);
    EXPECT_EQ(workshop->GetFairyTime(), 0);

    // 5 - 3 leaves 2. The supply sets the visit counter straight to 3 while the state is only 0,
    // so the workshop is not ready yet, but a single visit finishes it instead of the usual three.
    town.wallet.mana = 5;
    workshop->OnClick();
    EXPECT_EQ(town.wallet.mana, 2);
    EXPECT_EQ(workshop->GetState(), 0);
    EXPECT_EQ(workshop->Record().GetVisitCount(), 3);
    EXPECT_EQ(workshop->GetFairyTime(), 1) << "the fairy fades in";
    EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{11, workertest::kWorkshop, 1}}));
    workshop->OnWorkerVisit(1);
    EXPECT_EQ(workshop->GetState(), 1);
}

TEST(WorkshopTest, TheFairyFadesInOver400Ms) {
    const int rows[][2] = {{0, 0}, {1, 0}, {200, 127}, {399, 254}, {400, 255}, {5000, 255}};
    for (const auto& r : rows) EXPECT_EQ(CWorkshop::FairyAlpha(r[0]), r[1]) << r[0];
}

// Collecting runs in steps. The tap takes one energy (5 to 4) and shows the effect, the first
// Update pays out, and the second one sends the workshop back to producing. Its state must still
// read 1 between the two updates.
TEST(WorkshopTest, ATapCollectsTheBonusedAmount) {
    WorkerTown town;
    CWorkshop* workshop = PlaceWorkshop(town, 1);
    ASSERT_NE(workshop, nullptr);
    workshop->SetBonusPercent(15);
    workshop->OnClick();
    EXPECT_EQ(town.wallet.energy, 4);
    ASSERT_EQ(town.effects.shown.size(), 1u) << "the collect effect with the tap";
    EXPECT_EQ(town.effects.shown[0].kind, CWorkshop::kCollectFx);
    EXPECT_EQ(town.effects.shown[0].amount, -1);
    workshop->Update(1000);
    // The bonus applies to the coins only; the 4 experience points stay as the template has them.
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kCoins), 23) << "20 x 115 / 100";
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kExperience), 4);
    EXPECT_EQ(town.actions.sounds, (std::vector<std::string>{"sfx_building_collect_workshops.mpc"}));
    EXPECT_EQ(town.actions.drops, (std::vector<std::pair<bool, bool>>{{false, true}}));
    EXPECT_EQ(workshop->GetState(), 1);
    workshop->Update(1000);
    EXPECT_EQ(workshop->GetState(), 0);
    EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{2, workertest::kWorkshop, 1}}));

    // The workshop is at state 0 again, so this tap must not collect a second time.
    workshop->OnClick();
    EXPECT_EQ(town.actions.opened, (std::vector<std::string>{"info"})) << "producing: the information window";
}

// Both kinds of call go into one list, so a test also checks their order.
class Wonders : public game::IWonderManager {
public:
    void AddWonderTemplate(std::shared_ptr<const CWonderTemplateEntity>) override {}
    void UpdateTotalBonus() override {}
    void CheckUnlockedWonders(bool tracking) override {
        calls.push_back(tracking ? "check tracked" : "check");
    }
    void OnBuildingFinished(int templateId) override {
        calls.push_back("finished " + std::to_string(templateId));
    }
    std::vector<std::string> calls;
};

// The finished building is reported in either town. The check for unlocked wonders follows it,
// with tracking on, only when the visit mode is 0.
TEST(WorkshopTest, AFinishedWorkshopTellsTheWonders) {
    const struct {
        int visitMode;
        std::vector<std::string> calls;
    } cases[] = {{0, {"finished 652", "check tracked"}}, {1, {"finished 652"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.visitMode);
        Wonders wonders;
        // The session refers to `wonders`, so the town is declared after it and goes first.
        WorkerTown town{game::Session{.wonderManager = wonders}};
        CWorkshop* workshop = PlaceWorkshop(town, 0);
        ASSERT_NE(workshop, nullptr);
        town.visit.Set(c.visitMode);
        workshop->OnConstructionFinished(true);
        EXPECT_EQ(wonders.calls, c.calls) << "the unlocked wonders are checked in the own town only";
    }
}

TEST(WorkshopTest, ProgressInfoAndCashBoost) {
    // Both templates hold the price 9, but the one paying rubies must report 0. The boost is then
    // called directly and completes either workshop, clearing the one visit made before it.
    for (int templateId : {workertest::kWorkshop, workertest::kRubyWorkshop}) {
        SCOPED_TRACE(templateId);
        WorkerTown town;
        CWorkshop* workshop = PlaceWorkshop(town, 0, templateId);
        ASSERT_NE(workshop, nullptr);
        workshop->OnWorkerVisit(1);
        const game::CMapElement::_ProgressInfo info = workshop->GetProgressInfo();
        EXPECT_TRUE(info.timed);
        EXPECT_TRUE(info.visitors);
        EXPECT_EQ(info.total, 3);
        EXPECT_EQ(info.remaining, 1);
        EXPECT_EQ(info.skipCost, templateId == workertest::kRubyWorkshop ? 0 : 9) << "rubies offer no price";
        workshop->CashBoost();
        EXPECT_EQ(workshop->GetState(), 1);
        EXPECT_EQ(workshop->Record().GetVisitCount(), 0);
    }
}

// Template 999 is not among those the town inserts, while 652 is, so the fallback finds a real
// entity. The workshop is built directly and never added to the map; being declared after the
// town, it is destroyed before it.
TEST(WorkshopTest, AnUnknownTemplateFallsBackTo652) {
    WorkerTown town;
    auto record = WorkerTown::Record(kWorkCode, 999, 2, 2);
    CWorkshop workshop(*record, &town.Map());
    EXPECT_EQ(workshop.GetTemplateId(), CWorkshop::kFallbackTemplate);
    ASSERT_NE(workshop.GetTemplateEntity(), nullptr);
}

}  // namespace
