/*
 * Runs small Lua scripts through a ScriptHost and compares what they report with what is expected.
 * Scripts answer through Record, which fills g_records, and the host's messages reach g_log
 * through CaptureLog. Both vectors outlive a test, so the fixture clears them before use, as does
 * the one test that fills them without the fixture. Suspended scripts follow one path: a function
 * becomes a ref, Run executes it up to its first yield, and Update later counts the wait down and
 * resumes it. Other tests cover the limits on instructions, memory and string length, the pattern
 * matcher, and the allocator and panic functions.
 */
#include <gtest/gtest.h>

#include <lua.hpp>
#include <string>
#include <vector>

#include "datarecords/tamsa/ScriptHost.h"
#include "datarecords/tamsa/testing/WalkingCalls.h"

namespace tamsa {
namespace {

// What scripts report through Record(...): numbers as text, light userdata as "p<address>".
std::vector<std::string> g_records;
// File-level like g_records, because the sink is a plain function with no argument that could
// carry the fixture.
std::vector<std::string> g_log;

// Needs one argument that is light userdata, nil, a string or a number. Scripts wrap booleans in
// tostring first, since lua_tostring gives null for them and no std::string can be built from
// null.
int ScriptHostRecord(lua_State* state) {
    if (lua_islightuserdata(state, 1)) {
        g_records.push_back("p" + std::to_string(reinterpret_cast<std::uintptr_t>(lua_touserdata(state, 1))));
    } else if (lua_isnil(state, 1)) {
        g_records.push_back("nil");
    } else {
        g_records.push_back(lua_tostring(state, 1));
    }
    return 0;
}

void CaptureLog(const char* message) {
    g_log.push_back(message);
}

class ScriptHostTest : public ::testing::Test {
protected:
    // The sink and Record are in place before the first script runs, so a failing prelude is
    // already captured. A host that is not valid ends the test here, before scripts are run on it.
    void SetUp() override {
        g_records.clear();
        g_log.clear();
        host.SetLogSink(CaptureLog);
        ASSERT_TRUE(host.IsValid());
        host.RegisterFunction("Record", ScriptHostRecord);
        // The owner's prelude: a wait yields its time in milliseconds.
        ASSERT_EQ(0, host.Execute("function Wait(t) coroutine.yield(t) end"));
    }

    // Pastes the body between a function header and "end", then looks the new global up. The line
    // break before "end" keeps a trailing Lua comment in the body from swallowing it. If the text
    // does not compile, the name stays undefined and the returned ref is -1, unless an earlier
    // function had that name.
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
         "Record(assert(load(function() i = i + 1 return parts[i] end))())",
         0},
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
    // One host runs the cases in turn, so a failed case must also leave it able to run the next
    // one.
    for (const Case& c : cases) {
        EXPECT_EQ(c.expected, host.Execute(c.text)) << c.text;
    }
    // Six cases succeed but five report: the reader that returns nil at once yields an empty
    // chunk, which loads and runs without a word. The "5" is 3 from the table plus
    // math.floor(2.5), which is 2.
    EXPECT_EQ((std::vector<std::string>{"7-x", "5", "4", "9", "11"}), g_records);
    // Every failure was logged, and a binary chunk is refused by Execute itself.
    EXPECT_EQ(11u, g_log.size());
    EXPECT_EQ(1, host.Execute(std::string("\x1bLua\x51", 5)));
}

TEST_F(ScriptHostTest, EndlessLoopsAreStopped) {
    // A small budget makes the loops below end quickly, yet leaves room for the ordinary loop at
    // the end of the test.
    host.SetInstructionLimit(20000);
    EXPECT_EQ(1, host.Execute("while true do end"));
    ASSERT_FALSE(g_log.empty());
    EXPECT_NE(std::string::npos, g_log.back().find("instruction limit"));
    // Catching the stop does not help: the script unwinds completely.
    EXPECT_EQ(1, host.Execute("while true do pcall(function() while true do end end) end"));
    // coroutine.resume returns errors as values, much like pcall, and the inner loop runs on a
    // thread of its own. The stop must therefore hold across threads and also end the outer loop.
    EXPECT_EQ(1,
              host.Execute(
                  "while true do coroutine.resume(coroutine.create(function() while true do end end)) end"));

    // A running script is stopped the same way and frees its slot.
    const int loop = Define("Loop", "Wait(0) while true do end");
    // Wait(0) makes the script yield inside Run, so the slot is busy when Run returns. The endless
    // loop is entered in Update, which has to stop it and free the slot.
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(loop));
    EXPECT_EQ(1, host.GetBusySlotCount());
    host.Update(17);
    EXPECT_EQ(0, host.GetBusySlotCount());

    // The budget is per run: the host still runs ordinary scripts afterwards.
    EXPECT_EQ(0, host.Execute("local n = 0 for i = 1, 1000 do n = n + i end Record(n)"));
    // 500500 is 1000 * 1001 / 2, so the loop ran to its end. It takes about two VM instructions a
    // pass, some 2000 in all, well within the 20000 allowed.
    EXPECT_EQ(std::vector<std::string>{"500500"}, g_records);
}

// The instruction count of the Lua code alone would miss this work, as a single find call is one
// call into C however long it takes. For six a* over 40 letters there are C(46,6) = 9366819 ways
// to split the text from the first position alone, and without a 'b' they all fail.
TEST_F(ScriptHostTest, PatternMatchingCountsAgainstTheBudget) {
    // Each of these takes seconds to hours unbounded: backtracking over many
    // repetitions, a balance over a long text, a huge empty repetition.
    const char* heavy[] = {
        "local s = string.rep('a', 40) for i = 1, 20 do s:find('a*a*a*a*a*a*b') end",
        "local s = string.rep('a', 60) for w in s:gmatch('a-a-a-a-a-a-b') do end",
        "local s = string.rep('a', 60) s:gsub('a*a*a*a*a*a*b', 'x')",
        "local s = string.rep('(', 100000) for i = 1, 100000 do s:find('%b()') end",
        "local s = string.rep('a', 40) for i = 1, 20 do pcall(string.match, s, 'a*a*a*a*a*a*b') end",
    };
    for (const char* text : heavy) {
        // Cleared for each text, so that back() is the message of this text and not of the one
        // before. The last text wraps its calls in pcall, and the stop must still end the whole
        // run.
        g_log.clear();
        EXPECT_EQ(1, host.Execute(text)) << text;
        ASSERT_FALSE(g_log.empty()) << text;
        EXPECT_NE(std::string::npos, g_log.back().find("instruction limit")) << g_log.back();
    }
    // Recursion is bounded whatever the pattern's length.
    EXPECT_EQ(1, host.Execute("string.find(string.rep('a', 1000), string.rep('a?', 100000))"));
    EXPECT_NE(std::string::npos, g_log.back().find("pattern too complex")) << g_log.back();
    // A plain search is linear, however long the text and the needle.
    EXPECT_EQ(0, host.Execute("local s = string.rep('a', 400000) "
                              "Record(tostring(s:find(string.rep('a', 200000) .. 'b', 1, true)))"));
    // The needle fits at 200000 starts and differs only in its last byte, so comparing afresh at
    // each start would take 200000 * 200000 byte comparisons. The result nil shows that the search
    // finished instead of being stopped.
    EXPECT_EQ(std::vector<std::string>{"nil"}, g_records);
}

// Every such call in a loop stops with the budget's error, and the work the
// loop got done before the stop is what the budget allows: the calls
// completed times what each walks, in steps (one per element, one per
// kBytesPerInstruction bytes), is within the budget, and was charged. A
// Release build does a step's work in well under a microsecond, so the
// default budget of 10^6 steps ends any such loop within a second.
TEST_F(ScriptHostTest, LibraryCallsAreChargedByTheirWork) {
    const std::uint64_t limit = host.GetSettings().instructionLimit;
    // Each entry brings a setup script, the call to repeat, and the elements and bytes that one
    // call walks.
    for (const tamsa_test::WalkingCall& c : tamsa_test::kWalkingCalls) {
        SCOPED_TRACE(c.call);
        g_log.clear();
        g_records.clear();
        ASSERT_EQ(0, host.Execute(c.setup));
        // Brings elements and bytes to one unit, the step. With a limit of 1000000 and 20000 steps
        // walked per call, the next line asks for 4 * 1000000 / 20000 + 1 = 201 calls, where about
        // 50 fit the budget.
        const std::uint64_t walked = c.elements + c.bytes / ScriptHost::kBytesPerInstruction;
        // Enough calls for four budgets, were they not charged.
        const std::uint64_t calls = 4 * limit / walked + 1;
        // N is a global that grows after each completed call, so it survives the failed run and
        // can be read by the next script.
        EXPECT_EQ(1, host.Execute("N = 0 for k = 1, " + std::to_string(calls) + " do " + c.call +
                                  " N = N + 1 end"));
        ASSERT_FALSE(g_log.empty());
        // The budget's stop, or the allocation it refuses once the budget would be spent.
        const std::string& error = g_log.back();
        EXPECT_TRUE(error.find("instruction limit") != std::string::npos ||
                    error.find("not enough memory") != std::string::npos)
            << error;
        // Read before Record(N) is executed, because that is a run of its own and the cost wanted
        // here is that of the stopped loop.
        const std::uint64_t cost = host.GetRunCost();
        ASSERT_EQ(0, host.Execute("Record(N)"));
        const std::uint64_t done = std::stoull(g_records.back());
        // The first check bounds the work done by the budget, the second shows that the cost
        // really contains it. With 20000 steps a call and a limit of 1000000, at most 50 calls may
        // complete, and the check after these wants at least 11.
        EXPECT_LE(done * walked, limit);
        EXPECT_LE(done * walked, cost);
        // Not charged grossly more than it walks (what it allocates is charged besides).
        EXPECT_GE(done + 1, limit / walked / 4) << "stopped long before the budget was spent";
        ASSERT_EQ(0, host.Execute(tamsa_test::kClearWalkingGlobals));
        // A full collection after the globals are cleared, so that this entry's data does not use
        // up memory during the next one.
        lua_gc(host.GetState(), LUA_GCCOLLECT, 0);
    }
    // One call of each fits a budget, the calls still do their work, and the host runs on.
    ASSERT_EQ(0, host.Execute("local t = {} for i = 1, 100000 do t[i] = (i * 7919) % 100003 end "
                              "table.maxn(t) table.insert(t, 1, 0) table.remove(t, 1) unpack(t, 1, 10)"));
    ASSERT_EQ(0,
              host.Execute("local t = {} for i = 1, 20000 do t[i] = -i end table.sort(t) collectgarbage()"));
    g_records.clear();
    EXPECT_EQ(0,
              host.Execute(
                  "local t = {3, 1, 2} table.sort(t) table.insert(t, 1, 0) table.remove(t, 2) "
                  "Record(table.concat(t, ',')) Record(table.maxn({[7] = 1, 2})) "
                  "Record(select('#', unpack({1, 2, 3}))) Record(collectgarbage('count') > 0 and 1 or 0) "
                  "Record(('hello'):sub(2, -2) .. ('ab'):upper() .. ('AB'):lower() .. ('xy'):reverse()) "
                  "Record(string.format('%d-%s', 7, 'x') .. string.char(('z'):byte()) .. tonumber(' 12 '))"));
    // Sorting gives 1,2,3, inserting 0 in front gives 0,1,2,3, and removing position 2 leaves
    // 0,2,3. table.maxn reports the largest numeric key, 7, although the table has just two
    // entries.
    EXPECT_EQ((std::vector<std::string>{"0,2,3", "7", "3", "1", "ellABabyx", "7-xz12"}), g_records);
    // A charged call's errors are its own: its name, and the script's place.
    for (const char* call :
         {"table.insert(nil, 1)", "unpack(nil)", "table.sort(nil)", "string.sub(nil)", "table.concat(nil)"}) {
        g_log.clear();
        EXPECT_EQ(1, host.Execute(std::string("\n") + call));
        ASSERT_FALSE(g_log.empty());
        // Takes the name after the dot, so "table.sort(nil)" becomes "sort(nil)", and the check
        // below cuts it at the bracket to "sort". "unpack(nil)" has no dot: find returns npos,
        // adding 1 wraps it to 0, and the whole text is kept.
        const std::string name = std::string(call).substr(std::string(call).find('.') + 1);
        EXPECT_NE(std::string::npos,
                  g_log.back().find("script:2: bad argument #1 to '" + name.substr(0, name.find('(')) + "'"))
            << g_log.back();
    }
}

TEST_F(ScriptHostTest, RepetitionIsBounded) {
    EXPECT_EQ(1, host.Execute("local s = string.rep('x', 2^28)"));
    EXPECT_NE(std::string::npos, g_log.back().find("longer than")) << g_log.back();
    EXPECT_EQ(1, host.Execute("local s = ('xy'):rep(2^20)"));
    // Nothing to repeat or no repetitions: empty at once, however large the count.
    EXPECT_EQ(0, host.Execute("Record('[' .. string.rep('', 2^40) .. string.rep('x', -5) .. "
                              "string.rep('ab', 3) .. ']')"));
    // The first two repetitions add nothing between the brackets. The count 2^40 must not be
    // looped over or multiplied into a size when the text is empty.
    EXPECT_EQ(std::vector<std::string>{"[ababab]"}, g_records);
    // The limit is a setting.
    ScriptHost::Settings settings = host.GetSettings();
    settings.maxRepBytes = 1000;
    host.SetSettings(settings);
    // The limit applies to the length of the result and is inclusive: 500 * 2 is exactly 1000
    // bytes and passes, 501 * 2 is 1002 and fails.
    EXPECT_EQ(0, host.Execute("local s = string.rep('ab', 500)"));
    EXPECT_EQ(1, host.Execute("local s = string.rep('ab', 501)"));
    // Back to the defaults, since the next script asks for 2^19 bytes, far more than the 1000 set
    // above.
    host.SetSettings(ScriptHost::Settings());
    // A script cannot build long strings faster than its budget allows.
    EXPECT_EQ(1, host.Execute("local s = string.rep('x', 2^19) for i = 1, 1e6 do local t = s .. i end"));
    // Each pass of that loop makes a new string of over 2^19 bytes and drops the old one. Memory
    // in use has to stay below the limit while this garbage is produced.
    EXPECT_LT(host.GetBytesInUse(), host.GetSettings().memoryLimit);
}

TEST(ScriptHostMemory, AllocationsBeyondTheLimitFailAsLuaErrors) {
    ScriptHost::Settings settings;
    settings.memoryLimit = 2u << 20;
    // High enough that memory runs out first: the loops below would need about 20 million
    // instructions to finish, while ten million numbers cannot fit into 2 MiB.
    settings.instructionLimit = 50000000;
    ScriptHost host(settings);
    // Without the fixture nothing has cleared the shared vectors, and this host has no Wait
    // function either.
    g_log.clear();
    g_records.clear();
    host.SetLogSink(CaptureLog);
    host.RegisterFunction("Record", ScriptHostRecord);
    EXPECT_EQ(1, host.Execute("local t = {} for i = 1, 1e7 do t[i] = i end"));
    EXPECT_NE(std::string::npos, g_log.back().find("not enough memory")) << g_log.back();
    EXPECT_LE(host.GetBytesInUse(), settings.memoryLimit);
    // A script may catch the failure and go on once the memory is released.
    EXPECT_EQ(
        0, host.Execute("local ok, err = pcall(function() local t = {} for i = 1, 1e7 do t[i] = i end end) "
                        "Record(tostring(ok)) Record(err) collectgarbage() Record(#string.rep('x', 1000))"));
    // The error arrives in pcall as bare text, with no script name or line in front. The 1000
    // proves that strings can be built again after the collection.
    EXPECT_EQ((std::vector<std::string>{"false", "not enough memory", "1000"}), g_records);
    // So does a started script; its slot is freed.
    ASSERT_EQ(0, host.Execute("function Grow() local t = {} while true do t[#t + 1] = {} end end"));
    // Grow never waits, so it fails inside Run. RUN_STARTED says that the script was started, not
    // that it succeeded.
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(host.GetGlobalRef("Grow")));
    EXPECT_EQ(0, host.GetBusySlotCount());
    EXPECT_EQ(0, host.Execute("Record('still running')"));
}

TEST_F(ScriptHostTest, BoundedPatternsMatchAsTheStandardLibraryDoes) {
    // The same expressions through the stock string library, in a state of its own.
    lua_State* stock = luaL_newstate();
    ASSERT_NE(nullptr, stock);
    luaL_openlibs(stock);
    // Turns the outcome of an expression into one text, so that two states can be compared.
    // ('hello'):find('l+') gives "true|3|4". An expression that raises an error gives just
    // "error", so the wording of messages is not compared.
    auto run = [](lua_State* state, const std::string& expression) {
        const std::string chunk = "local r = {pcall(function() return " + expression +
                                  " end)} for i = 1, #r do r[i] = tostring(r[i]) end "
                                  "if r[1] == 'false' then return 'error' end return table.concat(r, '|')";
        if (luaL_dostring(state, chunk.c_str()) != 0)
            return std::string("chunk failed: ") + lua_tostring(state, -1);
        // Copied into a std::string before the stack is cleared, because the pointer from
        // lua_tostring is good only while its value stays on the stack.
        std::string result = lua_tostring(state, -1);
        lua_settop(state, 0);
        return result;
    };
    const char* expressions[] = {
        "('hello world'):find('o w')",
        "('hello'):find('l+')",
        "('hello'):find('l', -2)",
        "('hello'):find('^h')",
        "('hello'):find('^e')",
        "('hello'):find('o$')",
        "('hello'):find('', 10)",
        "('hello'):find('')",
        "('a.b'):find('.', 1, true)",
        "('a.b'):find('%.')",
        "('abc'):find('b', 1, true)",
        "('abc'):find('x', 1, true)",
        "('THE (quick) fox'):find('%((%a+)%)')",
        "('hello'):match('(h)(e)')",
        "('  trim me  '):match('^%s*(.-)%s*$')",
        "('key=val'):match('(%w+)=(%w+)')",
        "('hello'):match('()ll()')",
        "('say \"hi\" now'):match('([\"\\'])(.-)%1')",
        "('f(a(b)c) d'):match('%b()')",
        "('<a><b>'):match('<(.-)>')",
        "('<a><b>'):match('<(.*)>')",
        "('x = 10'):match('^(%a+)%s*=%s*(%d+)$')",
        "('2024-01-31'):match('(%d+)-(%d+)-(%d+)')",
        "('abc'):match('.-$')",
        "('abc'):match('a?b?c?d?')",
        "('[x]'):match('[]]')",
        "('a-b'):match('[a%-]+')",
        "('x^y'):match('[%^x]+')",
        "('AbC'):match('%u%l%u')",
        "('a\\0b'):match('%z')",
        "('tab\\there'):match('%c')",
        "('A1 b2'):match('%W')",
        "('0x1F'):match('%x+', 3)",
        "('p.q'):match('%p')",
        "('hello world'):gsub('o', '0')",
        "('hello world'):gsub('(%w+)', '<%1>')",
        "('abc'):gsub('%w', '%0%0')",
        "('abc'):gsub('', '-')",
        "('$name is $age'):gsub('%$(%w+)', {name = 'Ann', age = 3})",
        "('abc'):gsub('b', function(c) return c:upper() end)",
        "('abc'):gsub('%w', function() end)",
        "('abc abc'):gsub('abc', 'x', 1)",
        "('THE (quick) fox'):gsub('%f[%a]%a+', 'W')",
        "('a1b2'):gsub('[^%d]', '')",
        "('Hello'):gsub('[a-z]', '*')",
        "('color colour'):gsub('colou?r', 'C')",
        "('a+b'):gsub('%+', '-')",
        "('hello'):gsub('^h', 'H')",
        "('hello'):gsub('l*', 'L')",
        "('100%'):gsub('%%', ' percent')",
        "('x'):gsub('x', '%%1')",
        "('ab'):gsub('(a)(b)', '%2%1')",
        "(function() local t = {} for w in ('one two  three'):gmatch('%a+') do t[#t + 1] = w end "
        "return table.concat(t, ',') end)()",
        "(function() local t = {} for k, v in ('a=1, b=2'):gmatch('(%w+)=(%w+)') do t[#t + 1] = k .. v end "
        "return table.concat(t, ',') end)()",
        "(function() local n = 0 for _ in ('abc'):gmatch('') do n = n + 1 end return n end)()",
        "(function() local t = {} for p in ('abc'):gmatch('()') do t[#t + 1] = p end "
        "return table.concat(t, ',') end)()",
        "('x'):find('[a')",
        "('x'):find('%')",
        "('x'):find('(')",
        "('x'):find(')')",
        "('x'):find('%1')",
        "('x'):find('%b')",
        "('x'):find('%fx')",
        "('x'):gsub('x', '%2')",
        "('x'):gsub('x', true)",
        "('x'):gsub('x', {x = {}})",
        "('x'):rep(3)",
        "string.rep('ab', 0)",
    };
    for (const char* expression : expressions) {
        const std::string expected = run(stock, expression);
        // Guards the comparison: a mistyped expression would fail to compile in both states and
        // could otherwise pass as equal.
        ASSERT_EQ(std::string::npos, expected.find("chunk failed")) << expected;
        // Uses the host's state directly, as Execute gives back a status and not the values of the
        // expression.
        EXPECT_EQ(expected, run(host.GetState(), expression)) << expression;
    }
    lua_close(stock);
}

TEST_F(ScriptHostTest, ScriptsCannotReachSharedStateOrForgePointers) {
    // No environment swap empties the globals, and no proxy makes userdata.
    for (const char* text : {"setfenv(0, {})", "setfenv(1, {})", "getfenv(0).x = 1", "newproxy(true)",
                             "local f = setfenv or getfenv or newproxy f()"}) {
        EXPECT_EQ(1, host.Execute(text)) << text;
    }
    // The type of an undefined global is "nil", so three of them joined show that none of the
    // names exists.
    EXPECT_EQ(0, host.Execute("Record(type(setfenv) .. type(getfenv) .. type(newproxy))"));
    EXPECT_EQ(std::vector<std::string>{"nilnilnil"}, g_records);

    // A full userdata in a pointer global is script-made memory: it reads as no object.
    const int ref = Define("Forged", "Wait(1) Record(__this__)");
    lua_State* state = host.GetState();
    lua_newuserdata(state, 64);
    lua_setglobal(state, "__this__");
    // The full userdata is in the global when the script starts. SetThis comes after Run, and the
    // script reads __this__ once Update resumes it. It then sees a null light userdata, recorded
    // as "p0" and not as "nil".
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(ref));
    host.SetThis(nullptr);
    host.Update(17);
    EXPECT_EQ((std::vector<std::string>{"nilnilnil", "p0"}), g_records);
}

TEST_F(ScriptHostTest, SlotsFillUpAndFree) {
    std::vector<int> refs;
    for (int i = 0; i < ScriptHost::kSlotCount + 1; ++i) {
        // One script more than there are slots. S0 waits 10 ms and the others 1000, so a single
        // step of 17 frees slot 0 and no other.
        refs.push_back(Define("S" + std::to_string(i), i == 0 ? "Wait(10)" : "Wait(1000)"));
    }
    for (int i = 0; i < ScriptHost::kSlotCount; ++i) {
        ASSERT_EQ(ScriptHost::RUN_STARTED, host.Run(refs[i])) << i;
    }
    EXPECT_EQ(ScriptHost::kSlotCount, host.GetBusySlotCount());
    // A refused script is not queued: after the update slot 0 stays free until Run is called
    // again.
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
    // The second Run neither restarts the script nor resets its wait: 100 - 17 = 83 remains, and
    // "go" is recorded once.
    EXPECT_EQ(ScriptHost::RUN_ALREADY_RUNNING, host.Run(ref));
    EXPECT_EQ(83, host.GetSlotWait(0));
    EXPECT_EQ(1, host.GetBusySlotCount());
    EXPECT_EQ(std::vector<std::string>{"go"}, g_records);
}

TEST_F(ScriptHostTest, WaitsCountDownByTheFrameStep) {
    const int ref = Define("Waiter", "Record('a') Wait(100) Record('b') coroutine.yield() Record('c')");
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(ref));
    // Run has already executed the script up to its first yield, so "a" is recorded and the full
    // wait is set before any update.
    EXPECT_EQ(100, host.GetSlotWait(0));
    // 100 less 17 for each update. After the fifth, 15 remains, and the sixth step takes it below
    // zero, which resumes the script.
    const std::int32_t expected[] = {83, 66, 49, 32, 15};
    for (std::int32_t wait : expected) {
        host.Update(17);
        EXPECT_EQ(wait, host.GetSlotWait(0));
        EXPECT_EQ(std::vector<std::string>{"a"}, g_records);
    }
    host.Update(17);  // the 6th update resumes it; it yields nothing
    EXPECT_EQ((std::vector<std::string>{"a", "b"}), g_records);
    // A yield without a value counts as a wait of 0. The script still rests until the next update
    // and is not resumed twice in one.
    EXPECT_EQ(0, host.GetSlotWait(0));
    host.Update(17);  // resumes at the next update and finishes
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), g_records);
    EXPECT_EQ(0, host.GetBusySlotCount());
}

// Both scripts read their globals after the wait, when the host's own this and other are already
// null. The values must therefore be kept per script at the time of Run.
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
    // Must build the same text as ScriptHostRecord; a null object becomes "p0".
    auto p = [](void* object) { return "p" + std::to_string(reinterpret_cast<std::uintptr_t>(object)); };
    EXPECT_EQ((std::vector<std::string>{p(&first), p(&other), p(&second), p(nullptr)}), g_records);
}

TEST_F(ScriptHostTest, FailingScriptsFreeTheirSlotAndAreLogged) {
    const int bad = Define("Bad", "error('boom')");
    // The error comes before any wait, so it is over when Run returns. The result is still
    // RUN_STARTED and the failure shows only in the log.
    EXPECT_EQ(ScriptHost::RUN_STARTED, host.Run(bad));
    EXPECT_EQ(0, host.GetBusySlotCount());
    ASSERT_EQ(1u, g_log.size());
    EXPECT_NE(std::string::npos, g_log[0].find("boom"));

    // Concatenating nil compiles and fails when executed, so this script holds its slot until
    // Update resumes it into the error.
    const int later = Define("Later", "Wait(5) local x = nil .. 'x'");
    host.Run(later);
    EXPECT_EQ(1, host.GetBusySlotCount());
    host.Update(17);
    EXPECT_EQ(0, host.GetBusySlotCount());
    EXPECT_EQ(2u, g_log.size());
}

TEST_F(ScriptHostTest, UndefinedScriptsStartNothing) {
    EXPECT_EQ(-1, host.GetGlobalRef("NoSuchFunction"));
    // A ref of -1 stands for a missing function. Run reports it as started but takes no slot, and
    // the empty stack below shows that neither call left a value behind.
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
    // Three arguments are passed but two reach the script, and 2.5 moves up to second place. Float
    // stores 2.5 exactly, so its text has no rounding digits.
    EXPECT_EQ((std::vector<std::string>{"2", "-7", "2.5"}), g_records);
}

// A body is compiled as a chunk of its own: nothing in it runs when it is
// defined, and a body that closes itself early defines nothing.
TEST_F(ScriptHostTest, DefinedFunctionsRunOnlyWhenStarted) {
    struct Case {
        const char* body;
        int result;
        std::vector<std::string> whenRun;
    };
    const Case cases[] = {
        {"Record('ran')", 0, {"ran"}},
        {"", 0, {}},
        {"Record('x') end function Escaped() Record('escaped')", 1, {}},
        {"end Record('outside') function Y()", 1, {}},
        {"Record(", 1, {}},
        {"\x1bLua", 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        g_records.clear();
        // Removes what an earlier case defined, since a failed definition would otherwise find the
        // old Body and look like a success.
        ASSERT_EQ(0, host.Execute("Body = nil Escaped = nil Y = nil"));
        // Pasted between a header and "end", as Define does it, the third body would create
        // Escaped and the fourth would call Record at once. As a chunk of its own, the stray "end"
        // is a syntax error, so the result is 1.
        EXPECT_EQ(c.result, host.DefineFunction("Body", c.body));
        EXPECT_TRUE(g_records.empty()) << "the text ran when it was defined";
        EXPECT_EQ(-1, host.GetGlobalRef("Escaped"));
        EXPECT_EQ(-1, host.GetGlobalRef("Y"));
        const int ref = host.GetGlobalRef("Body");
        EXPECT_EQ(c.result == 0, ref != -1);
        // None of these bodies waits, so Run has finished them when the records are compared.
        if (ref != -1) host.Run(ref);
        EXPECT_EQ(c.whenRun, g_records);
    }
}

TEST_F(ScriptHostTest, ScriptsActingOnAnObjectStopWhateverTheirScope) {
    int actor = 1;
    int bystander = 2;
    const int ref1 = Define("OnActor", "Wait(50) Record('actor')");
    const int ref2 = Define("OnBystander", "Wait(50) Record('bystander')");
    host.SetThis(&actor);
    host.Run(ref1);
    host.SetThis(&bystander);
    host.Run(ref2);
    // The result is the number of scripts stopped. The integers serve only as distinct addresses.
    EXPECT_EQ(1, host.StopScripts({&actor}));
    // 60 exceeds both waits of 50, so the stopped script would have recorded "actor" here had it
    // still been in its slot.
    host.Update(60);
    EXPECT_EQ(std::vector<std::string>{"bystander"}, g_records);
}

// Calls the allocator directly with Lua's argument order: user data, block, old size, new size. A
// null block with a size allocates, a block with a new size resizes, and size 0 frees, also when
// there is no block.
TEST(ScriptHostAlloc, ZeroSizeFreesAndReturnsNull) {
    void* block = ScriptHost::Alloc(nullptr, nullptr, 0, 64);
    ASSERT_NE(nullptr, block);
    block = ScriptHost::Alloc(nullptr, block, 64, 256);
    ASSERT_NE(nullptr, block);
    EXPECT_EQ(nullptr, ScriptHost::Alloc(nullptr, block, 256, 0));
    EXPECT_EQ(nullptr, ScriptHost::Alloc(nullptr, nullptr, 0, 0));
}

TEST(ScriptHostDeathTest, PanicStopsWithAMessage) {
    // This style runs the test program again for the dying part instead of only forking, which
    // matters when other threads exist. The panic ends that child process, and its error output is
    // matched against the text.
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
