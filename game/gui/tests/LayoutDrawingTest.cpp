#include <gtest/gtest.h>

#include <string>

#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/tests/LayoutTestSupport.h"

namespace {

using game::GUILayout;
using guitest::LayoutTest;
using guitest::RecordingCanvas;
namespace w = game::layout_word;

class LayoutDrawingTest : public LayoutTest {
protected:
    void SetUp() override {
        LayoutTest::SetUp();
        RecordingCanvas::Sprite plain;
        plain.frames = 3;
        plain.animFrames = {4, 2};
        plain.frameTime = 2;  // 66 ms
        RecordingCanvas::Sprite half = plain;
        half.half = true;
        m_canvas.sprites = {plain, half};
    }
};

TEST_F(LayoutDrawingTest, SpritesTakeLayoutAlphaColourScaleAndAnchor) {
    SetScreen(2048, 1536, 2);
    const int index = Add(R"({"elements": [
        {"type": "sprite", "x": 10, "y": 20, "slot": 0, "frame": 1, "alpha": 128, "option": 3, "anchor": "bottomRight"},
        {"type": "sprite", "x": 10, "y": 20, "slot": 1, "frame": 0},
        {"type": "sprite", "slot": 0, "frame": 3},
        {"type": "sprite", "slot": 0, "frame": 0, "visible": false},
        {"type": "sprite", "slot": 0, "animation": 1, "play": "once", "frame": 1}]})");
    GUILayout& layout = Layout(index);
    layout.SetAlpha(0.5f);
    layout.SetElementColour(0, 0x11223344u);
    layout.Render();
    ASSERT_EQ(m_canvas.paints.size(), 3u);  // frame 3 is past the sprite's frames; one is hidden
    const game::LayoutSpritePaint& first = m_canvas.paints[0];
    EXPECT_EQ(first.colour, 0x40223344u);  // alpha 128 x 0.5 = 64, the element colour kept
    EXPECT_EQ(first.option, 3);
    EXPECT_FLOAT_EQ(first.scale, 2.0f);
    EXPECT_FLOAT_EQ(first.x, 2 * 10 + 128);
    EXPECT_FLOAT_EQ(first.y, 2 * 20 + 256);
    EXPECT_EQ(first.animation, -1);
    EXPECT_EQ(first.frame, 1);
    EXPECT_FLOAT_EQ(m_canvas.paints[1].scale, 1.0f);  // a "2048" sprite at half the scale
    EXPECT_EQ(m_canvas.paints[2].animation, 1);       // flag bits dropped
    EXPECT_EQ(m_canvas.paints[2].frame, 0);

    // Drawn shifted for a list cell, with the caller's colour.
    layout.RenderSpriteElement(1, 5, 5, 0xFF00FF00u);
    EXPECT_FLOAT_EQ(m_canvas.paints.back().x, 2 * 15);  // anchor 0
    EXPECT_EQ(m_canvas.paints.back().colour, 0xFF00FF00u);
}

TEST_F(LayoutDrawingTest, PlayOnceAnimationsStopOnTheirLastFrame) {
    const int index = Add(R"({"elements": [
        {"type": "sprite", "slot": 0, "animation": 0, "play": "once"},
        {"type": "sprite", "slot": 0, "animation": 0, "play": "onceHide"},
        {"type": "sprite", "slot": 0, "animation": 1},
        {"type": "sprite", "slot": 0, "animation": 7}]})");
    GUILayout& layout = Layout(index);
    for (int step = 0; step < 20; ++step) layout.UpdateAnimations(40);
    EXPECT_EQ(layout.GetWord(0, w::kSpriteFrame), 3);
    EXPECT_EQ(layout.GetWord(0, w::kSpriteAnimDone), 1);
    EXPECT_EQ(layout.GetWord(0, w::kSpriteVisible), 1);
    EXPECT_EQ(layout.GetWord(1, w::kSpriteFrame), 3);
    EXPECT_EQ(layout.GetWord(1, w::kSpriteAnimDone), 1);
    EXPECT_EQ(layout.GetWord(1, w::kSpriteVisible), 0);
    EXPECT_EQ(layout.GetWord(2, w::kSpriteAnimDone), 0);  // loops
    EXPECT_EQ(layout.GetWord(3, w::kSpriteFrame), 0);     // an animation the sprite lacks stays put

    // A frame lasts 66 ms: the step that reaches it moves on and restarts the timer.
    const int loop = Add(R"({"elements": [{"type": "sprite", "slot": 0, "animation": 1}]})");
    GUILayout& l = Layout(loop);
    l.UpdateAnimations(40);
    EXPECT_EQ(l.GetWord(0, w::kSpriteFrame), 0);
    EXPECT_EQ(l.GetWord(0, w::kSpriteFrameTime), 40);
    l.UpdateAnimations(26);
    EXPECT_EQ(l.GetWord(0, w::kSpriteFrame), 1);
    EXPECT_EQ(l.GetWord(0, w::kSpriteFrameTime), 0);
    l.UpdateAnimations(66);
    EXPECT_EQ(l.GetWord(0, w::kSpriteFrame), 0);  // two frames, looped
}

TEST_F(LayoutDrawingTest, ColourBoxesClipsNestingAndTheVisibleSwitch) {
    SetScreen(1136, 640, 1);
    const int nested = Add(R"({"elements": [{"type": "sprite", "slot": 0, "alpha": 200}]})");
    const int index = Add(R"({"elements": [
        {"type": "colour", "x": 10, "y": 20, "width": 30, "height": 40, "colour": "#80FF2010", "anchor": "right"},
        {"type": "colour", "width": 30, "height": 40, "colour": "#00FFFFFF"},
        {"type": "nested", "layout": 0},
        {"name": "area", "type": "box", "id": 5, "x": 1, "y": 2, "width": 3, "height": 4, "anchor": 2},
        {"type": "sprite", "slot": 0, "clip": "area"},
        {"type": "sprite", "slot": 0, "clip": 66}]})");
    (void)nested;
    GUILayout& layout = Layout(index);
    layout.SetAlpha(0.0f);
    layout.Render();
    ASSERT_EQ(m_canvas.quads.size(), 1u);  // alpha 0 is not drawn
    EXPECT_EQ(m_canvas.quads[0].colour, 0x80FF2010u);
    EXPECT_FLOAT_EQ(m_canvas.quads[0].corners[0].x, 10 + 176);
    EXPECT_FLOAT_EQ(m_canvas.quads[0].corners[2].x, 40 + 176);
    EXPECT_FLOAT_EQ(m_canvas.quads[0].corners[2].y, 60);
    ASSERT_EQ(m_canvas.paints.size(), 3u);
    EXPECT_EQ(m_canvas.paints[0].colour >> 24, 200u);  // the nested layout keeps its own alpha
    EXPECT_EQ(m_canvas.paints[1].colour >> 24, 0u);
    ASSERT_EQ(m_canvas.clips.size(), 1u);  // a clip id with no element clips nothing
    EXPECT_FLOAT_EQ(m_canvas.clips[0].w, 3);
    EXPECT_EQ(m_canvas.clips[0].anchor, 2);
    EXPECT_EQ(m_canvas.resets, 1);
    EXPECT_EQ(layout.GetClipElement(), 0);

    GUILayout::SetLayoutsVisible(false);
    layout.Render();
    Layout(nested).Render();
    EXPECT_EQ(m_canvas.quads.size(), 1u);
    EXPECT_EQ(m_canvas.paints.size(), 3u);
}

TEST_F(LayoutDrawingTest, FramedBoxesDrawTheirFrameOverTheBoxOrTheirColourWithoutIt) {
    SetScreen(1136, 640, 1);
    const int index = Add(R"({"elements": [
        {"type": "frame", "x": 10, "y": 20, "width": 300, "height": 40, "slot": 0, "frame": 2, "border": 12,
         "colour": "#C0FF2010", "anchor": "right", "icon": 1},
        {"type": "frame", "width": 30, "height": 40, "slot": 7, "colour": "#FF00FF00"},
        {"type": "frame", "width": 30, "height": 40, "slot": 0, "frame": 5, "colour": "#FF0000FF"},
        {"type": "frame", "width": 30, "height": 40, "slot": 0, "visible": false},
        {"type": "zone", "x": 10, "y": 20, "width": 300, "height": 40, "normal": 0}]})");
    GUILayout& layout = Layout(index);
    layout.Render();
    ASSERT_EQ(m_canvas.framed.size(), 2u);
    const RecordingCanvas::Framed& f = m_canvas.framed[0];
    EXPECT_EQ(f.paint.slot, 0);
    EXPECT_EQ(f.paint.frame, 2);
    EXPECT_FLOAT_EQ(f.paint.x, 10 + 176);  // moved by its anchor as a colour box is
    EXPECT_FLOAT_EQ(f.paint.y, 20);
    EXPECT_FLOAT_EQ(f.width, 300);
    EXPECT_FLOAT_EQ(f.height, 40);
    EXPECT_FLOAT_EQ(f.border, 12);
    EXPECT_EQ(f.paint.colour, 0xC0FF2010u);  // tinted by the box's colour
    // Its icon at its left, whole: a square of its height less 6 a side.
    const RecordingCanvas::Framed& icon = m_canvas.framed[1];
    EXPECT_EQ(icon.paint.frame, 1);
    EXPECT_FLOAT_EQ(icon.paint.x, 10 + 176 + 6);
    EXPECT_FLOAT_EQ(icon.paint.y, 20 + 6);
    EXPECT_FLOAT_EQ(icon.width, 28);
    EXPECT_FLOAT_EQ(icon.height, 28);
    EXPECT_FLOAT_EQ(icon.border, 0);
    // A missing sprite or frame: the box's colour in its place; hidden: nothing.
    ASSERT_EQ(m_canvas.quads.size(), 2u);
    EXPECT_EQ(m_canvas.quads[0].colour, 0xFF00FF00u);
    EXPECT_EQ(m_canvas.quads[1].colour, 0xFF0000FFu);

    // Shown, hidden, sized and anchored as a colour box.
    layout.SetElementShown(0, false);
    layout.SetElementShown(3, true);
    m_canvas.framed.clear();
    layout.Render();
    ASSERT_EQ(m_canvas.framed.size(), 1u);
    EXPECT_EQ(m_canvas.framed[0].paint.frame, 0);
    float rect[4] = {};
    ASSERT_TRUE(layout.GetElementRect(0, rect));
    EXPECT_FLOAT_EQ(rect[0], 10 + 176);
    EXPECT_FLOAT_EQ(rect[2], 300);
    EXPECT_EQ(layout.GetElementAnchor(0), 5);
}

TEST_F(LayoutDrawingTest, AListRowsLookIsDrawnAtTheRowsOffsetWhetherASpriteOrAFrame) {
    SetScreen(960, 640, 1);
    const int index = Add(R"({"elements": [
        {"type": "frame", "x": 10, "y": 20, "width": 300, "height": 40, "slot": 0, "frame": 2, "border": 12,
         "visible": false},
        {"type": "sprite", "x": 40, "y": 50, "slot": 0, "frame": 1, "visible": false},
        {"type": "zone", "x": 10, "y": 20, "width": 300, "height": 40}]})");
    GUILayout& layout = Layout(index);
    // Hidden in the layout, drawn where the list's row stands.
    layout.RenderElementAt(0, 5.0f, 96.0f, 0xFFFFFFFFu);
    layout.RenderElementAt(1, 5.0f, 96.0f, 0xFFFFFFFFu);
    layout.RenderElementAt(2, 5.0f, 96.0f, 0xFFFFFFFFu);
    ASSERT_EQ(m_canvas.framed.size(), 1u);
    EXPECT_EQ(m_canvas.framed[0].paint.frame, 2);
    EXPECT_FLOAT_EQ(m_canvas.framed[0].paint.x, 10 + 5);
    EXPECT_FLOAT_EQ(m_canvas.framed[0].paint.y, 20 + 96);
    EXPECT_FLOAT_EQ(m_canvas.framed[0].width, 300);
    EXPECT_FLOAT_EQ(m_canvas.framed[0].border, 12);
    ASSERT_EQ(m_canvas.paints.size(), 1u);
    EXPECT_EQ(m_canvas.paints[0].frame, 1);
    EXPECT_FLOAT_EQ(m_canvas.paints[0].x, 40 + 5);
    EXPECT_FLOAT_EQ(m_canvas.paints[0].y, 50 + 96);
    EXPECT_TRUE(m_canvas.quads.empty());
}

TEST_F(LayoutDrawingTest, TextIsPlacedAlignedFadedAndShrunk) {
    const int index = Add(R"({"elements": [
        {"type": "text", "x": 10, "y": 100, "width": 200, "height": 40, "vAlign": "middle", "hAlign": "centre",
         "colour": "#C8102030", "colour2": "#FF000000", "shrink": true, "resetColour": true},
        {"type": "text", "width": 200, "height": 40, "wrap": true, "vAlign": "bottom", "font": 1},
        {"type": "box"}]})");
    GUILayout& layout = Layout(index);
    layout.SetAlpha(0.5f);
    // 30 characters are 300 pixels wide: shrunk to 2/3, with the half-width fit flag to 1/3.
    layout.DrawText(std::string(30, 'a'), 0, 0, 0, false, 0xFFFFFFFFu);
    layout.DrawText(std::string(30, 'a'), 0, 0, 0, true, 0xFFFFFFFFu);
    layout.DrawText("short", 0, 0, 0, false, 0x00FFFFFFu);
    layout.DrawText("", 0, 0, 0, false, 0xFFFFFFFFu);
    layout.DrawText("a box", 2, 0, 0, false, 0xFFFFFFFFu);
    ASSERT_EQ(m_fonts.draws.size(), 3u);
    const game::TextDraw& d = m_fonts.draws[0].draw;
    EXPECT_FLOAT_EQ(d.size, 2.0f / 3.0f);
    EXPECT_FALSE(d.halfWidthFit);
    EXPECT_FLOAT_EQ(d.x, 10 + 100);
    EXPECT_FLOAT_EQ(d.y, 100 + 20);
    EXPECT_EQ(d.flags, game::kTextMiddle | game::kTextCentre);
    EXPECT_EQ(d.colour, 0x64102030u);   // alpha 200 x 0.5
    EXPECT_EQ(d.colour2, 0x64000000u);  // the second colour takes the same alpha
    EXPECT_FLOAT_EQ(m_fonts.draws[1].draw.size, 1.0f / 3.0f);
    EXPECT_TRUE(m_fonts.draws[1].draw.halfWidthFit);
    EXPECT_FLOAT_EQ(m_fonts.draws[2].draw.size, 1.0f);  // fits
    EXPECT_EQ(m_fonts.draws[2].draw.colour, 0x00102030u);
    EXPECT_EQ(m_fonts.colourResets, 3);

    // Wrapped: the lines' height is taken off the bottom alignment.
    layout.DrawText("wrapped", 1, 0, 0, false, 0xFFFFFFFFu);
    ASSERT_EQ(m_fonts.draws.size(), 4u);
    EXPECT_TRUE(m_fonts.draws[3].wrapped);
    EXPECT_FLOAT_EQ(m_fonts.draws[3].draw.y, 40 - 16);
    EXPECT_FLOAT_EQ(m_fonts.draws[3].draw.maxHeight, 16);
    EXPECT_EQ(m_fonts.draws[3].draw.flags, game::kTextBottom);
    ASSERT_FALSE(m_fonts.scales.empty());
    EXPECT_FLOAT_EQ(m_fonts.scales.back(), 1.0f);

    // Without the font nothing is wrapped or drawn.
    game::GUIMgr::GetInstance()->UseSession(game::NullSession());
    game::TextLines lines;
    EXPECT_FALSE(layout.WrapTextInElement("wrapped", 1, lines));
    game::GUIMgr::GetInstance()->UseSession(m_session);
}

// A wrapped text that shrinks fits its widest line into the box (10 pixels a
// character here), not all its words laid on one line.
TEST_F(LayoutDrawingTest, AWrappedTextShrinksByItsWidestLine) {
    const int index = Add(R"({"elements": [
        {"type": "text", "width": 100, "height": 40, "hAlign": "centre", "wrap": true, "shrink": true}]})");
    GUILayout& layout = Layout(index);
    const struct {
        const char* text;
        float size;
    } cases[] = {
        {"Golden\nApple", 1.0f},                   // 60 and 50 pixels: both fit
        {"Four-Leaf\nClover", 1.0f},               // 90 at most
        {"abcdefghij", 1.0f},                      // one line as wide as the box
        {"abcdefghijklmno\nab", 100.0f / 150.0f},  // a line too wide shrinks them all
        {"ab\nabcdefghijklmnopqrst", 0.5f},
    };
    for (const auto& c : cases) {
        m_fonts.draws.clear();
        layout.DrawText(c.text, 0, 0, 0, false, 0xFFFFFFFFu);
        ASSERT_EQ(m_fonts.draws.size(), 1u) << c.text;
        EXPECT_TRUE(m_fonts.draws[0].wrapped) << c.text;
        EXPECT_FLOAT_EQ(m_fonts.draws[0].draw.size, c.size) << c.text;
    }
}

// While the manager records, each text drawn is kept with its element's box
// and where its line went by the box's alignment (10 pixels a character, 20
// a line here); a frame's record starts empty; off, nothing is kept.
TEST_F(LayoutDrawingTest, TheFramesTextsAreRecordedWithTheirBoxAndPlace) {
    const int index = Add(R"({"elements": [
        {"type": "text", "x": 10, "y": 100, "width": 200, "height": 40, "vAlign": "middle", "hAlign": "centre"},
        {"type": "text", "x": 300, "y": 20, "width": 50, "height": 30, "vAlign": "bottom", "hAlign": "right"},
        {"type": "text", "x": 0, "y": 0, "width": 100, "height": 60, "wrap": true}]})");
    GUILayout& layout = Layout(index);
    game::GUIMgr& mgr = *game::GUIMgr::GetInstance();
    layout.DrawText("unrecorded", 0, 0, 0, false, 0xFFFFFFFFu);
    EXPECT_TRUE(mgr.GetDrawnTexts().empty());

    mgr.SetRecordingTexts(true);
    layout.DrawText("centred", 0, 0, 0, false, 0xFFFFFFFFu);
    layout.DrawText("right \"q\"", 1, 0, 0, false, 0xFFFFFFFFu);
    layout.DrawText("block", 2, 0, 5, false, 0xFFFFFFFFu);
    const auto& texts = mgr.GetDrawnTexts();
    ASSERT_EQ(texts.size(), 3u);
    const struct {
        const char* text;
        int element;
        float box[4];
        float ink[4];
    } expected[] = {
        {"centred", 0, {10, 100, 200, 40}, {110 - 35, 120 - 10, 70, 20}},
        {"right \"q\"", 1, {300, 20, 50, 30}, {350 - 90, 50 - 20, 90, 20}},
        {"block", 2, {0, 5, 100, 60}, {0, 5, 50, 16}},  // the wrapped lines' own height
    };
    for (std::size_t i = 0; i < texts.size(); ++i) {
        EXPECT_EQ(texts[i].text, expected[i].text);
        EXPECT_EQ(texts[i].layout, index);
        EXPECT_EQ(texts[i].element, expected[i].element);
        for (int k = 0; k < 4; ++k) {
            EXPECT_FLOAT_EQ(texts[i].box[k], expected[i].box[k]) << expected[i].text << " box " << k;
            EXPECT_FLOAT_EQ(texts[i].ink[k], expected[i].ink[k]) << expected[i].text << " ink " << k;
        }
    }
    const std::string json = game::DrawnTextsJson({texts[1]});
    EXPECT_EQ(json, "[\n{\"text\": \"right \\\"q\\\"\", \"layout\": " + std::to_string(index) +
                        ", \"element\": 1, \"box\": [300.0, 20.0, 50.0, 30.0], \"ink\": [260.0, 30.0, 90.0, "
                        "20.0], \"size\": 20.0}\n]\n");

    mgr.BeginTextFrame();
    EXPECT_TRUE(mgr.GetDrawnTexts().empty());
    mgr.SetRecordingTexts(false);
    layout.DrawText("off again", 0, 0, 0, false, 0xFFFFFFFFu);
    EXPECT_TRUE(mgr.GetDrawnTexts().empty());
}

// While the manager records, each sprite element painted is kept with its
// frame's bounds where it went, and each picture a window fitted into a box
// at each render until the window's layout forgets it; hidden sprites,
// frames and colour boxes are not pictures; off, nothing is kept.
TEST_F(LayoutDrawingTest, TheFramesPicturesAreRecordedWhereTheyWereDrawn) {
    m_canvas.bounds[{0, 1}] = kesto::core::Rectf(-5.0f, -4.0f, 15.0f, 6.0f);
    m_canvas.bounds[{1, 0}] = kesto::core::Rectf(0.0f, 0.0f, 8.0f, 8.0f);
    const int index = Add(R"({"elements": [
        {"type": "sprite", "x": 10, "y": 20, "slot": 0, "frame": 1},
        {"type": "sprite", "x": 10, "y": 20, "slot": 0, "frame": 1, "visible": false},
        {"type": "frame", "x": 0, "y": 0, "width": 200, "height": 100, "colour": "#FFFFFFFF", "frame": 0, "border": 4},
        {"type": "colour", "x": 0, "y": 0, "width": 50, "height": 50, "colour": "#FF00FF00"},
        {"type": "box", "x": 100, "y": 40, "width": 60, "height": 30},
        {"type": "sprite", "x": 40, "y": 60, "slot": 1, "frame": 0}]})");
    GUILayout& layout = Layout(index);
    ASSERT_FLOAT_EQ(layout.GetScale(), 1.0f);
    game::GUIMgr& mgr = *game::GUIMgr::GetInstance();
    const float portrait[4] = {110.0f, 40.0f, 40.0f, 30.0f};
    layout.NoteFittedPicture(4, portrait);
    layout.Render();
    EXPECT_TRUE(mgr.GetDrawnPictures().empty());

    mgr.SetRecordingTexts(true);
    layout.Render();
    layout.RenderSpriteElement(5, 0, 100, 0xFFFFFFFFu);  // a list cell's picture, a row lower
    layout.Render();                                     // drawn again at one place: kept once
    const auto& pictures = mgr.GetDrawnPictures();
    const struct {
        const char* kind;
        int element, slot, frame;
        float rect[4];
    } expected[] = {
        {"fitted", 4, -1, -1, {110, 40, 40, 30}},
        {"sprite", 0, 0, 1, {5, 16, 20, 10}},
        {"sprite", 5, 1, 0, {40, 60, 4, 4}},  // a "2048" sprite at half the scale
        {"sprite", 5, 1, 0, {40, 160, 4, 4}},
    };
    ASSERT_EQ(pictures.size(), std::size(expected));
    for (std::size_t i = 0; i < pictures.size(); ++i) {
        EXPECT_EQ(pictures[i].kind, expected[i].kind) << i;
        EXPECT_EQ(pictures[i].layout, index) << i;
        EXPECT_EQ(pictures[i].element, expected[i].element) << i;
        EXPECT_EQ(pictures[i].slot, expected[i].slot) << i;
        EXPECT_EQ(pictures[i].frame, expected[i].frame) << i;
        for (int k = 0; k < 4; ++k)
            EXPECT_FLOAT_EQ(pictures[i].rect[k], expected[i].rect[k]) << i << " rect " << k;
    }
    // After the texts, in the same array; the texts' fields as they were.
    game::DrawnText mayor;
    mayor.text = "Mayor";
    const std::string json = game::DrawnTextsJson({mayor}, {pictures[1]});
    EXPECT_EQ(json,
              "[\n{\"text\": \"Mayor\", \"layout\": -1, \"element\": 0, \"box\": [0.0, 0.0, 0.0, 0.0], "
              "\"ink\": [0.0, 0.0, 0.0, 0.0], \"size\": 0.0},\n{\"picture\": \"sprite\", \"layout\": " +
                  std::to_string(index) +
                  ", \"element\": 0, \"slot\": 0, \"frame\": 1, \"rect\": [5.0, 16.0, 20.0, 10.0]}\n]\n");

    mgr.BeginTextFrame();
    EXPECT_TRUE(mgr.GetDrawnPictures().empty());
    layout.ForgetFittedPictures();
    layout.Render();
    ASSERT_EQ(mgr.GetDrawnPictures().size(), 2u);  // the two sprites, not the forgotten portrait
    EXPECT_EQ(mgr.GetDrawnPictures()[0].kind, "sprite");
    // A list cell's picture fitted as it is drawn: in this frame only.
    const float cell[4] = {300.0f, 50.0f, 64.0f, 64.0f};
    game::RecordDrawnPicture(layout, 4, cell);
    ASSERT_EQ(mgr.GetDrawnPictures().size(), 3u);
    EXPECT_EQ(mgr.GetDrawnPictures()[2].kind, "fitted");
    EXPECT_EQ(mgr.GetDrawnPictures()[2].element, 4);
    EXPECT_FLOAT_EQ(mgr.GetDrawnPictures()[2].rect[0], 300.0f);
    mgr.BeginTextFrame();
    layout.Render();
    EXPECT_EQ(mgr.GetDrawnPictures().size(), 2u);
    mgr.SetRecordingTexts(false);
}

}  // namespace
