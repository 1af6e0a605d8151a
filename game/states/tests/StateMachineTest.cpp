// The state stack: push, queued and on-top pushes, deferred and immediate
// pops, the pops of everything under the top or of everything, composite
// states and their sub-states, type numbers. Every case is a script of
// operations and the calls the states saw, in order ("A+" resumed, "A-"
// suspended, "A.u" updated, "A.r" rendered, "A~" deleted, "R" the game's
// frame time restarted).

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/input/Touch.h"
#include "game/input/TouchManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/InputGameState.h"
#include "game/states/testing/HeadlessGame.h"
#include "master_libs/Kesto/System.h"

namespace {

using game::GameState;
using game::GameStateMachine;

// Where the calls are recorded; null means no recording. Tests that check the log set this after
// their set-up and reset it before the string goes, because the states' destructors log too.
std::string* g_log = nullptr;

void Log(const std::string& entry) {
    if (g_log == nullptr) return;
    if (!g_log->empty()) *g_log += ' ';
    *g_log += entry;
}

class LoggingGame : public game::harness::HeadlessGame {
public:
    void ResetFrameTime() override {
        HeadlessGame::ResetFrameTime();
        Log("R");
    }
};

// How a probe answers CanBeCancelled: yes, whatever the force flag; as InputGameState does, which
// agrees only when forced; or no, even when forced.
enum class Cancel { kAlways, kWhenForced, kNever };

// A state that logs its calls under its name. The optional hooks run inside the call, after its
// entry is logged, so whatever they trigger in the machine appears behind it.
class Probe : public game::InputGameState {
public:
    Probe(std::string name, Cancel cancel = Cancel::kWhenForced, std::int32_t type = 0)
        : m_name(std::move(name)), m_cancel(cancel), m_type(type) {}
    ~Probe() override { Log(m_name + "~"); }
    void ResumeState() override {
        Log(m_name + "+");
        if (onResume) onResume(*this);
    }
    void SuspendState() override { Log(m_name + "-"); }
    void UpdateState() override {
        Log(m_name + ".u");
        if (onUpdate) onUpdate(*this);
    }
    void RenderState() override { Log(m_name + ".r"); }
    std::int32_t GetType() const override { return m_type; }
    bool CanBeCancelled(bool force) override {
        switch (m_cancel) {
            case Cancel::kAlways:
                return true;
            case Cancel::kNever:
                return false;
            case Cancel::kWhenForced:
                break;
        }
        return InputGameState::CanBeCancelled(force);
    }
    void OnMapClick(Position world, Position) override {
        Log(m_name + ".click" + std::to_string(int(world.x)));
    }
    bool HandleTouchPress(std::int32_t, Position) override { return true; }

    std::function<void(Probe&)> onUpdate;
    std::function<void(Probe&)> onResume;

private:
    std::string m_name;
    Cancel m_cancel;
    std::int32_t m_type;
};

// A composite that logs what it sees itself.
class Composite : public game::CompositeGameState {
public:
    explicit Composite(std::string name) : m_name(std::move(name)) {}
    // Runs before the base destructor that deletes the sub-states, which is why "map~" comes ahead
    // of their last entries.
    ~Composite() override { Log(m_name + "~"); }
    void ResumeState() override {
        // Logging before forwarding puts the composite's entry ahead of those of its sub-states,
        // as in "map+ popup+".
        Log(m_name + "+");
        CompositeGameState::ResumeState();
    }
    void SuspendState() override {
        Log(m_name + "-");
        CompositeGameState::SuspendState();
    }

private:
    std::string m_name;
};

// The stack from the bottom, by the names the probes log.
std::string Names(const GameStateMachine& machine, const std::map<const GameState*, std::string>& names) {
    std::string out;
    for (const auto& state : machine.GetStates()) {
        if (!out.empty()) out += ' ';
        auto it = names.find(state.get());
        out += it != names.end() ? it->second : "?";
    }
    return out;
}

struct Script {
    const char* name;
    // Builds the starting stack; its calls are not checked.
    std::function<void(GameStateMachine&, std::map<std::string, Probe*>&)> setup;
    std::function<void(GameStateMachine&, std::map<std::string, Probe*>&)> act;
    const char* calls;  // what the states saw during `act`
    const char* stack;  // bottom first, after `act`
};

// The machine takes ownership when the probe is pushed. The map holds a plain pointer, which must
// not be followed once the state has been popped.
Probe* Make(std::map<std::string, Probe*>& probes, const std::string& name,
            Cancel cancel = Cancel::kWhenForced) {
    auto* probe = new Probe(name, cancel);
    probes[name] = probe;
    return probe;
}

void PushABC(GameStateMachine& m, std::map<std::string, Probe*>& p) {
    m.PushState(Make(p, "A"));
    m.PushState(Make(p, "B"));
    m.PushState(Make(p, "C"));
}

TEST(StateMachineTest, ScriptTable) {
    // A null set-up means the script starts on an empty machine. In the expected calls "R" stands
    // right before a resume, as in "A- R B+". The exception in this table is PopAllPrevStates with
    // states under the top: it resumes the first of them without restarting the frame time, "C-
    // B+".
    const Script scripts[] = {
        {"push onto an empty machine", nullptr, [](auto& m, auto& p) { m.PushState(Make(p, "A")); }, "R A+",
         "A"},
        {"push over a live top", [](auto& m, auto& p) { m.PushState(Make(p, "A")); },
         [](auto& m, auto& p) { m.PushState(Make(p, "B")); }, "A- R B+", "A B"},
        {"null pushes are ignored", [](auto& m, auto& p) { m.PushState(Make(p, "A")); },
         [](auto& m, auto&) {
             // No entry at all is expected, so a null push may neither suspend A nor restart the
             // frame clock.
             m.PushState(nullptr);
             m.PushInLastPosition(nullptr, true);
         },
         "", "A"},
        {"queued under a live top: nothing runs until it is uncovered",
         [](auto& m, auto& p) { m.PushState(Make(p, "A")); },
         [](auto& m, auto& p) {
             // B goes in beneath A and stays unresumed: the update reaches A alone, and B gets its
             // first resume when the pop removes A.
             m.PushInLastPosition(Make(p, "B"), false);
             m.UpdateCurrentState();
             m.PopState(false);
         },
         "A.u A- A~ R B+", "B"},
        {"queued on an empty machine runs at once", nullptr,
         [](auto& m, auto& p) { m.PushInLastPosition(Make(p, "A"), false); }, "R A+", "A"},
        {"on top without suspending the old top", [](auto& m, auto& p) { m.PushState(Make(p, "A")); },
         [](auto& m, auto& p) { m.PushInLastPosition(Make(p, "B"), true); }, "R B+", "A B"},
        {"two deferred pops in one frame remove one state", PushABC,
         [](auto& m, auto& p) {
             // A deferred pop is a request that is either pending or not. The second call adds
             // nothing, so the next update removes C and goes on with B; a counter would have
             // taken B too.
             p["C"]->PopState(true);
             p["C"]->PopState(true);
             m.UpdateCurrentState();
             m.RenderCurrentState();
         },
         "C- C~ R B+ B.u B.r", "A B"},
        {"a state a deferred pop uncovers may ask to leave on its resume",
         [](auto& m, auto& p) {
             PushABC(m, p);
             // Set after the pushes, because B's first resume happens during its own push and
             // would already fire the hook.
             p["B"]->onResume = [](Probe& self) { self.PopState(true); };
         },
         [](auto& m, auto& p) {
             // The first update pops C and resumes B, whose hook asks for another pop; that
             // request must survive the handling of the first one. B is still updated once and
             // leaves at the second update.
             p["C"]->PopState(true);
             m.UpdateCurrentState();
             m.UpdateCurrentState();
         },
         "C- C~ R B+ B.u B- B~ R A+ A.u", "A"},
        {"a deferred pop from an update: the state below renders in the same frame",
         [](auto& m, auto& p) {
             m.PushState(Make(p, "A"));
             m.PushState(Make(p, "B"));
             p["B"]->onUpdate = [](Probe& self) { self.PopState(true); };
         },
         [](auto& m, auto&) {
             // B asks to go during its own update and is gone before the render, so A is rendered
             // in this frame without having been updated.
             m.UpdateCurrentState();
             m.RenderCurrentState();
         },
         "B.u B- B~ R A+ A.r", "A"},
        {"an immediate pop resumes the state below", PushABC, [](auto& m, auto&) { m.PopState(false); },
         "C- C~ R B+", "A B"},
        {"popping the last state resumes nothing and keeps the frame clock",
         [](auto& m, auto& p) { m.PushState(Make(p, "A")); },
         [](auto& m, auto&) {
             m.PopState(false);
             // Nothing is left to pop, update or render from here on, so these four calls must add
             // nothing to the log.
             m.PopState(false);
             m.PopState(true);
             m.UpdateCurrentState();
             m.RenderCurrentState();
         },
         "A- A~", ""},
        {"an immediate self-pop inside an update outlives the update",
         [](auto& m, auto& p) {
             m.PushState(Make(p, "A"));
             m.PushState(Make(p, "B"));
             // The hook is a member of B, so deleting B inside PopState would destroy the function
             // that is running. The machine has to hold B until the update returns: A is resumed
             // first, then "B.after" is logged and "B~" comes last.
             p["B"]->onUpdate = [](Probe& self) {
                 self.PopState(false);
                 Log("B.after");
             };
         },
         [](auto& m, auto&) { m.UpdateCurrentState(); }, "B.u B- R A+ B.after B~", "A"},
        {"everything under the top goes, each resumed and suspended once", PushABC,
         [](auto& m, auto&) { m.PopAllPrevStates(); }, "C- B+ B- B~ R A+ A- A~ R C+", "C"},
        {"everything under a lone top: it is resumed again",
         [](auto& m, auto& p) { m.PushState(Make(p, "A")); }, [](auto& m, auto&) { m.PopAllPrevStates(); },
         "R A+", "A"},
        {"pop all resumes each uncovered state on its way out", PushABC,
         [](auto& m, auto&) { m.PopAllStates(); }, "C- C~ R B+ B- B~ R A+ A- A~", ""},
        {"a deferred pop-all runs before the next render", PushABC,
         [](auto& m, auto&) {
             // The call itself pops nothing; the pending request is carried out by the render,
             // which then finds no state to draw.
             m.PopAllStatesDeferred();
             m.RenderCurrentState();
         },
         "C- C~ R B+ B- B~ R A+ A- A~", ""},
        {"discarding suspends every state top first and resumes none", PushABC,
         [](auto& m, auto&) { m.DiscardAllStates(); }, "C- C~ B- B~ A- A~", ""},
    };

    for (const Script& script : scripts) {
        SCOPED_TRACE(script.name);
        LoggingGame game;
        std::map<std::string, Probe*> probes;
        std::string log;
        {
            // The session links the machine to the logging game, whose ResetFrameTime writes the
            // "R" entries. The inner block makes the machine die while the log is still on, so
            // that its destructor can be checked below.
            game::Session session{.gameHost = game};
            GameStateMachine machine(session);
            if (script.setup) script.setup(machine, probes);
            g_log = &log;
            script.act(machine, probes);
            EXPECT_EQ(log, script.calls);
            // Probes popped by the script are in this map too; their pointers serve as keys and
            // are not followed.
            std::map<const GameState*, std::string> names;
            for (const auto& [name, probe] : probes) names[probe] = name;
            EXPECT_EQ(Names(machine, names), script.stack);
            EXPECT_FALSE(machine.IsPopPending());
            EXPECT_FALSE(machine.IsPopAllPending());
            // Empties the log so that whatever it holds after the block comes from the machine's
            // destructor.
            log.clear();
        }
        // The machine releases what is left without suspending it.
        EXPECT_EQ(log.find('-'), std::string::npos) << log;
        g_log = nullptr;
    }
}

TEST(StateMachineTest, DeferredPopOnAnEmptyMachineIsNotKept) {
    LoggingGame game;
    GameStateMachine machine(game::NullSession());
    machine.PopState(true);
    // A request kept here would remove the next state to be pushed.
    EXPECT_FALSE(machine.IsPopPending());
    Probe never("never");
    // A state that was never pushed has no machine to pop.
    EXPECT_EQ(never.GetMachine(), nullptr);
    never.PopState(true);
}

TEST(StateMachineTest, TypesAndCancelDefaults) {
    struct Plain : GameState {
        void ResumeState() override {}
        void UpdateState() override {}
        void RenderState() override {}
    } plain;
    EXPECT_EQ(plain.GetType(), game::kStateTypeDefault);
    EXPECT_TRUE(plain.CanBeCancelled(false));
    EXPECT_FALSE(plain.CanShowNotifications());
    Probe input("in");
    // The qualified calls bypass Probe's override and ask InputGameState itself.
    EXPECT_FALSE(input.InputGameState::CanBeCancelled(false));
    EXPECT_TRUE(input.InputGameState::CanBeCancelled(true));
    // The literal 4 pins the value of the constant; comparing with the constant itself would not
    // notice a change.
    EXPECT_EQ(Probe("world", Cancel::kAlways, game::kStateTypeWorldMap).GetType(), 4);

    // The game's current state is the top of its own machine.
    LoggingGame game;
    EXPECT_EQ(game.GetCurrentState(), nullptr);
    auto* world = new Probe("world", Cancel::kAlways, game::kStateTypeWorldMap);
    game.Machine().PushState(world);
    ASSERT_EQ(game.GetCurrentState(), world);
    EXPECT_EQ(game.GetCurrentState()->GetType(), game::kStateTypeWorldMap);
    EXPECT_EQ(world->GetMachine(), &game.Machine());
}

TEST(HeadlessGameTest, TimeTouchesAndTheUpdateStep) {
    {
        game::harness::HeadlessGame game;
        ASSERT_NE(kesto::System::GetApplication(), nullptr);
        EXPECT_EQ(kesto::System::GetApplication()->GetFrameTime().millis, 17u);
        const std::int64_t start = game.NowMillis();
        EXPECT_EQ(kesto::SystemImpl::CurrentTimeMillis(), start);
        // Time passes in whole steps of 17 ms: 40 ms need three, since two give 34, and three make
        // 51.
        game.RunFor(40);
        EXPECT_EQ(game.NowMillis(), start + 51);  // three whole steps

        game.Tap(3, 10.0f, 20.0f);
        game.Update();
        // The press and the release were queued together, yet each takes an update of its own. The
        // same slot is read after both.
        game::Touch* touch = game::TouchManager::GetInstance()->FindSlot(3, false);
        ASSERT_NE(touch, nullptr);
        EXPECT_EQ(touch->phase, game::kTouchPressed);
        game.Update();
        EXPECT_EQ(touch->phase, game::kTouchReleased);
        EXPECT_FLOAT_EQ(touch->pos.y, 20.0f);
    }
    // Everything it set goes with it.
    EXPECT_EQ(kesto::System::GetApplication(), nullptr);
    EXPECT_EQ(game::TouchManager::GetInstance(), nullptr);
}

struct SubCase {
    const char* name;
    Cancel currentCancel;
    bool cancelCurrent;
    bool onTop;
    const char* pushCalls;    // during PushSubState
    const char* updateCalls;  // during the composite's next update
    const char* stack;        // the sub-stack after it
};

TEST(StateMachineTest, PushSubStateTable) {
    // With cancelCurrent and not on top, the push logs nothing: the new state waits until the next
    // update, which swaps it in if the old one agrees and leaves it beneath if not. On top, it is
    // resumed during the push and the old one is not suspended. The third and the last row differ
    // in the old one's answer alone: where it agrees without force, the next update pops a state,
    // and that is the new one, being on top.
    const SubCase cases[] = {
        {"replace a tool that can be cancelled", Cancel::kWhenForced, true, false, "",
         "old- old~ R new+ new.u", "new"},
        {"replace a tool that refuses: the new one waits below", Cancel::kNever, true, false, "", "old.u",
         "new old"},
        {"open over the current one", Cancel::kWhenForced, false, true, "R new+", "new.u", "old new"},
        {"over a screen that refuses, on top", Cancel::kNever, true, true, "R new+", "new.u", "old new"},
        {"an idle tool always agrees: the new top goes again", Cancel::kAlways, false, true, "R new+",
         "new- new~ R old+ old.u", "old"},
    };
    for (const SubCase& c : cases) {
        SCOPED_TRACE(c.name);
        LoggingGame game;
        auto* map = new Composite("map");
        game.Machine().PushState(map);
        std::map<std::string, Probe*> probes;
        map->PushSubState(Make(probes, "old", c.currentCancel), true, 0, false);
        game.Update();
        probes["new"] = new Probe("new");

        std::string log;
        g_log = &log;
        // The 7 differs from the 0 of the first push, so the check below sees that this push
        // stored it.
        map->PushSubState(probes["new"], c.cancelCurrent, 7, c.onTop);
        EXPECT_EQ(log, c.pushCalls);
        EXPECT_EQ(map->GetPushFlag(), 7);
        log.clear();
        game.Update();
        EXPECT_EQ(log, c.updateCalls);
        std::map<const GameState*, std::string> names;
        for (const auto& [name, probe] : probes) names[probe] = name;
        EXPECT_EQ(Names(map->GetSubStates(), names), c.stack);
        // The log string dies before the game, whose destructor still deletes states that log, so
        // recording has to end here.
        g_log = nullptr;
    }
}

TEST(StateMachineTest, CompositeForwardsToItsTopAndOwnsItsSubStates) {
    LoggingGame game;
    auto* map = new Composite("map");
    game.Machine().PushState(map);
    EXPECT_EQ(map->GetCurrentSubState(), nullptr);
    EXPECT_FALSE(map->HandleTouchPress(0, {}));
    map->OnMapClick({1.0f, 2.0f}, {});  // nobody to tell

    std::map<std::string, Probe*> probes;
    map->PushSubState(Make(probes, "tool"), true, 0, false);
    map->PushSubState(Make(probes, "popup"), false, 0, true);
    std::string log;
    g_log = &log;
    // The popup lies over the tool, so the click, the press and the frame reach the popup alone.
    map->OnMapClick({5.0f, 0.0f}, {});
    EXPECT_TRUE(map->HandleTouchPress(0, {}));
    game.Frame();
    EXPECT_EQ(log, "popup.click5 popup.u popup.r");

    // Covered, the composite suspends its top sub-state; uncovered, it
    // resumes it again (the app coming back suspends and resumes the top
    // state the same way).
    log.clear();
    game.Machine().PushState(Make(probes, "world"));
    game.Machine().PopState(false);
    EXPECT_EQ(log, "map- popup- R world+ world- world~ R map+ popup+");
    log.clear();
    map->SuspendState();
    map->ResumeState();
    EXPECT_EQ(log, "map- popup- map+ popup+");
    // A sub-state pushed while the composite is covered was resumed by its
    // push: uncovering the composite does not resume it twice.
    log.clear();
    game.Machine().PushState(Make(probes, "world2"));
    // The popup is already suspended along with the composite, so the note's arrival does not
    // suspend it again.
    map->PushSubState(Make(probes, "note"), false, 0, true);
    game.Machine().PopState(false);
    EXPECT_EQ(log, "map- popup- R world2+ R note+ world2- world2~ R map+");
    map->GetSubStates().PopState(false);

    // Leaving, it suspends its sub-states, top first, before deleting them
    // (after the derived part of the composite is gone).
    log.clear();
    game.Machine().PopState(false);
    // "popup-" appears twice: once when the composite is suspended, once when its sub-states are
    // discarded. A sub-state must therefore bear a second suspend, while the tool, which the popup
    // covered without suspending it, gets its first one here.
    EXPECT_EQ(log, "map- popup- map~ popup- popup~ tool- tool~");
    g_log = nullptr;
}

}  // namespace
