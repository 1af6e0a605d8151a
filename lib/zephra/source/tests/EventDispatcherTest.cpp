// The event dispatcher: one call per registered listener and user data, in
// registration order, a snapshot per dispatch, and a payload copy per call.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "lib/zephra/source/ZephraSimpleEventDispatcher.h"

namespace {

// What the listeners saw: "name:flag:payload" per call.
struct Log {
    std::vector<std::string> calls;
};

struct Dispatcher final : zephra::ZephraSimpleEventDispatcher<std::vector<std::string>> {};

struct Seen {
    Log* log;
    const char* name;
};

bool Record(void* userData, bool flag, std::vector<std::string> payload) {
    auto* seen = static_cast<Seen*>(userData);
    std::string joined;
    for (const std::string& item : payload) joined += item;
    seen->log->calls.push_back(std::string(seen->name) + ":" + (flag ? "1" : "0") + ":" + joined);
    // Changes only this listener's copy.
    payload.push_back("changed");
    return true;
}

TEST(EventDispatcher, OneCallPerListenerAndUserDataInRegistrationOrder) {
    Dispatcher dispatcher;
    Log log;
    Seen first{&log, "first"}, second{&log, "second"};
    dispatcher.RegisterEventListener(5, Record, &first);
    dispatcher.RegisterEventListener(5, Record, &first);  // the same pair: once
    dispatcher.RegisterEventListener(5, Record, &second);
    dispatcher.RegisterEventListener(6, Record, &second);
    dispatcher.Dispatch(5, true, {"a", "b"});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"first:1:ab", "second:1:ab"}))
        << "each got its own copy of the payload";
    ASSERT_EQ(dispatcher.GetListeners(5).size(), 2u);
    EXPECT_TRUE(dispatcher.GetListeners(5)[0].active);

    log.calls.clear();
    dispatcher.Dispatch(6, false, {"c"});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"second:0:c"}));

    // An event without listeners calls nothing and keeps an empty list.
    log.calls.clear();
    EXPECT_FALSE(dispatcher.HasListenerList(7));
    dispatcher.Dispatch(7, true, {"d"});
    EXPECT_TRUE(log.calls.empty());
    EXPECT_TRUE(dispatcher.HasListenerList(7));
    EXPECT_TRUE(dispatcher.GetListeners(7).empty());
}

// Registers `later` for the same event while a dispatch runs.
struct Registrar {
    Dispatcher* dispatcher;
    Seen* later;
    Log* log;
};

bool RegisterLater(void* userData, bool, std::vector<std::string>) {
    auto* registrar = static_cast<Registrar*>(userData);
    registrar->log->calls.push_back("registrar");
    registrar->dispatcher->RegisterEventListener(5, Record, registrar->later);
    return false;
}

TEST(EventDispatcher, AListenerAddedDuringADispatchIsCalledFromTheNextOne) {
    Dispatcher dispatcher;
    Log log;
    Seen later{&log, "later"};
    Registrar registrar{&dispatcher, &later, &log};
    dispatcher.RegisterEventListener(5, RegisterLater, &registrar);
    dispatcher.Dispatch(5, true, {"x"});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"registrar"}));
    log.calls.clear();
    dispatcher.Dispatch(5, true, {"y"});
    EXPECT_EQ(log.calls, (std::vector<std::string>{"registrar", "later:1:y"}));
}

}  // namespace
