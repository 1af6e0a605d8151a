/*
 * Exercises the queue of native alerts, first against a recording alert box and last against the
 * box the game draws itself. Alerts go in through AddPopup; the front one is shown, a button press
 * runs its callback and the next one follows. Tests compare two logs: what the box was told to do
 * and which callbacks ran. Some tests replace the manager, a singleton, with one of their own and
 * destroy it before its box goes out of scope.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/core/framework/StringMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/InGameAlert.h"
#include "game/gui/NativePopupMgr.h"
#include "game/gui/tests/WindowTestSupport.h"
#include "game/input/TouchManager.h"

namespace {

using game::NativePopupMgr;
using Log = std::vector<std::string>;

// The members are public because the case lambdas reach them through an AlertQueueTest reference,
// which protected access would not allow from the derived test class.
class AlertQueueTest : public guitest::WindowTest {
public:
    NativePopupMgr& Alerts() { return *NativePopupMgr::GetInstance(); }
    game::harness::RecordingAlertBox& Box() { return m_game->alertBox; }
    // A one-button alert whose callbacks log "<name> ok" and "<name> cancel".
    void Add(const std::string& name, bool exclusive, bool withOk = false, std::function<void()> extra = {}) {
        const std::string ok = "Yes";
        // A null second caption makes a one-button alert. The name serves as the message too,
        // which is what the manager compares to find duplicates.
        Alerts().AddPopup(
            name, withOk ? &ok : nullptr, "Close", exclusive,
            [this, name] { m_calls.push_back(name + " ok"); },
            [this, name, extra] {
                // Logged before the extra work runs, so the log keeps the order when that work
                // adds another alert.
                m_calls.push_back(name + " cancel");
                if (extra) extra();
            });
    }
    Log m_calls;
};

TEST_F(AlertQueueTest, OneAlertAtATimeDuplicatesOfTheFrontDroppedExclusiveReplaces) {
    struct Case {
        const char* name;
        std::function<void(AlertQueueTest&)> run;
        Log box;    // what the alert box saw
        Log calls;  // the callbacks that ran
        std::size_t queued;
    };
    // Each case lists the calls, then what the box saw, which callbacks ran and how many alerts
    // remain, the shown one included.
    const Case cases[] = {
        {"a second alert waits for the first",
         [](AlertQueueTest& t) {
             t.Add("A", false);
             t.Add("B", false);
         },
         {"show A"},
         {},
         2},
        {"a tap shows the next",
         [](AlertQueueTest& t) {
             t.Add("A", false);
             t.Add("B", false);
             t.Box().PressButton(0);
         },
         {"show A", "press 0", "show B"},
         {"A cancel"},
         1},
        {"the same message as the front is dropped; one further back is not",
         [](AlertQueueTest& t) {
             t.Add("A", false);
             t.Add("B", false);
             // Dropped even though it is exclusive, because A is at the front. The second B is
             // kept since its twin is not, which leaves A, B, B: three.
             t.Add("A", true);
             t.Add("B", false);
         },
         {"show A"},
         {},
         3},
        {"an exclusive alert ends the shown one visibly and takes its place",
         [](AlertQueueTest& t) {
             t.Add("A", true);
             t.Add("C", false);
             // Replaces A alone. C was waiting and stays, so B and C remain, and A still gets its
             // cancel callback.
             t.Add("B", true);
         },
         {"show A", "dismiss", "show B"},
         {"A cancel"},
         2},
        {"an exclusive alert added by a callback is kept and shown",
         [](AlertQueueTest& t) {
             // D arrives while A's cancel callback is running. It must neither be removed along
             // with A nor cause A to be cancelled twice.
             t.Add("A", true, false, [&t] { t.Add("D", true); });
             t.Box().PressButton(0);
         },
         {"show A", "press 0", "show D"},
         {"A cancel"},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_calls.clear();
        Box().log.clear();
        c.run(*this);
        EXPECT_EQ(Box().log, c.box);
        EXPECT_EQ(m_calls, c.calls);
        EXPECT_EQ(Alerts().GetQueue().size(), c.queued);
        // Empty the queue for the next case.
        while (Box().IsShowing()) Box().PressButton(0);
    }
}

TEST_F(AlertQueueTest, ButtonsMapToTheirCallbacks) {
    struct Case {
        bool withOk;
        bool okCallback;
        int button;
        const char* ran;
    };
    const Case cases[] = {
        {true, true, 1, "ok"},       // the other button runs OK
        {true, true, 0, "cancel"},   // the cancel button
        {true, false, 1, "cancel"},  // no OK callback: the cancel one
        {false, true, 0, "cancel"},  // one button: index 0, the cancel callback
    };
    for (const Case& c : cases) {
        Log calls;
        const std::string ok = "Yes";
        // Stays empty when the case has no OK callback; the OK button then falls back to the
        // cancel callback.
        std::function<void()> onOk;
        if (c.okCallback) onOk = [&calls] { calls.push_back("ok"); };
        Alerts().AddPopup("M", c.withOk ? &ok : nullptr, "No", false, onOk,
                          [&calls] { calls.push_back("cancel"); });
        ASSERT_EQ(Box().shown.back().hasOtherButton, c.withOk);
        EXPECT_EQ(Box().shown.back().cancelCaption, "No");
        if (!c.withOk) {
            EXPECT_FALSE(Box().PressButton(1)) << "a one-button alert has no button 1";
        }
        EXPECT_TRUE(Box().PressButton(c.button));
        EXPECT_EQ(calls, Log{c.ran});
        EXPECT_FALSE(Alerts().IsShowing());
    }
}

TEST_F(AlertQueueTest, BarsLeaveTheMessageOnlyInLanguageSix) {
    StringMgr::CreateInstance();
    for (int language : {0, 6, 7}) {
        // The language is set before the alert is added. Neighbouring 7 and default 0 show that
        // the bar goes for 6 alone: "A|B" becomes "AB".
        StringMgr::GetInstance()->SetLanguage(language);
        Alerts().AddPopup("A|B", nullptr, "OK", true, {}, {});
        EXPECT_EQ(Box().shown.back().message, language == 6 ? "AB" : "A|B") << language;
        Box().PressButton(0);
    }
}

TEST_F(AlertQueueTest, TheShowingWaitsForTheMainLoopAndAReplacedAlertNeverShows) {
    // Collects the work meant for the main loop, so the test decides when the loop comes round.
    std::vector<std::function<void()>> pending;
    game::harness::RecordingAlertBox box;
    NativePopupMgr::DestroyInstance();
    // The new manager becomes the instance that Alerts() returns, so the pointer is not kept here.
    new NativePopupMgr(&box, [&pending](std::function<void()> work) { pending.push_back(std::move(work)); });
    Add("A", true);
    EXPECT_TRUE(box.shown.empty());
    Add("B", true);  // replaces A before the loop came round
    // Both adds may have left work behind, yet running all of it must show B once and A not at
    // all.
    for (auto& work : pending) work();
    EXPECT_EQ(box.log, Log{"show B"});
    EXPECT_EQ(m_calls, Log{"A cancel"});
    // Destroying the manager while B is showing must also take B off the screen.
    NativePopupMgr::DestroyInstance();
    EXPECT_EQ(box.log.back(), "dismiss");
}

TEST_F(AlertQueueTest, TheGamesAlertBoxTakesTouchesBeforeTheWindows) {
    game::InGameAlert alert;
    NativePopupMgr::DestroyInstance();
    // With an empty function there is no loop to wait for, and the alert shows within Add.
    new NativePopupMgr(&alert, {});
    Add("A", false, true);
    ASSERT_TRUE(alert.IsShowing());
    EXPECT_EQ(alert.GetContent().otherCaption, "Yes");

    // Drawn: the dim, the box and the two buttons; captions through the font.
    m_canvas.quads.clear();
    alert.Render();
    EXPECT_EQ(m_canvas.quads.size(), 4u);

    // A press outside the buttons is taken (nothing below sees it) and does nothing.
    guitest::LoggingBackground map(&m_log);
    game::GUIStack::GetInstance()->SetBackgroundReceiver(&map);
    // The alert is updated between the touch manager and the window stack, which gives it the
    // first claim on new touches.
    auto step = [&] {
        m_game->AdvanceMillis(17);
        game::TouchManager::GetInstance()->Update();
        alert.Update();
        game::GUIStack::GetInstance()->Update(17);
    };
    m_game->Tap(1, 5, 5);
    step();
    step();
    EXPECT_TRUE(m_log.empty());
    EXPECT_TRUE(alert.IsShowing());
    // Press on the other button, release on it: OK.
    const game::InGameAlert::Box yes = alert.GetButton(1);
    // Press and release are fed in separate steps, at the centre of the button, so the alert sees
    // the finger go down on it before it lifts.
    m_game->TouchBegin(2, (yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
    step();
    m_game->TouchEnd(2, (yes.left + yes.right) / 2, (yes.top + yes.bottom) / 2);
    step();
    EXPECT_EQ(m_calls, Log{"A ok"});
    EXPECT_FALSE(alert.IsShowing());
    EXPECT_TRUE(m_log.empty());
    // Nothing shows: the touches reach the map again.
    m_game->Tap(3, 5, 5);
    step();
    step();
    EXPECT_EQ(m_log, Log{"map press"});
    EXPECT_FALSE(alert.PressButton(0));
    // The map and the alert are locals: the stack and the manager must let go of them before the
    // test returns.
    game::GUIStack::GetInstance()->SetBackgroundReceiver(nullptr);
    NativePopupMgr::DestroyInstance();
}

}  // namespace
