// The scroll bar's thumb on a 200-pixel track, from three sprite pieces whose
// frames are 4, 2 and 6 pixels long: where the pieces are painted for a
// position, the thumb's least length and stretch, "2048" art and auto-hide.

#include <gtest/gtest.h>

#include <vector>

#include "game/core/framework/Easing.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/ScrollBar.h"
#include "game/gui/tests/LayoutTestSupport.h"

namespace {

using game::CWScrollBar;

// The recording canvas with frame bounds: frame f of any slot is 10 wide
// and kLengths[f] long.
class PieceCanvas : public guitest::RecordingCanvas {
public:
    kesto::core::Rectf GetFrameModuleBounds(int slot, int frame) override {
        if (!HasSprite(slot) || frame < 0 || frame > 2) return {};
        static const float kLengths[3] = {4.0f, 2.0f, 6.0f};
        return kesto::core::Rectf(0.0f, 0.0f, 10.0f, kLengths[frame]);
    }
};

class ScrollBarTest : public guitest::LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        m_pieces.sprites.resize(3);
        m_pieces.sprites[2].half = true;
        game::GUIMgr::GetInstance()->SetCanvas(&m_pieces);
    }
    void TearDown() override {
        GetFrameInfo().lastFrameMs = 0;
        LayoutTest::TearDown();
    }
    // A vertical bar of sprite slot `slot`: its start cap at (300, 100), the
    // middle at (300, 104), the track (300, 100) 10 x 200.
    int AddBar(int slot) {
        const std::string s = std::to_string(slot);
        return Add(R"({"elements": [
            {"type": "sprite", "x": 300, "y": 100, "slot": )" +
                   s + R"(, "frame": 0},
            {"type": "sprite", "x": 300, "y": 104, "slot": )" +
                   s + R"(, "frame": 1},
            {"type": "sprite", "x": 300, "y": 0, "slot": )" +
                   s + R"(, "frame": 2},
            {"type": "box", "x": 300, "y": 100, "width": 10, "height": 200}]})");
    }

    PieceCanvas m_pieces;
};

TEST_F(ScrollBarTest, ThePiecesFollowThePositionAlongTheTrack) {
    const int layout = AddBar(1);
    CWScrollBar bar(false, layout, 0, 1, 2, 3, 50.0f, false);
    EXPECT_FLOAT_EQ(bar.GetThumbLength(), 50.0f);
    EXPECT_FLOAT_EQ(bar.GetMiddleStretch(), 20.0f);  // (50 - 4 - 6) / 2
    const struct {
        float position;
        float shift;  // p x 200 - p x 50, p clamped to [0, 1]
    } cases[] = {{0.0f, 0.0f}, {0.5f, 75.0f}, {1.0f, 150.0f}, {1.7f, 150.0f}, {-0.3f, 0.0f}};
    for (const auto& c : cases) {
        m_pieces.paints.clear();
        bar.SetPosition(c.position);
        bar.Render();
        ASSERT_EQ(m_pieces.paints.size(), 3u) << c.position;
        const game::LayoutSpritePaint& start = m_pieces.paints[0];
        const game::LayoutSpritePaint& middle = m_pieces.paints[1];
        const game::LayoutSpritePaint& end = m_pieces.paints[2];
        EXPECT_FLOAT_EQ(start.y, 100.0f + c.shift) << c.position;
        EXPECT_FLOAT_EQ(middle.y, 104.0f + c.shift) << c.position;
        EXPECT_FLOAT_EQ(end.y, 100.0f + c.shift + 50.0f - 6.0f) << c.position;
        for (const auto* p : {&start, &middle, &end}) {
            EXPECT_FLOAT_EQ(p->x, 300.0f) << c.position;
            EXPECT_FLOAT_EQ(p->scale, 1.0f) << c.position;
            EXPECT_EQ(p->colour, 0xFFFFFFFFu) << c.position;
            EXPECT_FLOAT_EQ(p->stretchX, 1.0f) << c.position;
        }
        EXPECT_FLOAT_EQ(middle.stretchY, 20.0f) << c.position;
        EXPECT_EQ(middle.frame, 1);
    }
}

TEST_F(ScrollBarTest, TheThumbIsNeverShorterThanItsPiecesAndHalfScaleArtIsHalved) {
    const struct {
        int slot;
        float asked;
        float thumb, stretch, scale;
    } cases[] = {
        {1, 5.0f, 12.0f, 1.0f, 1.0f},    // raised to 4 + 2 + 6
        {1, 12.0f, 12.0f, 1.0f, 1.0f},   //
        {2, 50.0f, 50.0f, 45.0f, 0.5f},  // "2048" art: (50 - 5) / 1
        {2, 3.0f, 6.0f, 1.0f, 0.5f},     // half of 12
    };
    for (const auto& c : cases) {
        m_pieces.paints.clear();
        CWScrollBar bar(false, AddBar(c.slot), 0, 1, 2, 3, c.asked, false);
        EXPECT_FLOAT_EQ(bar.GetThumbLength(), c.thumb) << c.slot << " " << c.asked;
        EXPECT_FLOAT_EQ(bar.GetMiddleStretch(), c.stretch) << c.slot << " " << c.asked;
        bar.SetPosition(1.0f);
        bar.Render();
        ASSERT_EQ(m_pieces.paints.size(), 3u);
        EXPECT_FLOAT_EQ(m_pieces.paints[0].scale, c.scale);
        // The end cap's far edge meets the track's end.
        EXPECT_FLOAT_EQ(m_pieces.paints[2].y + c.scale * 6.0f, 300.0f) << c.slot << " " << c.asked;
    }
    // A layout index outside the table draws nothing.
    m_pieces.paints.clear();
    CWScrollBar none(false, 99, 0, 1, 2, 3, 50.0f, false);
    none.Render();
    EXPECT_TRUE(m_pieces.paints.empty());
}

TEST_F(ScrollBarTest, AnAutoHidingBarFadesOutAfterThreeIdleSecondsAndBackOnAMove) {
    CWScrollBar bar(false, AddBar(1), 0, 1, 2, 3, 50.0f, true);
    EXPECT_FLOAT_EQ(bar.GetAlpha(), 0.0f);  // it first fades in over 10 s
    GetFrameInfo().lastFrameMs = 500;
    const auto updates = [&](int count) {
        for (int i = 0; i < count; ++i) bar.Update();
    };
    updates(6);  // 3000 ms idle: not yet
    EXPECT_NEAR(bar.GetAlpha(), 0.206f, 0.01f);
    updates(1);  // past 3000 ms: fading out from there over 500 ms
    EXPECT_FLOAT_EQ(bar.GetAlpha(), 0.0f);
    m_pieces.paints.clear();
    bar.Render();
    ASSERT_EQ(m_pieces.paints.size(), 3u);
    EXPECT_EQ(m_pieces.paints[0].colour >> 24, 0u);

    bar.SetPosition(0.25f);
    EXPECT_EQ(bar.GetIdleTime(), 0);
    updates(1);
    EXPECT_FLOAT_EQ(bar.GetAlpha(), 1.0f);
    updates(5);
    EXPECT_FLOAT_EQ(bar.GetAlpha(), 1.0f);
    updates(1);
    EXPECT_FLOAT_EQ(bar.GetAlpha(), 0.0f);
    // At 60 frames a second the fade out runs its 500 ms once, not restarting each frame.
    GetFrameInfo().lastFrameMs = 16;
    bar.SetPosition(0.5f);
    updates(188);  // 3008 ms idle: fading out for 8 ms
    EXPECT_GT(bar.GetAlpha(), 0.99f);
    updates(32);
    EXPECT_FLOAT_EQ(bar.GetAlpha(), 0.0f);
    GetFrameInfo().lastFrameMs = 500;
    // Without auto-hide it is always drawn opaque.
    CWScrollBar shown(false, AddBar(1), 0, 1, 2, 3, 50.0f, false);
    updates(10);
    shown.Update();
    EXPECT_FLOAT_EQ(shown.GetAlpha(), 1.0f);
}

}  // namespace
