/*
 * Checks three parts of the GUI: a text that slides to and fro in its box, an animated portrait
 * fitted into a box, and an info bubble that closes by itself. A recording canvas and a fake font
 * keep the clips, resets and draws as lists, so the tests compare numbers. The text and the
 * portrait work on one element of a layout and must hand back the clip that a surrounding list had
 * set. The bubble runs through the window stack instead, driven by touches, keys and game steps,
 * and at most one bubble is the current one.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUIAnimatedSprite.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/ItemInfoBubbleGui.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using game::CItemInfoBubbleGui;
using game::GUIAutoScrollText;
using game::GUIStack;
using guitest::LoggingBackground;
namespace w = game::layout_word;

// A 200 x 40 text box (element 1) inside a 150-wide clip box (element 2) that
// starts 20 pixels to its right (clip element 0 means none). The fake font is
// 10 pixels a character.
const char* const kTextBox = R"({"elements": [
  {"type": "box"},
  {"type": "text", "x": 100, "y": 100, "width": 200, "height": 40, "hAlign": "centre", "wrap": true, "shrink": true},
  {"type": "box", "x": 120, "y": 95, "width": 150, "height": 60}
]})";

class WidgetTest : public guitest::WindowTest {
protected:
    void TearDown() override {
        // The sprite cache is shared between tests, so it is emptied here, before the base takes
        // its own things down.
        game::SpriteCache::ResetForTests();
        WindowTest::TearDown();
    }
};

TEST_F(WidgetTest, ALongTextWaitsSlidesWaitsAndSlidesBack) {
    SetScreen(960, 640, 2);  // high resolution: the measure is the font's
    const int layout = Add(kTextBox);
    // Speed of 50 pixels a second, pauses of 2 seconds, and a last argument of 1 that aligns the
    // text left. The box starts out wrapped, shrinking and centred; all three are switched off,
    // since the text has to run as one line from the left edge.
    GUIAutoScrollText text(layout, 1, 50.0f, 2.0f, 1);
    EXPECT_EQ(Layout(layout).GetWord(1, w::kTextWrap), 0);
    EXPECT_EQ(Layout(layout).GetWord(1, w::kTextShrink), 0);
    EXPECT_EQ(Layout(layout).GetWord(1, w::kTextHAlign), 0);
    text.SetText(std::string(30, 'x'));  // 300 pixels in a 200 box
    EXPECT_FLOAT_EQ(text.GetTextWidth(), 300.0f);

    struct Check {
        int ms;
        float offset;
        // True during the first pause and the slide towards the negative offset, false from the
        // pause at the far end until the text is back at 0.
        bool paused, movingBack;
    };
    // 100 ms updates: 2 s pause, -5 a step to -100, 2 s pause, back to 0.
    const Check checks[] = {
        {1000, 0, true, true},     {2000, 0, false, true},    {3000, -50, false, true},
        {4100, -100, true, false}, {5000, -100, true, false}, {6100, -100, false, false},
        {7100, -50, false, false}, {8200, 0, true, true},     {10200, 0, false, true},
        {10300, -5, false, true},
    };
    // The far end is 200 - 300 = -100. The slide starts at 2000 and gets there at 4000, but the
    // pause only begins with the next update, at 4100, and so lasts until 6100. The way back has
    // the same extra update: 0 at 8100, pause from 8200.
    int now = 0;
    for (const Check& c : checks) {
        while (now < c.ms) {
            text.Update(100);
            now += 100;
        }
        EXPECT_FLOAT_EQ(text.GetOffset(), c.offset) << c.ms;
        EXPECT_EQ(text.IsPaused(), c.paused) << c.ms;
        EXPECT_EQ(text.IsMovingBack(), c.movingBack) << c.ms;
    }

    // A text that fits goes back to 0 and stays there.
    text.SetText("short");
    // Five seconds, well past the pause of 2, so a text that could still slide would have moved by
    // now.
    for (int i = 0; i < 50; ++i) text.Update(100);
    EXPECT_FLOAT_EQ(text.GetOffset(), 0.0f);
}

TEST_F(WidgetTest, OnALowResolutionScreenTheMeasureGrowsPastTheBox) {
    const int layout = Add(kTextBox);
    GUIAutoScrollText text(layout, 1, 30.0f, 1.0f, 0);
    EXPECT_EQ(Layout(layout).GetWord(1, w::kTextHAlign), 1);  // kept without left align
    text.SetText(std::string(10, 'x'));
    // One pixel more than the font's 100. It fits in the box of 200, so no factor is applied.
    EXPECT_FLOAT_EQ(text.GetTextWidth(), 101.0f);
    text.SetText(std::string(30, 'x'));
    // 301 is wider than the box, so the factor comes in and the width is 602, where the
    // high-resolution screen gave 300 for the same text.
    EXPECT_FLOAT_EQ(text.GetTextWidth(), 301.0f * 2.0f);  // times (scale + 1)
}

TEST_F(WidgetTest, ScrollingTextIsClippedToItsBoxAndTheListClipAndRestoresIt) {
    SetScreen(960, 640, 2);
    const int layout = Add(kTextBox);
    GUIAutoScrollText text(layout, 1, 50.0f, 0.0f, 1);
    text.SetText(std::string(30, 'x'));
    text.Update(17);  // the pause of 0 ends
    // 200 ms at 50 pixels a second make 10 pixels. The 17 ms before added nothing, because an
    // update that ends a pause does not move the text.
    text.Update(200);
    ASSERT_FLOAT_EQ(text.GetOffset(), -10.0f);

    // No clip element: the box alone, then the clip is reset.
    text.Render(5, 7);
    ASSERT_EQ(m_canvas.clips.size(), 1u);
    // The clip follows the offset given to Render, (100 + 5, 100 + 7), but not the scrolling: the
    // window stays put while the text slides behind it.
    EXPECT_FLOAT_EQ(m_canvas.clips[0].x, 105);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].y, 107);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].w, 200);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].h, 40);
    EXPECT_EQ(m_canvas.resets, 1);
    ASSERT_EQ(m_fonts.draws.size(), 1u);
    EXPECT_FLOAT_EQ(m_fonts.draws[0].draw.x, 100 - 10 + 5);  // element x, offset, dx

    // Inside a list clipped to element 2: the intersection, then element 2 again.
    Layout(layout).SetClipToElement(2);
    m_canvas.clips.clear();
    text.Render(0, 0);
    ASSERT_EQ(m_canvas.clips.size(), 2u);
    // The text box covers x 100 to 300 and y 100 to 140, element 2 covers x 120 to 270 and y 95 to
    // 155. Both share x 120 to 270 and y 100 to 140, which is 150 x 40.
    EXPECT_FLOAT_EQ(m_canvas.clips[0].x, 120);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].y, 100);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].w, 150);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].h, 40);
    EXPECT_FLOAT_EQ(m_canvas.clips[1].x, 120);
    EXPECT_FLOAT_EQ(m_canvas.clips[1].h, 60);
    EXPECT_EQ(Layout(layout).GetClipElement(), 2);
    // Still the one reset of the first drawing. Another here would leave the rest of the list
    // unclipped.
    EXPECT_EQ(m_canvas.resets, 1);
}

TEST_F(WidgetTest, APortraitBoxWithoutAFilePlaysARandomPortraitAndRestoresTheClip) {
    const int layout = Add(R"({"elements": [
      {"type": "box"},
      {"type": "box", "x": 40, "y": 60, "width": 100, "height": 80},
      {"type": "box", "x": 30, "y": 50, "width": 120, "height": 100},
      {"type": "box", "x": 0, "y": 0, "width": 500, "height": 500}
    ]})");
    std::vector<int> animations;
    for (std::int64_t seed : {1, 2, 3, 4, 5, 6}) {
        kesto::core::RandomSeedWith(seed);
        game::GUIAnimatedSprite portrait(layout, 1, 2, "", 5, 1);
        // The same seed again, so the test draws the number the constructor drew. This holds only
        // while the portrait's choice is the constructor's first draw from the generator.
        kesto::core::RandomSeedWith(seed);
        EXPECT_EQ(portrait.GetAnimation(), kesto::core::Random(0, 8));
        EXPECT_EQ(portrait.GetSpriteFile(), "population/citizens/portraits.bsprite");
        EXPECT_EQ(portrait.GetPlayer().GetAnim(), portrait.GetAnimation());
        EXPECT_EQ(portrait.GetPlayer().flags, 1);
        animations.push_back(portrait.GetAnimation());
    }
    // The upper bound of 8 is exclusive, so the portraits are 0 to 7.
    for (int a : animations) {
        EXPECT_GE(a, 0);
        EXPECT_LT(a, 8);
    }

    game::GUIAnimatedSprite pet(layout, 1, 2, "pets/dragon.bsprite", 3, 0);
    EXPECT_EQ(pet.GetAnimation(), 3);
    EXPECT_EQ(pet.GetPlayer().flags, 0);
    // Left, top, right and bottom, not a size: element 1 at (40, 60) with 100 x 80 ends at (140,
    // 140).
    const float* rect = pet.GetFittedRect();
    EXPECT_FLOAT_EQ(rect[0], 40);
    EXPECT_FLOAT_EQ(rect[1], 60);
    EXPECT_FLOAT_EQ(rect[2], 140);
    EXPECT_FLOAT_EQ(rect[3], 140);

    // Drawn inside a list clipped to element 3: clipped to element 2, then
    // the list's clip again.
    Layout(layout).SetClipToElement(3);
    m_canvas.clips.clear();
    pet.Render();
    ASSERT_EQ(m_canvas.clips.size(), 2u);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].x, 30);
    EXPECT_FLOAT_EQ(m_canvas.clips[0].w, 120);
    EXPECT_FLOAT_EQ(m_canvas.clips[1].w, 500);
    EXPECT_EQ(Layout(layout).GetClipElement(), 3);
    // Besides the two clips this drawing resets the clip once, unlike the scrolling text inside a
    // clipped list.
    EXPECT_EQ(m_canvas.resets, 1);
}

// Layout 88: the texts (4 description, 5 title, 6 button text), the button
// (element 7) and the body box (element 8) at (100, 200) 300 x 150.
const char* const kBubble = R"({"elements": [
  {"type": "box"}, {"type": "box"}, {"type": "box"}, {"type": "box"},
  {"type": "text", "x": 110, "y": 230, "width": 280, "height": 60},
  {"type": "text", "x": 110, "y": 205, "width": 280, "height": 20},
  {"type": "text", "x": 200, "y": 300, "width": 100, "height": 40},
  {"type": "zone", "x": 200, "y": 300, "width": 100, "height": 40},
  {"type": "box", "x": 100, "y": 200, "width": 300, "height": 150}
]})";

class BubbleTest : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        // Layouts are numbered in the order they are added. The empty ones fill the numbers below
        // kLayout, so that the bubble's own layout gets the number under which the bubble looks it
        // up.
        for (int i = 0; i < CItemInfoBubbleGui::kLayout; ++i) Add(R"({"elements": []})");
        ASSERT_EQ(Add(kBubble), CItemInfoBubbleGui::kLayout);
        // Logs the input that the windows let through, which is how the tests see whether a press
        // or a key reached the map.
        GUIStack::GetInstance()->SetBackgroundReceiver(&m_map);
    }
    void TearDown() override {
        // The receiver is a member of this fixture and the stack outlives it, so the pointer is
        // taken back first.
        GUIStack::GetInstance()->SetBackgroundReceiver(nullptr);
        BubbleTest::WidgetTest::TearDown();
    }
    // Adds a new bubble: the stack owns it once it closes.
    CItemInfoBubbleGui* Open(float x = 0.0f) {
        auto* bubble = new CItemInfoBubbleGui({x, 40.4f}, "Title", "Description", "OK");
        GUIStack::GetInstance()->AddGui(bubble);
        return bubble;
    }
    // Also asked about bubbles the stack has already deleted, so the pointer may only be compared
    // here, never followed.
    bool Open(const CItemInfoBubbleGui* bubble) const { return GUIStack::GetInstance()->Contains(bubble); }

    LoggingBackground m_map{&m_log};
};

TEST_F(BubbleTest, ItClosesItself5001MillisecondsAfterTheLastTouch) {
    CItemInfoBubbleGui* bubble = Open(300.0f);
    EXPECT_EQ(CItemInfoBubbleGui::GetCurrent(), bubble);
    EXPECT_FLOAT_EQ(bubble->GetX(), 0.0f);  // whatever x was given
    EXPECT_FLOAT_EQ(Layout(CItemInfoBubbleGui::kLayout).GetOffsetX(), 0.0f);
    // Given as 40.4: the layout is placed on whole pixels.
    EXPECT_FLOAT_EQ(Layout(CItemInfoBubbleGui::kLayout).GetOffsetY(), 40.0f);

    // A finger held on the body for 10 s keeps it open.
    m_game->TouchBegin(1, 150, 260);  // the body, moved down by 40
    Step();
    EXPECT_TRUE(bubble->IsTouched());
    m_game->RunFor(10000);
    EXPECT_TRUE(Open(bubble));
    m_game->TouchEnd(1, 150, 260);
    Step();
    EXPECT_FALSE(bubble->IsTouched());
    int lastOpenTime = 0;
    // Time advances in whole steps and may jump over 5001, so the loop keeps the last value before
    // the closing. The two checks below then enclose the limit from both sides.
    while (!bubble->IsCloseRequested()) {
        lastOpenTime = bubble->GetOpenTime();
        Step();
    }
    EXPECT_LT(lastOpenTime, 5001);
    EXPECT_GE(bubble->GetOpenTime(), 5001);
    // The bubble stops being the current one as soon as it asks to close; the stack removes and
    // deletes it a step later.
    EXPECT_EQ(CItemInfoBubbleGui::GetCurrent(), nullptr);
    Step();
    EXPECT_FALSE(Open(bubble));  // deleted by the stack
    EXPECT_TRUE(std::find(m_log.begin(), m_log.end(), "map press") == m_log.end());
}

TEST_F(BubbleTest, ABubbleClosesOnAPressOutsideItsButtonTheBackKeyOrTheNextBubble) {
    struct Case {
        const char* name;
        char action;  // o press outside, b tap the button, k back key, n a new bubble
        bool mapGotIt;
    };
    const Case cases[] = {
        {"a press outside still reaches the map", 'o', true},
        {"its button", 'b', false},
        {"the back key, which still reaches the map", 'k', true},
        {"a second bubble", 'n', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        CItemInfoBubbleGui* bubble = Open();
        Steps(2);
        CItemInfoBubbleGui* second = nullptr;
        if (c.action == 'o') m_game->Tap(1, 700, 600);
        // The button lies at y 300 to 340 in the layout and at 340 to 380 on the screen, because
        // Open places the bubble 40 lower.
        if (c.action == 'b') m_game->Tap(1, 250, 360);
        if (c.action == 'k') m_game->Key(4, 2);
        if (c.action == 'n') second = Open();
        Steps(3);
        EXPECT_FALSE(Open(bubble));
        // Second is null unless a new bubble was opened, so this one check covers both outcomes:
        // no current bubble, or the new one, which the old one's closing must not have cleared.
        EXPECT_EQ(CItemInfoBubbleGui::GetCurrent(), second);
        const bool mapGotIt = std::find_if(m_log.begin(), m_log.end(), [](const std::string& s) {
                                  return s.rfind("map", 0) == 0;
                              }) != m_log.end();
        EXPECT_EQ(mapGotIt, c.mapGotIt);
        if (second != nullptr) {
            // The next case has to start without a bubble, or its own would close this one as
            // well.
            second->Close();
            Step();
        }
    }
}

TEST_F(BubbleTest, ItDrawsItsTextsAndStartsAfreshWhenAddedAgain) {
    // Held by the test itself, so it is hidden and removed but never closed: the stack deletes a
    // bubble that closes.
    CItemInfoBubbleGui bubble({0.0f, 0.0f}, "Title", "Description", "OK");
    GUIStack& stack = *GUIStack::GetInstance();
    stack.AddGui(&bubble);
    Steps(12);
    EXPECT_TRUE(bubble.IsOpened());
    m_fonts.draws.clear();
    bubble.RenderOverlay();
    ASSERT_EQ(m_fonts.draws.size(), 3u);
    // Title, description, button is the order of drawing; in the layout the description comes
    // before the title.
    EXPECT_EQ(m_fonts.draws[0].text, "Title");
    EXPECT_EQ(m_fonts.draws[1].text, "Description");
    EXPECT_EQ(m_fonts.draws[2].text, "OK");

    // Its show skips the base's: the stack still starts it hidden-free and faded out.
    bubble.Hide();
    Step();
    EXPECT_FALSE(stack.Contains(&bubble));
    // The same object goes back on the stack, so whatever its first showing left behind must be
    // gone: the hide request, the opened state, the fade and the open time.
    stack.AddGui(&bubble);
    EXPECT_FALSE(bubble.IsHideRequested());
    EXPECT_FALSE(bubble.IsOpened());
    EXPECT_FLOAT_EQ(bubble.GetFadeAlpha(), 0.0f);
    EXPECT_EQ(bubble.GetOpenTime(), 0);
    // Taken off before the local bubble ends, so the stack is not left with a pointer to it.
    stack.RemoveGui(&bubble);
}

}  // namespace
