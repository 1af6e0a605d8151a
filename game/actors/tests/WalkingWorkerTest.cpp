// The walking workers over a real town map: path retries, fades, the home
// and the target changing under them, worker counts; the citizens', dwarfs'
// and fairies' rounds and timings.

#include <gtest/gtest.h>

#include <set>

#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/actors/Residents.h"
#include "game/actors/WalkingWorker.h"
#include "game/actors/tests/WorkerTestSupport.h"
#include "game/core/graphics/SpritePlayer.h"

namespace actorstest {
namespace {

using game::CWalkingWorker;
using game::CWorkerCitizen;
using game::CWorkerDwarf;
using game::CWorkerFairy;

// Type codes for the spots placed on the map. Workers choose targets by them, and the visit lists
// and GetLastTypeCode report them back.
const std::uint32_t kHouse = MakeEntityTag("HOUS");
const std::uint32_t kWork = MakeEntityTag("WORK");
const std::uint32_t kMine = MakeEntityTag("MINE");
const std::uint32_t kPlant = MakeEntityTag("PLAN");
const std::uint32_t kDeco = MakeEntityTag("DECO");

// A worker whose choices the test sets.
class Walker : public CWalkingWorker {
public:
    // Kind, sprite and the other base arguments are fixed; a test varies only the home and whether
    // the worker is counted.
    Walker(game::CGameMap& map, const game::CMapElement* home, bool uncounted)
        : CWalkingWorker(map, home, kCitizen, 1.0f, "walker.bsprite", 120.0f) {
        // An uncounted worker does not touch the visitor count of its target, and it outlives the
        // removal of its home, where a counted one fades away.
        m_uncounted = uncounted;
    }
    game::SpritePlayer* Sprite() const { return GetSpritePlayer(); }
    // Handed out by ChooseTarget whenever the base class asks; null means there is nowhere to go.
    game::CMapElement* next = nullptr;
    int arrivals = 0;
    int resets = 0;

protected:
    game::CMapElement* ChooseTarget() override { return next; }
    void OnReachTarget(game::CMapElement&) override { ++arrivals; }
    // There is no activity to wait for, so whether the worker leaves a target depends on next
    // alone.
    bool CanLeaveTarget() override { return true; }
    void UpdateActivity(int) override {}
    // Always willing, so a refusal from TryCallOut comes from the base class's own checks.
    bool CanBeCalledOut() override { return true; }
    void ResetActivity() override { ++resets; }
};

// The kinds with their decisions open to the test.
class Citizen : public CWorkerCitizen {
public:
    using CWorkerCitizen::CanLeaveTarget;
    using CWorkerCitizen::ChooseTarget;
    using CWorkerCitizen::CWorkerCitizen;
    using CWorkerCitizen::ResetActivity;
};

// Puts workers on the map of WorkersTest and runs time in frames: Run(1, 4999) is one frame of
// 4999 ms, Run(30, 20) is thirty of 20 ms. Tests place spots with an id, add workers that live at
// one of them, and then check state, visitor counts and recorded visits.
class WalkingWorkerTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        PutSprite("walker.bsprite", AnimatedSquare(8, 12, 1));
    }
    // The map owns the worker and the caller gets a plain pointer, which is valid only until the
    // map drops the worker, through RemoveWorker or in an Update after it has finished. The
    // downcast holds because the object was made as a Worker right here.
    template <class Worker, class... Args>
    Worker* Add(Args&&... args) {
        return static_cast<Worker*>(
            m_map->AddWorker(std::make_unique<Worker>(*m_map, std::forward<Args>(args)...)));
    }
    // Updates in frames of 20 ms until the worker stands at its target; false
    // when it does not within a minute.
    bool WalkToArrival(CWalkingWorker& worker) {
        // At most 3000 frames. The loop also ends when the worker stops walking for another
        // reason, such as starting to leave, so the state has to be checked again afterwards.
        for (int t = 0; t < 60000 && worker.GetState() == CWalkingWorker::kWalking; t += 20) Run(1, 20);
        return worker.GetState() == CWalkingWorker::kAtTarget;
    }
};

TEST_F(WalkingWorkerTest, AFailedPathBlocksEveryRequestFor5000Ms) {
    Spot* home = Place(kHouse, 1, 2, 2);
    // This spot lies on the other island, so no path leads to it from the home.
    Spot* far = Place(kWork, 2, TwoIslands::kFarColumn + 3, 4);
    Spot* near = Place(kWork, 3, 9, 9);
    Walker* w = Add<Walker>(home, false);
    EXPECT_FALSE(w->GoTo(far));
    EXPECT_EQ(CWalkingWorker::kRetryMs, w->GetRetryMs());
    Run(1, 4999);
    // The wait belongs to the worker and not to the target: a reachable spot is refused too while
    // it lasts, and a refused request leaves the visitor count alone. The frame of 1 ms below
    // completes 4999 + 1 = 5000.
    EXPECT_FALSE(w->GoTo(near));
    EXPECT_EQ(0, near->GetVisitorCount());
    Run(1, 1);
    EXPECT_TRUE(w->GoTo(near));
    EXPECT_EQ(1, near->GetVisitorCount());
    EXPECT_EQ(CWalkingWorker::kWalking, w->GetState());
}

TEST_F(WalkingWorkerTest, FadesInAndOutInAbout510Ms) {
    struct Case {
        int ms;
        int frames;
        int alpha;
    };
    // Each frame changes alpha by ms / 2 in whole numbers, clamped to 0..255, hence 510 ms for a
    // full fade. Frames of 10 ms give 5 each: 50 make 250, 51 make 255. Frames of 16 ms give 8: 31
    // make 248, and 32 would make 256 but stop at 255. Frames of 1 ms give 0, so even 300 of them
    // change nothing.
    const Case cases[] = {{1, 300, 0},   {2, 100, 100}, {10, 50, 250},
                          {10, 51, 255}, {16, 31, 248}, {16, 32, 255}};
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* target = Place(kWork, 2, 20, 20);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.frames << " x " << c.ms << " ms");
        Walker* w = Add<Walker>(home, false);
        EXPECT_EQ(0, w->GetAlpha());
        ASSERT_TRUE(w->GoTo(target));
        for (int i = 0; i < c.frames; ++i) w->Update(c.ms);
        EXPECT_EQ(c.alpha, w->GetAlpha());
        // Fading out takes the same steps back.
        for (int i = 0; i < 60; ++i) w->Update(10);
        // The 60 frames of 10 ms before this add up to 300, enough to reach 255 from any alpha in
        // the table. The way out thus starts fully opaque, and after 31 frames of 16 ms it stands
        // at 255 - 248 = 7.
        w->ReturnHome();
        for (int i = 0; i < c.frames; ++i) w->Update(c.ms);
        EXPECT_EQ(255 - c.alpha, w->GetAlpha());
        // Each case needs a new worker that starts at alpha 0; w must not be used after this.
        m_map->RemoveWorker(w);
    }
}

TEST_F(WalkingWorkerTest, TheHomeMovedOrRemoved) {
    struct Case {
        const char* what;
        bool remove;
        bool uncounted;
        int state;
        bool visible;
        int homeId;
    };
    // A moved home pulls the worker back inside whether it is counted or not. A removed home sends
    // a counted worker away with its home id kept, while an uncounted one walks on with home id 0,
    // meaning no home.
    const Case cases[] = {
        {"moved", false, false, CWalkingWorker::kAtTarget, false, 1},
        {"moved, uncounted", false, true, CWalkingWorker::kAtTarget, false, 1},
        {"removed", true, false, CWalkingWorker::kLeaving, false, 1},
        {"removed, uncounted", true, true, CWalkingWorker::kWalking, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Spot* home = Place(kHouse, 1, 2, 2);
        Spot* target = Place(kWork, 2, 20, 20);
        Spot* other = Place(kDeco, 3, 5, 15);
        Walker* w = Add<Walker>(home, c.uncounted);
        ASSERT_TRUE(w->GoTo(target));
        // 600 ms bring alpha to 255, which the frame counts of the fade-out below depend on.
        Run(30, 20);
        // An unrelated element changing changes nothing.
        m_map->NotifyWorkers(CWalkingWorker::kElementMoved, other);
        m_map->RemoveElement(other, true);
        EXPECT_EQ(CWalkingWorker::kWalking, w->GetState());
        // Taken while the home is still on the map. A worker whose home has moved has to stand on
        // this tile.
        const std::pair<int, int> door = game::DoorTile(*home);
        if (c.remove) {
            m_map->RemoveElement(home, true);
        } else {
            m_map->NotifyWorkers(CWalkingWorker::kElementMoved, home);
        }
        EXPECT_EQ(c.state, w->GetState());
        EXPECT_EQ(c.visible, w->IsVisible());
        EXPECT_EQ(c.homeId, w->GetHomeId());
        // The visit is given up in the three cases where the worker stops or leaves; in the fourth
        // the worker was never counted, so the target has nothing to lose.
        EXPECT_EQ(0, target->GetVisitorCount());
        if (!c.remove) {
            EXPECT_EQ(door, w->GetColumnAndRow());
            EXPECT_EQ(1, w->resets);
        }
        if (c.remove && !c.uncounted) {
            // The target hears once that the worker on its way is lost. From alpha 255, 50 frames
            // of 10 ms leave 255 - 250 = 5, so the worker is not finished yet; two more take it to
            // 0.
            EXPECT_EQ(1, target->killed);
            Run(50, 10);
            EXPECT_FALSE(w->IsFinished());
            Run(2, 10);
            EXPECT_TRUE(w->IsFinished());
            // The map drops finished workers during its update, so w is gone from here on.
            m_map->Update(10);
            EXPECT_TRUE(m_map->GetWorkers().empty());
        }
        for (const auto& worker : m_map->GetWorkers()) m_map->RemoveWorker(worker.get());
        while (!m_map->GetElements().empty()) m_map->RemoveElement(m_map->GetElements().back().get(), false);
    }
}

TEST_F(WalkingWorkerTest, ArrivalAtARemovedTargetOnlyStops) {
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* target = Place(kWork, 2, 8, 8);
    Walker* w = Add<Walker>(home, false);
    ASSERT_TRUE(w->GoTo(target));
    // Taken off without telling the workers (as a pick-up into the inventory).
    m_map->RemoveElement(target, false);
    // The worker was not told, so it keeps walking and finds out only on arrival. It still ends in
    // kAtTarget, but there is no arrival callback and no type code to remember.
    ASSERT_TRUE(WalkToArrival(*w));
    EXPECT_EQ(0, w->arrivals);
    EXPECT_EQ(0u, w->GetLastTypeCode());
}

TEST_F(WalkingWorkerTest, CountsNeverFallBelowZero) {
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* a = Place(kWork, 2, 8, 8);
    Spot* b = Place(kWork, 3, 12, 8);
    Walker* counted = Add<Walker>(home, false);
    Walker* uncounted = Add<Walker>(home, true);
    ASSERT_TRUE(counted->GoTo(a));
    ASSERT_TRUE(uncounted->GoTo(a));
    EXPECT_EQ(1, a->GetVisitorCount());
    // Sets the count to 0 behind the worker's back. Going to b then releases a, which would give
    // -1 without the lower limit.
    a->SetVisitorCount(0);
    ASSERT_TRUE(counted->GoTo(b));
    EXPECT_EQ(0, a->GetVisitorCount());
    EXPECT_EQ(1, b->GetVisitorCount());
    counted->AbandonTarget();
    // The first call already released b, so the second has no target left to take a visitor from.
    counted->AbandonTarget();
    EXPECT_EQ(0, b->GetVisitorCount());
}

TEST_F(WalkingWorkerTest, ACalledOutWorkerWalksOnAndArrives) {
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* target = Place(kWork, 2, 14, 6);
    Walker* w = Add<Walker>(home, false);
    w->next = target;
    // The worker answers only to the id of its own home, which is 1. Once called it is ready to
    // leave, and a second call is refused.
    EXPECT_FALSE(w->TryCallOut(99));
    m_map->CallOutResident(1);
    EXPECT_TRUE(w->IsReadyToLeave());
    EXPECT_FALSE(w->TryCallOut(1));
    Run(1, 20);
    ASSERT_EQ(CWalkingWorker::kWalking, w->GetState());
    const int direction = w->GetWalker().GetDirection();
    EXPECT_EQ(w->GetLastDirection(), direction);
    // Animation for each walking direction: direction 0 plays animation 2, direction 1 plays 3,
    // direction 2 plays 0 and direction 3 plays 1.
    static const int kOffsets[4] = {2, 3, 0, 1};
    EXPECT_EQ(kOffsets[direction], w->Sprite()->GetAnim());
    // The target was fixed when the walk began, so the worker must arrive even though its choice
    // is now null.
    w->next = nullptr;
    ASSERT_TRUE(WalkToArrival(*w));
    EXPECT_EQ(1, w->arrivals);
    EXPECT_EQ(kWork, w->GetLastTypeCode());
    EXPECT_EQ(game::DoorTile(*target), w->GetColumnAndRow());
}

TEST_F(WalkingWorkerTest, ResidentsByWorkerType) {
    Spot* home = Place(kHouse, 1, 2, 2);
    // Indexed by worker type: 0, 1 and 5 give kind 0, types 2 to 4 give kind 2, and 6 gives kind
    // 6. The loop also tries -1 and 7, the values just outside, which must give no worker.
    const int kinds[] = {0, 0, 2, 2, 2, 0, 6};
    for (int type = -1; type <= 7; ++type) {
        SCOPED_TRACE(type);
        // Emptied in each round, so the size checked below counts only the fairies that registered
        // for this type.
        m_fairies.added.clear();
        std::unique_ptr<CWalkingWorker> w = game::CreateForHome(*m_map, *home, type);
        const bool made = type >= 0 && type <= 6;
        ASSERT_EQ(made, w != nullptr);
        if (!made) continue;
        EXPECT_EQ(kinds[type], w->GetKind());
        EXPECT_EQ(1, w->GetHomeId());
        EXPECT_EQ(game::DoorTile(*home), w->GetColumnAndRow());
        const bool fairy = kinds[type] == game::CWorker::kFairy;
        EXPECT_EQ(fairy ? 1u : 0u, m_fairies.added.size());
    }
}

TEST_F(WalkingWorkerTest, ACitizenAtHomeNeverPicksItsHome) {
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* work = Place(kWork, 2, 10, 10);
    Spot* deco = Place(kDeco, 3, 14, 4);
    Citizen* c = Add<Citizen>(home, "walker.bsprite", true);
    std::map<int, int> atHome;
    std::map<int, int> out;
    for (int i = 0; i < 100; ++i) {
        // Puts the citizen back at home without a target; otherwise the choice would start from
        // the decoration where the previous round left it.
        c->ReleaseTarget();
        c->ResetActivity();
        game::CMapElement* pick = c->ChooseTarget();
        ASSERT_NE(nullptr, pick);
        ++atHome[pick->GetEntity().GetElementId()];
        // Out at the decoration: the home is a candidate like the others.
        ASSERT_TRUE(c->GoTo(deco));
        // The decoration is now the current target and drops out, which leaves the home and the
        // workplace. The activity set by the choice is counted, since the citizen does not walk
        // there.
        c->ChooseTarget();
        if (c->GetActivity() != CWorkerCitizen::kToPathOrDecoration) ++out[c->GetActivity()];
    }
    EXPECT_EQ(0, atHome[1]);
    EXPECT_GT(atHome[2], 0);
    EXPECT_GT(atHome[3], 0);
    // From the decoration: home or the workplace, about half each.
    EXPECT_GT(out[CWorkerCitizen::kGoingHome], 25);
    EXPECT_GT(out[CWorkerCitizen::kToWorkplace], 25);
    (void)work;

    // No candidate but the current target: it stays.
    m_map->RemoveElement(work, true);
    m_map->RemoveElement(deco, true);
    c->ResetActivity();
    // Only the home is left on the map, and the citizen is in it, so there is nothing to choose.
    EXPECT_EQ(nullptr, c->ChooseTarget());
}

TEST_F(WalkingWorkerTest, ACitizenInAHouseShowsFor2000MsAndLeavesFrom7000Ms) {
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* house = Place(kHouse, 2, 12, 4);
    // The finder would pick the home first; a full home is not a candidate.
    home->receives = false;
    Citizen* c = Add<Citizen>(home, "walker.bsprite", true);
    ASSERT_EQ(house, c->ChooseTarget());
    ASSERT_EQ(CWorkerCitizen::kToHouse, c->GetActivity());
    ASSERT_TRUE(c->GoTo(house));
    ASSERT_TRUE(WalkToArrival(*c));
    EXPECT_EQ(CWorkerCitizen::kInHouse, c->GetActivity());
    EXPECT_EQ(std::vector<unsigned>{kHouse}, house->citizenVisits);
    // The time in the house counts from 0 at arrival: 1999 ms still shows the citizen and 1 more
    // hides it. Leaving is measured from the same start: 2000 + 4999 = 6999 is too early, 7000 is
    // enough.
    c->Update(1999);
    EXPECT_TRUE(c->IsVisible());
    c->Update(1);
    EXPECT_FALSE(c->IsVisible());
    EXPECT_EQ(CWorkerCitizen::kLeavingHouse, c->GetActivity());
    c->Update(4999);
    EXPECT_FALSE(c->CanLeaveTarget());
    c->Update(1);
    EXPECT_TRUE(c->CanLeaveTarget());
}

TEST_F(WalkingWorkerTest, ADwarfCarriesFromTheMineHome) {
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* mine = Place(kMine, 2, 12, 10);
    CWorkerDwarf* d = Add<CWorkerDwarf>(home);
    m_map->CallOutResident(1);
    // A dwarf has to rest for 5000 ms before a call is accepted. The early call is not remembered,
    // so it has to be repeated after the wait.
    EXPECT_FALSE(d->IsReadyToLeave());
    Run(1, 5000);
    m_map->CallOutResident(1);
    ASSERT_TRUE(d->IsReadyToLeave());
    Run(1, 20);
    ASSERT_EQ(2, d->GetTargetId());
    ASSERT_TRUE(WalkToArrival(*d));
    EXPECT_EQ(std::vector<unsigned>{kMine}, mine->workerVisits);
    EXPECT_FALSE(d->IsVisible());
    EXPECT_EQ(CWorkerDwarf::kFromMine, d->GetActivity());
    // The stay in the mine lasts longer than 9980 ms; two more frames of 20 ms, 10020 in all, see
    // the dwarf on its way.
    Run(1, 9980);
    EXPECT_EQ(CWalkingWorker::kAtTarget, d->GetState());
    Run(1, 20);
    Run(1, 20);
    EXPECT_EQ(CWalkingWorker::kWalking, d->GetState());
    EXPECT_EQ(10, d->GetAnimBase());
    ASSERT_TRUE(WalkToArrival(*d));
    // The home is told the type code of the place the dwarf comes from, not its own. Arriving
    // there starts a new rest, so the dwarf is not ready until it is called again.
    EXPECT_EQ(std::vector<unsigned>{kMine}, home->workerVisits);
    EXPECT_FALSE(d->IsReadyToLeave());
    EXPECT_EQ(CWorkerDwarf::kResting, d->GetActivity());
}

TEST_F(WalkingWorkerTest, AFairyTendsAPlantUntilItStopsGrowing) {
    Spot* home = Place(kHouse, 1, 2, 2);
    Spot* plant = Place(kPlant, 2, 12, 10);
    CWorkerFairy* f = Add<CWorkerFairy>(home);
    Run(1, 5000);
    m_map->CallOutResident(1);
    Run(1, 20);
    ASSERT_EQ(2, f->GetTargetId());
    EXPECT_EQ(std::vector<std::string>{"out"}, m_fairies.calls);
    ASSERT_TRUE(WalkToArrival(*f));
    EXPECT_EQ(std::vector<unsigned>{kPlant}, plant->workerVisits);
    EXPECT_TRUE(f->IsVisible());
    EXPECT_EQ(8, f->GetAnimBase());
    // Growing holds the fairy here, for 4000 ms in this run. No longer receiving keeps the plant
    // from being chosen again once it is done.
    plant->growing = true;
    plant->receives = false;
    Run(200, 20);
    EXPECT_EQ(CWalkingWorker::kAtTarget, f->GetState());
    // Done growing and no other plant: home.
    plant->growing = false;
    // The fairy may need a while to notice that the growth has ended, so it gets up to 101 frames
    // of 20 ms; the loop stops as soon as it heads home, before it can arrive.
    for (int t = 0; t <= 2000 && f->GetActivity() != CWorkerFairy::kGoingHome; t += 20) Run(1, 20);
    EXPECT_EQ(CWorkerFairy::kGoingHome, f->GetActivity());
    ASSERT_TRUE(WalkToArrival(*f));
    EXPECT_EQ(std::vector<unsigned>{kPlant}, home->workerVisits);
    EXPECT_EQ("home", m_fairies.calls.back());
}

TEST_F(WalkingWorkerTest, AFairyWithNeitherPlantNorHomeGivesUp) {
    Spot* plant = Place(kPlant, 2, 12, 10);
    CWorkerFairy* f = Add<CWorkerFairy>(nullptr);
    Run(1, 5000);
    // A worker without a home has home id 0, so this call reaches it.
    m_map->CallOutResident(0);
    Run(1, 20);
    ASSERT_TRUE(WalkToArrival(*f));
    ASSERT_EQ(CWorkerFairy::kAtPlant, f->GetActivity());
    // Passing true tells the workers. With no other plant and no home to return to, the fairy
    // fades out; 60 frames of 10 ms take off up to 300, more than the 255 needed.
    m_map->RemoveElement(plant, true);
    EXPECT_EQ(CWalkingWorker::kLeaving, f->GetState());
    Run(60, 10);
    EXPECT_TRUE(f->IsFinished());
}

TEST_F(WalkingWorkerTest, ARestingFairyTakesTheLookTheManagerAsksFor) {
    Spot* home = Place(kHouse, 1, 2, 2);
    CWorkerFairy* f = Add<CWorkerFairy>(home);
    EXPECT_EQ(CWorkerFairy::kPlainSprite, f->GetSpriteFile());
    // 1 asks for a blond fairy, -1 for a plain one and 0 for no change. A resting fairy picks the
    // request up at its next update and reports each change once.
    m_fairies.blondToAssign = 1;
    Run(1, 20);
    EXPECT_TRUE(f->IsBlond());
    EXPECT_EQ(CWorkerFairy::kBlondSprite, f->GetSpriteFile());
    EXPECT_TRUE(f->IsLoaded());
    m_fairies.blondToAssign = -1;
    Run(1, 20);
    EXPECT_FALSE(f->IsBlond());
    EXPECT_EQ((std::vector<std::string>{"blond", "normal"}), m_fairies.calls);
    // Only the look the manager sends leaves home.
    m_fairies.blondToAssign = 0;
    // The fairy is plain by now, so although rested and called out it stays at home: the manager
    // wants the next one out to be blond.
    m_fairies.nextBlond = true;
    Run(1, 5000);
    m_map->CallOutResident(1);
    Run(1, 20);
    EXPECT_EQ(CWalkingWorker::kAtTarget, f->GetState());
    // A fairy made while the manager wants blond ones starts blond.
    m_fairies.blondToAssign = 1;
    // The request is read while the fairy is being made, so the look is right before the first
    // update.
    CWorkerFairy* blond = Add<CWorkerFairy>(home);
    EXPECT_TRUE(blond->IsBlond());
}

TEST_F(WalkingWorkerTest, PortraitFramesAreZeroToSeven) {
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) {
        const int frame = CWorkerCitizen::GetRandomPortraitFrame();
        ASSERT_GE(frame, 0);
        ASSERT_LE(frame, 7);
        seen.insert(frame);
    }
    // All eight frames have to turn up. If they are equally likely, the chance that a given one is
    // missing after 200 draws is (7/8)^200, far below one in a million.
    EXPECT_EQ(8u, seen.size());
}

TEST_F(WalkingWorkerTest, CitizenLooksFollowTheirShares) {
    std::map<std::string, int> looks;
    for (int i = 0; i < 2000; ++i) ++looks[CWorkerCitizen::RandomSpriteFile()];
    // Checked before the lookups below, because the subscript of a map adds a missing key and
    // would raise the size.
    EXPECT_EQ(6u, looks.size());
    // 400 of 2000 is a share of 20 percent, and 200 is 10 percent. The tolerances are about 4.5
    // standard deviations wide, 17.9 for the first and 13.4 for the second, so chance alone hardly
    // ever breaks them.
    EXPECT_NEAR(400, looks["population/citizens/citizen_bard_WALK.bsprite"], 80);
    EXPECT_NEAR(200, looks["population/citizens/citizen_rapunzel_walk.bsprite"], 60);
}

}  // namespace
}  // namespace actorstest
