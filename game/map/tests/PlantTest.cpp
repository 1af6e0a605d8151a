// Plots: the state from the planting time under a set clock, the fairy's
// visit, growth spells, harvest and cleaning, the gardener of a moved plot,
// the bonus preview while dragged and the patch's hit area.

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>

#include "datarecords/entities/gen/CPlantEntity.h"
#include "datarecords/entities/gen/CWorkshopEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/core/graphics/FrameRectArea.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/IsoRenderer.h"
#include "game/map/Plant.h"
#include "game/map/tests/WorkerBuildingSupport.h"
#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

using game::CPlant;
using game::IFlyingIconManager;
using workertest::WorkerTown;

constexpr std::uint32_t kPlanCode = MakeEntityTag("PLAN");
// In seconds, like the town's clock, while StateAt takes its two durations in minutes. Second 600
// is the first ready one.
constexpr std::int64_t kGrow = 600;    // 10 minutes
// The last second at which the plant is still ready; it wilts at 1801.
constexpr std::int64_t kLimit = 1800;  // 10 + 20 minutes

// A carrot in `state`, planted `ago` seconds before the town's clock.
CPlant* PlaceCarrot(WorkerTown& town, int state, std::int64_t ago, int templateId = workertest::kCarrot) {
    // Only the planting time is stored, never an age. A negative `ago` puts it ahead of the clock,
    // which one test uses on purpose.
    const double planted = static_cast<double>(town.actions.now - ago);
    // Every plot made here stands at tile 8, 8 and covers 2 x 2 tiles; the expected entrances and
    // effect columns are counted from there. The cast gives null if the factory made something
    // else.
    return dynamic_cast<CPlant*>(
        town.PlaceEdited<CPlantEntity>(kPlanCode, templateId, 8, 8, [&](CPlantEntity& r) {
            r.SetState(static_cast<int8_t>(state));
            r.SetPlantTime(planted);
        }));
}

TEST(PlantTest, StateFromElapsedTime) {
    // Growth splits at half time: with 10 minutes, second 299 is still state 2 and 300 is state 3.
    // Ready begins exactly at 600, and 1800 still counts as ready. With 2 minutes the same rules
    // put 119 in state 3 and 120 in state 4. A growth time of 0 gives state 0 however much time
    // has passed.
    const struct {
        std::int64_t elapsed;
        int grow;
        int state;
    } rows[] = {
        {0, 10, 2},     {299, 10, 2},    {300, 10, 3},        {kGrow - 1, 10, 3},
        {kGrow, 10, 4}, {kLimit, 10, 4}, {kLimit + 1, 10, 5}, {0, 0, 0},
        {100000, 0, 0}, {1, 2, 2},       {119, 2, 3},         {120, 2, 4},
    };
    for (const auto& r : rows) {
        EXPECT_EQ(CPlant::StateAt(r.elapsed, r.grow, 20), r.state)
            << r.elapsed << " s of " << r.grow << " min";
    }
}

TEST(PlantTest, TheClockMovesThePlantThroughItsStates) {
    WorkerTown town;
    CPlant* carrot = PlaceCarrot(town, 2, 0);
    ASSERT_NE(carrot, nullptr);
    const struct {
        std::int64_t at;
        int state;
    } steps[] = {{299, 2}, {300, 3}, {kGrow - 1, 3}, {kGrow, 4}, {kLimit, 4}, {kLimit + 1, 5}};
    // Each step sets the clock from this fixed start, so the times in the table are ages of the
    // plant and don't add up.
    const std::int64_t start = town.actions.now;
    for (const auto& s : steps) {
        town.actions.now = start + s.at;
        // The 16 ms don't age the plant; the state comes from the clock. The update is only the
        // moment at which the new state is taken over and written to the record.
        carrot->Update(16);
        EXPECT_EQ(carrot->GetShownState(), s.state) << s.at;
        EXPECT_EQ(carrot->Record().GetState(), s.state) << s.at;
    }
    EXPECT_FALSE(carrot->IsStatusIconShown()) << "a wilted plant shows no ready icon";
}

TEST(PlantTest, APlantingTimeAheadOfTheClockCountsAsNoTime) {
    WorkerTown town;
    // Planted 500 seconds in the future, as after a clock that was set back. The negative elapsed
    // time has to count as 0 and so give state 2.
    CPlant* carrot = PlaceCarrot(town, 2, -500);
    ASSERT_NE(carrot, nullptr);
    carrot->Update(16);
    EXPECT_EQ(carrot->GetShownState(), 2) << "not wilted";
    EXPECT_EQ(carrot->ComputeState(), 2);
}

TEST(PlantTest, ASeededPlotWaitsForItsGardener) {
    WorkerTown town;
    // Old enough to have wilted long ago, had the plant been growing all that time.
    CPlant* carrot = PlaceCarrot(town, 1, 100000);
    ASSERT_NE(carrot, nullptr);
    carrot->Update(16);
    EXPECT_EQ(carrot->GetShownState(), 1) << "time alone never leaves state 1";
    EXPECT_TRUE(carrot->CanReceiveWorker());
    // One visitor is enough to close the plot to a second worker, although its state is still 1.
    carrot->SetVisitorCount(1);
    EXPECT_FALSE(carrot->CanReceiveWorker()) << "one gardener at a time";
    // The visit is what starts the growth: it moves the plot to state 2 and sets the planting time
    // to now, dropping the old one.
    carrot->OnWorkerVisit(1);
    EXPECT_EQ(carrot->GetShownState(), 2);
    EXPECT_EQ(carrot->Record().GetPlantTime(), static_cast<double>(town.actions.now));
    EXPECT_TRUE(carrot->IsGrowing());
    carrot->OnWorkerVisit(1);
    EXPECT_EQ(carrot->Record().GetPlantTime(), static_cast<double>(town.actions.now))
        << "no restart while growing";
    // Losing the gardener puts the growing plot back to state 1, where it waits for a new one.
    carrot->OnWorkerKilled();
    EXPECT_EQ(carrot->GetShownState(), 1);
}

TEST(PlantTest, AFriendsTownShowsEveryPlantedPlotReady) {
    for (int state : {1, 2, 3, 5}) {
        SCOPED_TRACE(state);
        WorkerTown town;
        // Set before the plot is placed, so the plot is already in a friend's town when it first
        // picks the state it shows.
        town.visit.Set(1);
        // State 5 gets an age past the limit, so that the record and the clock agree. 10 seconds
        // do for the others.
        CPlant* carrot = PlaceCarrot(town, state, state == 5 ? kLimit + 5 : 10);
        ASSERT_NE(carrot, nullptr);
        EXPECT_EQ(carrot->GetShownState(), 4);
        // Ready is only what is shown. The record keeps its real state, so a visit changes nothing
        // in the friend's data.
        EXPECT_EQ(carrot->Record().GetState(), state);
        EXPECT_FALSE(carrot->IsStatusIconShown());
    }
}

TEST(PlantTest, GrowthSpells) {
    // The spell adds half the growth time, 300 seconds, by moving the planting time back. Seeded:
    // 0 + 300 = 300, the first second of state 3. Growing: 100 + 300 = 400, still state 3. Near
    // the end: 400 + 300 = 700 is past 600, so the age is held at 601 and the plant has its whole
    // ready time ahead.
    struct Case {
        const char* name;
        int state;
        std::int64_t ago;
        int after;
        std::int64_t plantedAgo;  // after the spell
    } cases[] = {
        {"seeded: growth starts 50 % ahead", 1, 0, 3, 300},
        {"first half moves into the second", 2, 100, 3, 400},
        {"past the ready time: exactly ready", 3, 400, 4, kGrow + 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WorkerTown town;
        CPlant* carrot = PlaceCarrot(town, c.state, c.ago);
        ASSERT_NE(carrot, nullptr);
        // The growth spell works on one plant type only, so the town is told this plant's type
        // before the plant is asked.
        town.actions.carrotType = carrot->GetTemplateType();
        ASSERT_TRUE(carrot->CanReceiveSpell(workertest::kGrowSpell));
        carrot->ReceiveSpell(workertest::kGrowSpell);
        // Receiving a spell only sends it off. The plant changes when the stored callback runs,
        // and until then it counts as in flight.
        EXPECT_TRUE(carrot->IsSpellInFlight());
        // Checked first because calling an empty callback would throw.
        ASSERT_TRUE(town.actions.spellDone);
        // The 55 given here comes back as the second value of the quest event below.
        town.actions.spellDone(true, 55);
        EXPECT_FALSE(carrot->IsSpellInFlight());
        carrot->Update(16);
        EXPECT_EQ(carrot->GetShownState(), c.after);
        EXPECT_EQ(carrot->Record().GetPlantTime(), static_cast<double>(town.actions.now - c.plantedAgo));
        EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{3, 55, 1}}));
    }
    WorkerTown town;
    CPlant* ready = PlaceCarrot(town, 4, kGrow);
    town.actions.carrotType = ready->GetTemplateType();
    EXPECT_FALSE(ready->CanReceiveSpell(workertest::kGrowSpell)) << "a ready plant takes no spell";
    CPlant* growing = PlaceCarrot(town, 2, 0);
    // Off by one on purpose: the growth spell must now refuse, while the instant spell, which
    // isn't tied to a type, still works.
    town.actions.carrotType = growing->GetTemplateType() + 1;
    EXPECT_FALSE(growing->CanReceiveSpell(workertest::kGrowSpell)) << "another plant type";
    EXPECT_TRUE(growing->CanReceiveSpell(workertest::kInstantSpell));
    EXPECT_FALSE(growing->CanReceiveSpell(workertest::kBuildSpell));
    // Acts at once, with no callback and no update. It sets the age to exactly 600 seconds, the
    // first ready one.
    growing->CashBoost();
    EXPECT_EQ(growing->GetShownState(), 4);
    EXPECT_EQ(growing->Record().GetPlantTime(), static_cast<double>(town.actions.now - kGrow));
}

TEST(PlantTest, AHarvestPaysAndEmptiesThePlot) {
    WorkerTown town;
    CPlant* carrot = PlaceCarrot(town, 4, kGrow);
    ASSERT_NE(carrot, nullptr);
    ASSERT_EQ(carrot->GetShownState(), 4);
    // 7 x 150 / 100 is 10.5, and whole-number division drops the half.
    carrot->SetBonusPercent(50);
    // The click takes the energy at once and starts a harvest of two seconds; the updates below
    // carry it through.
    carrot->OnClick();
    EXPECT_EQ(town.wallet.energy, 4);
    // Halfway, the coins and the experience are already out, but the effect and the emptying of
    // the plot wait for the second update.
    carrot->Update(1000);
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kCoins), 10) << "7 x 150 / 100";
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kExperience), 2);
    EXPECT_EQ(town.actions.drops, (std::vector<std::pair<bool, bool>>{{false, false}}));
    EXPECT_TRUE(town.effects.shown.empty());
    carrot->Update(1000);
    ASSERT_EQ(town.effects.shown.size(), 1u) << "the harvest effect at the end";
    EXPECT_EQ(town.effects.shown[0].kind, CPlant::kCollectFx);
    EXPECT_EQ(town.effects.shown[0].amount, -1);
    // Column 8 plus the width of 2.
    EXPECT_EQ(town.effects.shown[0].column, 10) << "the far corner of the 2 x 2 plot";
    EXPECT_EQ(carrot->GetShownState(), 0);
    // The plot takes the empty plot's template. The quest event below still names the carrot, so
    // its id has to be taken before the change.
    EXPECT_EQ(carrot->GetTemplateId(), CPlant::kEmptyPlot);
    EXPECT_EQ(carrot->Record().GetPlantTime(), static_cast<double>(town.actions.now));
    EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{1, workertest::kCarrot, 1}}));
    carrot->Update(16);
    EXPECT_EQ(carrot->GetShownState(), 0) << "the empty plot never grows";

    // On an empty plot the same click opens the market instead of starting a harvest.
    carrot->OnClick();
    EXPECT_EQ(town.actions.opened, (std::vector<std::string>{"plant market"}));
}

TEST(PlantTest, AHarvestWithoutEnergyDoesNothing) {
    WorkerTown town;
    town.wallet.energy = 0;
    CPlant* carrot = PlaceCarrot(town, 4, kGrow);
    carrot->OnClick();
    // As long as a whole harvest, so one that had been started anyway would show up here.
    carrot->Update(2000);
    EXPECT_EQ(carrot->GetShownState(), 4);
    EXPECT_TRUE(town.icons.icons.empty());
    EXPECT_EQ(carrot->GetTemplateId(), workertest::kCarrot);
}

TEST(PlantTest, CleaningAWiltedPlantCostsOneCoinFlooredAtZero) {
    // 5 coins leave 4. 0 coins stay 0, and the plot is cleaned all the same, so a lack of coins
    // never blocks it.
    for (int coins : {5, 0}) {
        SCOPED_TRACE(coins);
        WorkerTown town;
        town.wallet.coins = coins;
        CPlant* carrot = PlaceCarrot(town, 5, kLimit + 1);
        ASSERT_EQ(carrot->GetShownState(), 5);
        carrot->OnClick();
        EXPECT_EQ(town.wallet.coins, coins > 0 ? coins - 1 : 0);
        // Cleaning is done within the click; unlike a harvest it needs no update.
        EXPECT_EQ(carrot->GetShownState(), 0);
        EXPECT_EQ(carrot->GetTemplateId(), CPlant::kEmptyPlot);
        EXPECT_EQ(town.actions.sounds, (std::vector<std::string>{"sfx_plants_clean_wilted.mpc"}));
        EXPECT_EQ(town.wallet.energy, 5) << "cleaning costs no energy";
    }
}

TEST(PlantTest, SeedingTakesTwoSecondsThenWaitsForAGardener) {
    WorkerTown town;
    CPlant* plot = PlaceCarrot(town, 0, 0, workertest::kEmptyPlot);
    ASSERT_NE(plot, nullptr);
    // The plot keeps the empty template while the seeding runs. The carrot is only remembered,
    // together with the pending state.
    plot->StartSeeding(workertest::kCarrot);
    EXPECT_EQ(plot->pendingClickState, CPlant::kSeedingState);
    // One millisecond short of the two seconds; the update of 1 below completes them exactly.
    plot->Update(1999);
    EXPECT_EQ(plot->GetTemplateId(), workertest::kEmptyPlot);
    plot->Update(1);
    EXPECT_EQ(plot->GetTemplateId(), workertest::kCarrot);
    EXPECT_EQ(plot->GetShownState(), 1);
    EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{16, workertest::kCarrot, 1}}));

    // Completing the action at once (the pending clicks of a leaving state).
    CPlant* other = PlaceCarrot(town, 0, 0, workertest::kEmptyPlot);
    other->StartSeeding(workertest::kCarrot);
    // Finishes the pending seeding without waiting for its time, so a state that is being left
    // doesn't lose it.
    other->ProcessPendingClick();
    EXPECT_EQ(other->GetShownState(), 1);
    // Long enough for the timer to run out again. There are still two events, one for each plot.
    other->Update(5000);
    EXPECT_EQ(town.quests.events.size(), 2u) << "the seeding completes once";
}

TEST(PlantTest, ProgressInfoCountsDownTheGrowth) {
    WorkerTown town;
    CPlant* seeded = PlaceCarrot(town, 1, 0);
    game::CMapElement::_ProgressInfo info = seeded->GetProgressInfo();
    // In milliseconds: 10 minutes are 600 x 1000.
    EXPECT_EQ(info.total, 600000);
    // Growth hasn't begun without a gardener, so the whole time remains.
    EXPECT_EQ(info.remaining, 600000);
    EXPECT_FALSE(info.visitors);
    CPlant* growing = PlaceCarrot(town, 3, 400);
    info = growing->GetProgressInfo();
    // 600 - 400 = 200 seconds, in milliseconds.
    EXPECT_EQ(info.remaining, 200000);
    EXPECT_EQ(info.skipCost, 1) << "200 s left: one started ten minutes";
    CPlant* ready = PlaceCarrot(town, 4, kGrow + 50);
    // 50 seconds past ready, the rest is held at 0 and doesn't go negative.
    EXPECT_EQ(ready->GetProgressInfo().remaining, 0);
}

TEST(PlantTest, TheEntranceIsTheMiddleOfTheLastRow) {
    WorkerTown town;
    CPlant* carrot = PlaceCarrot(town, 0, 0);
    const game::CMapElement::SEntrance entrance = carrot->GetEntranceCell();
    // With the plot at 8, 8 and 2 tiles wide, the middle column is 8 + 1 = 9. The last row is 8 +
    // 2 - 1 = 9.
    EXPECT_EQ(entrance.column, 9);
    EXPECT_EQ(entrance.row, 9);
}

// A gardener that reports where it stands and what it was told.
class Gardener : public towntest::FakeWorker {
public:
    using FakeWorker::FakeWorker;
    bool IsAtTarget() const override { return atTarget; }
    // Only counted, not walked, so a gardener sent on its way keeps its tile and the test can tell
    // walking from being moved.
    void WalkToTarget() override { ++walks; }
    bool atTarget = false;
    int walks = 0;
};

TEST(PlantTest, APlotPutBackOnTheMapTakesItsGardenerAlong) {
    for (const bool atTarget : {true, false}) {
        SCOPED_TRACE(atTarget);
        WorkerTown town;
        CPlant* carrot = PlaceCarrot(town, 1, 0);
        ASSERT_NE(carrot, nullptr);
        auto made = std::make_unique<Gardener>(town.Map().GetIsoRenderer(), 2, 0);
        // The map takes over the worker below; this plain pointer is kept to look at it afterwards
        // and holds only while the map keeps the worker.
        Gardener* gardener = made.get();
        gardener->atTarget = atTarget;
        // The element id is what ties the gardener to this plot, and it has to stay the same
        // through the move.
        gardener->SetTargetId(carrot->GetEntity().GetElementId());
        // Far from both places of the plot, so standing at the new entrance can't be chance.
        gardener->SetTile(30, 30);
        town.Map().AddWorker(std::move(made));
        // Lifted, not deleted: the same object is moved and put back below.
        carrot->RemoveFromMap(false);
        carrot->SetColumnAndRow(12, 14);
        carrot->AddToMap();
        // At its target it stands on the moved plot's entrance; else it walks there.
        const game::CMapElement::SEntrance entrance = carrot->GetEntranceCell();
        // With the plot at 12, 14 the entrance is 13, 15. The gardener at its target jumps there,
        // while the other stays at 30, 30 and gets one order to walk.
        EXPECT_EQ(gardener->GetTile(),
                  atTarget ? std::make_pair(entrance.column, entrance.row) : std::make_pair(30, 30));
        EXPECT_EQ(gardener->walks, atTarget ? 0 : 1);
    }
}

TEST(PlantTest, DraggedPlotsAndWorkshopsPreviewTheBonusAround) {
    WorkerTown town;
    // +10 % within 2 tiles of (11, 8); the wonders add 5 everywhere.
    ASSERT_NE(town.Place(MakeEntityTag("DECO"), towntest::kDecoration, 11, 8), nullptr);
    town.Map().SetWonderTotalBonus(5);
    CPlant* near = PlaceCarrot(town, 0, 0);
    ASSERT_NE(near, nullptr);
    // The plot covers columns 8 and 9, so the decoration at column 11 is 2 tiles from its edge and
    // counts: 10 + 5 = 15.
    near->HandleBonus();
    EXPECT_EQ(near->GetOwnPreviewBonus(), 15);
    // Moving alone doesn't refresh the preview; HandleBonus is called again to work it out for the
    // new place.
    near->SetColumnAndRow(20, 20);
    near->HandleBonus();
    EXPECT_EQ(near->GetOwnPreviewBonus(), 5) << "out of the decoration's reach";
    game::CMapElement* workshop = town.PlaceEdited<CWorkshopEntity>(
        MakeEntityTag("WORK"), workertest::kWorkshop, 9, 6, [](CWorkshopEntity&) {});
    ASSERT_NE(workshop, nullptr);
    workshop->HandleBonus();
    EXPECT_EQ(workshop->GetOwnPreviewBonus(), 15);
}

// A 40 x 20 patch whose stored rectangle covers it, centred on its anchor.
const char* const kPatchSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 40, "height": 20}],
  "frameModules": [{"module": 0, "x": -20, "y": -10}],
  "frameRects": [{"x": -20, "y": -10, "width": 40, "height": 20}],
  "frames": [{"count": 1, "rects": 1}],
  "animationFrames": [{"frame": 0, "time": 1}],
  "animations": [{"count": 1}]
})";

TEST(PlantTest, ThePatchAroundThePlantTakesTaps) {
    // The hit area is shared by all plants, so one left by an earlier test has to go before the
    // empty check means anything.
    CPlant::ResetForTests();
    EXPECT_TRUE(CPlant::GetPatchHitArea().rects.empty());
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(kPatchSprite, json, error)) << error;
    kesto::Pellis::SpriteFile file;
    ASSERT_TRUE(larktool::SpriteFromJson(json, file, error)) << error;
    kesto::stream::MemoryStream bytes;
    // The JSON becomes a real sprite file in memory, so the plant reads the patch through its
    // normal loading path.
    ASSERT_TRUE(file.Write(bytes));
    auto files = std::make_shared<kestotest::MemoryFiles>();
    // The name has to be exactly the one the plant asks for, or the hit area stays empty.
    files->files[kesto::String("iso_map/elements/plants/patch.bsprite")] =
        std::vector<std::uint8_t>(bytes.GetData(), bytes.GetData() + bytes.Size());
    // Earlier plots may have left the patch's name failed in the cache.
    game::SpriteCache::ResetForTests();
    kesto::stream::StreamManager::ResetForTests();
    // Added after the reset, which would drop it, and before the town is made, so that the first
    // plant already finds the file.
    kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                           files);
    WorkerTown town;
    const game::CIsoRenderer& iso = *town.Map().GetIsoRenderer();
    CPlant* carrot = PlaceCarrot(town, 0, 0);
    ASSERT_NE(carrot, nullptr);
    ASSERT_FALSE(CPlant::GetPatchHitArea().rects.empty()) << "built from the patch's stored rectangles";
    const kesto::core::Recti patch = CPlant::GetPatchHitArea().rects.back();
    const kesto::core::Vector2f s = carrot->GetScreenPosition(iso.GetOrigin(), iso.GetZoom());
    const float z = iso.GetZoom();
    // Turns a point of the patch into a screen point: the plant's position plus the offset times
    // the zoom. The checks thus hold at whatever zoom the town starts with.
    const auto at = [&](int x, int y) {
        return kesto::core::Vector2f(s.x + static_cast<float>(x) * z, s.y + static_cast<float>(y) * z);
    };
    EXPECT_TRUE(carrot->HitTest(at(patch.min.x, patch.min.y), iso.GetOrigin(), z)) << "bounds are inclusive";
    EXPECT_TRUE(carrot->HitTest(at(patch.max.x, patch.max.y), iso.GetOrigin(), z));
    // Two units beyond the corner on both axes, so rounding can't bring the point back onto the
    // inclusive edge.
    EXPECT_FALSE(carrot->HitTest(at(patch.max.x + 2, patch.max.y + 2), iso.GetOrigin(), z));
    // The plant lets go of its sprites before the shared hit area, the cache and the file source
    // are cleared for the tests that follow.
    carrot->Unload();
    CPlant::ResetForTests();
    game::SpriteCache::ResetForTests();
    kesto::stream::StreamManager::ResetForTests();
}

}  // namespace

namespace {

// Answers the quest questions from three plain fields a test can set. The defaults meet every
// condition for the pointer, so a plain object already gives the case in which it shows.
class TutorialQuests : public game::IQuestEvents {
public:
    void NotifyEvent(int, int, int) override {}
    bool IsFirstQuestSlotFlagged() const override { return slotFlag; }
    bool GetOpenQuestProgress(int questId, int& firstTask) const override {
        // Any other quest id counts as not open, and `firstTask` is then left untouched.
        if (questId != CPlant::kTutorialQuest || !open) return false;
        firstTask = task;
        return true;
    }
    bool slotFlag = true;
    bool open = true;
    int task = 0;
};

TEST(PlantTest, OneEmptyPlotAFramePointsTheTutorialAtPlanting) {
    struct Case {
        const char* name;
        bool slotFlag;
        bool open;
        int task;
        int state;
        std::size_t pointers;
    };
    // The first row meets every condition. Each later row breaks exactly one of them, so a pointer
    // that still appears names the check that failed.
    const Case cases[] = {
        {"planting quest waiting", true, true, 0, 0, 1}, {"no quest at the first slot", false, true, 0, 0, 0},
        {"quest not open", true, false, 0, 0, 0},        {"first task done", true, true, 1, 0, 0},
        {"plot already seeded", true, true, 0, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Made before the town, whose session refers to it. The fields may be set later, since the
        // plot asks when it is drawn.
        TutorialQuests quests;
        WorkerTown town{game::Session{.questEvents = quests}};
        quests.slotFlag = c.slotFlag;
        quests.open = c.open;
        quests.task = c.task;
        maptest::RecordingBackend backend;
        town.Map().GetIsoRenderer()->SetDrawBackend(&backend);
        CPlant* plot = PlaceCarrot(town, c.state, 0, c.state == 0 ? CPlant::kEmptyPlot : workertest::kCarrot);
        ASSERT_NE(plot, nullptr);
        // A map draw starts the frame. Its own highlights are thrown away on the next line, so
        // only those of the direct draw are counted.
        town.Map().Draw();
        backend.highlights.clear();
        plot->Draw(100.0f, 50.0f, 1.0f, 3);
        ASSERT_EQ(backend.highlights.size(), c.pointers);
        if (c.pointers == 1) {
            const kesto::core::Vector2f at = plot->GetScreenPositionAt(100.0f, 50.0f, 1.0f);
            EXPECT_EQ(backend.highlights[0], std::make_pair(at.x, at.y));
        }
        // The backend lives only for this round of the loop and is destroyed before the town, so
        // the renderer must let go of it first.
        town.Map().GetIsoRenderer()->SetDrawBackend(nullptr);
    }

    // Two empty plots: one pointer a frame.
    TutorialQuests quests;
    WorkerTown town{game::Session{.questEvents = quests}};
    maptest::RecordingBackend backend;
    town.Map().GetIsoRenderer()->SetDrawBackend(&backend);
    CPlant* first = PlaceCarrot(town, 0, 0, CPlant::kEmptyPlot);
    // Placed away from the first plot, since PlaceCarrot would put it on the same tiles.
    CPlant* second = dynamic_cast<CPlant*>(
        town.PlaceEdited<CPlantEntity>(kPlanCode, CPlant::kEmptyPlot, 14, 14, [](CPlantEntity&) {}));
    ASSERT_TRUE(first != nullptr && second != nullptr);
    // The second round shows that the limit is for a frame and not for good: after a new map draw
    // there is one pointer again.
    for (int frame = 0; frame < 2; ++frame) {
        town.Map().Draw();
        backend.highlights.clear();
        first->Draw(0.0f, 0.0f, 1.0f, 3);
        second->Draw(0.0f, 0.0f, 1.0f, 3);
        EXPECT_EQ(backend.highlights.size(), 1u) << frame;
    }
    town.Map().GetIsoRenderer()->SetDrawBackend(nullptr);
}

}  // namespace
