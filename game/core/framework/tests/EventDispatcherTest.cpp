/*
 * Checks who hears an event, in what order, and what happens when listeners change the dispatcher
 * while it is delivering. Test listeners write their name and the event id to one shared log, then
 * run an optional action, which is how a test makes changes from inside a callback. A derived
 * dispatcher logs the registration hooks separately, so that calls and hooks can be compared on
 * their own.
 */
#include <gtest/gtest.h>

#include <boost/bind/bind.hpp>
#include <boost/make_shared.hpp>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/core/framework/EventDispatcher.h"

namespace {

using game::common::Event;
using game::common::EventDispatcher;
using game::common::GameEvent;

// One log for all listeners, so it also shows the order between them; SetUp empties it because it
// outlives a test.
std::vector<std::string> g_calls;

// A window that listens; `onEvent` runs inside its call.
struct Listener {
    explicit Listener(std::string n) : name(std::move(n)) {}
    void Handle(boost::shared_ptr<Event> event) {
        g_calls.push_back(name + ":" + std::to_string(event->type()));
        // Runs after the log entry, so anything a nested dispatch logs comes behind this
        // listener's own call.
        if (onEvent) onEvent();
    }
    EventDispatcher::Function Callback() {
        // Binds the bare pointer and keeps nothing alive: the listener must exist for as long as
        // the callback can be called.
        return boost::bind(&Listener::Handle, this, boost::placeholders::_1);
    }
    std::string name;
    std::function<void()> onEvent;
};

struct HookedDispatcher : EventDispatcher {
    void OnListenerRegistered(int id, const CallbackInfo&) override {
        hooks.push_back("+" + std::to_string(id));
    }
    void OnListenerUnregistered(int id, const CallbackInfo&) override {
        hooks.push_back("-" + std::to_string(id));
    }
    std::vector<std::string> hooks;
};

boost::shared_ptr<Event> Make211() {
    return boost::make_shared<GameEvent<211>>();
}

class EventDispatcherTest : public ::testing::Test {
public:
    void SetUp() override { g_calls.clear(); }
    HookedDispatcher m_bus;
    Listener a{"A"}, b{"B"}, c{"C"}, d{"D"};
};

// A registration is keyed by listener pointer and id, not by function. The refused second attempt
// changes nothing: A's first function is still the one called, and no hook fires for it.
TEST_F(EventDispatcherTest, RegistrationOncePerListenerAndId) {
    EXPECT_TRUE(m_bus.RegisterEventCallback(211, &a, a.Callback(), false));
    EXPECT_FALSE(m_bus.RegisterEventCallback(211, &a, b.Callback(), false));  // same window, other function
    EXPECT_TRUE(m_bus.RegisterEventCallback(211, &b, b.Callback(), false));
    m_bus.Dispatch(Make211());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:211", "B:211"}));
    EXPECT_EQ(m_bus.hooks, (std::vector<std::string>{"+211", "+211"}));

    // Nothing registered for an id: no entry is made.
    m_bus.Dispatch(boost::make_shared<GameEvent<200>>());
    EXPECT_FALSE(m_bus.HasListeners(200));
    // An empty event pointer has no type to read and must be ignored, not dereferenced.
    m_bus.Dispatch(boost::shared_ptr<Event>());
    EXPECT_FALSE(m_bus.UnregisterEventCallback(200, &a));
    EXPECT_FALSE(m_bus.UnregisterEventCallback(211, &c));
}

TEST_F(EventDispatcherTest, OnceListenersHearOneDispatchAndTheIdStays) {
    m_bus.RegisterEventCallback(211, &a, a.Callback(), true);
    m_bus.RegisterEventCallback(211, &b, b.Callback(), false);
    m_bus.Dispatch(Make211());
    m_bus.Dispatch(Make211());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"A:211", "B:211", "B:211"}));
    EXPECT_TRUE(m_bus.UnregisterListener(&b));
    // Both listeners are gone by now, yet the id still has its entry. HasListeners therefore tells
    // that an id was registered at some time, not that somebody would hear it.
    EXPECT_TRUE(m_bus.HasListeners(211));
    m_bus.Dispatch(Make211());
    EXPECT_EQ(g_calls.size(), 3u);
    // The once removal gives no unregistration hook; the explicit one does.
    EXPECT_EQ(m_bus.hooks, (std::vector<std::string>{"+211", "+211", "-211"}));
}

TEST_F(EventDispatcherTest, UnregisterListenerLeavesEveryIdInAscendingOrder) {
    // Registered out of order on purpose, so the ascending removal below cannot be mere
    // registration order.
    for (int id : {207, 200, 205}) m_bus.RegisterEventCallback(id, &a, a.Callback(), false);
    m_bus.RegisterEventCallback(205, &b, b.Callback(), false);
    // Drops the "+" entries of the setup, leaving only removals to compare.
    m_bus.hooks.clear();
    EXPECT_TRUE(m_bus.UnregisterListener(&a));
    EXPECT_EQ(m_bus.hooks, (std::vector<std::string>{"-200", "-205", "-207"}));
    EXPECT_FALSE(m_bus.UnregisterListener(&a));
    m_bus.Dispatch(boost::make_shared<GameEvent<205>>());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"B:205"}));
}

// Changes made by listeners during a dispatch: the dispatch delivers to the
// listeners registered when it began that are still registered.
TEST_F(EventDispatcherTest, ListenersChangingTheBusDuringADispatch) {
    // A row's arrange step prepares the listeners; `first` is the log of the dispatch in which
    // they make their change, `second` that of a plain dispatch afterwards, which shows the list
    // they left behind.
    struct Case {
        const char* what;
        std::function<void(EventDispatcherTest&)> arrange;
        std::vector<std::string> first, second;
    };
    const Case cases[] = {
        {"B registers D: D hears the next dispatch",
         [](EventDispatcherTest& t) {
             t.b.onEvent = [&t] { t.m_bus.RegisterEventCallback(211, &t.d, t.d.Callback(), false); };
         },
         {"A:211", "B:211", "C:211"},
         {"A:211", "B:211", "C:211", "D:211"}},
        {"B removes itself (a window closed by its own callback)",
         [](EventDispatcherTest& t) { t.b.onEvent = [&t] { t.m_bus.UnregisterListener(&t.b); }; },
         {"A:211", "B:211", "C:211"},
         {"A:211", "C:211"}},
        {"B removes C, the next one",
         [](EventDispatcherTest& t) { t.b.onEvent = [&t] { t.m_bus.UnregisterEventCallback(211, &t.c); }; },
         {"A:211", "B:211"},
         {"A:211", "B:211"}},
        {"B removes A and C, then registers them again: new registrations wait",
         [](EventDispatcherTest& t) {
             t.b.onEvent = [&t] {
                 if (!t.m_bus.UnregisterListener(&t.c)) return;
                 t.m_bus.UnregisterListener(&t.a);
                 // The same pointer and function still count as a new registration. C's turn was
                 // yet to come, but the running dispatch skips it, and the list is now B, C, A.
                 t.m_bus.RegisterEventCallback(211, &t.c, t.c.Callback(), false);
                 t.m_bus.RegisterEventCallback(211, &t.a, t.a.Callback(), false);
             };
         },
         {"A:211", "B:211"},
         {"B:211", "C:211", "A:211"}},
        {"once-listener B dispatches the same id again from its call",
         [](EventDispatcherTest& t) {
             t.m_bus.UnregisterListener(&t.b);
             // Registering again moves B behind C. As a once-listener it must be off the list
             // before its function runs; otherwise the nested dispatch would call it again without
             // end.
             t.m_bus.RegisterEventCallback(211, &t.b, t.b.Callback(), true);
             t.b.onEvent = [&t] { t.m_bus.Dispatch(Make211()); };
         },
         {"A:211", "C:211", "B:211", "A:211", "C:211"},  // registered anew, B came last
         {"A:211", "C:211"}},
        {"C removes every listener and itself",
         [](EventDispatcherTest& t) {
             // C comes last, so all three calls are already made when the list is emptied under
             // the running loop.
             t.c.onEvent = [&t] {
                 for (Listener* l : {&t.a, &t.b, &t.c}) t.m_bus.UnregisterListener(l);
             };
         },
         {"A:211", "B:211", "C:211"},
         {}},
    };
    for (const Case& row : cases) {
        // All rows share one dispatcher, so what the last row left is removed first, D included.
        // Registering A, B and C afresh then gives each row the same starting order.
        for (Listener* l : {&a, &b, &c, &d}) {
            m_bus.UnregisterListener(l);
            l->onEvent = nullptr;
        }
        for (Listener* l : {&a, &b, &c}) m_bus.RegisterEventCallback(211, l, l->Callback(), false);
        // Comes after the registrations, because a row may reorder them.
        row.arrange(*this);
        g_calls.clear();
        m_bus.Dispatch(Make211());
        EXPECT_EQ(g_calls, row.first) << row.what;
        g_calls.clear();
        // Without their actions the listeners only log, so the second dispatch cannot change the
        // list again.
        for (Listener* l : {&a, &b, &c, &d}) l->onEvent = nullptr;
        m_bus.Dispatch(Make211());
        EXPECT_EQ(g_calls, row.second) << row.what;
    }
}

TEST_F(EventDispatcherTest, AListenerFreedByItsOwnCallbackIsNotTouchedAgain) {
    // Held by a unique_ptr so that the test can free the listener in the middle of a dispatch.
    auto window = std::make_unique<Listener>("W");
    Listener* raw = window.get();
    m_bus.RegisterEventCallback(211, raw, raw->Callback(), true);
    m_bus.RegisterEventCallback(211, &a, a.Callback(), false);
    raw->onEvent = [&] {
        m_bus.UnregisterListener(raw);
        // The wrapper still runs this call; the window goes after it returns.
        a.onEvent = [&] { window.reset(); };
    };
    m_bus.Dispatch(Make211());
    EXPECT_EQ(g_calls, (std::vector<std::string>{"W:211", "A:211"}));
    // Shows that the window really was freed during the dispatch, so the case was exercised.
    EXPECT_EQ(window, nullptr);
}

}  // namespace
