// The scroll area and its wheel on a list of ten cells 100 pixels apart in a
// 300-pixel viewport: taps and drags, the wheel's detents and sounds, flings
// that settle, glides, alignment of short lists and the per-frame step cap.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "game/gui/GUIScrollArea.h"
#include "game/gui/ScrollWheel.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using game::GUIScrollArea;
using Point = GUIScrollArea::Point;

// Drives GUIScrollArea with touches and time steps, and checks both the area and the wheel inside
// it. Finger movement becomes wheel movement; the wheel keeps a whole position and a fraction, and
// the area turns the two into a pixel offset. Positions fall as the list moves on, so item 3 at
// the top is position -3, and a fraction of 0.5 is rest on an item's centre. The last two tests
// use a wheel alone, without the fixture.
constexpr int kStep = 17;

// Owns the area and the records its callbacks write to. MakeList does not reset clicks, stops or
// starts, so a test that builds several lists clears what it compares.
class ScrollAreaTest : public guitest::WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        m_files->files[kesto::String("sounds/sfx_ui_shop_wheel_scroll.mpc")] = {1, 2, 3};
    }
    // A vertical list of `count` cells `pitch` apart in a viewport of
    // `viewCells` pitches at (100, 50).
    GUIScrollArea& MakeList(int count, int pitch = 100, int viewCells = 3, int alignment = 0) {
        const std::string cell =
            R"(, "type": "box", "x": 100, "width": 200, "height": )" + std::to_string(pitch);
        // Element 0 is the viewport, 1 the first cell and 2 the second, one pitch further down: by
        // default a box of 200 x 300 at y 50 and cells at y 50 and 150. Setup gets the three
        // indices in this order.
        m_layout = Add(R"({"elements": [{"type": "box", "x": 100, "y": 50, "width": 200, "height": )" +
                       std::to_string(viewCells * pitch) + R"(}, {"y": 50)" + cell + R"(}, {"y": )" +
                       std::to_string(50 + pitch) + cell + "}]}");
        m_area = std::make_unique<GUIScrollArea>(&Layout(m_layout), 1.0f, 215.0f);
        m_area->Setup(true, alignment, count, m_layout, 0, 1, 2, false);
        m_area->SetOnItemClicked([this](int item, Point) { clicks.push_back(item); });
        m_area->SetOnScrollStart([this] { ++starts; });
        m_area->SetOnScrollStopped([this](int position) { stops.push_back(position); });
        return *m_area;
    }
    // Updates until the list stops (at most `limit` steps); the steps run.
    int Settle(int limit = 3000) {
        // Only a new report ends the loop, not a stop recorded earlier. A list that never stops
        // makes this return limit.
        const std::size_t before = stops.size();
        int steps = 0;
        while (stops.size() == before && steps < limit) {
            m_area->Update(kStep);
            ++steps;
        }
        return steps;
    }

    int m_layout = -1;
    std::unique_ptr<GUIScrollArea> m_area;
    std::vector<int> clicks;
    std::vector<int> stops;
    int starts = 0;
};

TEST_F(ScrollAreaTest, AMoveUnderEightPixelsIsATapAndFromEightAScroll) {
    // The distance counts in both directions together: (5, -5) is about 7.07 pixels and stays a
    // tap, (6, -6) is about 8.49 and scrolls. Exactly 8 already scrolls.
    const struct {
        float dx, dy;
        bool click;
    } cases[] = {{0, 0, true}, {0, -7, true}, {5, -5, true}, {0, -8, false}, {6, -6, false}, {-8, 0, false}};
    for (const auto& c : cases) {
        GUIScrollArea& area = MakeList(10);
        clicks.clear();
        starts = 0;
        ASSERT_EQ(area.OnTouchPress(0, Point(150, 200)), &area);
        area.OnTouchDrag(0, Point(150 + c.dx, 200 + c.dy));
        area.OnTouchRelease(0, Point(150 + c.dx, 200 + c.dy));
        EXPECT_EQ(clicks, c.click ? std::vector<int>{1} : std::vector<int>{}) << c.dx << "," << c.dy;
        EXPECT_EQ(starts, c.click ? 0 : 1) << c.dx << "," << c.dy;
    }
    // Outside the viewport nothing is taken.
    EXPECT_EQ(MakeList(10).OnTouchPress(0, Point(99, 200)), nullptr);
    // Before its set-up the area takes no touch.
    GUIScrollArea unset(&Layout(m_layout), 1.0f, 215.0f);
    EXPECT_EQ(unset.OnTouchPress(0, Point(150, 200)), nullptr);
}

TEST_F(ScrollAreaTest, A215PixelDragIsOneItemAndOneSoundWhateverThePitch) {
    for (int pitch : {100, 60}) {
        GUIScrollArea& area = MakeList(10, pitch);
        const int sounds = m_sound.started;
        area.OnTouchPress(0, Point(150, 100));
        // One item costs 215 pixels, the last constructor argument, and not one pitch. The finger
        // ends at y -115, outside the viewport, and the drag still counts.
        area.OnTouchDrag(0, Point(150, 100 - 215));
        EXPECT_EQ(area.GetWheel().GetPosition(), -1) << pitch;
        EXPECT_NEAR(area.GetWheel().GetFraction(), 0.5f, 1e-5f) << pitch;
        EXPECT_EQ(m_sound.started - sounds, 1) << pitch;
        // Half an item more passes no item.
        area.OnTouchDrag(0, Point(150, 100 - 215 - 100));
        // 100 / 215 is about 0.465, which takes the fraction from 0.5 to 0.965. Below 1 the
        // position stays -1, so no further sound starts.
        EXPECT_EQ(m_sound.started - sounds, 1) << pitch;
        area.Update(kStep);  // held: the wheel stays where the finger put it
        // About -146.5 at pitch 100 and -87.9 at pitch 60: the position and the part of the
        // fraction past 0.5, times the pitch.
        EXPECT_NEAR(area.GetOffset(), -static_cast<float>(pitch) * (1.0f + 100.0f / 215.0f), 0.01f) << pitch;
    }
}

TEST_F(ScrollAreaTest, AFlingPassesItemsWithASoundEachAndSettlesOnAnItemCentre) {
    GUIScrollArea& area = MakeList(30);
    const int sounds = m_sound.started;
    float y = 340;
    area.OnTouchPress(0, Point(150, y));
    // Four drags of 60 pixels make 240, or about 1.12 items, so the drag by itself passes just
    // one.
    for (int i = 0; i < 4; ++i) {
        y -= 60;
        area.OnTouchDrag(0, Point(150, y));
        area.Update(kStep);
    }
    area.OnTouchRelease(0, Point(150, y));
    EXPECT_TRUE(clicks.empty());
    const int steps = Settle();
    ASSERT_EQ(stops.size(), 1u) << steps << " steps";
    const int position = area.GetWheel().GetPosition();
    EXPECT_EQ(stops[0], position);
    EXPECT_LT(position, -2);  // it ran on past the drag's one item
    EXPECT_GE(position, -27);
    EXPECT_FLOAT_EQ(area.GetWheel().GetFraction(), 0.5f);
    EXPECT_FLOAT_EQ(area.GetWheel().GetVelocity(), 0.0f);
    EXPECT_FLOAT_EQ(area.GetOffset(), 100.0f * static_cast<float>(position));
    // One sound per detent call: never more sounds than items passed.
    EXPECT_GE(m_sound.started - sounds, 1);
    EXPECT_LE(m_sound.started - sounds, -position);
    // At rest it stays at rest and does not report again.
    for (int i = 0; i < 100; ++i) area.Update(kStep);
    EXPECT_EQ(stops.size(), 1u);
    EXPECT_EQ(area.GetWheel().GetPosition(), position);
}

TEST_F(ScrollAreaTest, AGlideStartsAtTheSpeedOfItsDistanceAndRestsOnTheItem) {
    // The speed has the opposite sign to the item, because a rising fraction lowers the position.
    // It grows over one, two and three items and is the same for six as for three. A glide to the
    // item already there has no speed but still counts as settling.
    const struct {
        int item;
        float speed;
    } cases[] = {{0, 0.0f},    {-1, 0.009f}, {-2, 0.0125f}, {-3, 0.017f},
                 {-6, 0.017f}, {1, -0.009f}, {2, -0.0125f}};
    for (const auto& c : cases) {
        GUIScrollArea& area = MakeList(10);
        // Room on both sides of position 0.
        area.SetScrollRange(4, 3);
        area.ScrollToItem(0);
        area.GlideToItem(c.item);
        EXPECT_FLOAT_EQ(area.GetWheel().GetVelocity(), c.speed) << c.item;
        EXPECT_TRUE(area.IsSettling()) << c.item;
    }
    GUIScrollArea& area = MakeList(10);
    // The lists above were never updated and so reported no stop, which is why exactly one entry
    // is expected here.
    area.GlideToItem(-2);
    Settle();
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0], -2);
}

TEST_F(ScrollAreaTest, AShortListKeepsItsAlignmentAndDoesNotScroll) {
    // Three cells of 100 in a viewport of 500 leave 200 pixels over; alignment 0 puts none of it
    // before the cells, 1 half and 2 all.
    const struct {
        int alignment;
        float offset;
    } cases[] = {{0, 0.0f}, {1, 100.0f}, {2, 200.0f}};
    for (const auto& c : cases) {
        GUIScrollArea& area = MakeList(3, 100, 5, c.alignment);
        EXPECT_FLOAT_EQ(area.GetOffset(), c.offset) << c.alignment;
        EXPECT_EQ(area.GetWheel().GetMinimum(), 0);
        EXPECT_EQ(area.GetWheel().GetMaximum(), 0);
        area.OnTouchPress(0, Point(150, 60 + c.offset));
        area.OnTouchDrag(0, Point(150, 60 + c.offset - 300));
        area.OnTouchRelease(0, Point(150, 60 + c.offset - 300));
        for (int i = 0; i < 50; ++i) area.Update(kStep);
        EXPECT_FLOAT_EQ(area.GetOffset(), c.offset) << c.alignment;
        EXPECT_EQ(area.GetWheel().GetPosition(), 0) << c.alignment;
        // The cells sit at the aligned place: the first one is clicked there.
        clicks.clear();
        area.OnTouchPress(0, Point(150, 60 + c.offset));
        area.OnTouchRelease(0, Point(150, 60 + c.offset));
        EXPECT_EQ(clicks, std::vector<int>{0}) << c.alignment;
    }
}

TEST_F(ScrollAreaTest, ACancelClicksWhereTheFingerWasAndATapStopsOnce) {
    GUIScrollArea& area = MakeList(10);
    // (280 - 50) / 100 is 2.3, so the finger is on item 2, and the drag of about 2.8 pixels leaves
    // it there.
    area.OnTouchPress(0, Point(150, 280));
    area.OnTouchDrag(0, Point(152, 282));  // under the drag threshold
    area.OnTouchCancel(0);
    EXPECT_EQ(clicks, std::vector<int>{2});
    area.Update(kStep);
    EXPECT_EQ(stops, std::vector<int>{0});
    area.Update(kStep);
    EXPECT_EQ(stops, std::vector<int>{0});
}

TEST_F(ScrollAreaTest, StepsStayInsideTheRange) {
    GUIScrollArea& area = MakeList(10);
    EXPECT_FALSE(area.CanStep(0));
    EXPECT_TRUE(area.CanStep(1));
    // Five steps more than the range holds; the surplus ones change nothing and the position stops
    // at -(10 - 3).
    for (int i = 0; i < 12; ++i) area.Step(true);
    EXPECT_EQ(area.GetCurrentItem(), -7);  // three of ten cells stay in view
    EXPECT_TRUE(area.CanStep(0));
    EXPECT_FALSE(area.CanStep(1));
    area.Step(false);
    EXPECT_EQ(area.GetCurrentItem(), -6);
    area.ScrollToItem(5);
    EXPECT_EQ(area.GetCurrentItem(), 0);
    EXPECT_EQ(area.GetVisibleItemCount(), 3);
    area.SetScrollRange(2, 3);
    area.ScrollToItem(5);
    EXPECT_EQ(area.GetCurrentItem(), 2);
}

TEST(ScrollWheel, ALongFrameRunsAtMostTheCappedSteps) {
    game::CScrollWheel capped, reference;
    for (game::CScrollWheel* wheel : {&capped, &reference}) {
        wheel->SetSoundOn(false);
        // The wide range matters: in a short one both wheels could run against the same end and
        // agree whatever the cap.
        wheel->SetRange(-1000, 0);
        wheel->SetPosition(0);
        wheel->SetVelocity(0.011f);
    }
    capped.Simulate(1'000'000);
    reference.Simulate(game::CScrollWheel::kMaxStepsPerCall);
    EXPECT_EQ(capped.GetPosition(), reference.GetPosition());
    EXPECT_FLOAT_EQ(capped.GetFraction(), reference.GetFraction());
    EXPECT_FLOAT_EQ(capped.GetVelocity(), reference.GetVelocity());
    // Rules out that the two agree only because neither moved.
    EXPECT_LT(capped.GetPosition(), 0);
    // A held wheel does not move by itself.
    game::CScrollWheel held;
    held.SetVelocity(0.011f);
    held.SetHeld(true);
    held.Simulate(100);
    EXPECT_FLOAT_EQ(held.GetFraction(), 0.5f);
}

TEST(ScrollWheel, TheFractionCarriesIntoItemsInsideTheRange) {
    // A wheel starts at fraction 0.5, and each whole 1 reached takes one off the position: 0.5 +
    // 2.6 = 3.1 gives -3 and 0.1. At the ends the fraction is held instead: 0.5 - 0.7 stops at 0.0
    // on position 0, and 0.5 + 9.0 stops at 1.0 on position -4.
    const struct {
        float nudge;
        int position;
        float fraction;
    } cases[] = {{0.4f, 0, 0.9f}, {0.7f, -1, 0.2f}, {2.6f, -3, 0.1f}, {-0.7f, 0, 0.0f}, {9.0f, -4, 1.0f}};
    for (const auto& c : cases) {
        game::CScrollWheel wheel;
        wheel.SetSoundOn(false);
        wheel.SetRange(-4, 0);
        wheel.SetPosition(0);
        wheel.Nudge(c.nudge);
        EXPECT_EQ(wheel.GetPosition(), c.position) << c.nudge;
        EXPECT_NEAR(wheel.GetFraction(), c.fraction, 1e-5f) << c.nudge;
    }
}

}  // namespace
