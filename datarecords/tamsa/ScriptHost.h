#pragma once
// Lua 5.1 host for the small scripts of scene entities. One interpreter state
// and a fixed table of coroutine slots: a started script runs in a slot until
// it returns or yields, and Update resumes yielded scripts once their wait is
// over. Scripts arrive with content packs, so the state is a sandbox: only the
// base (without file loading, binary chunks, environments or proxies),
// string, table, math and coroutine libraries; a budget per run that counts VM
// instructions, pattern-matching steps, allocated bytes and what each library
// call walks in C (its arguments, and the elements and bytes of its input for
// the calls whose work grows with it) and stops endless work; and a cap on
// the bytes the interpreter holds while a script runs.

#include <cstddef>
#include <cstdint>
#include <string>
#include <unordered_set>

#include "datarecords/tamsa/ScriptScope.h"

struct lua_State;
struct lua_Debug;

namespace tamsa {

class ScriptHost {
public:
    using CFunction = int (*)(lua_State*);
    // Receives every script error and the panic message; never null.
    using LogSink = void (*)(const char* message);

    enum RunResult {
        RUN_STARTED = 1,          // a free slot took the script
        RUN_ALREADY_RUNNING = 2,  // a busy slot holds the same script
        RUN_NO_FREE_SLOT = 3,     // every slot is busy
    };

    struct Arg {
        enum Type : std::uint8_t { INT = 0, FLOAT = 1 };
        std::uint8_t type = INT;
        union {
            std::int32_t i;
            float f;
        };
        Arg() : i(0) {}
        static Arg Int(std::int32_t v) {
            Arg a;
            a.type = INT;
            a.i = v;
            return a;
        }
        static Arg Float(float v) {
            Arg a;
            a.type = FLOAT;
            a.f = v;
            return a;
        }
    };

    static constexpr int kSlotCount = 50;
    static constexpr std::uint32_t kDefaultInstructionLimit = 1000000;
    // Bytes a run may allocate per unit of its instruction budget.
    static constexpr std::uint32_t kBytesPerInstruction = 16;

    // The limits that keep one script from stalling or exhausting the program.
    struct Settings {
        // Work one run (an Execute, a start or a resume) may do before it is
        // stopped: VM instructions, pattern-matching steps, and one unit per
        // kBytesPerInstruction bytes allocated.
        std::uint32_t instructionLimit = kDefaultInstructionLimit;
        // Bytes the interpreter may hold while a script runs; an allocation
        // beyond it fails as a Lua memory error, which the run can catch.
        std::size_t memoryLimit = std::size_t{32} << 20;
        // Longest string string.rep may build.
        std::size_t maxRepBytes = std::size_t{1} << 20;
        // Deepest recursion a pattern may drive the matcher into.
        int maxPatternDepth = 200;
    };

    ScriptHost();
    explicit ScriptHost(const Settings& settings);
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // False when the interpreter could not be created; every other call is then a no-op.
    bool IsValid() const { return m_state != nullptr; }
    lua_State* GetState() const { return m_state; }

    void RegisterFunction(const std::string& name, CFunction function);
    // Compiles and runs Lua text; 0 on success, 1 on a compile or run error (logged).
    int Execute(const std::string& text);
    // Compiles `body` as a chunk of its own and stores it, not run, as the
    // global function `name` (no parameters). Nothing of the text runs now,
    // whatever it holds. 0 on success; 1 when it does not compile (logged),
    // the global then left as it was.
    int DefineFunction(const std::string& name, const std::string& body);
    // Registry reference of a global, or -1 when it is nil.
    int GetGlobalRef(const std::string& name);
    void SetThis(void* object);
    void SetOther(void* object);

    RunResult Run(int scriptRef, int argCount = 0, const Arg* args = nullptr);
    // Counts every paused script's wait down by the frame step and resumes the due ones.
    void Update(std::uint32_t frameStepMs);

    // Work one run (an Execute, a start or a resume) may do before it is stopped.
    void SetInstructionLimit(std::uint32_t limit) { m_settings.instructionLimit = limit; }
    const Settings& GetSettings() const { return m_settings; }
    // New limits take effect from the next run on.
    void SetSettings(const Settings& settings) { m_settings = settings; }
    void SetLogSink(LogSink sink);
    // Where started scripts take their scope from (none: they carry none).
    void SetScope(ScriptScope* scope) { m_scope = scope; }

    // Stops every script that started in `scope` or acts on one of `objects`
    // (its this, other or target), and clears the pointer globals that hold
    // one of them. A script stopped while it runs ends at its next yield.
    // Returns the number of scripts stopped.
    int StopScripts(const kesto::String& scope, const std::unordered_set<const void*>& objects);
    // The same for the scripts acting on one of `objects`, whatever their scope.
    int StopScripts(const std::unordered_set<const void*>& objects);

    // Charges work the VM does not count (pattern matching) to the current
    // run; once the budget is spent this raises the stop error in `state`.
    void ChargeSteps(lua_State* state, std::uint64_t steps);
    // The same for work counted in elements visited (one step each) and bytes
    // walked (one step per kBytesPerInstruction, as allocated bytes).
    void ChargeWork(lua_State* state, std::uint64_t elements, std::uint64_t bytes);
    // What the current run, or the last one, was charged: VM instructions,
    // steps and allocated bytes, in steps.
    std::uint64_t GetRunCost() const { return RunCost(); }
    // What is left of the current run's budget (the whole budget outside a run).
    std::uint64_t GetStepsLeft() const;
    // Bytes the interpreter holds now.
    std::size_t GetBytesInUse() const { return m_bytesInUse; }

    // Slot inspection, for tests and diagnostics.
    bool IsSlotBusy(int index) const;
    std::int32_t GetSlotWait(int index) const;
    int GetBusySlotCount() const;

    // The interpreter's memory function: every zero-size request frees and
    // returns null. With a host as `ud`, growth while a script runs is refused
    // (null, a Lua memory error) beyond the memory limit or the run's budget.
    static void* Alloc(void* ud, void* block, std::size_t oldSize, std::size_t newSize);
    // Logs the error message and stops the program: a panic means the host lost control.
    static int Panic(lua_State* state);

private:
    struct Slot {
        bool busy = false;
        bool resuming = false;
        std::int32_t wait = 0;
        lua_State* thread = nullptr;
        void* self = nullptr;
        void* other = nullptr;
        void* target = nullptr;
        int script = -2;  // no reference
        int threadRef = -2;
        bool stopped = false;  // stopped from outside while it runs
        kesto::String scope;
    };

    void StartSlot(Slot& slot, int scriptRef, int argCount, const Arg* args);
    void UpdateSlot(Slot& slot, std::uint32_t frameStepMs);
    // Resumes a slot's coroutine; keeps it busy when it yielded, frees it otherwise.
    void ResumeSlot(Slot& slot, int argCount);
    void FreeSlot(Slot& slot);
    int StopMatching(const kesto::String* scope, const std::unordered_set<const void*>& objects);
    void* ReadPointerGlobal(const char* name);
    void SetPointerGlobal(const char* name, void* object);
    // Brackets one run: the outermost run gets a fresh instruction budget.
    void BeginRun(lua_State* thread);
    void EndRun() { --m_runDepth; }
    std::uint64_t RunCost() const { return m_instructionsUsed + m_bytesThisRun / kBytesPerInstruction; }
    [[noreturn]] void Stop(lua_State* state);
    void LogError(const char* what, lua_State* state);
    void OpenSandbox();

    // The run's hook: every kHookStep instructions it counts them; at every
    // call of a C function it charges what the call will walk.
    static void Hook(lua_State* state, lua_Debug* debug);
    void ChargeCall(lua_State* state, lua_Debug* debug);
    // Notes the library functions whose work grows with their input.
    void FindWalkers();

    // A library function that walks its input, and what it walks (Walk in
    // ScriptHost.cpp).
    struct Walker {
        CFunction function = nullptr;
        std::uint8_t walk = 0;
    };
    static constexpr int kMaxWalkers = 20;
    Walker m_walkers[kMaxWalkers];
    int m_walkerCount = 0;

    Settings m_settings;
    lua_State* m_state = nullptr;
    Slot* m_slots = nullptr;
    std::uint32_t m_hookStep = 1000;
    std::uint64_t m_instructionsUsed = 0;
    std::uint64_t m_bytesThisRun = 0;
    std::size_t m_bytesInUse = 0;
    int m_runDepth = 0;
    LogSink m_log = nullptr;
    ScriptScope* m_scope = nullptr;
};

}  // namespace tamsa
