// The new-message popups on a hand-driven clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "lib/ovlive2/screens/PopupMessages.h"

namespace ovlive2_test {
namespace {

using ovlive2::PopupMessages;
using State = PopupMessages::State;

// The states passed through (repeats folded) and the texts shown in full,
// with the clock moved on tick by tick until `until`.
struct Trace {
    std::vector<State> states;
    std::vector<std::string> shown;
};
void RunUntil(PopupMessages& popups, std::int64_t until, Trace& trace) {
    while (popups.Now() < until) {
        popups.Advance(PopupMessages::kTickMs);
        const State state = popups.CurrentState();
        if (trace.states.empty() || trace.states.back() != state) {
            trace.states.push_back(state);
            if (state == PopupMessages::kShow) trace.shown.push_back(popups.LabelText());
        }
    }
}

TEST(PopupMessages, EntriesOfTheResponse) {
    struct Case {
        const char* entry;
        const char* text;
        const char* picture;
        bool fromFriend;
    };
    const Case cases[] = {
        {"7||http://pics.test/a.png||Ann sent you a gift", "Ann sent you a gift", "http://pics.test/a.png",
         true},
        {"0||Welcome back", "Welcome back", "", false},
        {"lonely", "lonely", "", false},  // no "||" at all
        {"", "", "", false},
        {"1||2||3||4", "2", "", false},
    };
    for (const Case& c : cases) {
        const ovlive2::PopupNotice notice = ovlive2::ReadPopupEntry(c.entry);
        EXPECT_EQ(notice.text, c.text) << c.entry;
        EXPECT_EQ(notice.pictureUrl, c.picture) << c.entry;
        EXPECT_EQ(notice.fromFriend, c.fromFriend) << c.entry;
    }
    EXPECT_EQ(ovlive2::SplitPopupResponse("a;b;"), (std::vector<std::string>{"a", "b", ""}));
    EXPECT_EQ(ovlive2::SplitPopupResponse("a"), (std::vector<std::string>{"a"}));
}

TEST(PopupMessages, BatchesOnTheClock) {
    using P = PopupMessages;
    struct Case {
        const char* label;
        const char* response;
        std::int64_t touchAt;  // -1: no touch
        std::int64_t until;
        std::vector<State> states;
        std::vector<std::string> shown;
    };
    const std::vector<State> oneNotice = {P::kBuild, P::kSlideIn, P::kShow, P::kClosing, P::kIdle};
    const Case cases[] = {
        {"one server entry", "0||Hello", -1, 19400, oneNotice, {"Hello"}},
        {"one entry without a separator", "Hello", -1, 19400, oneNotice, {"Hello"}},
        {"three entries in order",
         "1||http://pics.test/a.png||Ann;0||Two;2||http://pics.test/b.png||Bo",
         -1,
         31400,
         {P::kBuild, P::kSlideIn, P::kShow, P::kFadeOut, P::kFadeIn, P::kShow, P::kFadeOut, P::kFadeIn,
          P::kShow, P::kClosing, P::kIdle},
         {"Ann", "Two", "Bo"}},
        {"touch while sliding in",
         "0||Hello",
         15100,
         15500,
         {P::kBuild, P::kSlideIn, P::kQuickClose, P::kIdle},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        int checks = 0;
        PopupMessages popups([&] {
            ++checks;
            return std::string(c.response);
        });
        popups.Start();
        Trace trace;
        RunUntil(popups, P::kCheckMs - P::kTickMs, trace);
        EXPECT_TRUE(trace.states.empty() || trace.states == std::vector<State>{P::kIdle});
        trace.states.clear();
        if (c.touchAt >= 0) {
            RunUntil(popups, c.touchAt, trace);
            popups.Touch();
        }
        RunUntil(popups, c.until, trace);
        EXPECT_EQ(trace.states, c.states);
        EXPECT_EQ(trace.shown, c.shown);
        EXPECT_EQ(popups.CurrentState(), P::kIdle);
        EXPECT_TRUE(popups.JobsDone());
        EXPECT_LE(popups.WindowAlpha(), 0.0f);
        // One batch: the three-entry batch still ran at the check of 30 s.
        EXPECT_EQ(checks, 1);
        EXPECT_EQ(popups.WindowsBuilt(), 1);
    }
}

TEST(PopupMessages, SlideInTakesNineTicksAndAFriendShowsItsPicture) {
    PopupMessages popups([] { return std::string("1||http://pics.test/a.png||Ann"); });
    popups.Start();
    popups.Advance(PopupMessages::kCheckMs + PopupMessages::kTickMs);  // checked, then built
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kSlideIn);
    EXPECT_EQ(popups.X(), 8);
    EXPECT_EQ(popups.Y(), -63);
    EXPECT_EQ(popups.Picture(), "http://pics.test/a.png");
    popups.Advance(8 * PopupMessages::kTickMs);
    EXPECT_EQ(popups.Y(), -7);
    popups.Advance(PopupMessages::kTickMs);
    EXPECT_EQ(popups.Y(), 0);
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kShow);
    popups.Advance(PopupMessages::kShowMs - 1);
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kShow);
    popups.Advance(1);
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kClosing);
}

TEST(PopupMessages, PageRequestHidesAtOnceAndTheAnimationWaitsForThePage) {
    int checks = 0;
    PopupMessages popups([&] {
        ++checks;
        return std::string("0||Hello");
    });
    popups.Start();
    popups.Advance(16000);
    ASSERT_EQ(popups.CurrentState(), PopupMessages::kShow);
    popups.PageRequested();
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kIdle);
    EXPECT_EQ(popups.WindowAlpha(), 0.0f);
    EXPECT_EQ(popups.TextAlpha(), 0.0f);
    popups.SetActivity(true);
    popups.Advance(14999);  // the check started anew at 16 s
    EXPECT_EQ(checks, 1);
    popups.Advance(1);
    EXPECT_EQ(checks, 2);
    popups.Advance(1000);
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kBuild);  // waiting for the page
    popups.SetActivity(false);
    popups.Advance(PopupMessages::kTickMs);
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kSlideIn);
    EXPECT_EQ(popups.WindowsBuilt(), 2);
}

TEST(PopupMessages, ChecksDuringABatchDoNothingAndAQuickCloseRestartsTheCheck) {
    int checks = 0;
    std::string response = "1||u||Ann;0||Two;2||v||Bo";
    PopupMessages popups([&] {
        ++checks;
        return response;
    });
    popups.Start();
    popups.Advance(30000);  // the 30 s check falls inside the batch
    EXPECT_EQ(checks, 1);
    EXPECT_FALSE(popups.JobsDone());
    popups.Touch();
    popups.Advance(PopupMessages::kTickMs);
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kQuickClose);
    while (popups.CurrentState() != PopupMessages::kIdle && popups.Now() < 30400) {
        popups.Advance(PopupMessages::kTickMs);
    }
    ASSERT_EQ(popups.CurrentState(), PopupMessages::kIdle);  // within 0.4 s of the touch
    const std::int64_t closed = popups.Now();
    popups.Advance(PopupMessages::kCheckMs - PopupMessages::kTickMs);
    EXPECT_EQ(checks, 1);  // the check was started anew when the quick close ended
    EXPECT_EQ(popups.Now(), closed + PopupMessages::kCheckMs - PopupMessages::kTickMs);
    response.clear();  // an empty response starts nothing
    popups.Advance(PopupMessages::kTickMs);
    EXPECT_EQ(checks, 2);
    EXPECT_EQ(popups.CurrentState(), PopupMessages::kIdle);
    EXPECT_TRUE(popups.JobsDone());
}

}  // namespace
}  // namespace ovlive2_test
