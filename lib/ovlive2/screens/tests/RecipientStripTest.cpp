// The composers' recipient strip with a fixed-width measurer: one point per
// byte plus a fraction the width rule drops, never wider than the box.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "lib/ovlive2/screens/RecipientStrip.h"

namespace ovlive2_test {
namespace {

using ovlive2::Composer;
using ovlive2::RecipientStrip;

// The 0.75 shows whether the strip truncates or rounds: "Ann" measures 3.75, and only truncation
// gives the expected 3 + 20 = 23. Text that would overflow gets the box itself, so the result is
// never above it.
float FixedWidth(const std::string& text, float box) {
    const float width = static_cast<float>(text.size()) + 0.75f;
    return width < box ? width : box;
}

// A name whose token is `width` wide (20 or more, under the cap).
std::string NameOfWidth(int width) {
    // The strip adds 20 of padding to the integer part of the measure. For width 200 this makes
    // 180 bytes, which measure 180.75, become 180 and end as 200. A width under 20 would turn into
    // a huge unsigned length.
    return std::string(static_cast<std::size_t>(width - 20), 'n');
}

RecipientStrip Strip(Composer composer, bool tablet) {
    return RecipientStrip(composer, tablet, FixedWidth);
}

TEST(RecipientStrip, TokenWidthIsTheMeasuredIntegerPartPlusPaddingUnderTheCap) {
    // The box is what the strip offers the measurer, the cap is what the finished token may reach,
    // and the two can differ. For 5000 bytes the SMS strip measures 320, pads to 340 and is cut to
    // 290; the mail phone measures 290, pads to 310 and is cut back to 290.
    struct Case {
        const char* label;
        Composer composer;
        bool tablet;
        bool portrait;
        float box;  // the measuring box the strip asks for
        float cap;
    };
    const Case cases[] = {
        {"mail tablet portrait", Composer::kMail, true, true, 740, 740},
        {"mail tablet landscape", Composer::kMail, true, false, 998, 998},
        {"mail phone", Composer::kMail, false, true, 290, 290},
        {"sms tablet", Composer::kSms, true, true, 320, 290},
        {"sms phone", Composer::kSms, false, true, 320, 290},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        float askedBox = -1.0f;
        // Records the box of the latest call, so the box check has to come right after the "Ann"
        // measurement and before the other texts are measured.
        RecipientStrip strip(c.composer, c.tablet, [&](const std::string& text, float box) {
            askedBox = box;
            return FixedWidth(text, box);
        });
        strip.SetPortrait(c.portrait);
        EXPECT_FLOAT_EQ(strip.TokenWidth("Ann"), 23.0f);
        EXPECT_FLOAT_EQ(askedBox, c.box);
        EXPECT_FLOAT_EQ(strip.TokenWidth(""), 20.0f);
        EXPECT_FLOAT_EQ(strip.TokenWidth(std::string(5000, 'w')), c.cap);
    }
    // With no measurer the text counts as zero wide and the padding of 20 remains.
    RecipientStrip unmeasured(Composer::kSms, false, nullptr);
    EXPECT_FLOAT_EQ(unmeasured.TokenWidth("Ann"), 20.0f);
}

TEST(RecipientStrip, GrowthAndScrollingByRows) {
    // Add and Relayout can leave different frames for the same tokens, which is why a case says
    // which came last: two rows on the mail tablet give height 70 after an Add but 100 after a
    // Relayout. In the SMS cases the add button moves down with the last row, while in the mail
    // cases it stays on the first. The touch area starts 7 above the button, so a button at 6
    // gives -1.
    struct Case {
        const char* label;
        Composer composer;
        bool tablet;
        int tokens;  // of the width below, added one by one
        int width;
        bool relayout;  // a full relayout after the additions
        int cursorY;
        float height, contentHeight;
        bool scrolls;
        float addButtonY, touchAreaY;
    };
    // Rows are 30 apart. On the mail tablet, tokens of 300 start at 40 and 345; a third at 650
    // would end at 950, so it opens the row at 40. Later rows start at x 8 and hold two as well,
    // so seven tokens fill rows at 10, 40 and 70 and the last one lands at 100.
    const Case cases[] = {
        {"mail tablet one row, relayout", Composer::kMail, true, 2, 300, true, 10, 70, 70, false, 10, 3},
        {"mail tablet second row added", Composer::kMail, true, 3, 300, false, 40, 70, 70, false, 10, 3},
        {"mail tablet two rows, relayout", Composer::kMail, true, 3, 300, true, 40, 100, 100, false, 10, 3},
        {"mail tablet three rows, relayout", Composer::kMail, true, 5, 300, true, 70, 100, 160, true, 10, 3},
        {"mail tablet fourth row added", Composer::kMail, true, 7, 300, false, 100, 100, 160, true, 10, 3},
        {"mail phone one row, relayout", Composer::kMail, false, 1, 200, true, 6, 65, 65, false, 6, -1},
        {"mail phone second row added", Composer::kMail, false, 2, 200, false, 36, 65, 96, true, 6, -1},
        {"mail phone second row, relayout", Composer::kMail, false, 2, 200, true, 36, 65, 96, true, 6, -1},
        {"sms tablet one row, relayout", Composer::kSms, true, 2, 290, true, 6, 56, 56, false, 6, -1},
        {"sms tablet second row", Composer::kSms, true, 3, 290, false, 36, 86, 66, false, 36, 29},
        {"sms tablet third row", Composer::kSms, true, 5, 290, true, 66, 86, 96, true, 66, 59},
        {"sms phone one row", Composer::kSms, false, 1, 200, true, 6, 41, 41, false, 6, -1},
        {"sms phone second row", Composer::kSms, false, 2, 200, false, 36, 71, 66, false, 36, 29},
        {"sms phone third row", Composer::kSms, false, 3, 200, true, 66, 71, 96, true, 66, 59},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecipientStrip strip = Strip(c.composer, c.tablet);
        for (int i = 0; i < c.tokens; ++i) strip.Add(NameOfWidth(c.width));
        if (c.relayout) strip.Relayout();
        EXPECT_EQ(strip.CursorY(), c.cursorY);
        EXPECT_FLOAT_EQ(strip.Frame().height, c.height);
        EXPECT_FLOAT_EQ(strip.Frame().y, c.composer == Composer::kMail ? 50.0f : 40.0f);
        EXPECT_FLOAT_EQ(strip.ContentSize().height, c.contentHeight);
        EXPECT_FLOAT_EQ(strip.ContentSize().width, strip.Frame().width);
        EXPECT_EQ(strip.Scrolls(), c.scrolls);
        EXPECT_FLOAT_EQ(strip.AddButton().y, c.addButtonY);
        EXPECT_FLOAT_EQ(strip.AddButtonTouchArea().y, c.touchAreaY);
        // The cursor stays on the row of the token added last, even when that token had to open
        // the row.
        EXPECT_FLOAT_EQ(strip.Tokens().back().frame.y, static_cast<float>(c.cursorY));
    }
}

TEST(RecipientStrip, TokensWrapWhenTheRowLimitIsReached) {
    // Tokens 5 apart from x 40; a token reaching the row limit opens a row at x 8.
    RecipientStrip mail = Strip(Composer::kMail, false);
    mail.Add(NameOfWidth(200));  // 40 + 200 < 295
    mail.Add(NameOfWidth(50));   // 245 + 50 reaches 295
    mail.Add(NameOfWidth(20));   // 8 + 50 + 5 = 63
    mail.Add(NameOfWidth(20));
    // Each row is x, y and width.
    const float expected[][3] = {{40, 6, 200}, {8, 36, 50}, {63, 36, 20}, {88, 36, 20}};
    ASSERT_EQ(mail.Tokens().size(), 4u);
    for (std::size_t i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(mail.Tokens()[i].frame.x, expected[i][0]);
        EXPECT_FLOAT_EQ(mail.Tokens()[i].frame.y, expected[i][1]);
        EXPECT_FLOAT_EQ(mail.Tokens()[i].frame.width, expected[i][2]);
        EXPECT_FLOAT_EQ(mail.Tokens()[i].frame.height, 25.0f);
    }
    // The cursor stands where the next token would start: 88 + 20 + the gap of 5.
    EXPECT_EQ(mail.CursorX(), 113);
}

TEST(RecipientStrip, FirstTokenStaysOnTheCaptionRowOnlyWhenItFits) {
    struct Case {
        const char* label;
        Composer composer;
        bool tablet;
        std::string name;
        float x, y, width;
    };
    // The pairs sit on either side of the row limit. Mail: 40 + 254 = 294 stays under 295, while
    // 255 reaches it. SMS: 40 + 252 = 292 stays, while 253 reaches 293. The capped mail token is
    // too wide for the caption's row, so it moves down although no other token is there.
    const Case cases[] = {
        {"mail phone 254", Composer::kMail, false, NameOfWidth(254), 40, 6, 254},
        {"mail phone 255", Composer::kMail, false, NameOfWidth(255), 8, 36, 255},
        {"sms phone 252", Composer::kSms, false, NameOfWidth(252), 40, 6, 252},
        {"sms phone 253", Composer::kSms, false, NameOfWidth(253), 8, 36, 253},
        {"mail tablet capped", Composer::kMail, true, std::string(5000, 'w'), 8, 40, 740},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecipientStrip strip = Strip(c.composer, c.tablet);
        strip.Add(c.name);
        EXPECT_FLOAT_EQ(strip.Tokens()[0].frame.x, c.x);
        EXPECT_FLOAT_EQ(strip.Tokens()[0].frame.y, c.y);
        EXPECT_FLOAT_EQ(strip.Tokens()[0].frame.width, c.width);
    }
}

TEST(RecipientStrip, RemovalAndClearingLayOutFromRest) {
    // Both "Ann" tokens are 23 wide, at 40 and 68, so the cursor is at 96. The 200 wide token
    // would end at 296, past the phone's limit, and opens the second row that makes the frame 71
    // high.
    RecipientStrip strip = Strip(Composer::kSms, false);
    EXPECT_EQ(strip.Add("Ann"), 0u);
    EXPECT_EQ(strip.Add("Ann"), 1u);  // the same person twice: a token each
    EXPECT_EQ(strip.Add(NameOfWidth(200)), 2u);
    EXPECT_FLOAT_EQ(strip.Frame().height, 71.0f);
    // Indices run from 0 to 2 here, so 3 is out of range: the call reports false and leaves the
    // tokens alone.
    EXPECT_FALSE(strip.Remove(3));
    EXPECT_EQ(strip.Tokens().size(), 3u);

    ASSERT_TRUE(strip.Remove(2));  // the last row's only token
    EXPECT_FLOAT_EQ(strip.Frame().height, 41.0f);
    EXPECT_FALSE(strip.Scrolls());
    EXPECT_FLOAT_EQ(strip.AddButton().y, 6.0f);

    // Removing the first token moves the one left from 68 back to the starting x of 40.
    ASSERT_TRUE(strip.Remove(0));
    ASSERT_EQ(strip.Tokens().size(), 1u);
    EXPECT_EQ(strip.Tokens()[0].name, "Ann");
    EXPECT_FLOAT_EQ(strip.Tokens()[0].frame.x, 40.0f);

    strip.Add(NameOfWidth(200));
    strip.Clear();
    EXPECT_TRUE(strip.Tokens().empty());
    EXPECT_EQ(strip.CursorX(), 40);
    EXPECT_EQ(strip.CursorY(), 6);
    EXPECT_FLOAT_EQ(strip.Frame().height, 41.0f);
}

TEST(RecipientStrip, TabletRelayoutFollowsTheOrientation) {
    struct Case {
        Composer composer;
        float touchX, touchY, touchSide;
    };
    const Case cases[] = {{Composer::kSms, 980, -1, 54}, {Composer::kMail, 987, 3, 40}};
    for (const Case& c : cases) {
        RecipientStrip strip = Strip(c.composer, true);
        for (int i = 0; i < 3; ++i) strip.Add(NameOfWidth(290));
        EXPECT_GT(strip.CursorY(), 10);  // two rows in portrait
        // The test sets the orientation first and then asks for the layout, so Relayout works with
        // the new row limit.
        strip.SetPortrait(false);
        strip.Relayout();
        EXPECT_LE(strip.CursorY(), 10);  // one row under 998
        // Two tokens of 290 with gaps of 5 put the third at 40 + 2 * 295 = 630. It ends at 920,
        // which fits in landscape but not in portrait.
        EXPECT_FLOAT_EQ(strip.Tokens()[2].frame.x, 630.0f);
        EXPECT_FLOAT_EQ(strip.Frame().width, 1024.0f);
        EXPECT_FLOAT_EQ(strip.ContentSize().width, 1024.0f);
        EXPECT_FLOAT_EQ(strip.AddButton().x, 994.0f);
        EXPECT_FLOAT_EQ(strip.AddButtonTouchArea().x, c.touchX);
        EXPECT_FLOAT_EQ(strip.AddButtonTouchArea().y, c.touchY);
        EXPECT_FLOAT_EQ(strip.AddButtonTouchArea().width, c.touchSide);
    }
}

// A turn lays the strip out for the new row limit; the send-mail strip's
// frame is back at 70 whatever the relayout chose, its content and scrolling kept.
TEST(RecipientStrip, ATurnedTabletLaysTheStripOutAgain) {
    struct Case {
        const char* label;
        Composer composer;
        int width;  // of five tokens added in portrait
        bool portrait;
        int cursorY;
        float height, contentHeight;
        bool scrolls;
    };
    const Case cases[] = {
        {"mail to landscape: two rows", Composer::kMail, 300, false, 40, 70, 100, false},
        {"mail back to portrait: three rows", Composer::kMail, 300, true, 70, 70, 160, true},
        {"sms to landscape: two rows", Composer::kSms, 290, false, 36, 86, 66, false},
        {"sms back to portrait: three rows", Composer::kSms, 290, true, 66, 86, 96, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        RecipientStrip strip = Strip(c.composer, true);
        for (int i = 0; i < 5; ++i) strip.Add(NameOfWidth(c.width));
        // The tokens were added in portrait, so the cases ending there go to landscape first;
        // otherwise the second Rotate would not be a real turn.
        if (c.portrait) strip.Rotate(false);
        strip.Rotate(c.portrait);
        EXPECT_EQ(strip.CursorY(), c.cursorY);
        EXPECT_FLOAT_EQ(strip.Frame().width, c.portrait ? 768.0f : 1024.0f);
        EXPECT_FLOAT_EQ(strip.Frame().height, c.height);
        // Five mail tokens of 300 need three rows in portrait and two in landscape, hence content
        // of 160 and 100. Content can be taller than the frame's 70 without scrolling here, so
        // Scrolls is checked by itself and not worked out from the heights.
        EXPECT_FLOAT_EQ(strip.ContentSize().height, c.contentHeight);
        EXPECT_EQ(strip.Scrolls(), c.scrolls);
    }
}

TEST(RecipientStrip, CaptionFrames) {
    EXPECT_FLOAT_EQ(Strip(Composer::kMail, true).Caption().y, 12.0f);
    // The caption is 40 wide, which is also the x where the first token starts, so a change to one
    // has to be matched by the other.
    for (auto [composer, tablet] : {std::pair{Composer::kMail, false}, std::pair{Composer::kSms, true},
                                    std::pair{Composer::kSms, false}}) {
        const platform::Rect caption = Strip(composer, tablet).Caption();
        EXPECT_FLOAT_EQ(caption.y, 8.0f);
        EXPECT_FLOAT_EQ(caption.width, 40.0f);
    }
}

}  // namespace
}  // namespace ovlive2_test
