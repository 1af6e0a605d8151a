// The progress bar over a small sprite (left cap 4, middle 10 and right cap
// 6 pixels wide, a mark and an end marker): easing, fading, where each piece
// goes, the type-4 right cap, "2048" art and a bar without a maximum. Pieces
// are recorded as the bar places them.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "game/core/graphics/SpritePlayer.h"
#include "game/core/graphics/testing/GraphicsTestSupport.h"
#include "game/gui/ElementProgressBar.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/ProgressBar.h"

namespace {

using game::CProgressBar;

// Frames 0-4: left cap 4 x 10, middle 10 x 10, right cap 6 x 12, mark 2 x 2,
// end marker 3 x 3. Animations 0-2 (background) and 3-5 (fill) show frames
// 0, 1 and 2.
const char* const kBarSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 4, "height": 10}, {"x": 4, "y": 0, "width": 10, "height": 10},
              {"x": 14, "y": 0, "width": 6, "height": 12}, {"x": 20, "y": 0, "width": 2, "height": 2},
              {"x": 22, "y": 0, "width": 3, "height": 3}],
  "frameModules": [{"module": 0}, {"module": 1}, {"module": 2}, {"module": 3}, {"module": 4}],
  "frames": [{"count": 1}, {"count": 1}, {"count": 1}, {"count": 1}, {"count": 1}],
  "animationFrames": [{"frame": 0, "time": 1}, {"frame": 1, "time": 1}, {"frame": 2, "time": 1}],
  "animations": [{"count": 1, "first": 0}, {"count": 1, "first": 1}, {"count": 1, "first": 2},
                 {"count": 1, "first": 0}, {"count": 1, "first": 1}, {"count": 1, "first": 2}]
})";

// The first six values equal the indexes that GetPiece() takes, so PaintPiece can use its loop
// index as the piece id. The mark and end marker start at 10, outside that range, because they are
// told apart by frame instead.
enum { kBackLeft, kBackMiddle, kBackRight, kFillLeft, kFillMiddle, kFillRight, kMark = 10, kEndMarker = 11 };

// The override copies the player's state and does not call the base, so what a test sees is the
// placement at the moment of painting, even if the bar moves the same player again afterwards.
class RecordingBar : public CProgressBar {
public:
    using CProgressBar::CProgressBar;
    struct Paint {
        int piece;
        float x, y, scaleX, scaleY;
        std::uint32_t colour;
    };
    std::vector<Paint> paints;
    // Gives the first paint of a piece, so with several marks it finds just the first. The pointer
    // goes into the vector and is invalid once paints grows or is cleared. Null means the piece
    // was not painted, which the cap checks rely on.
    const Paint* Find(int piece) const {
        for (const Paint& p : paints) {
            if (p.piece == piece) return &p;
        }
        return nullptr;
    }
    std::vector<int> Order() const {
        std::vector<int> order;
        for (const Paint& p : paints) order.push_back(p.piece);
        return order;
    }

protected:
    void PaintPiece(game::SpritePlayer& player) override {
        // A starting guess by frame: frame 3 is the mark and anything else counts as the end
        // marker. The loop then overwrites it if the player is one of the six bar pieces, so a
        // test with marks has to set markFrame to 3.
        int piece = player.GetFrame() == 3 ? kMark : kEndMarker;
        for (int i = 0; i < 6; ++i) {
            // Compared by address, since background and fill pieces show the same frames 0 to 2
            // and could not be told apart by frame.
            if (GetPiece(i) == &player) piece = i;
        }
        paints.push_back({piece, player.x, player.y, player.scaleX, player.scaleY, player.color});
    }
};

class ProgressBarTest : public gametest::GraphicsTest {
protected:
    void SetUp() override {
        GraphicsTest::SetUp();
        game::LayoutScreen::ResetForTests();
        PutSprite("bar.bsprite", kBarSprite);
        // The same sprite under a second name, so a different result for the 2048 bar can come
        // only from its file name.
        PutSprite("bar_2048.bsprite", kBarSprite);
        PutSolidTexture("bar.tga", 32, {255, 255, 255, 255});
        PutSolidTexture("bar_2048.tga", 32, {255, 255, 255, 255});
    }
    // Length and maximum are both 100, so one unit of value is one pixel of fill and expected
    // positions can be read straight from the value. Each animation given is the first of three in
    // a row: left, middle, right.
    static CProgressBar::Options Bar() {
        CProgressBar::Options o;
        o.file = "bar.bsprite";
        o.backgroundAnimation = 0;
        o.fillAnimation = 3;
        o.length = 100.0f;
        o.maximum = 100.0f;
        return o;
    }
    // Loaded, shown, at (10, 20).
    static void Show(CProgressBar& bar) {
        bar.Load();
        bar.StopFadeOut();
        // The position is rounded to whole pixels: 10.4 becomes 10 and 19.6 becomes 20, and the
        // expected coordinates in the tests start from there.
        bar.SetPosition(10.4f, 19.6f);
    }
};

TEST_F(ProgressBarTest, TheShownValueHalvesItsDistanceEveryPeriodAndSnaps) {
    RecordingBar bar(Bar());
    bar.SetTarget(50.0f);
    EXPECT_FLOAT_EQ(bar.GetDisplayedValue(), 0.0f);
    const float unit = 100.0f / 65536.0f;
    // From 0 towards 50 each 100 ms update covers half of what is left: 25, then 12.5, 6.25 and
    // 3.125 more. The tolerance is 1/65536 of the maximum, about 0.0015.
    for (float expected : {25.0f, 37.5f, 43.75f, 46.875f}) {
        bar.Update(100);
        EXPECT_NEAR(bar.GetDisplayedValue(), expected, unit) << expected;
    }
    // The 3.125 still missing, halved twenty more times, is about 0.000003, so the value has to
    // compare equal to the target by now.
    for (int i = 0; i < 20; ++i) bar.Update(100);
    EXPECT_FLOAT_EQ(bar.GetDisplayedValue(), 50.0f);
    // Going down the same way.
    bar.SetTarget(10.0f);
    // The distance from 50 down to 10 is 40; half of it goes in one period, which leaves 30.
    bar.Update(100);
    EXPECT_NEAR(bar.GetDisplayedValue(), 30.0f, unit);

    // No animation period: the target is shown at once.
    CProgressBar::Options instant = Bar();
    instant.animationPeriodMs = 0;
    RecordingBar jump(instant);
    jump.SetTarget(70.0f);
    // Read without any Update() in between: a period of 0 does not wait for the next frame.
    EXPECT_FLOAT_EQ(jump.GetDisplayedValue(), 70.0f);
}

TEST_F(ProgressBarTest, AFadeOutTakesMoreAlphaEveryFrame) {
    CProgressBar::Options o = Bar();
    o.fadeTimeMs = 500;
    RecordingBar bar(o);
    Show(bar);
    EXPECT_EQ(bar.GetAlpha(), 255);
    bar.StartFadeOut();
    // 255 x (time since the fade began) / 500 off at every 30 ms frame:
    // 15, 30, 45, 61, 76, then the rest.
    for (int alpha : {240, 210, 165, 104, 28, 0}) {
        bar.Update(30);
        EXPECT_EQ(bar.GetAlpha(), alpha);
    }
    bar.Render();
    EXPECT_TRUE(bar.paints.empty());  // invisible
    // A fade time of 0 takes everything at once.
    o.fadeTimeMs = 0;
    RecordingBar quick(o);
    Show(quick);
    quick.StartFadeOut();
    quick.Update(17);
    EXPECT_EQ(quick.GetAlpha(), 0);
}

TEST_F(ProgressBarTest, PiecesGoAlongTheBarAndTypeFourCapsOnlyWhenFull) {
    // Type 4 leaves the fill's right cap out at 99 of 100 and paints it only at the maximum; type
    // 0 paints it even at 0.
    const struct {
        int type;
        float value;
        bool fillCap;
    } cases[] = {{4, 99.0f, false}, {4, 100.0f, true}, {0, 50.0f, true}, {0, 0.0f, true}};
    for (const auto& c : cases) {
        CProgressBar::Options o = Bar();
        o.type = c.type;
        o.marks = {25, 50};
        o.markFrame = 3;
        o.endMarkerFrame = 4;
        RecordingBar bar(o);
        Show(bar);
        bar.SetValue(c.value);
        bar.Render();
        EXPECT_FLOAT_EQ(bar.GetLeftCapWidth(), 4.0f);
        EXPECT_FLOAT_EQ(bar.GetRightCapWidth(), 6.0f);
        // The height is that of the tallest piece, the right cap with 12, and the width is 4 + 100
        // + 6.
        EXPECT_FLOAT_EQ(bar.GetBarHeight(), 12.0f);
        EXPECT_FLOAT_EQ(bar.GetWidth(), 110.0f);
        const RecordingBar::Paint* back = bar.Find(kBackMiddle);
        const RecordingBar::Paint* fill = bar.Find(kFillMiddle);
        ASSERT_NE(back, nullptr);
        ASSERT_NE(fill, nullptr);
        EXPECT_FLOAT_EQ(back->x, 14.0f);                          // after the left cap
        EXPECT_FLOAT_EQ(back->scaleX, 10.0f);                     // 100 / 10
        // The fill is stretched over two pixels more than the length. At 50 it is 51 pixels wide
        // while its cap starts 50 pixels along, so the middle reaches under the cap and no gap
        // shows.
        EXPECT_FLOAT_EQ(fill->scaleX, c.value / 100.0f * 10.2f);  // (100 + 2) / 10
        EXPECT_FLOAT_EQ(fill->y, 20.0f);
        EXPECT_FLOAT_EQ(bar.Find(kBackRight)->x, 114.0f);
        EXPECT_EQ(bar.Find(kFillRight) != nullptr, c.fillCap) << c.type << " " << c.value;
        if (c.fillCap) {
            EXPECT_FLOAT_EQ(bar.Find(kFillRight)->x, 14.0f + c.value);
        }
        // The end marker stands where the fill ends, and it is painted even when type 4 leaves the
        // cap out.
        EXPECT_FLOAT_EQ(bar.Find(kEndMarker)->x, 14.0f + c.value);
        std::vector<float> marks;
        for (const auto& p : bar.paints) {
            if (p.piece == kMark) marks.push_back(p.x);
        }
        // Marks sit at their own values, 14 + 25 and 14 + 50, whatever the bar shows; in the last
        // case they are there with a value of 0.
        EXPECT_EQ(marks, (std::vector<float>{39.0f, 64.0f}));
    }
}

TEST_F(ProgressBarTest, ABarGrowingLeftDrawsItsRightEndFirst) {
    CProgressBar::Options o = Bar();
    o.direction = -1;
    RecordingBar bar(o);
    Show(bar);
    bar.SetValue(30.0f);
    bar.Render();
    // Background and fill alternate at each position, from the right end to the left, so each fill
    // piece is painted after the background piece it covers.
    EXPECT_EQ(bar.Order(),
              (std::vector<int>{kBackRight, kFillRight, kBackMiddle, kFillMiddle, kBackLeft, kFillLeft}));
    EXPECT_FLOAT_EQ(bar.Find(kBackRight)->x, 10.0f - 100.0f);
    EXPECT_FLOAT_EQ(bar.Find(kFillRight)->x, 10.0f - 30.0f);
    EXPECT_FLOAT_EQ(bar.Find(kBackLeft)->x, 14.0f);
}

TEST_F(ProgressBarTest, HalfScaleArtDoublesTheLengthAndDrawsAtScaleOne) {
    CProgressBar::Options o = Bar();
    o.file = "bar_2048.bsprite";
    RecordingBar bar(o);
    // The doubling is settled in the constructor, since length and scale are read before Load().
    EXPECT_FLOAT_EQ(bar.GetLength(), 200.0f);
    EXPECT_FLOAT_EQ(bar.GetScale(), 1.0f);
    Show(bar);
    bar.SetValue(100.0f);
    bar.Render();
    EXPECT_FLOAT_EQ(bar.Find(kBackMiddle)->scaleX, 20.0f);
    EXPECT_FLOAT_EQ(bar.Find(kBackLeft)->scaleY, 1.0f);
    // The fill cap follows the doubled length: 10 + 4 + 200.
    EXPECT_FLOAT_EQ(bar.Find(kFillRight)->x, 214.0f);
    // Following the layouts' scale instead (1 on the 960 x 640 screen).
    o.useLayoutScale = true;
    RecordingBar layoutScaled(o);
    EXPECT_FLOAT_EQ(layoutScaled.GetLength(), 100.0f);
    EXPECT_FLOAT_EQ(layoutScaled.GetScale(), 0.5f);
}

TEST_F(ProgressBarTest, WithoutAMaximumTheBarIsDrawnFull) {
    // Zero and negative maximums are handled alike: with no share to compute, the fill is drawn at
    // its full 102 pixels and marks go to the far end, 14 + 100. The value itself is still kept,
    // and reaches the target in a single 17 ms update without easing.
    for (float maximum : {0.0f, -5.0f}) {
        CProgressBar::Options o = Bar();
        o.maximum = maximum;
        o.marks = {10};
        o.markFrame = 3;
        RecordingBar bar(o);
        Show(bar);
        bar.SetTarget(3.0f);
        bar.Update(17);
        EXPECT_FLOAT_EQ(bar.GetDisplayedValue(), 3.0f) << maximum;
        bar.Render();
        EXPECT_FLOAT_EQ(bar.Find(kFillMiddle)->scaleX, 10.2f) << maximum;
        EXPECT_FLOAT_EQ(bar.Find(kFillRight)->x, 114.0f) << maximum;
        EXPECT_FLOAT_EQ(bar.Find(kMark)->x, 114.0f) << maximum;
    }
}

TEST_F(ProgressBarTest, NothingIsDrawnBeforeLoadOrAfterUnload) {
    RecordingBar bar(Bar());
    // Makes the bar visible first, so the empty result comes from the missing Load() and not from
    // its alpha.
    bar.StopFadeOut();
    bar.Render();
    EXPECT_FALSE(bar.IsLoaded());
    EXPECT_TRUE(bar.paints.empty());
    bar.Load();
    EXPECT_TRUE(bar.IsLoaded());
    bar.Render();
    EXPECT_EQ(bar.paints.size(), 6u);
    bar.Unload();
    // The recorder keeps the six paints of the earlier Render(), so they have to go before
    // checking that an unloaded bar adds none.
    bar.paints.clear();
    bar.Render();
    EXPECT_TRUE(bar.paints.empty());
    // Without a background only the fill is drawn.
    CProgressBar::Options o = Bar();
    o.backgroundAnimation = -1;
    RecordingBar fillOnly(o);
    Show(fillOnly);
    fillOnly.SetValue(50.0f);
    fillOnly.Render();
    EXPECT_EQ(fillOnly.Order(), (std::vector<int>{kFillLeft, kFillMiddle, kFillRight}));
}

}  // namespace

namespace {

// The map's elements get this bar through the session's maker.
TEST_F(ProgressBarTest, TheElementBarIsALoadedShownBar) {
    game::SElementBarSpec spec;
    spec.file = "bar.bsprite";
    spec.backgroundAnimation = 0;
    spec.fillAnimation = 3;
    spec.maximum = 10.0f;
    EXPECT_EQ(game::NullElementBarMaker().Make(spec), nullptr) << "the null form makes no bar";
    std::unique_ptr<game::IElementBar> made = game::ElementProgressBars().Make(spec);
    ASSERT_NE(made, nullptr);
    // The maker returns the interface; the cast holds because this maker builds
    // CElementProgressBar objects.
    auto& bar = static_cast<game::CElementProgressBar&>(*made);
    EXPECT_TRUE(bar.GetBar().IsLoaded());
    EXPECT_EQ(bar.GetAlpha(), 255) << "shown at once";
    // The spec sets no length, so the 100 in the middle is the default.
    EXPECT_FLOAT_EQ(bar.GetWidth(), 4.0f + 100.0f + 6.0f);
    EXPECT_FLOAT_EQ(bar.GetHeight(), bar.GetBar().GetBarHeight());
    EXPECT_GT(bar.GetHeight(), 0.0f);

    // SetValue() shows its value at once, while SetTarget() below eases: from 5 towards 9 the
    // first period covers 2 of the 4.
    bar.SetValue(5.0f);
    EXPECT_FLOAT_EQ(bar.GetBar().GetDisplayedValue(), 5.0f);
    bar.SetTarget(9.0f);
    bar.Update(100);
    EXPECT_NEAR(bar.GetBar().GetDisplayedValue(), 7.0f, 0.001f) << "eased half way in a period";
    bar.ResetDisplayedValue();
    EXPECT_FLOAT_EQ(bar.GetBar().GetDisplayedValue(), 0.0f);
    bar.Draw(12.0f, 30.0f);
    EXPECT_FLOAT_EQ(bar.GetX(), 12.0f);
    EXPECT_FLOAT_EQ(bar.GetY(), 30.0f);
    bar.StartFadeOut();
    bar.Update(250);
    EXPECT_LT(bar.GetAlpha(), 255);
    // Stopping a fade midway brings back full alpha instead of freezing the bar half faded.
    bar.StopFadeOut();
    EXPECT_EQ(bar.GetAlpha(), 255);
}

}  // namespace
