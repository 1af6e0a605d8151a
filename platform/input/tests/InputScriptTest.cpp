/*
 * Checks the session script's line format and its playback, and the wheel's pinch gesture both as
 * a script line and polled live. The parsing tests feed short scripts to Parse and compare frames,
 * types and payloads, or the exact error text with its line number. The playback tests drive
 * TakeDue, TakeAtLaunch and Release with rising frame numbers, as a host would refresh by refresh,
 * and watch what has been handed out so far. The error texts are compared in full, so a change of
 * wording in the parser has to be made here too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <vector>

#include "platform/input/InputScript.h"
#include "platform/input/WheelPinch.h"

namespace {

using platform::InputEvent;
using platform::InputEventType;
using platform::InputScript;

TEST(InputScript, ReadsEveryKindOfEventInFrameOrder) {
    InputScript script;
    std::string error;
    // The lines are out of order on purpose: frame 3 stands after frame 5, and frames 8 and 9
    // carry several events, so both the sorting and the order kept within a frame are put to the
    // test.
    ASSERT_TRUE(
        script.Parse("# a session\n"
                     "5 down 1 10 20 2 30.5 40\n"
                     "3 text hello # world\n"
                     "5 up 1 11 21\n"
                     "7 local {\"pushnotification\":\"comeback\"}\n"
                     "  \n"
                     "8 resign\n8 active\n9 background\n9 foreground\n9 memory\n"
                     "10 remote {\"type\":\"igpcode\",\"igpcode\":\"#AB\"}\n"
                     "11 alert 1\n12 rotate 4\n13 token 0aFF\n14 token-fail no service\n"
                     "15 terminate\n16 kill\n17 kill-saving 3\n",
                     &error))
        << error;
    const auto& events = script.GetEvents();
    // Seventeen event lines; the comment line and the line of blanks add nothing to the count.
    ASSERT_EQ(events.size(), 17u);
    // Sorted by frame, file order kept within a frame.
    EXPECT_EQ(events[0].frame, 3);
    EXPECT_EQ(events[0].event.type, InputEventType::Text);
    // A # starts a comment at the head of a line but is plain text inside an argument, and the
    // spaces between the words survive.
    EXPECT_EQ(events[0].event.text, "hello # world");
    EXPECT_EQ(events[1].event.type, InputEventType::TouchDown);
    // An ASSERT, because the next checks index the second touch and would read past the end of a
    // shorter list.
    ASSERT_EQ(events[1].event.touches.size(), 2u);
    EXPECT_EQ(events[1].event.touches[1].id, 2);
    EXPECT_FLOAT_EQ(events[1].event.touches[1].x, 30.5f);
    EXPECT_EQ(events[2].event.type, InputEventType::TouchUp);
    EXPECT_EQ(events[3].event.type, InputEventType::LocalNotification);
    // The payload is handed on as the JSON text that was written, not as a parsed or reformatted
    // object.
    EXPECT_EQ(events[3].event.text, "{\"pushnotification\":\"comeback\"}");
    EXPECT_EQ(events[4].event.type, InputEventType::ResignActive);
    EXPECT_EQ(events[5].event.type, InputEventType::BecomeActive);
    EXPECT_EQ(events[6].event.type, InputEventType::EnterBackground);
    EXPECT_EQ(events[7].event.type, InputEventType::EnterForeground);
    EXPECT_EQ(events[8].event.type, InputEventType::MemoryWarning);
    EXPECT_EQ(events[9].event.type, InputEventType::RemoteNotification);
    EXPECT_EQ(events[10].event.type, InputEventType::AlertButton);
    EXPECT_EQ(events[10].event.value, 1);
    EXPECT_EQ(events[11].event.value, 4);
    // Two hex digits make one byte and either case is read, so 0aFF becomes the two bytes 0x0a and
    // 0xff.
    EXPECT_EQ(events[12].event.bytes, (std::vector<std::uint8_t>{0x0a, 0xff}));
    EXPECT_EQ(events[13].event.text, "no service");
    EXPECT_EQ(events[14].event.type, InputEventType::Terminate);
    EXPECT_EQ(events[15].event.type, InputEventType::Kill);
    EXPECT_EQ(events[16].event.type, InputEventType::KillWhileSaving);
    EXPECT_EQ(events[16].event.value, 3);
}

// "+N" counts from the previous line or from the end of a wait in game
// milliseconds (whole refreshes at 60 a second); "pause" leaves the game,
// "shot" names a frame to keep and "mark" a line for the host's log.
TEST(InputScript, WaitsAndRelativeFramesAndTheHostsShots) {
    InputScript script;
    std::string error;
    // Traced: 10, then 10 + 2 = 12. A wait of 1000 ms is 60 refreshes, so +0 lands on 72. A wait
    // of 10 ms is 0.6 of a refresh and counts as a whole one, giving 73, and +1 makes 74. The
    // second +0 stays on 74 and +30 gives 104. The last line has an absolute frame and sorts to
    // the front.
    ASSERT_TRUE(
        script.Parse("10 down 1 5 5\n"
                     "+2 up 1 5 5\n"
                     "wait 1000\n"
                     "+0 shot after_wait\n"
                     "wait 10\n"
                     "+1 pause\n"
                     "+0 terminate\n"
                     "+30 mark half a second on\n"
                     "3 memory\n",
                     &error))
        << error;
    const auto& events = script.GetEvents();
    // Nine lines but seven events: a wait moves the point that +N counts from and leaves no event
    // itself.
    ASSERT_EQ(events.size(), 7u);
    const struct {
        long frame;
        InputEventType type;
    } expected[] = {{3, InputEventType::MemoryWarning},
                    {10, InputEventType::TouchDown},
                    {12, InputEventType::TouchUp},
                    {72, InputEventType::Screenshot},
                    {74, InputEventType::EnterBackground},
                    {74, InputEventType::Terminate},
                    {104, InputEventType::Mark}};
    // The index is streamed into the message because the loop's checks would otherwise not tell
    // which event differed. The ASSERT on the size keeps i inside expected.
    for (std::size_t i = 0; i < events.size(); ++i) {
        EXPECT_EQ(events[i].frame, expected[i].frame) << i;
        EXPECT_EQ(events[i].event.type, expected[i].type) << i;
    }
    EXPECT_EQ(events[3].event.text, "after_wait");
    EXPECT_EQ(events[6].event.text, "half a second on");

    // Waits refuse a missing, negative or trailing argument, and +N refuses a second sign. A
    // shot's name is held to a small set of characters, so a path such as ../up or a name with a
    // space is turned down while parsing.
    const struct {
        const char* text;
        const char* error;
    } bad[] = {
        {"wait\n", "line 1: \"wait\" needs the game milliseconds (0 to 86400000)"},
        {"wait -4\n", "line 1: \"wait\" needs the game milliseconds (0 to 86400000)"},
        {"wait 5 more\n", "line 1: \"wait\" needs the game milliseconds (0 to 86400000)"},
        {"+x memory\n", "line 1: the line must start with a frame number (0 or more) or +N"},
        {"+-1 memory\n", "line 1: the line must start with a frame number (0 or more) or +N"},
        {"1 shot\n", "line 1: \"shot\" needs a name of letters, digits, - and _"},
        {"1 shot ../up\n", "line 1: \"shot\" needs a name of letters, digits, - and _"},
        {"1 shot a b\n", "line 1: \"shot\" needs a name of letters, digits, - and _"},
        {"1 pause now\n", "line 1: \"pause\" takes no arguments"},
    };
    for (const auto& c : bad) {
        // A fresh script and message for each case, so that nothing left by the case before can
        // make this one pass.
        InputScript refused;
        std::string why;
        EXPECT_FALSE(refused.Parse(c.text, &why)) << c.text;
        EXPECT_EQ(why, c.error);
    }
}

TEST(InputScript, HandsOutEventsWhenTheirFrameIsDue) {
    InputScript script;
    // A null error pointer is allowed for a caller that does not want the message.
    ASSERT_TRUE(script.Parse("0 memory\n2 resign\n2 active\n4 terminate\n", nullptr));
    std::vector<InputEvent> due;
    // TakeDue appends to the list and does not clear it, so the sizes below are running totals: 1,
    // still 1, 3, then 4.
    script.TakeDue(0, due);
    EXPECT_EQ(due.size(), 1u);
    script.TakeDue(1, due);
    EXPECT_EQ(due.size(), 1u);
    // Frame 2 was never asked for by itself: events whose frame has passed are handed out at the
    // next call, both of them here, and are not lost.
    script.TakeDue(3, due);
    EXPECT_EQ(due.size(), 3u);
    // Handed-out events no longer count, so the script becomes empty when the terminate of frame 4
    // is taken and not before.
    EXPECT_FALSE(script.IsEmpty());
    script.TakeDue(4, due);
    EXPECT_EQ(due.size(), 4u);
    EXPECT_TRUE(script.IsEmpty());
}

// A notification line at frame 0 is the launch's: taken once, before the
// refreshes, and then no longer due; a later one is received while running.
TEST(InputScript, AFrameZeroNotificationIsTakenAtLaunchOnly) {
    InputScript script;
    ASSERT_TRUE(script.Parse("0 memory\n0 local {\"a\":1}\n3 local {\"b\":2}\n", nullptr));
    InputEvent launch;
    // The type has to match as well as the frame: a local notification does not answer a request
    // for a remote one, and the failed request leaves it there for the next call.
    EXPECT_FALSE(script.TakeAtLaunch(InputEventType::RemoteNotification, launch));
    ASSERT_TRUE(script.TakeAtLaunch(InputEventType::LocalNotification, launch));
    EXPECT_EQ(launch.text, "{\"a\":1}");
    // The frame 0 notification is gone after the first take, and the one at frame 3 must not move
    // up to stand in for it.
    EXPECT_FALSE(script.TakeAtLaunch(InputEventType::LocalNotification, launch)) << "the frame-3 one";
    std::vector<InputEvent> due;
    script.TakeDue(3, due);
    // Two are left: the memory warning of frame 0, which taking the launch notification did not
    // disturb, and the notification of frame 3.
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[0].type, InputEventType::MemoryWarning);
    EXPECT_EQ(due[1].text, "{\"b\":2}");
}

TEST(InputScript, ReportsTheFirstBadLine) {
    // The first case has a good line before the bad one, which shows that lines are counted from
    // 1. Others sit just past a rule: abc has an odd number of digits, 0g has a digit that is not
    // hex, [1] is valid JSON but no object, and =x has a value without a name.
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"1 memory\nx resign\n", "line 2: the line must start with a frame number (0 or more) or +N"},
        {"-1 resign\n", "line 1: the line must start with a frame number (0 or more) or +N"},
        {"1\n", "line 1: the event is missing"},
        {"1 jump\n", "line 1: unknown event \"jump\""},
        {"1 down 1 2\n", "line 1: a touch event needs one or more ID X Y triples"},
        {"1 down 1 2 y\n", "line 1: bad touch \"1 2 y\""},
        {"1 resign now\n", "line 1: \"resign\" takes no arguments"},
        {"1 local [1]\n", "line 1: the payload must be a JSON object"},
        {"1 remote {\"a\":\n", "line 1: the payload must be a JSON object"},
        {"1 alert\n", "line 1: \"alert\" needs a small number"},
        {"1 token 0g\n", "line 1: \"token\" needs the device token as hex digits"},
        {"1 token abc\n", "line 1: \"token\" needs the device token as hex digits"},
        {"1 text\n", "line 1: \"text\" needs the typed text"},
        {"1 web\n", "line 1: \"web\" takes tap, submit or open"},
        {"1 web click x\n", "line 1: \"web\" takes tap, submit or open"},
        {"1 web tap\n", "line 1: \"web tap\" needs a text"},
        {"1 web open \n", "line 1: \"web open\" needs an address"},
        {"1 web submit user=ann pass\n", "line 1: \"web submit\" takes NAME=VALUE words"},
        {"1 web submit =x\n", "line 1: \"web submit\" takes NAME=VALUE words"},
    };
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        EXPECT_FALSE(script.Parse(c.text, &error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
        // A refused script keeps no events, not even those of the good lines before the bad one,
        // so a host cannot play half a session.
        EXPECT_TRUE(script.GetEvents().empty());
    }
    // A payload nested past the parser's limit is refused, not fatal.
    InputScript script;
    std::string error;
    // The 1001 brackets are closed again, so the text is well-formed JSON and its depth is the one
    // reason left to refuse it.
    const std::string deep = "1 remote {\"a\":" + std::string(1001, '[') + std::string(1001, ']') + "}\n";
    EXPECT_FALSE(script.Parse(deep, &error));
    EXPECT_EQ(error, "line 1: the payload must be a JSON object");
}

// The web lines: a tap on a link by its text, a form's values, a test page.
TEST(InputScript, ReadsTheWebViewLines) {
    InputScript script;
    std::string error;
    // A form word is split from its value at the first =, so pass=a=b is accepted, and a submit
    // without any words is accepted too, with an empty text. A tap keeps its spaces, since a
    // link's text may be several words.
    ASSERT_TRUE(
        script.Parse("1 web tap Next page\n2 web submit user=ann pass=a=b\n3 web submit\n"
                     "4 web open https://127.0.0.1:9/page\n",
                     &error))
        << error;
    const auto& events = script.GetEvents();
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].event.type, InputEventType::WebTap);
    EXPECT_EQ(events[0].event.text, "Next page");
    EXPECT_EQ(events[1].event.type, InputEventType::WebSubmit);
    EXPECT_EQ(events[1].event.text, "user=ann pass=a=b");
    EXPECT_EQ(events[2].event.type, InputEventType::WebSubmit);
    EXPECT_EQ(events[2].event.text, "");
    EXPECT_EQ(events[3].event.type, InputEventType::WebOpen);
    EXPECT_EQ(events[3].event.text, "https://127.0.0.1:9/page");
}

// The ad line closes the full-screen ad on screen; nothing else follows "ad".
TEST(InputScript, ReadsTheAdCloseLine) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("5 ad close\n", &error)) << error;
    ASSERT_EQ(script.GetEvents().size(), 1u);
    EXPECT_EQ(script.GetEvents()[0].event.type, InputEventType::AdClose);
    EXPECT_EQ(script.GetEvents()[0].frame, 5);
    // The script that just parsed a good line is used again here; each failing Parse has to put
    // its own message in error.
    for (const char* bad : {"1 ad\n", "1 ad open\n", "1 ad close now\n"}) {
        EXPECT_FALSE(script.Parse(bad, &error)) << bad;
        EXPECT_EQ(error, "line 1: \"ad\" needs \"close\"") << bad;
    }
}

// The screen lines (a press names an element, typing keeps its text) and the picture line.
TEST(InputScript, ReadsTheScreenPressAndTypeLines) {
    InputScript script;
    std::string error;
    // Typed text is the rest of the line with its inner space, while a press carries the name of
    // one element.
    ASSERT_TRUE(script.Parse(
        "5 screen press acceptButton\n6 screen type par ent@x.co\n7 picture garden.png\n", &error))
        << error;
    const auto& events = script.GetEvents();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[2].event.type, InputEventType::Picture);
    EXPECT_EQ(events[2].event.text, "garden.png");
    EXPECT_EQ(events[0].event.type, InputEventType::ScreenPress);
    EXPECT_EQ(events[0].event.text, "acceptButton");
    EXPECT_EQ(events[1].event.type, InputEventType::ScreenType);
    EXPECT_EQ(events[1].event.text, "par ent@x.co");
    // A missing or unknown word after screen is reported differently from a known word without its
    // argument, so the message tells which part of the line to mend.
    const struct {
        const char* line;
        const char* error;
    } bad[] = {{"1 screen\n", "line 1: \"screen\" takes press or type"},
               {"1 screen tap ok\n", "line 1: \"screen\" takes press or type"},
               {"1 screen press\n", "line 1: \"screen press\" needs a name"},
               {"1 screen type\n", "line 1: \"screen type\" needs a text"},
               {"1 picture\n", "line 1: \"picture\" needs a file name"}};
    for (const auto& b : bad) {
        EXPECT_FALSE(script.Parse(b.line, &error)) << b.line;
        EXPECT_EQ(error, b.error) << b.line;
    }
}

// A device key by its name or its code: one event, pressed and released.
TEST(InputScript, ReadsTheDeviceKeysByNameOrCode) {
    InputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("1 key back\n2 key menu\n3 key 24\n", &error)) << error;
    const auto& events = script.GetEvents();
    ASSERT_EQ(events.size(), 3u);
    // Names and numbers end in the same event type; the code in value is what tells the keys
    // apart.
    for (const auto& e : events) EXPECT_EQ(e.event.type, InputEventType::Key);
    EXPECT_EQ(events[0].event.value, platform::kKeyBack);
    EXPECT_EQ(events[1].event.value, platform::kKeyMenu);
    EXPECT_EQ(events[2].event.value, 24);
    // The four refusals: no key at all, a name that is not known, a code above the accepted range
    // and a negative one.
    for (const char* bad : {"1 key\n", "1 key home\n", "1 key 1001\n", "1 key -4\n"}) {
        EXPECT_FALSE(script.Parse(bad, &error)) << bad;
        EXPECT_EQ(error, "line 1: \"key\" needs back, menu or a small key code") << bad;
    }
}

// The wheel's line: two fingers about the point land, spread (or close) by
// the notches' scale and are cancelled, two refreshes apart; "+N" counts
// from the gesture's end.
TEST(InputScript, ReadsTheWheelAsAPinchAboutThePoint) {
    using platform::WheelPinch;
    // Half distances after the move, from 60 at the landing: 60 * 1.25 = 75 for one notch, 60 /
    // 1.25 = 48 for one towards the user, 60 * 1.25 * 1.25 = 93.75 for two.
    const struct {
        int notches;
        float endHalf;
    } cases[] = {{1, 75.0f}, {-1, 48.0f}, {2, 93.75f}};
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        const std::string text = "10 wheel 200 150 " + std::to_string(c.notches) + "\n+1 key back\n";
        ASSERT_TRUE(script.Parse(text, &error)) << error;
        const auto& events = script.GetEvents();
        // One wheel line becomes three events, and the key line after it makes four.
        ASSERT_EQ(events.size(), 4u) << text;
        const InputEventType types[] = {InputEventType::TouchDown, InputEventType::TouchMove,
                                        InputEventType::TouchCancel};
        // The cancel repeats the positions of the move, so the fingers do not jump as the gesture
        // ends.
        const float halves[] = {WheelPinch::kHalfSpread, c.endHalf, c.endHalf};
        for (int i = 0; i < 3; ++i) {
            const auto& e = events[static_cast<std::size_t>(i)];
            // Frames 10, 12 and 14: the 2 stands for WheelPinch::kStepRefreshes and has to follow
            // it if that changes.
            EXPECT_EQ(e.frame, 10 + 2 * i) << text;
            EXPECT_EQ(e.event.type, types[i]) << text;
            ASSERT_EQ(e.event.touches.size(), 2u);
            EXPECT_EQ(e.event.touches[0].id, WheelPinch::kFingerOne);
            EXPECT_EQ(e.event.touches[1].id, WheelPinch::kFingerTwo);
            // About the point: the fingers' middle stays on it.
            EXPECT_FLOAT_EQ(e.event.touches[0].x, 200.0f - halves[i]) << text << " event " << i;
            EXPECT_FLOAT_EQ(e.event.touches[1].x, 200.0f + halves[i]) << text << " event " << i;
            EXPECT_FLOAT_EQ(e.event.touches[0].y, 150.0f);
            EXPECT_FLOAT_EQ(e.event.touches[1].y, 150.0f);
        }
        // The gesture's last event is at 14, so +1 gives 15; counted from the wheel line's own
        // frame it would be 11, in the middle of the pinch.
        EXPECT_EQ(events[3].frame, 15);
        EXPECT_EQ(events[3].event.type, InputEventType::Key);
    }
    InputScript script;
    std::string error;
    // A script line takes no more than one gesture's notches: 5 is refused here, whereas
    // WheelPinch::Gesture would clamp it to 4.
    for (const char* bad : {"1 wheel 10 10\n", "1 wheel 10 10 0\n", "1 wheel 10 10 5\n", "1 wheel x 10 1\n",
                            "1 wheel 10 10 1 2\n"}) {
        EXPECT_FALSE(script.Parse(bad, &error)) << bad;
        EXPECT_EQ(error,
                  "line 1: \"wheel\" needs X Y and the notches (1 to 4 away from the user, -1 to -4 towards)")
            << bad;
    }
}

// The window's wheel: a turn during a gesture waits for its end, and the
// notches gathered meanwhile come as one gesture at the latest pointer.
TEST(WheelPinch, QueuesTurnsBehindTheRunningGesture) {
    using platform::WheelPinch;
    WheelPinch wheel;
    EXPECT_TRUE(wheel.IsIdle());
    wheel.Turn(100.0f, 80.0f, 1);
    std::vector<std::vector<platform::InputEvent>> refreshes;
    for (int i = 0; i < 12; ++i) {
        // The first gesture is still running at refresh 1, so these two turns add up to -2 and
        // wait, and the pointer moves to (300, 90).
        if (i == 1) {
            wheel.Turn(300.0f, 90.0f, -1);
            wheel.Turn(300.0f, 90.0f, -1);
        }
        // A new list for each refresh, because Poll appends: this is what lets the checks tell
        // which refresh an event came at.
        refreshes.emplace_back();
        wheel.Poll(refreshes.back());
    }
    EXPECT_TRUE(wheel.IsIdle());
    // Refreshes 0, 2, 4: the first gesture; 5, 7, 9: the second, two notches in.
    const int with[] = {0, 2, 4, 5, 7, 9};
    for (int i = 0; i < 12; ++i) {
        const bool expected = std::find(std::begin(with), std::end(with), i) != std::end(with);
        EXPECT_EQ(refreshes[static_cast<std::size_t>(i)].size(), expected ? 1u : 0u) << "refresh " << i;
    }
    // The loop's EXPECT lets the test run on after a wrong size, so the size is asserted again
    // before the first element is read.
    ASSERT_EQ(refreshes[4].size(), 1u);
    EXPECT_EQ(refreshes[4][0].type, InputEventType::TouchCancel);
    // Still about x = 100 although the pointer went to 300 at refresh 1: a gesture's positions are
    // fixed when it starts.
    EXPECT_FLOAT_EQ(refreshes[4][0].touches[1].x, 100.0f + 75.0f);
    ASSERT_EQ(refreshes[7].size(), 1u);
    EXPECT_EQ(refreshes[7][0].type, InputEventType::TouchMove);
    // Two notches towards the user in one gesture: 60 / 1.25 / 1.25 = 38.4. Two separate gestures
    // would have stopped at 48 each.
    EXPECT_FLOAT_EQ(refreshes[7][0].touches[0].x, 300.0f - 38.4f);
    EXPECT_FLOAT_EQ(refreshes[7][0].touches[1].y, 90.0f);
}

TEST(InputScript, LoadReportsAMissingFile) {
    InputScript script;
    std::string error;
    EXPECT_FALSE(script.Load("/nonexistent/session.txt", &error));
    // The message names the path, so a mistyped script name can be seen from the log.
    EXPECT_EQ(error, "cannot open /nonexistent/session.txt");
}

}  // namespace

// An "until" line holds the script from its frame until the host releases
// it; the lines after it come as many refreshes later as it held.
TEST(InputScript, AnUntilHoldsTheLinesAfterItUntilReleased) {
    InputScript script;
    std::string error;
    // The shot shares the until's frame and +5 counts from there, so before any hold the frames
    // are 10, 10 and 15.
    ASSERT_TRUE(
        script.Parse("10 until 120 text Cute Puppy\n"
                     "10 shot held\n"
                     "+5 terminate\n",
                     &error))
        << error;
    ASSERT_EQ(script.GetEvents().size(), 3u);
    EXPECT_EQ(script.GetEvents()[0].event.text, "text Cute Puppy");
    // The event's value is the most refreshes to wait; the kind and the words stay together in its
    // text.
    EXPECT_EQ(script.GetEvents()[0].event.value, 120);
    std::vector<InputEvent> due;
    script.TakeDue(10, due);
    ASSERT_EQ(due.size(), 1u) << "the shot of the until's own frame waits";
    EXPECT_EQ(due[0].type, InputEventType::Until);
    EXPECT_TRUE(script.IsHeld());
    script.TakeDue(40, due);
    EXPECT_EQ(due.size(), 1u) << "nothing is due while held";
    script.Release(40);
    EXPECT_FALSE(script.IsHeld());
    // Held from frame 10 and released at 40, so what follows is 40 - 10 = 30 refreshes late: the
    // shot moves to 40 and the terminate from 15 to 45.
    EXPECT_EQ(script.GetShift(), 30);
    // Released after refresh 40's events: the until's own frame comes next.
    script.TakeDue(41, due);
    ASSERT_EQ(due.size(), 2u);
    EXPECT_EQ(due[1].type, InputEventType::Screenshot);
    // One refresh before the shifted terminate: it must not come early.
    script.TakeDue(44, due);
    EXPECT_EQ(due.size(), 2u);
    script.TakeDue(45, due);
    ASSERT_EQ(due.size(), 3u);
    EXPECT_EQ(due[2].type, InputEventType::Terminate);

    // The limits are tried from outside, 0 and 36001. A kind without words, an unknown kind and a
    // capital letter in the kind are refused as well.
    const char* const bad[] = {"1 until\n",         "1 until 0 text a\n",   "1 until 36001 text a\n",
                               "1 until 10 text\n", "1 until 10 shown a\n", "1 until x text a\n",
                               "1 until 10 web\n",  "1 until 10 Web a\n"};
    for (const char* text : bad) {
        InputScript refused;
        std::string why;
        EXPECT_FALSE(refused.Parse(text, &why)) << text;
        EXPECT_EQ(
            why,
            "line 1: \"until\" needs the most refreshes (1 to 36000), \"text\" or \"web\" and the words");
    }
}

// An until's condition keeps its kind: a text the game drew, or the words
// of the top-most web view's page.
TEST(InputScript, AnUntilsConditionNamesItsKind) {
    // Spaces around the words are dropped and one is left after the kind, so the host can split
    // the condition at its first space. The last case is the smallest wait allowed.
    const struct {
        const char* line;
        const char* condition;
        int most;
    } cases[] = {
        {"5 until 120 text Cute Puppy\n", "text Cute Puppy", 120},
        {"5 until 600 web  Your friends \n", "web Your friends", 600},
        {"5 until 1 web Inbox\n", "web Inbox", 1},
    };
    for (const auto& c : cases) {
        InputScript script;
        std::string error;
        ASSERT_TRUE(script.Parse(c.line, &error)) << c.line << error;
        ASSERT_EQ(script.GetEvents().size(), 1u) << c.line;
        EXPECT_EQ(script.GetEvents()[0].event.type, InputEventType::Until) << c.line;
        EXPECT_EQ(script.GetEvents()[0].event.text, c.condition) << c.line;
        EXPECT_EQ(script.GetEvents()[0].event.value, c.most) << c.line;
    }
}
