// Buildings built in steps: taps, the build effect, the finishing rewards,
// the quest event and the save.

#include <gtest/gtest.h>

#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/map/tests/MapTestSupport.h"
#include "game/map/tests/TownTestSupport.h"

namespace {

using game::CConstructable;
using game::IFlyingIconManager;
using towntest::Icon;
using towntest::TownFixture;

constexpr std::uint32_t kHous = MakeEntityTag("HOUS");

// The cast yields null when the fixture places something that is not a CConstructable, so callers
// check the pointer before they use it. The house always stands at (4, 4) and is placed as a first
// placement, which leaves it at step 0.
CConstructable* PlaceHouse(TownFixture& town, int templateId) {
    return dynamic_cast<CConstructable*>(town.Place(kHous, templateId, 4, 4, 0, true));
}

// One construction tap played out: the press, the action point at 1000 ms
// and the end at 3000 ms.
void ConstructableTap(CConstructable& house) {
    // A failed ASSERT returns from this helper alone and the calling test goes on, so a refused
    // tap shows up there as a wrong step count as well.
    ASSERT_TRUE(house.CanBeClicked());
    house.OnClick();
    EXPECT_EQ(house.GetBuildEffectTimeLeft(), CConstructable::kBuildEffectMs);
    house.Update(1000);
    EXPECT_FALSE(house.CanBeClicked()) << "a tap during the build effect is refused";
    // 1000 + 1999 stops one millisecond short of the end, which proves that the refusal lasts for
    // the whole effect. The final Update(1) crosses the end, and the caller then checks that a
    // further tap is possible.
    house.Update(1999);
    EXPECT_FALSE(house.CanBeClicked());
    house.Update(1);
}

TEST(ConstructableTest, EachTapBuildsOneStepAndTheLastPaysAndSaves) {
    for (int clicks : {1, 3}) {
        SCOPED_TRACE(clicks);
        // A new fixture for each pass, because the icons, saves and quest events it records are
        // compared as totals from zero.
        TownFixture town;
        CConstructable* house = PlaceHouse(town, clicks == 1 ? towntest::kQuickHouse : towntest::kHouse);
        ASSERT_NE(house, nullptr);
        ASSERT_EQ(house->GetBuildClicks(), clicks);
        EXPECT_EQ(house->GetStatusIconAnimation(), CConstructable::kStatusUnderConstruction);
        const int templateId = house->GetTemplateId();
        for (int step = 1; step <= clicks; ++step) {
            // The index of the first icon this tap adds. The click's own experience must come
            // first, ahead of the finishing rewards that the last tap adds in the same go.
            const std::size_t iconsBefore = town.icons.icons.size();
            ConstructableTap(*house);
            EXPECT_EQ(house->GetConstructionStep(), step);
            ASSERT_GT(town.icons.icons.size(), iconsBefore);
            const Icon& click = town.icons.icons[iconsBefore];
            EXPECT_EQ(click.amount, 1);
            EXPECT_EQ(click.kind, IFlyingIconManager::kExperience);
            // Steps before the last give the one click icon and nothing else: no save and no quest
            // event. The last tap adds the finishing icons too, so the exact count is left to the
            // checks after the loop.
            if (step < clicks) {
                EXPECT_EQ(town.icons.icons.size(), iconsBefore + 1);
                EXPECT_TRUE(house->IsInConstruction());
                EXPECT_EQ(town.host.saves, 0);
                EXPECT_TRUE(town.quests.events.empty());
                EXPECT_TRUE(house->CanBeClicked()) << "the effect is over";
            }
        }
        EXPECT_FALSE(house->IsInConstruction());
        EXPECT_TRUE(house->IsProductionAnimationRunning());
        // The click's experience, then 5 + 4 + 4 experience and 3 x 25 coins.
        const std::vector<Icon>& icons = town.icons.icons;
        ASSERT_EQ(icons.size(), static_cast<std::size_t>(clicks) + 6);
        // The click icons fill indices 0 to clicks - 1, so the finishing rewards start at index
        // clicks. With 3 clicks there are 9 icons: 0 to 2 from the taps and 3 to 8 from the
        // finish.
        const int finish = clicks;
        // Pairs of amount and icon kind, in the order in which the rewards must appear.
        const int expected[][2] = {{5, 5}, {4, 5}, {4, 5}, {25, 0}, {25, 0}, {25, 0}};
        for (int i = 0; i < 6; ++i) {
            EXPECT_EQ(icons[finish + i].amount, expected[i][0]) << i;
            EXPECT_EQ(icons[finish + i].kind, expected[i][1]) << i;
            EXPECT_FALSE(icons[finish + i].progressCounter) << i;
        }
        // 13 is the finishing 5 + 4 + 4, and each tap adds 1: the one-step house gives 14 and the
        // three-step house 16. The coins do not depend on the number of taps.
        EXPECT_EQ(town.icons.Total(IFlyingIconManager::kExperience), clicks + 13);
        EXPECT_EQ(town.icons.Total(IFlyingIconManager::kCoins), 75);
        // One event for the whole construction, however many taps it took. The same holds for the
        // save below.
        EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{10, templateId, 1}}));
        EXPECT_EQ(town.host.saves, 1);
        EXPECT_EQ(town.effects.particles, (std::vector<std::string>{"PS007 Fireworks"}));
        // Tracking follows the build steps and not the finish: one entry per tap.
        EXPECT_EQ(town.host.tracked.size(), static_cast<std::size_t>(clicks));
        EXPECT_EQ(town.host.tracked[0], (std::pair<int, int>{13055, 13521}));
    }
}

TEST(ConstructableTest, FinishingAllStepsAtOnce) {
    TownFixture town;
    CConstructable* house = PlaceHouse(town, towntest::kHouse);
    ASSERT_NE(house, nullptr);
    // Goes from step 0 to step 3 without any tap. The finishing rewards, the event and the save
    // are the same as after tapping, but the experience stays at 13 instead of 16 because no click
    // reward is paid, and the particle effect is a different one.
    house->OnConstructionFinished(true);
    EXPECT_EQ(house->GetConstructionStep(), 3);
    EXPECT_FALSE(house->IsInConstruction());
    EXPECT_EQ(town.effects.particles, (std::vector<std::string>{"PS009 Potion01"}));
    EXPECT_EQ(town.quests.events, (std::vector<towntest::QuestEvent>{{10, towntest::kHouse, 1}}));
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kExperience), 13);
    EXPECT_EQ(town.icons.Total(IFlyingIconManager::kCoins), 75);
    EXPECT_EQ(town.host.saves, 1);
}

TEST(ConstructableTest, FriendsTownTapDoesNothing) {
    TownFixture town;
    CConstructable* house = PlaceHouse(town, towntest::kHouse);
    ASSERT_NE(house, nullptr);
    // The visit is set after the placement, so the house itself is an ordinary one and only the
    // tap is affected.
    town.visit.Set(1);
    house->OnClick();
    house->Update(3000);
    EXPECT_EQ(house->GetConstructionStep(), 0);
    // The tap did not start the effect, so the timer ran down from 0. Update subtracts without
    // stopping at zero, which is why an idle house shows a negative time left.
    EXPECT_EQ(house->GetBuildEffectTimeLeft(), -3000);
    EXPECT_TRUE(town.icons.icons.empty());
    // The static_cast is unchecked and relies on the fixture creating its houses as StepHouse. The
    // empty list shows that the ignored tap recorded no stage.
    EXPECT_TRUE(static_cast<towntest::StepHouse*>(house)->stages.empty());
}

TEST(ConstructableTest, BuildStepNeedsAPendingClick) {
    TownFixture town;
    CConstructable* house = PlaceHouse(town, towntest::kHouse);
    ASSERT_NE(house, nullptr);
    // With the pending click cleared, DoBuildStep must return false and leave both the step and
    // the tracking untouched.
    house->pendingClickState = 0;
    EXPECT_FALSE(house->DoBuildStep());
    EXPECT_EQ(house->GetConstructionStep(), 0);
    EXPECT_TRUE(town.host.tracked.empty());
}

TEST(ConstructableTest, TutorialFirstTapCarriesTheProgressCounter) {
    TownFixture town;
    // Set before the reward is given, since the reward for the tap at step 4 is what moves the
    // tutorial on to step 5.
    town.player.tutorialStep = 4;
    CConstructable* house = PlaceHouse(town, towntest::kHouse);
    ASSERT_NE(house, nullptr);
    // Called directly, without a tap or the build effect, so the single icon below can come from
    // the click reward alone.
    house->GiveBuildClickReward(house->GetPosition());
    EXPECT_EQ(town.player.tutorialStep, 5);
    EXPECT_EQ(town.host.tutorials, 1);
    ASSERT_EQ(town.icons.icons.size(), 1u);
    EXPECT_TRUE(town.icons.icons[0].progressCounter);
}

TEST(ConstructableTest, PlacingHidesTheStatusUnlessTheMoveToolRuns) {
    TownFixture town;
    CConstructable* house = PlaceHouse(town, towntest::kHouse);
    ASSERT_NE(house, nullptr);
    // The icon must be visible to begin with, or the check under the move tool would prove
    // nothing.
    ASSERT_TRUE(house->IsStatusIconShown());
    CConstructable::SetMoveToolActive(true);
    house->SetPlacementMode(true);
    EXPECT_TRUE(house->IsStatusIconShown());
    // The flag is static and so shared by all houses. It has to be back at false before the test
    // ends, and since there is no ASSERT between the two calls this line is always reached.
    CConstructable::SetMoveToolActive(false);
    house->SetPlacementMode(true);
    EXPECT_FALSE(house->IsStatusIconShown());
    house->SetPlacementMode(false);
    EXPECT_FALSE(house->IsSiteShown()) << "no site sprite was loaded";
}

TEST(ConstructableTest, BuildEffectFadesInAndOut) {
    struct Case {
        int timeLeft;
        int alpha;
    };
    // The time left counts down, so 3000 is the start of the effect. Alpha rises over the first
    // 400 ms, stays at 255 and falls over the last 400. At 200 left it is 255 * 200 / 400 = 127.5,
    // cut to 127; at 2800 left, 200 ms have passed, which gives 127 again.
    const Case cases[] = {{0, 0},      {200, 127},  {399, 254},  {400, 255},
                          {1000, 255}, {2600, 255}, {2800, 127}, {3000, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(CConstructable::BuildEffectAlpha(c.timeLeft), c.alpha) << c.timeLeft;
}

TEST(ConstructableTest, SiteAnimationFromWidthAndStep) {
    struct Case {
        int width;
        int step;
        int animations;
        int first;
    };
    // The results fit a base plus the step. The base is 7 for each tile of width above 4, held to
    // animations - 7 and never below 0. Width 6 with 10 animations wants 14 but gets 3, so step 2
    // gives 5. The step itself is not limited: width 4 at step 9 gives 9 even with 7 animations.
    const Case cases[] = {{4, 0, 30, 0},
                          {5, 0, 30, 7},
                          {5, 2, 30, 9},
                          {6, 0, 10, 3},
                          {6, 2, 10, 5},
                          // a small house (2 wide, 2 steps) and a 3-wide shop (5 steps) at each of
                          // their steps: the site's stages in turn, as the taps advance them
                          {2, 0, 30, 0},
                          {2, 1, 30, 1},
                          {3, 0, 30, 0},
                          {3, 2, 30, 2},
                          {3, 4, 30, 4},
                          {2, 1, 3, 1},
                          {3, 2, 3, 2},
                          // the wonder (4 wide, 10 steps) at its first, middle and last steps
                          {4, 3, 30, 3},
                          {4, 9, 30, 9},
                          {4, 9, 7, 9}};
    for (const Case& c : cases) {
        EXPECT_EQ(CConstructable::SiteAnimation(c.width, c.step, c.animations), c.first)
            << c.width << " wide, step " << c.step;
    }
}

// Frames 0..2: 2, 3 and 1 figure places (1 x 1 or smaller) among wider
// rectangles; animation k shows frame k (frame 2 for animations 2 to 9).
const char* const kSite = R"({
  "modules": [{"x": 0, "y": 0, "width": 8, "height": 8}],
  "frameModules": [{"module": 0, "x": 0, "y": 0}],
  "frameRects": [{"x": 1, "y": 1, "width": 1, "height": 1}, {"x": 2, "y": 2, "width": 0, "height": 0},
                 {"x": 0, "y": 0, "width": 5, "height": 1},
                 {"x": 3, "y": 3, "width": 1, "height": 1}, {"x": 4, "y": 4, "width": 1, "height": 0},
                 {"x": 5, "y": 5, "width": 0, "height": 1},
                 {"x": 6, "y": 6, "width": 1, "height": 1}, {"x": 0, "y": 0, "width": 2, "height": 2}],
  "frames": [{"count": 1, "first": 0, "rects": 3}, {"count": 1, "first": 0, "rects": 3},
             {"count": 1, "first": 0, "rects": 2}],
  "animationFrames": [{"frame": 0, "time": 1}, {"frame": 1, "time": 1}, {"frame": 2, "time": 1}],
  "animations": [{"count": 1, "first": 0}, {"count": 1, "first": 1}, {"count": 1, "first": 2},
                 {"count": 1, "first": 2}, {"count": 1, "first": 2}, {"count": 1, "first": 2},
                 {"count": 1, "first": 2}, {"count": 1, "first": 2}, {"count": 1, "first": 2},
                 {"count": 1, "first": 2}]
})";

TEST(ConstructableTest, FiguresAreTheMostPlacesInOneFrameOfTheSevenAnimations) {
    // Parsed from the JSON above; the null check matters because the sprite is dereferenced for
    // each case.
    const std::unique_ptr<maptest::TableSprite> site = maptest::MakeSprite(kSite);
    ASSERT_NE(site, nullptr);
    struct Case {
        int first;
        int figures;
    };
    // Animations 0..6 see frames 0, 1, 2; from 2 on only frame 2; 10 and
    // beyond are past the sprite.
    const Case cases[] = {{0, 3}, {1, 3}, {2, 1}, {9, 1}, {10, 0}, {-3, 3}};
    // The result is the largest count in a single frame, not a sum: from 0 the frames hold 2, 3
    // and 1 places, which gives 3. Indices outside the sprite are passed over at both ends. From
    // -3 the seven animations are -3 to 3, and animation 1 still supplies the 3; from 9 only
    // animation 9 exists.
    for (const Case& c : cases) {
        EXPECT_EQ(CConstructable::CountFigurePlaces(*site, c.first), c.figures) << c.first;
    }
}

TEST(ConstructableTest, BaseSpriteAnimationFromTheWidth) {
    struct Case {
        int width;
        int animations;
        int expected;
    };
    // Width 4 and below gives 6, and a width of 5 gives 7 more, 13. The result is held to the last
    // animation, so 13 becomes 9 in a sprite with 10. A sprite without animations gives -1, which
    // is not a usable index.
    const Case cases[] = {{1, 40, 6}, {3, 40, 6}, {4, 40, 6}, {5, 40, 13}, {5, 10, 9}, {2, 0, -1}};
    for (const Case& c : cases) {
        EXPECT_EQ(game::CMapElement::BaseAnimation(c.width, c.animations), c.expected) << c.width;
    }
}

}  // namespace
