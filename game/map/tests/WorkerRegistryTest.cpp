// The town map's workers: joining and leaving, residents called out, the
// quests they serve and the elements they are sent to.

#include <gtest/gtest.h>

#include <algorithm>

#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/FairyManager.h"
#include "game/map/IsoRenderer.h"
#include "game/map/tests/TownTestSupport.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using game::CMapElement;
using towntest::FakeWorker;
using towntest::TownFixture;

constexpr std::uint32_t kPlan = MakeEntityTag("PLAN");

// Compares addresses only and never looks into `object`.
bool InIso(TownFixture& town, const game::CVisualMapObject* object) {
    const auto& objects = town.Map().GetIsoRenderer()->GetObjects();
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// The map owns the worker, and the returned pointer is good only until the map removes it. The
// downcast holds because the map hands back the very object it was given. `deleted`, where given,
// counts destroyed workers and must outlive the town.
FakeWorker* AddWorker(TownFixture& town, int kind, int home, int* deleted = nullptr) {
    return static_cast<FakeWorker*>(
        town.Map().AddWorker(std::make_unique<FakeWorker>(town.Map().GetIsoRenderer(), kind, home, deleted)));
}

// The worker is made both the touched and the pressed object first, because removal deletes it and
// either pointer would dangle if the map kept it. After RemoveWorker the test asks only the map
// and the counter, never `worker`.
TEST(WorkerRegistryTest, WorkersJoinLoadedAndLeaveDeleted) {
    TownFixture town;
    int deleted = 0;
    FakeWorker* worker = AddWorker(town, 1, 5, &deleted);
    EXPECT_TRUE(worker->IsLoaded());
    EXPECT_TRUE(InIso(town, worker));
    town.Map().SetTouchedWorker(worker);
    town.Map().SetPressedObject(worker);
    town.Map().RemoveWorker(worker);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(town.Map().GetTouchedWorker(), nullptr);
    EXPECT_EQ(town.Map().GetPressedObject(), nullptr);
    EXPECT_TRUE(town.Map().GetWorkers().empty());
    EXPECT_TRUE(town.Map().GetIsoRenderer()->GetObjects().empty());
}

// Three workers live at home 5, and the request names a kind, a number and that home. Asking for 0
// still removes one, 2 removes two, and 9 stops at the three there are. Kind 7 removes none,
// because the residents of home 5 are then of kind 1.
TEST(WorkerRegistryTest, RemoveHomeWorkersTakesAtLeastOne) {
    struct Case {
        int kind;
        int n;
        int removed;
        int abandoned;
    };
    const Case cases[] = {{1, 0, 1, 0}, {1, 1, 1, 0}, {1, 2, 2, 0}, {1, 9, 3, 0}, {2, 2, 2, 2}, {7, 1, 0, 0}};
    for (const Case& c : cases) {
        TownFixture town;
        int deleted = 0;
        std::vector<FakeWorker*> matching;
        for (int i = 0; i < 3; ++i)
            matching.push_back(AddWorker(town, c.kind == 7 ? 1 : c.kind, 5, &deleted));
        // Has the requested kind but another home, so it must survive in each case. For kind 7 it
        // is the only worker of that kind, which shows that the home has to match as well.
        FakeWorker* elsewhere = AddWorker(town, c.kind, 6);
        town.Map().RemoveHomeWorkers(c.kind, c.n, 5);
        EXPECT_EQ(deleted, c.removed) << c.kind << "/" << c.n;
        // The 4 are the three residents and the one living elsewhere.
        EXPECT_EQ(town.Map().GetWorkers().size(), 4u - c.removed) << c.kind << "/" << c.n;
        EXPECT_TRUE(InIso(town, elsewhere));
        int abandoned = 0;
        // Starts at `c.removed` because removal takes the residents in the order they joined. The
        // earlier pointers in `matching` belong to deleted workers and must not be read.
        for (std::size_t i = c.removed; i < matching.size(); ++i) abandoned += matching[i]->abandoned;
        EXPECT_EQ(abandoned, 0) << "the workers kept were not told to leave";
    }
}

// Keeps each call as its own entry, so a test sees the order and the blond flag and not just a
// sum.
class CountedFairies : public game::IFairyManager {
public:
    void AddFairies(int n, bool blond) override { calls.emplace_back(n, blond); }
    std::vector<std::pair<int, bool>> calls;
};

TEST(WorkerRegistryTest, FairiesLeaveTheirTargetAndTheCountBeforeGoing) {
    CountedFairies fairies;
    // `fairies` is declared before the town so that it outlives the session that refers to it.
    TownFixture town{game::Session{.fairyManager = fairies}};
    int abandoned = 0;
    struct Counting : FakeWorker {
        Counting(game::CIsoRenderer* r, int* count, bool blond)
            : FakeWorker(r, game::CWorker::kFairy, 5), m_count(count) {
            m_blond = blond;
        }
        // Counts into a variable outside the worker, since the worker itself is gone by the time
        // the test looks.
        void AbandonTarget() override { ++*m_count; }
        int* m_count;
    };
    town.Map().AddWorker(std::make_unique<Counting>(town.Map().GetIsoRenderer(), &abandoned, false));
    town.Map().AddWorker(std::make_unique<Counting>(town.Map().GetIsoRenderer(), &abandoned, true));
    AddWorker(town, 1, 5);
    town.Map().RemoveHomeWorkers(1, 1, 5);
    EXPECT_TRUE(fairies.calls.empty()) << "other kinds leave the fairy count alone";
    // Asks for 5 where two fairies live, so both go. The count is lowered by one call of -1 for
    // each fairy, with that fairy's own blond flag, rather than by a single -2.
    town.Map().RemoveHomeWorkers(game::CWorker::kFairy, 5, 5);
    EXPECT_EQ(abandoned, 2);
    EXPECT_EQ(fairies.calls, (std::vector<std::pair<int, bool>>{{-1, false}, {-1, true}}));
    EXPECT_TRUE(town.Map().GetWorkers().empty());
}

// The map asks the workers in the order they joined, whatever their home, and stops at the first
// that agrees. `other` is ready and gets asked, but it lives at 4 and does not end the search.
// `first` lives at 5 and leaves, so `second` is never asked.
TEST(WorkerRegistryTest, CallOutStopsAtTheFirstThatLeaves) {
    TownFixture town;
    FakeWorker* other = AddWorker(town, 1, 4);
    FakeWorker* first = AddWorker(town, 1, 5);
    FakeWorker* second = AddWorker(town, 1, 5);
    other->ready = true;
    first->ready = true;
    second->ready = true;
    town.Map().CallOutResident(5);
    EXPECT_EQ(other->callOutAsks, 1);
    EXPECT_EQ(first->callOutAsks, 1);
    EXPECT_EQ(second->callOutAsks, 0);
}

// `giver` and `minigame` share quest 31, but only the second carries a minigame template.
// Dismissing the quest takes `giver` off the renderer, while `minigame` stays drawn and merely
// loses its quest number. A quest can also be known by name, as for `external`.
TEST(WorkerRegistryTest, QuestWorkersAreFoundAndDismissed) {
    TownFixture town;
    FakeWorker* giver = AddWorker(town, 9, 0);
    FakeWorker* minigame = AddWorker(town, 9, 0);
    FakeWorker* external = AddWorker(town, 9, 0);
    giver->quest = 31;
    minigame->quest = 31;
    minigame->minigameTemplate = 70;
    external->questName = "harvest";
    EXPECT_TRUE(town.Map().IsWorkerOnQuest(31));
    EXPECT_FALSE(town.Map().IsWorkerOnQuest(32));
    EXPECT_TRUE(town.Map().IsWorkerOnQuest("harvest"));
    EXPECT_EQ(town.Map().FindWorkerOnQuest("harvest"), external);
    EXPECT_EQ(town.Map().FindWorkerOnQuest("other"), nullptr);
    EXPECT_EQ(town.Map().FindMinigameWorker(70), minigame);
    EXPECT_EQ(town.Map().FindMinigameWorker(71), nullptr);

    // A dismissed worker is no longer drawn, so it must not remain the pressed object either.
    town.Map().SetPressedObject(giver);
    town.Map().DismissQuestWorkers(31);
    EXPECT_EQ(town.Map().GetPressedObject(), nullptr);
    EXPECT_FALSE(InIso(town, giver));
    EXPECT_TRUE(InIso(town, minigame));
    EXPECT_EQ(minigame->quest, -1);
    EXPECT_EQ(town.Map().GetWorkers().size(), 3u) << "dismissed workers stay in the list";

    town.Map().DismissQuestWorkers("harvest");
    EXPECT_FALSE(InIso(town, external));
    EXPECT_EQ(external->dismissed, 1);
}

// Only `a` targets element 8, yet `b` must hear of the removal too: the report goes to workers
// whether or not they were heading for the element.
TEST(WorkerRegistryTest, RemovedElementsAreReportedToEveryWorker) {
    TownFixture town;
    FakeWorker* a = AddWorker(town, 1, 0);
    FakeWorker* b = AddWorker(town, 1, 0);
    CMapElement* log = town.Place(MakeEntityTag("WILD"), towntest::kLog, 0, 0, 8);
    a->SetTargetId(8);
    EXPECT_EQ(town.Map().FindWorkerOfElement(8), a);
    EXPECT_EQ(town.Map().FindWorkerOfElement(9), nullptr);
    town.Map().RemoveElement(log, true);
    for (FakeWorker* w : {a, b}) {
        ASSERT_EQ(w->removals.size(), 1u);
        EXPECT_EQ(w->removals[0].first, 1);
        // Only the address is compared, as the element has been removed from the map by now.
        EXPECT_EQ(w->removals[0].second, log);
    }
}

// With the nearest wanted, the score is the squared distance, plus 10000 for an element that is
// not growing but receives a worker. The lowest score wins, so a growing element 60 tiles away
// (3600) beats a receiving one next to the worker (10002).
TEST(WorkerRegistryTest, WorkTargetsPreferGrowingUnvisitedElements) {
    TownFixture town;
    // The map owns the element, and the returned pointer is for comparing with later picks.
    const auto add = [&](int column, int row, bool growing, bool receives, int visitors) {
        auto element = std::make_unique<towntest::TargetElement>(
            *TownFixture::Record(kPlan, towntest::kDecoration, column, row), &town.Map());
        element->growing = growing;
        element->receivesWorker = receives;
        element->SetVisitorCount(visitors);
        return static_cast<towntest::TargetElement*>(town.Map().AddElement(std::move(element), false));
    };
    FakeWorker* worker = AddWorker(town, 2, 0);
    // From tile (0, 0) a squared distance is simply column x column + row x row, for instance 1 +
    // 1 = 2 for the element at (1, 1).
    worker->SetTile(0, 0);
    EXPECT_EQ(town.Map().FindWorkTarget(*worker, kPlan, true), nullptr);
    CMapElement* receiving = add(1, 1, false, true, 0);  // distance 2 + 10000
    EXPECT_EQ(town.Map().FindWorkTarget(*worker, kPlan, true), receiving);
    CMapElement* growing = add(60, 0, true, false, 0);  // distance 3600
    add(2, 2, true, false, 1);                          // visited, takes no worker: skipped
    add(0, 1, false, false, 0);                         // neither: skipped
    EXPECT_EQ(town.Map().FindWorkTarget(*worker, kPlan, true), growing);
    // 60 x 60 is 3600 again. An equal score does not replace the earlier pick, so the result
    // depends on the order of adding.
    CMapElement* tie = add(0, 60, true, false, 0);  // the same distance: the first stays
    EXPECT_NE(tie, nullptr);
    EXPECT_EQ(town.Map().FindWorkTarget(*worker, kPlan, true), growing);
    EXPECT_EQ(town.Map().FindWorkTarget(*worker, MakeEntityTag("HOUS"), true), nullptr);

    // At random: always one of the qualifying elements, each of them sometimes.
    kesto::core::RandomSeedWith(1234);
    // The fixed seed makes the run repeatable. With even odds among three elements, 200 picks miss
    // one of them with practically no chance.
    std::vector<CMapElement*> picked;
    // False drops the ranking by distance, so `receiving` can come up despite its 10000. The two
    // skipped elements stay out here as well.
    for (int i = 0; i < 200; ++i) picked.push_back(town.Map().FindWorkTarget(*worker, kPlan, false));
    for (CMapElement* e : picked) EXPECT_TRUE(e == receiving || e == growing || e == tie);
    for (CMapElement* e : {receiving, growing, tie})
        EXPECT_NE(std::count(picked.begin(), picked.end(), e), 0);
}

}  // namespace
