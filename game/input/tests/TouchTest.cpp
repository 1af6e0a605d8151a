// Touch collection and routing, driven step by step as the game drives it.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "game/input/TouchDispatcher.h"
#include "game/input/TouchManager.h"
#include "game/input/TouchReceiver.h"
#include "master_libs/Kesto/NullApplication.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::TouchManager;
using game::TouchReceiver;
using Pos = kesto::core::TVector2D<float>;

std::string Fmt(const Pos& p) {
    char text[32];
    std::snprintf(text, sizeof(text), "%g,%g", static_cast<double>(p.x), static_cast<double>(p.y));
    return text;
}

// Writes every callback into the shared log as <name><sign><id>.
class LoggingReceiver : public TouchReceiver {
public:
    LoggingReceiver(std::string name, bool shares, std::vector<std::string>& log)
        : TouchReceiver(shares), m_name(std::move(name)), m_log(log) {}
    void OnTouchDrag(int id, Pos pos) override {
        m_log.push_back(m_name + "~" + std::to_string(id) + "@" + Fmt(pos));
    }
    void OnTouchRelease(int id, Pos pos) override {
        m_log.push_back(m_name + "^" + std::to_string(id) + "@" + Fmt(pos));
    }
    void OnTouchCancel(int id) override { m_log.push_back(m_name + "x" + std::to_string(id)); }

private:
    std::string m_name;
    std::vector<std::string>& m_log;
};

// Hands a press to the receiver of its column: A (exclusive) below x 100, S
// (sharing) below 200, T (sharing) below 300, nobody beyond.
class ColumnProvider : public TouchReceiver {
public:
    explicit ColumnProvider(std::vector<std::string>& log)
        : TouchReceiver(false), a("A", false, log), s("S", true, log), t("T", true, log), m_log(log) {}
    // The provider logs the press itself, since the takers log only what follows it: drags, a
    // release or a cancel. Returning null means that nobody takes the touch.
    TouchReceiver* OnTouchPress(int id, Pos pos) override {
        LoggingReceiver* taker = pos.x < 100 ? &a : pos.x < 200 ? &s : pos.x < 300 ? &t : nullptr;
        if (taker != nullptr)
            m_log.push_back(std::string(pos.x < 100   ? "A"
                                        : pos.x < 200 ? "S"
                                                      : "T") +
                            "+" + std::to_string(id));
        return taker;
    }
    // Logs the new position and, after the slash, that of the first press. Returning false
    // declines the double tap, so the dispatcher goes on to offer the touch as an ordinary press;
    // that is why the table expects ?2@20,20/10,10 followed by A+2.
    bool OnTouchDoubleClick(int id, Pos pos, Pos first) override {
        m_log.push_back("?" + std::to_string(id) + "@" + Fmt(pos) + "/" + Fmt(first));
        return false;
    }
    LoggingReceiver* Named(const std::string& name) { return name == "A" ? &a : name == "S" ? &s : &t; }

    LoggingReceiver a;
    LoggingReceiver s;
    LoggingReceiver t;

private:
    std::vector<std::string>& m_log;
};

class StepApp : public kesto::NullApplication {};

class TouchTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.SetFrameTime(17);
        kesto::System::SetApplicationInfo("", &m_app, "");
        TouchManager::CreateInstance();
    }
    void TearDown() override {
        // The dispatcher goes first because its destructor clears the touches and the queue of the
        // manager.
        m_dispatcher.reset();
        TouchManager::DestroyInstance();
        kesto::System::ResetForTests();
    }
    TouchManager& Manager() { return *TouchManager::GetInstance(); }

    // One update step as the game runs it; returns the log since it was cleared.
    std::string Step(game::TouchDispatcher& dispatcher) {
        // The manager must go first: it turns queued events into slot phases, and the dispatcher
        // routes what it then finds in the slots.
        Manager().Update();
        dispatcher.Update();
        std::string joined;
        // The log also holds what Apply caused before this step, such as the Ax1 of an X word, so
        // those callbacks count towards the step's expected text.
        for (const std::string& entry : m_log) joined += (joined.empty() ? "" : " ") + entry;
        return joined;
    }

    // Applies the words of one step's input: B/M/E/C<id>@x,y queue a touch
    // event, R resets the manager, U:<name> unregisters a receiver, X cancels
    // every held touch.
    void Apply(const std::string& input) {
        std::istringstream words(input);
        std::string word;
        while (words >> word) {
            int id = 0;
            float x = 0;
            float y = 0;
            if (word == "R") {
                Manager().Reset();
            } else if (word == "X") {
                m_dispatcher->CancelAll(true, true);
            } else if (word.rfind("U:", 0) == 0) {
                m_dispatcher->UnregisterReceiver(m_provider.Named(word.substr(2)));
            } else {
                // The letter is skipped and the rest must yield all three numbers. A failed
                // assertion leaves only Apply, so the step still runs and its log is compared too.
                ASSERT_EQ(3, std::sscanf(word.c_str() + 1, "%d@%f,%f", &id, &x, &y)) << word;
                switch (word[0]) {
                    case 'B':
                        Manager().QueueTouchBegin(id, x, y);
                        break;
                    case 'M':
                        Manager().QueueTouchMove(id, x, y);
                        break;
                    case 'E':
                        Manager().QueueTouchEnd(id, x, y);
                        break;
                    case 'C':
                        Manager().QueueTouchCancel(id, x, y);
                        break;
                    default:
                        FAIL() << word;
                }
            }
        }
    }

    StepApp m_app;
    // Declared before the provider, whose receivers keep references to it. The dispatcher comes
    // last, so that it is destroyed before the provider it was given.
    std::vector<std::string> m_log;
    ColumnProvider m_provider{m_log};
    std::unique_ptr<game::TouchDispatcher> m_dispatcher;
};

struct ScenarioStep {
    std::string input;
    std::string expected;  // the callbacks of the step, in order
    int repeat = 1;        // the step runs this many times, each expecting the same
};
struct Scenario {
    const char* name;
    std::vector<ScenarioStep> steps;
};

// Each step's log is compared as one string, so the order of callbacks counts as much as their
// number. When a press and a release of one finger are queued together, the release comes out a
// step later, while several moves in one step end in a single drag.
TEST_F(TouchTest, ScenarioTable) {
    // The double-tap window, worked through with 17 ms steps: a press in step 0, the release in
    // step 1 and 56 empty steps put the second press in step 58, at 986 ms, and it still asks. One
    // more empty step makes it 1003 ms, and a new window opens. The time counts from the first
    // press, not from its release.
    const std::vector<Scenario> scenarios = {
        {"tap within one step: press, then release, then nothing",
         {{"B1@10,10 E1@10,10", "A+1"}, {"", "A^1@10,10"}, {"", ""}, {"B2@10,10", "?2@10,10/10,10 A+2"}}},
        {"drag goes to the taker every moved step, wherever the finger is",
         {{"B1@10,0", "A+1"},
          {"M1@50,0", "A~1@50,0"},
          {"", "A~1@50,0"},
          {"M1@500,0 M1@600,0", "A~1@600,0"},
          {"E1@700,0", "A^1@700,0"}}},
        {"an exclusive press cancels the sharing holders and frees their slots",
         {{"B1@150,0", "S+1"},
          {"M1@160,0 B2@10,0", "A+2 Sx1"},
          {"M1@170,0 E1@170,0", ""},
          {"E2@10,0", "A^2@10,0"}}},
        {"while an exclusive touch is held no press is routed, nor after it lifts",
         {{"B1@10,0", "A+1"}, {"B2@150,0", ""}, {"E1@10,0", "A^1@10,0"}, {"", ""}, {"M2@160,0", ""}}},
        {"two sharing receivers both get drags every step",
         {{"B1@150,0", "S+1"},
          {"B2@250,0", "T+2"},
          {"M1@151,0 M2@251,0", "S~1@151,0 T~2@251,0"},
          {"", "S~1@151,0 T~2@251,0"}}},
        {"a press nobody takes stops routing of the higher slots, then and later",
         {{"B1@400,0 B2@150,0", ""}, {"", ""}, {"M2@160,0", ""}}},
        {"a second press within the window asks for a double tap",
         {{"B1@10,10", "A+1"}, {"E1@10,10", "A^1@10,10"}, {"", "", 50}, {"B2@20,20", "?2@20,20/10,10 A+2"}}},
        {"the last step of the window still asks",
         {{"B1@10,10", "A+1"}, {"E1@10,10", "A^1@10,10"}, {"", "", 56}, {"B2@20,20", "?2@20,20/10,10 A+2"}}},
        {"a press at 1000 ms or later opens a new window",
         {{"B1@10,10", "A+1"},
          {"E1@10,10", "A^1@10,10"},
          {"", "", 57},
          {"B2@20,20", "A+2"},
          {"E2@20,20", "A^2@20,20"},
          {"B3@30,30", "?3@30,30/20,20 A+3"}}},
        {"a press while the first touch is held is not a double tap",
         {{"B1@150,0", "S+1"}, {"B2@250,0", "T+2"}}},
        {"a cancelled touch gets a cancel and closes the window",
         {{"B1@10,0", "A+1"}, {"C1@10,0", "Ax1"}, {"B2@10,0", "A+2"}}},
        {"cancelling every held touch frees the fingers until they lift",
         {{"B1@10,0", "A+1"},
          {"X M1@20,0", "Ax1"},
          {"M1@30,0 E1@30,0", ""},
          {"B1@40,0", "?1@40,0/10,0 A+1"}}},
        {"a purged receiver loses its touch without callbacks and frees the routing",
         {{"B1@10,0", "A+1"},
          {"M1@20,0", "A~1@20,0"},
          {"U:A M1@30,0", ""},
          {"E1@30,0", ""},
          {"B2@10,0", "?2@10,0/10,0 A+2"}}},
        {"the eleventh finger is ignored",
         {{"B0@150,0 B1@150,0 B2@150,0 B3@150,0 B4@150,0 B5@150,0 B6@150,0 B7@150,0 B8@150,0 B9@150,0 "
           "B10@150,0",
           "S+0 S+1 S+2 S+3 S+4 S+5 S+6 S+7 S+8 S+9"},
          {"M10@160,0 E10@160,0", ""},
          {"M9@170,0", "S~9@170,0"}}},
        {"a reset during a drag drops the holder, so new fingers reach fresh receivers",
         {{"B1@10,0", "A+1"},
          {"M1@20,0", "A~1@20,0"},
          {"R", ""},
          {"M1@30,0 E1@30,0", ""},
          {"B2@150,0", "?2@150,0/10,0 S+2"},
          {"M2@160,0", "S~2@160,0"}}},
        {"a finger resting still does not keep a second one from the map",
         {{"B1@150,0", "S+1"},
          {"B2@250,0", "T+2"},
          {"M2@260,0", "T~2@260,0"},
          {"M1@140,0", "S~1@140,0 T~2@260,0"}}},
    };
    for (const Scenario& scenario : scenarios) {
        SCOPED_TRACE(scenario.name);
        // Each scenario gets a new manager and a new dispatcher, so no held finger or open
        // double-tap window leaks into the next. The provider is shared, as it keeps no touch
        // between calls.
        TouchManager::DestroyInstance();
        m_dispatcher.reset();
        TouchManager::CreateInstance();
        m_dispatcher = std::make_unique<game::TouchDispatcher>(&m_provider);
        int index = 0;
        for (const ScenarioStep& step : scenario.steps) {
            for (int i = 0; i < step.repeat; ++i) {
                m_log.clear();
                Apply(step.input);
                EXPECT_EQ(step.expected, Step(*m_dispatcher)) << "step " << index;
            }
            ++index;
        }
        // The exclusive flag is shared by all dispatchers. Left on with nothing held here, it
        // would block the presses of whatever runs next, so the two together are a failure.
        EXPECT_FALSE(game::TouchDispatcher::IsExclusiveTouchActive() && m_dispatcher->GetActiveCount() == 0);
    }
}

// Each phase change lasts a step; the step after a release frees the slot.
TEST_F(TouchTest, ManagerAppliesOneChangePerSlotAndStep) {
    // All three events are queued before one update, yet only the begin is applied; the move and
    // the end wait, which is the queued count of 2 below. Otherwise a quick tap would be over
    // before its press could be routed.
    Manager().QueueTouchBegin(7, 5, 6);
    Manager().QueueTouchMove(7, 8, 9);
    Manager().QueueTouchEnd(7, 10, 11);
    Manager().Update();
    game::Touch* slot = Manager().FindSlot(7, false);
    ASSERT_NE(nullptr, slot);
    EXPECT_EQ(game::kTouchPressed, slot->phase);
    EXPECT_TRUE(slot->changed);
    EXPECT_EQ(Pos(5, 6), slot->startPos);
    EXPECT_EQ(2u, Manager().GetQueuedCount());
    Manager().Update();
    EXPECT_EQ(game::kTouchMoved, slot->phase);
    EXPECT_EQ(Pos(8, 9), slot->pos);
    Manager().Update();
    EXPECT_EQ(game::kTouchReleased, slot->phase);
    EXPECT_EQ(Pos(10, 11), slot->pos);
    Manager().Update();
    EXPECT_EQ(-1, slot->id);
    EXPECT_EQ(nullptr, Manager().FindSlot(7, false));

    // Several moves in one step leave the last position and no change.
    Manager().QueueTouchBegin(3, 0, 0);
    Manager().Update();
    Manager().QueueTouchMove(3, 1, 1);
    // This first move turns the phase from pressed to moved and so counts as a change. The two
    // that follow find the phase already moved, and are therefore both taken in one update.
    Manager().Update();
    Manager().QueueTouchMove(3, 2, 2);
    Manager().QueueTouchMove(3, 4, 4);
    Manager().Update();
    EXPECT_EQ(Pos(4, 4), Manager().FindSlot(3, false)->pos);
    EXPECT_FALSE(Manager().FindSlot(3, false)->changed);
    EXPECT_EQ(0u, Manager().GetQueuedCount());
}

TEST_F(TouchTest, IterationAndRectangleSearch) {
    Manager().QueueTouchBegin(1, 10, 10);
    Manager().QueueTouchBegin(2, 20, 20);
    Manager().Update();
    Manager().QueueTouchMove(2, 40, 40);
    Manager().Update();
    // The phases are bits, so they can be combined into a mask, and -1 matches every phase.
    // GetNextTouch takes no mask: it continues the search begun by the last GetFirstTouch, here
    // past touch 1, and touch 2 is no longer pressed.
    EXPECT_EQ(1, Manager().GetFirstTouch(game::kTouchPressed)->id);
    EXPECT_EQ(nullptr, Manager().GetNextTouch());
    EXPECT_EQ(2, Manager().GetFirstTouch(game::kTouchMoved | game::kTouchReleased)->id);

    // Edges count; a press is found at its start, a move at its latest position.
    EXPECT_EQ(1, Manager().FindTouchInRect({10, 10, 15, 15}, -1)->id);
    EXPECT_EQ(2, Manager().FindTouchInRect({0, 0, 40, 40}, game::kTouchMoved)->id);
    // The last two numbers are the far corner, not a size: read as a size, this rectangle would
    // reach 54.5 and hold touch 2 at 40,40. It does hold 20,20, where touch 2 began, which shows
    // that the start no longer counts after a move.
    EXPECT_EQ(nullptr, Manager().FindTouchInRect({15, 15, 39.5f, 39.5f}, -1));
    EXPECT_EQ(nullptr, Manager().FindTouchInRect({0, 0, 100, 100}, game::kTouchCancelled));
}

// Dropping one dispatcher's entry must not end another dispatcher's exclusive hold.
TEST_F(TouchTest, PurgeClearsOnlyItsOwnDispatchersExclusiveHold) {
    // Both dispatchers read the one manager and share the exclusive flag, while each keeps its own
    // list of held touches.
    ColumnProvider other(m_log);
    game::TouchDispatcher stack(&m_provider);
    game::TouchDispatcher screen(&other);
    Manager().QueueTouchBegin(1, 150, 0);
    Manager().Update();
    // Touch 1 has to be routed before touch 2 exists, because no press is handed out while an
    // exclusive touch is held.
    screen.Update();  // the screen's map shares touch 1
    Manager().QueueTouchBegin(2, 10, 0);
    Manager().Update();
    stack.Update();  // a window takes touch 2 exclusively
    screen.Update();
    ASSERT_TRUE(game::TouchDispatcher::IsExclusiveTouchActive());
    EXPECT_EQ(1u, screen.GetActiveCount());

    screen.UnregisterReceiver(&other.s);
    screen.PurgeRemoved();
    EXPECT_EQ(0u, screen.GetActiveCount());
    EXPECT_TRUE(game::TouchDispatcher::IsExclusiveTouchActive());

    Manager().QueueTouchBegin(3, 150, 0);
    Manager().Update();
    screen.Update();
    EXPECT_EQ(0u, screen.GetActiveCount());

    // The window's purge ends the hold.
    stack.UnregisterReceiver(&m_provider.a);
    stack.PurgeRemoved();
    EXPECT_FALSE(game::TouchDispatcher::IsExclusiveTouchActive());
}

TEST_F(TouchTest, DestroyedDispatcherForgetsEveryTouch) {
    auto dispatcher = std::make_unique<game::TouchDispatcher>(&m_provider);
    Manager().QueueTouchBegin(1, 10, 0);
    // Touch 2 lies beyond every column and is taken by nobody, so the test also covers a touch
    // that no receiver held.
    Manager().QueueTouchBegin(2, 400, 0);
    Manager().Update();
    dispatcher->Update();
    EXPECT_TRUE(game::TouchDispatcher::IsExclusiveTouchActive());
    // Stays queued, as no update follows; the destructor must drop it too.
    Manager().QueueTouchMove(1, 20, 0);
    // Drops the A+1 of the press, so that an empty log below means no release or cancel was sent.
    m_log.clear();
    dispatcher.reset();
    EXPECT_TRUE(m_log.empty());
    EXPECT_FALSE(game::TouchDispatcher::IsExclusiveTouchActive());
    EXPECT_EQ(nullptr, Manager().GetFirstTouch(-1));
    EXPECT_EQ(0u, Manager().GetQueuedCount());
}

}  // namespace
