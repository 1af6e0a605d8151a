/*
 * Drives windows through a headless game and checks the window stack's contract: fading, touch and
 * click routing, closing and deletion, and the order of drawing. A test adds layouts, puts a
 * LoggingWindow on the GUIStack singleton, feeds touches or keys to m_game and runs a step, which
 * updates the stack and then renders it. What happened is read back from the window's counters,
 * the sound count and the shared m_log. Windows and map receivers are mostly locals of a test
 * while the stack is a singleton, so a test takes them off before they go out of scope.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/PlayerQueries.h"
#include "game/contracts/Session.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/TownWindows.h"
#include "game/gui/tests/WindowTestSupport.h"

namespace {

using game::GUIStack;
using guitest::LoggingBackground;
using guitest::LoggingWindow;
namespace w = game::layout_word;

// Zone A (element 2, with a normal and a pressed look), a silent zone B
// (element 3) and a disabled zone C (element 4), side by side.
const char* const kButtons = R"({"elements": [
  {"name": "a_up", "type": "colour", "id": 1, "x": 100, "y": 100, "width": 100, "height": 50},
  {"name": "a_down", "type": "colour", "id": 2, "x": 100, "y": 100, "width": 100, "height": 50, "visible": false},
  {"name": "a", "type": "zone", "x": 100, "y": 100, "width": 100, "height": 50, "normal": "a_up", "pressed": "a_down"},
  {"name": "b", "type": "zone", "x": 300, "y": 100, "width": 100, "height": 50, "silent": true},
  {"name": "c", "type": "zone", "x": 500, "y": 100, "width": 100, "height": 50, "enabled": 0}
]})";

// Adds nothing to the shared fixture; it gives these tests a suite name of their own.
class WindowBaseTest : public guitest::WindowTest {};

// The test owns the window through a raw pointer: Hide and RemoveGui leave it alive, so it can be
// added a second time and is deleted by hand at the end.
TEST_F(WindowBaseTest, ADemoWindowFadesInOver150MillisecondsAndAgainWhenShownAgain) {
    const int layout = AddDemoLayout(68);
    bool deleted = false;
    auto* window = new LoggingWindow("w", layout, {}, &m_log, &deleted);
    EXPECT_FLOAT_EQ(Layout(layout).GetAlpha(), 0.0f);  // constructed: faded out
    GUIStack::GetInstance()->AddGui(window);
    // 17 ms steps: 17 / 150 .. 136 / 150, then 153 ms opens it.
    for (int step = 1; step <= 8; ++step) {
        // Each step adds 17 ms, so step 8 stands at 136 / 150 and is still short of opened; the
        // ninth reaches 153 ms and the alpha is capped at 1.
        Step();
        EXPECT_FLOAT_EQ(Layout(layout).GetAlpha(), 17.0f * static_cast<float>(step) / 150.0f) << step;
        EXPECT_FALSE(window->IsOpened());
    }
    Step();
    EXPECT_FLOAT_EQ(Layout(layout).GetAlpha(), 1.0f);
    EXPECT_TRUE(window->IsOpened());
    // Further steps on an open window must not report the opening again.
    Steps(10);
    EXPECT_EQ(window->opened, 1);
    // At full alpha a colour passes through unchanged, its own half transparency included.
    EXPECT_EQ(window->ApplyFade(0x80FFFFFFu), 0x80FFFFFFu);

    // Hidden and added again: it fades from 0 once more.
    window->Hide();
    // Hide is a request; the window leaves the stack and gets its OnClose in this update.
    Step();
    EXPECT_FALSE(GUIStack::GetInstance()->Contains(window));
    EXPECT_EQ(window->closed, 1);
    GUIStack::GetInstance()->AddGui(window);
    EXPECT_FLOAT_EQ(Layout(layout).GetAlpha(), 0.0f);
    Step();
    EXPECT_FLOAT_EQ(window->GetFadeAlpha(), 17.0f / 150.0f);
    // The fade scales the alpha byte: 0x96 is 150, and 150 * 17 / 150 gives 17 after one step.
    EXPECT_EQ(window->ApplyFade(0x96000000u) >> 24, static_cast<std::uint32_t>(150.0f * 17.0f / 150.0f));
    // Together with the step above this makes ten, or 170 ms, enough to open a second time.
    Steps(9);
    EXPECT_EQ(window->opened, 2);
    EXPECT_FALSE(deleted);
    // Taken off the stack first, so that the stack holds no pointer to the window when it is
    // deleted.
    GUIStack::GetInstance()->RemoveGui(window);
    delete window;
}

// A touch script over the three zones: what is clicked, how many click
// sounds play and whether the map got the press.
TEST_F(WindowBaseTest, ZonesTurnPressDragAndReleaseIntoClicks) {
    struct Point {
        char phase;  // b begin, m move, e end
        float x, y;
    };
    // The clicks are element indexes, counted over all entries of the layout from 0, so zone A is
    // 2 and not 0.
    struct Case {
        const char* name;
        std::vector<Point> script;
        std::vector<int> clicks;
        int sounds;
        bool mapPressed;
    };
    // The click belongs to the zone under the release, the sound to the press: dragging from A to
    // the silent B clicks 3 with one sound, and releasing outside still leaves the one sound of
    // the press. Coming back into A adds no second sound. In "bounds are inside" the points are
    // corners of A, whose x runs from 100 to 200 and y from 100 to 150, both ends included.
    const Case cases[] = {
        {"tap A", {{'b', 150, 120}, {'e', 150, 120}}, {2}, 1, false},
        {"tap the silent B", {{'b', 350, 120}, {'e', 350, 120}}, {3}, 0, false},
        {"bounds are inside", {{'b', 100, 150}, {'e', 200, 100}}, {2}, 1, false},
        {"press A, drag to B, release on B",
         {{'b', 150, 120}, {'m', 350, 120}, {'e', 350, 120}},
         {3},
         1,
         false},
        {"press A, drag out, release out", {{'b', 150, 120}, {'m', 150, 400}, {'e', 150, 400}}, {}, 1, false},
        {"press A, out and back in", {{'b', 150, 120}, {'m', 150, 400}, {'e', 160, 130}}, {2}, 1, false},
        {"press A, drag over B, release out",
         {{'b', 150, 120}, {'m', 350, 120}, {'e', 350, 400}},
         {},
         1,
         false},
        {"the disabled C is not hit", {{'b', 550, 120}, {'e', 550, 120}}, {}, 0, true},
        {"outside every zone", {{'b', 50, 50}, {'e', 50, 50}}, {}, 0, true},
    };
    const int layout = Add(kButtons);
    LoggingBackground map(&m_log);
    GUIStack::GetInstance()->SetBackgroundReceiver(&map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_log.clear();
        // The engine counts over the whole test, so each case compares with the count it started
        // from.
        const int soundsBefore = m_sound.started;
        // A new window for each case starts with no clicks and no pressed zone.
        auto window = std::make_unique<LoggingWindow>("w", layout, LoggingWindow::Options{}, &m_log);
        GUIStack::GetInstance()->AddGui(window.get());
        for (const Point& p : c.script) {
            if (p.phase == 'b') m_game->TouchBegin(1, p.x, p.y);
            if (p.phase == 'm') m_game->TouchMove(1, p.x, p.y);
            if (p.phase == 'e') m_game->TouchEnd(1, p.x, p.y);
            // A step after each point lets the window see the press, the move and the release in
            // separate updates.
            Step();
        }
        EXPECT_EQ(window->clicks, c.clicks);
        EXPECT_EQ(m_sound.started - soundsBefore, c.sounds);
        // The map is offered the press when no enabled zone was hit, as for the disabled C or a
        // point beside the zones.
        EXPECT_EQ(std::find(m_log.begin(), m_log.end(), "map press") != m_log.end(), c.mapPressed);
        EXPECT_EQ(window->GetPressedZone(), -1);
        GUIStack::GetInstance()->RemoveGui(window.get());
    }
    // The map is a local, so the stack must let go of it before the test returns.
    GUIStack::GetInstance()->SetBackgroundReceiver(nullptr);
}

// The look and the pressed zone are separate states: leaving the zone restores the normal look but
// keeps the zone pressed, which is why coming back shows the pressed look again.
TEST_F(WindowBaseTest, ThePressedLookFollowsTheFingerAndACancelClicksNothing) {
    const int layout = Add(kButtons);
    game::GUILayout& l = Layout(layout);
    auto window = std::make_unique<LoggingWindow>("w", layout, LoggingWindow::Options{}, &m_log);
    GUIStack::GetInstance()->AddGui(window.get());
    // Both halves are checked, since the two sprites share one place: element 1 (a_down) must be
    // shown and element 0 (a_up) hidden.
    auto pressedLook = [&] {
        return l.GetWord(1, w::kColourVisible) == 1 && l.GetWord(0, w::kColourVisible) == 0;
    };
    m_game->TouchBegin(1, 150, 120);
    Step();
    EXPECT_TRUE(pressedLook());
    m_game->TouchMove(1, 150, 400);
    Step();
    EXPECT_FALSE(pressedLook());
    // This is a zone index, not an element index: A is the first zone, 0, though it is element 2.
    EXPECT_EQ(window->GetPressedZone(), 0);
    m_game->TouchMove(1, 150, 130);
    Step();
    EXPECT_TRUE(pressedLook());
    // The finger is inside A here, where a release would have clicked; the cancel must clear the
    // press without a click.
    m_game->TouchCancel(1, 150, 130);
    Step();
    EXPECT_FALSE(pressedLook());
    EXPECT_TRUE(window->clicks.empty());
    EXPECT_EQ(window->GetPressedZone(), -1);
    GUIStack::GetInstance()->RemoveGui(window.get());
}

// A layout with its own button (element 2) and a nested layout whose button
// is element 2 there too; both show a pressed look by the same sprite ids.
TEST_F(WindowBaseTest, ANestedLayoutsButtonIsPressedAndClickedInItsOwnLayout) {
    // Both layouts start with these two sprites, so "up" is element 0, "down" is element 1 and the
    // first zone is element 2 in each of them. A mix-up of the layouts would therefore show up as
    // the wrong one being pressed.
    const char* const kLooks = R"(
  {"name": "up", "type": "colour", "id": 1, "x": 0, "y": 0, "width": 10, "height": 10},
  {"name": "down", "type": "colour", "id": 2, "x": 0, "y": 0, "width": 10, "height": 10, "visible": false},)";
    // The inner layout has to be added first, because its index is written into the text of the
    // outer one.
    const int inner = Add(std::string(R"({"elements": [)") + kLooks + R"(
  {"name": "in", "type": "zone", "x": 100, "y": 100, "width": 100, "height": 50, "normal": "up", "pressed": "down"}
]})");
    const int outer = Add(std::string(R"({"elements": [)") + kLooks + R"(
  {"name": "own", "type": "zone", "x": 300, "y": 300, "width": 100, "height": 50, "normal": "up", "pressed": "down"},
  {"name": "inner", "type": "nested", "layout": )" +
                          std::to_string(inner) + R"(}
]})");
    const auto pressed = [&](int layout) { return Layout(layout).GetWord(1, w::kColourVisible) == 1; };
    struct Case {
        const char* name;
        float x, y;
        int pressedLayout;
        std::vector<int> clicks;
        std::vector<std::pair<int, int>> nestedClicks;
    };
    // A click in the window's own layout arrives as a bare element; one in the nested layout
    // arrives as a pair of layout index and element, and must not appear in the plain clicks as
    // well.
    const Case cases[] = {
        {"the window's own button", 350, 320, outer, {2}, {}},
        {"the nested layout's button", 150, 120, inner, {}, {{inner, 2}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto window = std::make_unique<LoggingWindow>("w", outer, LoggingWindow::Options{}, &m_log);
        GUIStack::GetInstance()->AddGui(window.get());
        m_game->TouchBegin(1, c.x, c.y);
        Step();
        // Just one of the two layouts may show the pressed look, though their sprite and element
        // numbers are the same.
        EXPECT_EQ(pressed(inner), c.pressedLayout == inner);
        EXPECT_EQ(pressed(outer), c.pressedLayout == outer);
        m_game->TouchEnd(1, c.x, c.y);
        Step();
        EXPECT_FALSE(pressed(inner));
        EXPECT_FALSE(pressed(outer));
        EXPECT_EQ(window->clicks, c.clicks);
        EXPECT_EQ(window->nestedClicks, c.nestedClicks);
        GUIStack::GetInstance()->RemoveGui(window.get());
    }
}

// Reports a player whose tutorial step the test can change while the session is in use.
struct TutorialPlayer : game::IPlayerQueries {
    bool HasPlayer() const override { return true; }
    std::int16_t GetTutorialStep() const override { return step; }
    std::int16_t step = 0;
};

TEST_F(WindowBaseTest, WhileTheTutorialRunsOnlyClicksItsGateAllowsPass) {
    const int layout = Add(kButtons);  // index 0: no window the gate lets through at step 0
    TutorialPlayer player;
    game::Session session{.playerQueries = player};
    m_game->UseSession(session);
    auto window = std::make_unique<LoggingWindow>("w", layout, LoggingWindow::Options{}, &m_log);
    GUIStack::GetInstance()->AddGui(window.get());
    // The same tap is made twice. At step 0 the gate swallows it, at step 12 it passes, so a
    // single click of element 2 is left.
    for (std::int16_t step : {0, 12}) {
        player.step = step;
        m_game->Tap(1, 150, 120);
        Steps(3);
    }
    EXPECT_EQ(window->clicks, std::vector<int>{2});  // only after the tutorial
    // The session and its player are locals, so the game is moved to the null session before they
    // go.
    m_game->UseSession(game::NullSession());
    GUIStack::GetInstance()->RemoveGui(window.get());
}

// Three ways off the stack: Close ends in the stack deleting the window, Hide takes it off at the
// next update and leaves it to its owner, and RemoveGui does the same at once.
TEST_F(WindowBaseTest, CloseDeletesAtTheNextUpdateHideAndRemoveDoNot) {
    const int layout = Add(kButtons);
    GUIStack& stack = *GUIStack::GetInstance();
    bool deleted = false;
    LoggingWindow::Options closing;
    closing.closeInUpdate = true;
    // Made with a bare new because the stack deletes it after Close; a smart pointer here would
    // delete it again.
    auto* closer = new LoggingWindow("closer", layout, closing, &m_log, &deleted);
    stack.AddGui(closer);
    Step();  // asks to close during its own update
    // Closing from inside its own update takes effect one update later, so the window is still
    // there, with no OnClose and no deletion yet.
    EXPECT_TRUE(stack.Contains(closer));
    EXPECT_EQ(closer->closed, 0);
    EXPECT_FALSE(deleted);
    Step();
    EXPECT_FALSE(stack.Contains(closer));
    EXPECT_TRUE(deleted);

    // Declared before the window, and so destroyed after it: the window's destructor writes
    // through this pointer at the end of the test.
    bool hiddenDeleted = false;
    auto hidden =
        std::make_unique<LoggingWindow>("hidden", layout, LoggingWindow::Options{}, &m_log, &hiddenDeleted);
    stack.AddGui(hidden.get());
    hidden->Hide();
    EXPECT_TRUE(stack.Contains(hidden.get()));
    Step();
    EXPECT_FALSE(stack.Contains(hidden.get()));
    EXPECT_EQ(hidden->closed, 1);
    EXPECT_FALSE(hiddenDeleted);

    // RemoveGui closes at once and deletes nothing.
    stack.AddGui(hidden.get());
    // Adding the window again clears the earlier request to hide; a request left standing would
    // take it off at the next update.
    EXPECT_FALSE(hidden->IsHideRequested());
    stack.RemoveGui(hidden.get());
    EXPECT_EQ(hidden->closed, 2);
    EXPECT_FALSE(stack.Contains(hidden.get()));
    stack.RemoveGui(hidden.get());  // not there: nothing
    EXPECT_EQ(hidden->closed, 2);
    EXPECT_FALSE(hiddenDeleted);
}

// Covers who deletes a window in the awkward cases: one added twice, one deleted by its owner
// while on the stack and touched, and those present when the stack is cleared.
TEST_F(WindowBaseTest, NoWindowIsDeletedTwiceOrForgotten) {
    const int layout = Add(kButtons);
    GUIStack& stack = *GUIStack::GetInstance();

    // Added twice: one entry, shown once.
    auto twice = std::make_unique<LoggingWindow>("twice", layout, LoggingWindow::Options{}, &m_log);
    stack.AddGui(twice.get());
    Steps(3);
    stack.AddGui(twice.get());
    EXPECT_EQ(stack.GetWindows().size(), 1u);
    // Showing a window again would restart its fade at 0, so an alpha above 0 proves that the
    // second AddGui left it alone.
    EXPECT_GT(twice->GetFadeAlpha(), 0.0f);  // not shown again
    // From here the stack is the one to delete the window, so the smart pointer must release it
    // below without deleting.
    twice->Close();
    Step();
    EXPECT_TRUE(stack.GetWindows().empty());
    twice.release();  // the stack deleted it, once

    // An owner that deletes its window on the stack takes it off (the
    // window's own touch included): no update reaches a deleted window.
    LoggingBackground map(&m_log);
    stack.SetBackgroundReceiver(&map);
    auto* owned = new LoggingWindow("owned", layout, LoggingWindow::Options{}, &m_log);
    stack.AddGui(owned);
    // The press lands on zone A, so the window is the one being touched when it is deleted.
    m_game->TouchBegin(1, 150, 120);
    Step();
    delete owned;
    EXPECT_TRUE(stack.GetWindows().empty());
    // The release comes after its receiver has gone, and must not be delivered to the deleted
    // window.
    m_game->TouchEnd(1, 150, 120);
    Steps(2);

    // Clear forgets the windows of their owners and deletes the closed ones,
    // which are the stack's.
    bool keptDeleted = false, closedDeleted = false;
    auto kept =
        std::make_unique<LoggingWindow>("kept", layout, LoggingWindow::Options{}, &m_log, &keptDeleted);
    auto* closed = new LoggingWindow("closed", layout, LoggingWindow::Options{}, &m_log, &closedDeleted);
    stack.AddGui(kept.get());
    stack.AddGui(closed);
    // No update runs between Close and Clear, so Clear itself has to delete this window.
    closed->Close();
    stack.Clear();
    EXPECT_TRUE(stack.GetWindows().empty());
    EXPECT_TRUE(closedDeleted);
    EXPECT_FALSE(keptDeleted);
    EXPECT_EQ(kept->closed, 0);  // nothing is called on them
    stack.SetBackgroundReceiver(nullptr);
}

// The routing and drawing rules over stacks of windows: which windows are
// offered a press and a key (top first), whether the map gets them, which
// are drawn and whether the map is covered.
TEST_F(WindowBaseTest, ModalOpaqueBlockingAndCoveringWindowsRouteAndDraw) {
    // The flags are those of LoggingWindow::Options; a higher order lies nearer the top.
    struct Win {
        const char* name;
        int order;
        bool modal, opaque, blocks, covers;
    };
    // What one update logs goes against `pressed`, what one render logs against `drawn`.
    struct Case {
        const char* name;
        std::vector<Win> windows;  // in the order added
        std::vector<std::string> pressed;
        std::vector<std::string> drawn;
        bool covered;
    };
    // Input runs from the top down and drawing from the bottom up, so the two lists name the
    // windows in opposite order. The flags act apart from each other: modal cuts input to lower
    // windows but not to the map, blocking cuts the map, and opaque cuts the drawing below while
    // input still passes. A cover counts only when it is itself drawn: at order 4 above an opaque
    // 3 it covers the map, at order 2 below it does not.
    const Case cases[] = {
        {"empty", {}, {"map press", "map key up 4"}, {}, false},
        {"equal orders: the later is drawn after and touched first",
         {{"a", 5, false, false, false, false}, {"b", 5, false, false, false, false}},
         {"b press", "a press", "map press", "b key up 4", "a key up 4", "map key up 4"},
         {"a render", "b render"},
         false},
        {"sorted by order, not by adding",
         {{"high", 7, false, false, false, false}, {"low", 2, false, false, false, false}},
         {"high press", "low press", "map press", "high key up 4", "low key up 4", "map key up 4"},
         {"low render", "high render"},
         false},
        {"a modal window stops touches and keys below it, not the map",
         {{"under", 1, false, false, false, false},
          {"modal", 3, true, false, false, false},
          {"over", 5, false, false, false, false}},
         {"over press", "modal press", "map press", "over key up 4", "modal key up 4", "map key up 4"},
         {"under render", "modal render", "over render"},
         false},
        {"a blocking window keeps everything from the map",
         {{"blocker", 2, false, false, true, false}, {"over", 4, false, false, false, false}},
         {"over press", "blocker press", "over key up 4", "blocker key up 4"},
         {"blocker render", "over render"},
         false},
        {"an opaque window hides those below",
         {{"under", 1, false, false, false, false},
          {"opaque", 3, false, true, false, false},
          {"over", 5, false, false, false, false}},
         {"over press", "opaque press", "under press", "map press", "over key up 4", "opaque key up 4",
          "under key up 4", "map key up 4"},
         {"opaque render", "over render"},
         false},
        {"a covering window above the opaque one covers the map",
         {{"opaque", 3, false, true, false, false},
          {"cover", 4, false, false, false, true},
          {"over", 5, false, false, false, false}},
         {"over press", "cover press", "opaque press", "map press", "over key up 4", "cover key up 4",
          "opaque key up 4", "map key up 4"},
         {"cover render", "over render"},
         true},
        {"a covering window under the last opaque one does not",
         {{"cover", 2, false, false, false, true}, {"opaque", 3, false, true, false, false}},
         {"opaque press", "cover press", "map press", "opaque key up 4", "cover key up 4", "map key up 4"},
         {"opaque render"},
         false},
    };
    // Without elements no zone can take a press, so it travels on until a flag stops it.
    const int layout = Add(R"({"elements": []})");
    LoggingBackground map(&m_log);
    // The map logs the press but declines it, so no receiver holds the touch.
    map.takes = false;
    GUIStack& stack = *GUIStack::GetInstance();
    stack.SetBackgroundReceiver(&map);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::unique_ptr<LoggingWindow>> windows;
        for (const Win& win : c.windows) {
            LoggingWindow::Options o;
            o.order = win.order;
            o.modal = win.modal;
            o.opaque = win.opaque;
            o.blocks = win.blocks;
            o.covers = win.covers;
            windows.push_back(std::make_unique<LoggingWindow>(win.name, layout, o, &m_log));
            stack.AddGui(windows.back().get());
        }
        m_log.clear();
        m_game->TouchBegin(1, 10, 10);
        // The second argument 2 is a release, as the "key up" entries show; 1 is a press.
        m_game->Key(4, 2);
        // Update and Render are called apart, unlike in Step, so that the input log and the
        // drawing log can be compared separately.
        m_game->Update();
        EXPECT_EQ(m_log, c.pressed);
        m_log.clear();
        m_game->Render();
        EXPECT_EQ(m_log, c.drawn);
        EXPECT_EQ(GUIStack::IsMapCovered(), c.covered);
        // Ends the touch so that the next case starts with a fresh press.
        m_game->TouchEnd(1, 10, 10);
        m_game->Update();
        for (auto& window : windows) stack.RemoveGui(window.get());
        // Removing the covering window uncovers the map at once, with no update or render in
        // between.
        EXPECT_FALSE(GUIStack::IsMapCovered());
    }
    stack.SetBackgroundReceiver(nullptr);
}

// Key 4 is consumed by the lower window, so the map is not told of it; key 82 is consumed by
// neither window and goes down to the map.
TEST_F(WindowBaseTest, AKeyAWindowTakesGoesNoFurtherAndClosingWindowsAreSkipped) {
    const int layout = Add(R"({"elements": []})");
    LoggingBackground map(&m_log);
    GUIStack& stack = *GUIStack::GetInstance();
    stack.SetBackgroundReceiver(&map);
    LoggingWindow::Options taker;
    taker.takesKey = 4;
    taker.order = 1;
    LoggingWindow::Options over;
    over.order = 2;
    auto low = std::make_unique<LoggingWindow>("low", layout, taker, &m_log);
    auto high = std::make_unique<LoggingWindow>("high", layout, over, &m_log);
    stack.AddGui(low.get());
    stack.AddGui(high.get());
    m_game->Key(4, 1);
    m_game->Key(82, 2);
    m_game->Update();
    EXPECT_EQ(m_log, (std::vector<std::string>{"high key down 4", "low key down 4", "high key up 82",
                                               "low key up 82", "map key up 82"}));
    // A window asked to hide is not offered keys in the update that removes it.
    m_log.clear();
    // The request comes before the key, and both are handled in the same update: the upper window
    // is left out although it was still on the stack when the key was sent.
    high->Hide();
    m_game->Key(82, 1);
    m_game->Update();
    EXPECT_EQ(m_log, (std::vector<std::string>{"low key down 82", "map key down 82"}));
    stack.RemoveGui(low.get());
    stack.SetBackgroundReceiver(nullptr);
}

// Both windows have order 5, so their place depends on when they were added until BringToFront
// changes it.
TEST_F(WindowBaseTest, BringToFrontAndTheLayoutQueries) {
    const int first = Add(R"({"elements": []})");
    const int second = Add(R"({"elements": []})");
    GUIStack& stack = *GUIStack::GetInstance();
    LoggingWindow::Options o;
    o.order = 5;
    auto a = std::make_unique<LoggingWindow>("a", first, o, &m_log);
    auto b = std::make_unique<LoggingWindow>("b", second, o, &m_log);
    stack.AddGui(a.get());
    stack.AddGui(b.get());
    EXPECT_TRUE(stack.IsTopLayout(b.get()));
    EXPECT_EQ(stack.FindGuiByLayout(first), a.get());
    stack.BringToFront(a.get());
    // The list runs from bottom to top, so the window brought to the front is last.
    EXPECT_EQ(stack.GetWindows(), (std::vector<game::CGui*>{b.get(), a.get()}));
    EXPECT_TRUE(stack.IsTopLayout(a.get()));
    // The window now on top is not opaque, so the one below it is still drawn.
    EXPECT_TRUE(stack.IsRendered(b.get()));
    // Removal by layout closes the window at once, as RemoveGui does, and leaves it to its owner.
    stack.RemoveGuiByLayout(first);
    EXPECT_EQ(a->closed, 1);
    EXPECT_EQ(stack.FindGuiByLayout(first), nullptr);
    EXPECT_FALSE(stack.IsRendered(a.get()));
    stack.RemoveGui(b.get());
    EXPECT_FALSE(stack.IsTopLayout(b.get()));
}

}  // namespace
