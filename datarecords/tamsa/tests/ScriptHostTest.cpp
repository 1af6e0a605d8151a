#include "datarecords/tamsa/ScriptHost.h"

#include <gtest/gtest.h>
#include <lua.hpp>

#include <string>
#include <vector>

namespace tamsa {
namespace {

// What scripts report through Record(...): numbers as text, light userdata as "p<address>".
std::vector<std::string> g_records;
std::vector<std::string> g_log;

int Record(lua_State* state) {
    if (lua_islightuserdata(state, 1)) {
        g_records.push_back("p" + std::to_string(reinterpret_cast<std::uintptr_t>(lua_touserdata(state, 1))));
    } else if (lua_isnil(state, 1)) {
        g_records.push_back("nil");
    } else {
        g_records.push_back(lua_tostring(state, 1));
    }
    return 0;
}

void CaptureLog(const char* message) { g_log.push_back(message); }

class ScriptHostTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_records.clear();
        g_log.clear();
        host.SetLogSink(CaptureLog);
        ASSERT_TRUE(host.IsValid());
        host.RegisterFunction("Record", Record);
        // The owner's prelude: a wait yields its time in milliseconds.
        ASSERT_EQ(0, host.Execute("function Wait(t) coroutine.yield(t) end"));
    }

    int Define(const std::string& name, const std::string& body) {
        EXPECT_EQ(0, host.Execute("function " + name + "()\n" + body + "\nend"));
        return host.GetGlobalRef(name);
    }

    ScriptHost host;
};

TEST_F(ScriptHostTest, SandboxKeepsOnlyTheSafeLibraries) {
    struct Case {
        const char* text;
        int expected;
    };
    const Case cases[] = {
        {"Record(string.format('%d-%s', 7, 'x'))", 0},
        {"local t = {} table.insert(t, 3) Record(t[1] + math.floor(2.5))", 0},
        {"local co = coroutine.wrap(function() coroutine.yield(4) end) Record(co())", 0},
        {"Record(assert(loadstring('return 9'))())", 0},
        {"local parts = {'return ', '11'} local i = 0 "
         "Record(assert(load(function() i = i + 1 return parts[i] end))())", 0},
        {"io.write('x')", 1},
        {"os.execute('true')", 1},
        {"os.exit(1)", 1},
        {"dofile('/etc/passwd')", 1},
        {"loadfile('/etc/passwd')", 1},
        {"require('os')", 1},
        {"debug.getinfo(1)", 1},
        {"package.loadlib('libc.so.6', 'system')", 1},
        {"string.dump(print)", 1},
        {"assert(loadstring('\\27Lua\\81\\0'))", 1},
        {"assert(load(function() return nil end))()", 0},
        {"this is not lua", 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, host.Execute(c.text)) << c.text;
    }
    EXPECT_EQ((std::vector<std::string>{"7-x", "5", "4", "9", "11"}), g_records);
    // Every failure was logged, and a binary chunk is refused by Execute itself.
    EXPECT_EQ(11u, g_log.size());
    EXPECT_EQ(1, host.Execute(std::string("\x1bLua\x51", 5)));
}

TEST_F(ScriptHostTest, EndlessLoopsAreStopped) {
    host.SetInstructionLimit(20000);
    EXPECT_EQ(1, host.Execute("while true do end"));
    ASSERT_FALSE(g_log.empty());
    EXPECT_NE(std::string::npos, g_log.back().find("instruction limit"));
    // Catching the stop does not help: the script unwinds completely.
    EXPECT_EQ(1, host.Execute("while true do pcall(function() while true do end end) end"));
    EXPECT_EQ(1, host.Execute("while true do coroutine.resume(coroutine.create(function() while true do end end)) end"));

    // A running script is stopped the same way and frees its slot.
    const int loop = Define("Loop", "Wait(0) while true do end");
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(loop));
    EXPECT_EQ(1, host.GetBusySlotCount());
    host.Update(17);
    EXPECT_EQ(0, host.GetBusySlotCount());

    // The budget is per run: the host still runs ordinary scripts afterwards.
    EXPECT_EQ(0, host.Execute("local n = 0 for i = 1, 1000 do n = n + i end Record(n)"));
    EXPECT_EQ(std::vector<std::string>{"500500"}, g_records);
}

TEST_F(ScriptHostTest, SlotsFillUpAndFree) {
    std::vector<int> refs;
    for (int i = 0; i < ScriptHost::kSlotCount + 1; ++i) {
        refs.push_back(Define("S" + std::to_string(i), i == 0 ? "Wait(10)" : "Wait(1000)"));
    }
    for (int i = 0; i < ScriptHost::kSlotCount; ++i) {
        ASSERT_EQ(ScriptHost::RUN_STARTED, host.Run(refs[i])) << i;
    }
    EXPECT_EQ(ScriptHost::kSlotCount, host.GetBusySlotCount());
    EXPECT_EQ(ScriptHost::RUN_NO_FREE_SLOT, host.Run(refs[ScriptHost::kSlotCount]));
    host.Update(17);  // S0 finishes
    EXPECT_FALSE(host.IsSlotBusy(0));
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(refs[ScriptHost::kSlotCount]));
    EXPECT_TRUE(host.IsSlotBusy(0));
}

TEST_F(ScriptHostTest, SameScriptDoesNotStartTwice) {
    const int ref = Define("Twice", "Record('go') Wait(100)");
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(ref));
    host.Update(17);
    EXPECT_EQ(83, host.GetSlotWait(0));
    EXPECT_EQ(ScriptHost::RUN_ALREADY_RUNNING, host.Run(ref));
    EXPECT_EQ(83, host.GetSlotWait(0));
    EXPECT_EQ(1, host.GetBusySlotCount());
    EXPECT_EQ(std::vector<std::string>{"go"}, g_records);
}

TEST_F(ScriptHostTest, WaitsCountDownByTheFrameStep) {
    const int ref = Define("Waiter", "Record('a') Wait(100) Record('b') coroutine.yield() Record('c')");
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(ref));
    EXPECT_EQ(100, host.GetSlotWait(0));
    const std::int32_t expected[] = {83, 66, 49, 32, 15};
    for (std::int32_t wait : expected) {
        host.Update(17);
        EXPECT_EQ(wait, host.GetSlotWait(0));
        EXPECT_EQ(std::vector<std::string>{"a"}, g_records);
    }
    host.Update(17);  // the 6th update resumes it; it yields nothing
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), g_records);
    EXPECT_EQ(0, host.GetSlotWait(0));
    host.Update(17);  // resumes at the next update and finishes
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), g_records);
    EXPECT_EQ(0, host.GetBusySlotCount());
}

TEST_F(ScriptHostTest, EachScriptSeesItsOwnThis) {
    int first = 1;
    int second = 2;
    int other = 3;
    const int ref1 = Define("One", "Wait(10) Record(__this__) Record(__other__)");
    const int ref2 = Define("Two", "Wait(10) Record(__this__) Record(__other__)");
    host.SetThis(&first);
    host.SetOther(&other);
    host.Run(ref1);
    host.SetThis(&second);
    host.SetOther(nullptr);
    host.Run(ref2);
    host.SetThis(nullptr);
    host.Update(17);
    auto p = [](void* object) { return "p" + std::to_string(reinterpret_cast<std::uintptr_t>(object)); };
    EXPECT_EQ((std::vector<std::string>{p(&first), p(&other), p(&second), p(nullptr)}), g_records);
}

TEST_F(ScriptHostTest, FailingScriptsFreeTheirSlotAndAreLogged) {
    const int bad = Define("Bad", "error('boom')");
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(bad));
    EXPECT_EQ(0, host.GetBusySlotCount());
    ASSERT_EQ(1u, g_log.size());
    EXPECT_NE(std::string::npos, g_log[0].find("boom"));

    const int later = Define("Later", "Wait(5) local x = nil .. 'x'");
    host.Run(later);
    EXPECT_EQ(1, host.GetBusySlotCount());
    host.Update(17);
    EXPECT_EQ(0, host.GetBusySlotCount());
    EXPECT_EQ(2u, g_log.size());
}

TEST_F(ScriptHostTest, UndefinedScriptsStartNothing) {
    EXPECT_EQ(-1, host.GetGlobalRef("NoSuchFunction"));
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(-1));
    EXPECT_EQ(0, host.GetBusySlotCount());
    EXPECT_EQ(0, lua_gettop(host.GetState()));
}

TEST_F(ScriptHostTest, ArgumentsArePushedByType) {
    ASSERT_EQ(0, host.Execute("function Args(...) Record(select('#', ...)) for i, v in ipairs({...}) do "
                              "Record(v) end end"));
    const int ref = host.GetGlobalRef("Args");
    ScriptHost::Arg args[3] = {ScriptHost::Arg::Int(-7), ScriptHost::Arg(), ScriptHost::Arg::Float(2.5f)};
    args[1].type = 9;  // unknown: counted but pushes nothing
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(ref, 3, args));
    EXPECT_EQ((std::vector<std::string>{"2", "-7", "2.5"}), g_records);
}

TEST(ScriptHostAlloc, ZeroSizeFreesAndReturnsNull) {
    void* block = ScriptHost::Alloc(nullptr, nullptr, 0, 64);
    ASSERT_NE(nullptr, block);
    block = ScriptHost::Alloc(nullptr, block, 64, 256);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, ScriptHost::Alloc(nullptr, block, 256, 0));
    EXPECT_EQ(nullptr, ScriptHost::Alloc(nullptr, nullptr, 0, 0));
}

TEST(ScriptHostDeathTest, PanicStopsWithAMessage) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_DEATH(
        {
            ScriptHost host;
            lua_State* state = host.GetState();
            lua_pushnil(state);
            lua_call(state, 0, 0);  // unprotected: reaches the panic function
        },
        "Lua panic: attempt to call a nil value");
}

}  // namespace
}  // namespace tamsa
