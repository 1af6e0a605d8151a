#include "datarecords/tamsa/ScriptHost.h"

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <lua.hpp>
#include <string_view>

#include "datarecords/tamsa/ScriptStrings.h"
#include "master_libs/Kesto/core/Memory.h"

namespace tamsa {

namespace {

constexpr std::uint32_t kHookStep = 1000;

void StderrSink(const char* message) {
    std::fprintf(stderr, "[TAMSA] %s\n", message);
}

ScriptHost* HostOf(lua_State* state) {
    void* ud = nullptr;
    lua_getallocf(state, &ud);
    return static_cast<ScriptHost*>(ud);
}

// Shared tail of loadstring and load: compiles text, never a precompiled
// chunk, whose loader trusts its input and can be crashed by a crafted one.
int LoadText(lua_State* state, const char* text, size_t length, const char* chunkName) {
    // The compiler reads every byte, and spaces or comments allocate nothing.
    HostOf(state)->ChargeWork(state, 0, length);
    if (length > 0 && text[0] == LUA_SIGNATURE[0]) {
        lua_pushnil(state);
        lua_pushliteral(state, "binary chunks are not allowed");
        return 2;
    }
    if (luaL_loadbuffer(state, text, length, chunkName) == 0) return 1;
    lua_pushnil(state);
    lua_insert(state, -2);
    return 2;
}

int SafeLoadString(lua_State* state) {
    size_t length = 0;
    const char* text = luaL_checklstring(state, 1, &length);
    const char* chunkName = luaL_optstring(state, 2, text);
    return LoadText(state, text, length, chunkName);
}

// load(reader [, chunkname]): gathers the reader's pieces into one string first.
int SafeLoad(lua_State* state) {
    luaL_checktype(state, 1, LUA_TFUNCTION);
    lua_settop(state, 2);
    lua_pushliteral(state, "");
    for (;;) {
        lua_pushvalue(state, 1);
        lua_call(state, 0, 1);
        if (lua_isnil(state, -1)) {
            lua_pop(state, 1);
            break;
        }
        if (!lua_isstring(state, -1)) return luaL_error(state, "reader function must return a string");
        if (lua_objlen(state, -1) == 0) {
            lua_pop(state, 1);
            break;
        }
        lua_concat(state, 2);
    }
    size_t length = 0;
    const char* text = lua_tolstring(state, 3, &length);
    const char* chunkName = luaL_optstring(state, 2, "=(load)");
    return LoadText(state, text, length, chunkName);
}

// Table functions whose work in C the VM does not count, and how each is
// charged before it runs: by the elements it will move or visit.
enum class LibraryCost { kSort, kInsert, kRemove, kUnpack, kCollect };

std::uint64_t LengthAt(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TTABLE ? lua_objlen(state, index) : 0;
}

// How far `position` (the argument at `index`, 1-based, default `fallback`)
// lies from the end of a sequence of `length`: the elements shifted.
std::uint64_t ShiftedFrom(lua_State* state, int index, std::uint64_t length, lua_Number fallback) {
    const lua_Number position = luaL_optnumber(state, index, fallback);
    if (!(position >= 1)) return length;
    const lua_Number shifted = static_cast<lua_Number>(length) - position + 1;
    return shifted > 0 ? static_cast<std::uint64_t>(shifted) : 0;
}

std::uint64_t LibraryWork(lua_State* state, LibraryCost cost) {
    switch (cost) {
        case LibraryCost::kSort: {
            // A comparison sort: n log n steps, the comparator's own work counted by the VM.
            const std::uint64_t n = LengthAt(state, 1);
            std::uint64_t depth = 1;
            while ((std::uint64_t{1} << depth) < n && depth < 63) ++depth;
            return n * depth;
        }
        case LibraryCost::kInsert:
            // Only an insert at a position shifts the elements after it.
            return lua_gettop(state) >= 3 ? ShiftedFrom(state, 2, LengthAt(state, 1), 1) : 1;
        case LibraryCost::kRemove: {
            const std::uint64_t length = LengthAt(state, 1);
            return lua_gettop(state) >= 2 ? ShiftedFrom(state, 2, length, static_cast<lua_Number>(length))
                                          : 1;
        }
        case LibraryCost::kUnpack: {
            const lua_Number first = luaL_optnumber(state, 2, 1);
            const lua_Number last = lua_isnoneornil(state, 3) ? static_cast<lua_Number>(LengthAt(state, 1))
                                                              : luaL_checknumber(state, 3);
            const lua_Number count = last - first + 1;
            return count > 0 && count < 1e18 ? static_cast<std::uint64_t>(count)
                                             : (count > 0 ? UINT64_MAX / 2 : 0);
        }
        case LibraryCost::kCollect: {
            // A full or stepped collection walks the heap; "count" reads a number.
            const char* option = luaL_optstring(state, 1, "collect");
            if (std::string_view(option) == "count") return 1;
            return HostOf(state)->GetBytesInUse() / ScriptHost::kBytesPerInstruction;
        }
    }
    return 1;
}

// table.maxn visits every key: charged per key as it goes.
int ChargedMaxn(lua_State* state) {
    luaL_checktype(state, 1, LUA_TTABLE);
    ScriptHost* host = HostOf(state);
    lua_Number max = 0;
    std::uint64_t visited = 0;
    lua_pushnil(state);
    while (lua_next(state, 1) != 0) {
        lua_pop(state, 1);
        if (lua_type(state, -1) == LUA_TNUMBER && lua_tonumber(state, -1) > max)
            max = lua_tonumber(state, -1);
        if (++visited == 256) {
            host->ChargeSteps(state, visited);
            visited = 0;
        }
    }
    host->ChargeSteps(state, visited + 1);
    lua_pushnumber(state, max);
    return 1;
}

// What a library function walks, charged by the call hook before it runs
// (the function itself runs as it is, so its errors keep their names and
// places). Every C function call is charged its arguments besides.
enum class Walk : std::uint8_t {
    kSlice,    // string.sub: the bytes of the slice it copies
    kBytes,    // string.byte: the values it pushes
    kWhole,    // upper, lower, reverse, tonumber: the whole first argument
    kTexts,    // format, print: every text argument
    kMessage,  // error: its message
    kAssert,   // assert: its message, when it fails
    kConcat,   // table.concat: the elements and their bytes
    // sort, insert, remove, unpack, collectgarbage: the elements LibraryWork
    // counts, in LibraryCost's order
    kSort,
    kInsert,
    kRemove,
    kUnpack,
    kCollect,
};

struct Walked {
    std::uint64_t elements = 0;
    std::uint64_t bytes = 0;
};

std::size_t TextLength(lua_State* state, int index) {
    return lua_type(state, index) == LUA_TSTRING ? lua_objlen(state, index) : 0;
}

// The integer argument at `index`, or `fallback` when it is none or no number.
lua_Number NumberOr(lua_State* state, int index, lua_Number fallback) {
    return lua_type(state, index) == LUA_TNUMBER ? lua_tonumber(state, index) : fallback;
}

// How many positions [i, j] of a text of `length` cover, with the library's
// rules for negative and out-of-range positions.
std::uint64_t SpanOf(lua_Number i, lua_Number j, std::size_t length) {
    const lua_Number l = static_cast<lua_Number>(length);
    if (i < 0) i += l + 1;
    if (j < 0) j += l + 1;
    if (i < 1) i = 1;
    if (j > l) j = l;
    return i <= j ? static_cast<std::uint64_t>(j - i + 1) : 0;
}

// The arguments are the call's, at 1 to lua_gettop: the hook runs in the
// called function's frame, before its first instruction. Nothing here
// raises an error but the charge itself and the argument checks the
// function would make first anyway.
Walked WalkOf(lua_State* state, Walk walk, ScriptHost& host) {
    const int top = lua_gettop(state);
    Walked walked;
    switch (walk) {
        case Walk::kSlice:
            walked.bytes = SpanOf(NumberOr(state, 2, 1), NumberOr(state, 3, -1), TextLength(state, 1));
            break;
        case Walk::kBytes: {
            const lua_Number first = NumberOr(state, 2, 1);
            walked.elements = SpanOf(first, NumberOr(state, 3, first), TextLength(state, 1));
            break;
        }
        case Walk::kWhole:
            walked.bytes = TextLength(state, 1);
            break;
        case Walk::kTexts:
            for (int i = 1; i <= top; ++i) walked.bytes += TextLength(state, i);
            break;
        case Walk::kMessage:
            walked.bytes = TextLength(state, 1);
            break;
        case Walk::kAssert:
            if (top >= 1 && !lua_toboolean(state, 1)) walked.bytes = TextLength(state, 2);
            break;
        case Walk::kConcat: {
            if (lua_type(state, 1) != LUA_TTABLE) break;
            const std::size_t sep = TextLength(state, 2);
            const lua_Number first = NumberOr(state, 3, 1);
            const lua_Number last = NumberOr(state, 4, static_cast<lua_Number>(lua_objlen(state, 1)));
            // Up to the first element that is no text or number: there concat stops with its error.
            std::uint64_t batch = 0;
            for (lua_Number i = first; i <= last && i >= INT_MIN && i <= INT_MAX; ++i) {
                lua_rawgeti(state, 1, static_cast<int>(i));
                const int type = lua_type(state, -1);
                // A number becomes at most LUAI_MAXNUMBER2STR bytes of text.
                walked.bytes += (type == LUA_TSTRING ? lua_objlen(state, -1) : 32) + sep;
                lua_pop(state, 1);
                if (type != LUA_TSTRING && type != LUA_TNUMBER) break;
                // Charged as it goes, so a huge span stops early.
                if (++batch == 1024) {
                    host.ChargeWork(state, batch, 0);
                    batch = 0;
                }
            }
            walked.elements = batch;
            break;
        }
        case Walk::kSort:
        case Walk::kInsert:
        case Walk::kRemove:
        case Walk::kUnpack:
        case Walk::kCollect:
            // An argument error raised here reads as the function's own.
            walked.elements = LibraryWork(
                state, static_cast<LibraryCost>(static_cast<int>(walk) - static_cast<int>(Walk::kSort)));
            break;
    }
    return walked;
}

int OpenSandboxLibs(lua_State* state) {
    static const luaL_Reg kLibs[] = {
        {"", luaopen_base},  // also opens coroutine
        {LUA_TABLIBNAME, luaopen_table},
        {LUA_STRLIBNAME, luaopen_string},
        {LUA_MATHLIBNAME, luaopen_math},
    };
    for (const luaL_Reg& lib : kLibs) {
        lua_pushcfunction(state, lib.func);
        lua_pushstring(state, lib.name);
        lua_call(state, 1, 0);
    }
    // File loading, and the reaches into shared state: an environment swap
    // (setfenv(0, {}) empties the globals every later script and command
    // needs) and proxies (full userdata a script could pass off as an object
    // pointer).
    for (const char* name : {"dofile", "loadfile", "setfenv", "getfenv", "newproxy"}) {
        lua_pushnil(state);
        lua_setglobal(state, name);
    }
    lua_register(state, "loadstring", SafeLoadString);
    lua_register(state, "load", SafeLoad);
    lua_getglobal(state, LUA_STRLIBNAME);
    lua_pushnil(state);
    lua_setfield(state, -2, "dump");
    lua_pop(state, 1);
    OpenBoundedStrings(state);
    lua_getglobal(state, LUA_TABLIBNAME);
    lua_pushcfunction(state, ChargedMaxn);
    lua_setfield(state, -2, "maxn");
    lua_pop(state, 1);
    return 0;
}

// The first yielded value as a wait in milliseconds; anything that is not a number is 0.
std::int32_t YieldedWait(lua_State* thread) {
    if (lua_gettop(thread) < 1 || !lua_isnumber(thread, 1)) return 0;
    const lua_Number value = lua_tonumber(thread, 1);
    if (std::isnan(value)) return 0;
    if (value >= 2147483647.0) return INT32_MAX;
    if (value <= -2147483648.0) return INT32_MIN;
    return static_cast<std::int32_t>(value);
}

}  // namespace

ScriptHost::ScriptHost() : ScriptHost(Settings()) {}

ScriptHost::ScriptHost(const Settings& settings) : m_settings(settings), m_log(StderrSink) {
    m_slots = new Slot[kSlotCount];
    for (int i = 0; i < kSlotCount; ++i) m_slots[i] = Slot();
    m_state = lua_newstate(&ScriptHost::Alloc, this);
    if (m_state == nullptr) return;
    lua_atpanic(m_state, &ScriptHost::Panic);
    if (lua_cpcall(m_state, OpenSandboxLibs, nullptr) != 0) {
        LogError("cannot open the script libraries", m_state);
        lua_close(m_state);
        m_state = nullptr;
        return;
    }
    FindWalkers();
    lua_settop(m_state, 0);
}

ScriptHost::~ScriptHost() {
    if (m_state != nullptr) {
        for (int i = 0; i < kSlotCount; ++i) {
            if (m_slots[i].busy) luaL_unref(m_state, LUA_REGISTRYINDEX, m_slots[i].threadRef);
        }
    }
    delete[] m_slots;
    if (m_state != nullptr) lua_close(m_state);
}

void ScriptHost::SetLogSink(LogSink sink) {
    m_log = sink != nullptr ? sink : StderrSink;
}

void ScriptHost::RegisterFunction(const std::string& name, CFunction function) {
    if (m_state == nullptr) return;
    lua_pushcfunction(m_state, function);
    lua_setglobal(m_state, name.c_str());
}

int ScriptHost::Execute(const std::string& text) {
    if (m_state == nullptr) return 1;
    int status = 0;
    if (!text.empty() && text[0] == LUA_SIGNATURE[0]) {
        m_log("script error: binary chunks are not allowed");
        return 1;
    }
    BeginRun(m_state);
    status = luaL_loadbuffer(m_state, text.data(), text.size(), "=script");
    if (status == 0) status = lua_pcall(m_state, 0, 0, 0);
    EndRun();
    if (status != 0) LogError("script error", m_state);
    lua_settop(m_state, 0);
    return status == 0 ? 0 : 1;
}

int ScriptHost::DefineFunction(const std::string& name, const std::string& body) {
    if (m_state == nullptr) return 1;
    if (!body.empty() && body[0] == LUA_SIGNATURE[0]) {
        m_log("script error: binary chunks are not allowed");
        return 1;
    }
    const std::string chunkName = "=" + name;
    BeginRun(m_state);
    const int status = luaL_loadbuffer(m_state, body.data(), body.size(), chunkName.c_str());
    if (status == 0) lua_setglobal(m_state, name.c_str());
    EndRun();
    if (status != 0) LogError("script error", m_state);
    lua_settop(m_state, 0);
    return status == 0 ? 0 : 1;
}

int ScriptHost::GetGlobalRef(const std::string& name) {
    if (m_state == nullptr) return LUA_REFNIL;
    lua_getglobal(m_state, name.c_str());
    int ref = LUA_REFNIL;
    if (lua_isnil(m_state, -1)) {
        lua_pop(m_state, 1);
    } else {
        ref = luaL_ref(m_state, LUA_REGISTRYINDEX);
    }
    lua_settop(m_state, 0);
    return ref;
}

void ScriptHost::SetThis(void* object) {
    SetPointerGlobal("__this__", object);
}

void ScriptHost::SetOther(void* object) {
    SetPointerGlobal("__other__", object);
}

void ScriptHost::SetPointerGlobal(const char* name, void* object) {
    if (m_state == nullptr) return;
    lua_pushlightuserdata(m_state, object);
    lua_setglobal(m_state, name);
}

void* ScriptHost::ReadPointerGlobal(const char* name) {
    lua_getglobal(m_state, name);
    // Only what the owner put there: a full userdata is script-made memory, not an object.
    void* object = lua_islightuserdata(m_state, -1) ? lua_touserdata(m_state, -1) : nullptr;
    lua_pop(m_state, 1);
    return object;
}

ScriptHost::RunResult ScriptHost::Run(int scriptRef, int argCount, const Arg* args) {
    if (m_state == nullptr) return RUN_NO_FREE_SLOT;
    Slot* freeSlot = nullptr;
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = m_slots[i];
        if (slot.busy) {
            if (slot.script == scriptRef) return RUN_ALREADY_RUNNING;
        } else if (freeSlot == nullptr) {
            freeSlot = &slot;
        }
    }
    if (freeSlot == nullptr) {
        lua_settop(m_state, 0);
        return RUN_NO_FREE_SLOT;
    }
    StartSlot(*freeSlot, scriptRef, argCount, args);
    lua_settop(m_state, 0);
    return RUN_STARTED;
}

void ScriptHost::StartSlot(Slot& slot, int scriptRef, int argCount, const Arg* args) {
    slot.self = ReadPointerGlobal("__this__");
    slot.other = ReadPointerGlobal("__other__");
    slot.target = ReadPointerGlobal("__target__");

    lua_State* thread = lua_newthread(m_state);
    const int threadRef = luaL_ref(m_state, LUA_REGISTRYINDEX);
    lua_rawgeti(thread, LUA_REGISTRYINDEX, scriptRef);
    if (lua_isnil(thread, -1)) {
        lua_pop(thread, 1);
        luaL_unref(m_state, LUA_REGISTRYINDEX, threadRef);
        return;
    }
    // Only the arguments actually pushed are handed to the script: an entry of
    // an unknown type pushes nothing, so counting it would pass the function itself.
    int pushed = 0;
    for (int i = 0; args != nullptr && i < argCount; ++i) {
        if (args[i].type == Arg::FLOAT) {
            lua_pushnumber(thread, static_cast<lua_Number>(args[i].f));
            ++pushed;
        } else if (args[i].type == Arg::INT) {
            lua_pushinteger(thread, args[i].i);
            ++pushed;
        }
    }
    slot.thread = thread;
    slot.threadRef = threadRef;
    slot.script = scriptRef;
    slot.wait = 0;
    slot.busy = true;
    slot.stopped = false;
    slot.scope = m_scope != nullptr ? m_scope->GetScriptScope() : kesto::String();
    ResumeSlot(slot, pushed);
}

void ScriptHost::ResumeSlot(Slot& slot, int argCount) {
    lua_State* thread = slot.thread;
    // The script goes on in the scope it started in; the owner's comes back after.
    ScriptScope* scope = m_scope;
    const kesto::String ownerScope = scope != nullptr ? scope->GetScriptScope() : kesto::String();
    if (scope != nullptr) scope->SetScriptScope(slot.scope);
    BeginRun(thread);
    slot.resuming = true;
    const int status = lua_resume(thread, argCount);
    slot.resuming = false;
    EndRun();
    if (scope != nullptr) scope->SetScriptScope(ownerScope);
    if (slot.stopped) {
        if (status != 0 && status != LUA_YIELD) LogError("script error", thread);
        FreeSlot(slot);
        return;
    }
    if (status == LUA_YIELD) {
        slot.wait = YieldedWait(thread);
        lua_settop(thread, 0);
        return;
    }
    if (status != 0) LogError("script error", thread);
    FreeSlot(slot);
}

void ScriptHost::FreeSlot(Slot& slot) {
    luaL_unref(m_state, LUA_REGISTRYINDEX, slot.threadRef);
    slot = Slot();
}

void ScriptHost::Update(std::uint32_t frameStepMs) {
    if (m_state == nullptr) return;
    for (int i = 0; i < kSlotCount; ++i) UpdateSlot(m_slots[i], frameStepMs);
    lua_settop(m_state, 0);
}

void ScriptHost::UpdateSlot(Slot& slot, std::uint32_t frameStepMs) {
    // A slot being resumed is not resumed again from inside its own run.
    if (!slot.busy || slot.resuming) return;
    if (slot.wait > 0) {
        const std::int64_t left = static_cast<std::int64_t>(slot.wait) - frameStepMs;
        slot.wait = left < INT32_MIN ? INT32_MIN : static_cast<std::int32_t>(left);
        if (slot.wait > 0) return;
    }
    SetPointerGlobal("__this__", slot.self);
    SetPointerGlobal("__other__", slot.other);
    SetPointerGlobal("__target__", slot.target);
    ResumeSlot(slot, 0);
    lua_settop(m_state, 0);
}

bool ScriptHost::IsSlotBusy(int index) const {
    return index >= 0 && index < kSlotCount && m_slots[index].busy;
}

std::int32_t ScriptHost::GetSlotWait(int index) const {
    return index >= 0 && index < kSlotCount ? m_slots[index].wait : 0;
}

int ScriptHost::GetBusySlotCount() const {
    int count = 0;
    for (int i = 0; i < kSlotCount; ++i) count += m_slots[i].busy ? 1 : 0;
    return count;
}

int ScriptHost::StopScripts(const kesto::String& scope, const std::unordered_set<const void*>& objects) {
    return StopMatching(&scope, objects);
}

int ScriptHost::StopScripts(const std::unordered_set<const void*>& objects) {
    return StopMatching(nullptr, objects);
}

int ScriptHost::StopMatching(const kesto::String* scope, const std::unordered_set<const void*>& objects) {
    if (m_state == nullptr) return 0;
    int stopped = 0;
    for (int i = 0; i < kSlotCount; ++i) {
        Slot& slot = m_slots[i];
        if (!slot.busy || slot.stopped) continue;
        const bool actsOn = objects.count(slot.self) != 0 || objects.count(slot.other) != 0 ||
                            objects.count(slot.target) != 0;
        if (!(scope != nullptr && slot.scope == *scope) && !actsOn) continue;
        ++stopped;
        if (slot.resuming) {
            slot.stopped = true;  // freed when its resume returns
        } else {
            FreeSlot(slot);
        }
    }
    // A command run later must not find a pointer to an object that is gone.
    for (const char* name : {"__this__", "__other__", "__target__"}) {
        lua_getglobal(m_state, name);
        const bool gone = lua_islightuserdata(m_state, -1) && objects.count(lua_touserdata(m_state, -1)) != 0;
        lua_pop(m_state, 1);
        if (gone) {
            lua_pushnil(m_state);
            lua_setglobal(m_state, name);
        }
    }
    return stopped;
}

void ScriptHost::BeginRun(lua_State* thread) {
    if (m_runDepth == 0) {
        m_instructionsUsed = 0;
        m_bytesThisRun = 0;
        // Lua 5.1 does not collect when an allocation fails, so garbage a
        // failed script left behind is collected here, before it blocks the next.
        if (m_bytesInUse > m_settings.memoryLimit / 2) lua_gc(m_state, LUA_GCCOLLECT, 0);
    }
    ++m_runDepth;
    const std::uint32_t limit = m_settings.instructionLimit;
    m_hookStep = limit < kHookStep ? (limit > 0 ? limit : 1) : kHookStep;
    lua_sethook(thread, &ScriptHost::Hook, LUA_MASKCOUNT | LUA_MASKCALL, static_cast<int>(m_hookStep));
}

std::uint64_t ScriptHost::GetStepsLeft() const {
    const std::uint64_t cost = m_runDepth > 0 ? RunCost() : 0;
    return cost < m_settings.instructionLimit ? m_settings.instructionLimit - cost : 0;
}

void ScriptHost::ChargeSteps(lua_State* state, std::uint64_t steps) {
    m_instructionsUsed += steps;
    if (RunCost() > m_settings.instructionLimit) Stop(state);
}

void ScriptHost::ChargeWork(lua_State* state, std::uint64_t elements, std::uint64_t bytes) {
    ChargeSteps(state, elements + (bytes + kBytesPerInstruction - 1) / kBytesPerInstruction);
}

void ScriptHost::FindWalkers() {
    struct Named {
        const char* table;  // null: a global
        const char* name;
        Walk walk;
    };
    static constexpr Named kWalkers[] = {
        {LUA_STRLIBNAME, "sub", Walk::kSlice},     {LUA_STRLIBNAME, "byte", Walk::kBytes},
        {LUA_STRLIBNAME, "upper", Walk::kWhole},   {LUA_STRLIBNAME, "lower", Walk::kWhole},
        {LUA_STRLIBNAME, "reverse", Walk::kWhole}, {LUA_STRLIBNAME, "format", Walk::kTexts},
        {LUA_TABLIBNAME, "concat", Walk::kConcat}, {nullptr, "tonumber", Walk::kWhole},
        {nullptr, "print", Walk::kTexts},          {nullptr, "error", Walk::kMessage},
        {nullptr, "assert", Walk::kAssert},        {LUA_TABLIBNAME, "sort", Walk::kSort},
        {LUA_TABLIBNAME, "insert", Walk::kInsert}, {LUA_TABLIBNAME, "remove", Walk::kRemove},
        {nullptr, "unpack", Walk::kUnpack},        {nullptr, "collectgarbage", Walk::kCollect},
    };
    static_assert(std::size(kWalkers) <= kMaxWalkers);
    for (const Named& named : kWalkers) {
        if (named.table != nullptr) {
            lua_getglobal(m_state, named.table);
        } else {
            lua_pushvalue(m_state, LUA_GLOBALSINDEX);
        }
        lua_getfield(m_state, -1, named.name);
        const CFunction function = lua_tocfunction(m_state, -1);
        lua_pop(m_state, 2);
        if (function != nullptr)
            m_walkers[m_walkerCount++] = {function, static_cast<std::uint8_t>(named.walk)};
    }
}

void ScriptHost::ChargeCall(lua_State* state, lua_Debug* debug) {
    if (m_runDepth == 0 || lua_getinfo(state, "f", debug) == 0) return;
    const CFunction function = lua_tocfunction(state, -1);
    lua_pop(state, 1);
    // A Lua function's work is the VM's, counted by instructions.
    if (function == nullptr) return;
    Walked walked;
    for (int i = 0; i < m_walkerCount; ++i) {
        if (m_walkers[i].function == function) {
            walked = WalkOf(state, static_cast<Walk>(m_walkers[i].walk), *this);
            break;
        }
    }
    // The call itself and its arguments (a vararg call moves them all).
    ChargeWork(state, 1 + static_cast<std::uint64_t>(lua_gettop(state)) + walked.elements, walked.bytes);
}

void ScriptHost::Stop(lua_State* state) {
    // From here every instruction fails, so a script cannot catch the stop with
    // pcall and loop on: the error unwinds it completely.
    lua_sethook(state, &ScriptHost::Hook, LUA_MASKCOUNT, 1);
    luaL_error(state, "instruction limit of %d reached", static_cast<int>(m_settings.instructionLimit));
    std::abort();  // luaL_error does not return
}

void ScriptHost::Hook(lua_State* state, lua_Debug* debug) {
    ScriptHost* host = HostOf(state);
    if (debug->event == LUA_HOOKCALL) {
        host->ChargeCall(state, debug);
        return;
    }
    if (debug->event != LUA_HOOKCOUNT) return;
    host->m_instructionsUsed += host->m_hookStep;
    if (host->RunCost() < host->m_settings.instructionLimit) return;
    host->Stop(state);
}

void ScriptHost::LogError(const char* what, lua_State* state) {
    const char* message = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no message)";
    char line[1024];
    std::snprintf(line, sizeof(line), "%s: %s", what, message);
    m_log(line);
    lua_pop(state, 1);
}

void* ScriptHost::Alloc(void* ud, void* block, std::size_t oldSize, std::size_t newSize) {
    ScriptHost* host = static_cast<ScriptHost*>(ud);
    if (newSize == 0) {
        kesto::Free(block);
        if (host != nullptr && block != nullptr) host->m_bytesInUse -= oldSize;
        return nullptr;
    }
    // Only growth while a script runs is refused: there Lua turns the null into
    // a memory error its protected call catches. Outside a run (the host's own
    // calls) a refusal would reach the panic function.
    if (host != nullptr && newSize > oldSize && host->m_runDepth > 0) {
        const std::size_t growth = newSize - oldSize;
        if (host->m_bytesInUse + growth > host->m_settings.memoryLimit) return nullptr;
        // The growth that would spend the budget is refused; once it is spent
        // (the run is being stopped) the stop's own message must still be made.
        const std::uint64_t limit = host->m_settings.instructionLimit;
        const std::uint64_t cost = host->RunCost();
        if (cost < limit &&
            cost + (host->m_bytesThisRun % kBytesPerInstruction + growth) / kBytesPerInstruction > limit) {
            return nullptr;
        }
        host->m_bytesThisRun += growth;
    }
    void* result = kesto::Realloc(block, oldSize, newSize);
    if (host != nullptr && result != nullptr) host->m_bytesInUse = host->m_bytesInUse - oldSize + newSize;
    return result;
}

int ScriptHost::Panic(lua_State* state) {
    const char* message = lua_isstring(state, -1) ? lua_tostring(state, -1) : "(no message)";
    char line[1024];
    std::snprintf(line, sizeof(line), "Lua panic: %s", message);
    // Always on stderr as well: the program stops here, whatever sink is installed.
    StderrSink(line);
    ScriptHost* host = HostOf(state);
    if (host != nullptr && host->m_log != StderrSink) host->m_log(line);
    std::abort();
}

}  // namespace tamsa
