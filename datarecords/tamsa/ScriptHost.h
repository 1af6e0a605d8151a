#pragma once
// Lua 5.1 host for the small scripts of scene entities. One interpreter state
// and a fixed table of coroutine slots: a started script runs in a slot until
// it returns or yields, and Update resumes yielded scripts once their wait is
// over. Scripts arrive with content packs, so the state is a sandbox: only the
// base (without file loading or binary chunks), string, table, math and
// coroutine libraries, and an instruction budget per run that stops endless
// loops.

#include <cstddef>
#include <cstdint>
#include <string>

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
        static Arg Int(std::int32_t v) { Arg a; a.type = INT; a.i = v; return a; }
        static Arg Float(float v) { Arg a; a.type = FLOAT; a.f = v; return a; }
    };

    static constexpr int kSlotCount = 50;
    static constexpr std::uint32_t kDefaultInstructionLimit = 1000000;

    ScriptHost();
    ~ScriptHost();
    ScriptHost(const ScriptHost&) = delete;
    ScriptHost& operator=(const ScriptHost&) = delete;

    // False when the interpreter could not be created; every other call is then a no-op.
    bool IsValid() const { return m_state != nullptr; }
    lua_State* GetState() const { return m_state; }

    void RegisterFunction(const std::string& name, CFunction function);
    // Compiles and runs Lua text; 0 on success, 1 on a compile or run error (logged).
    int Execute(const std::string& text);
    // Registry reference of a global, or -1 when it is nil.
    int GetGlobalRef(const std::string& name);
    void SetThis(void* object);
    void SetOther(void* object);

    RunResult Run(int scriptRef, int argCount = 0, const Arg* args = nullptr);
    // Counts every paused script's wait down by the frame step and resumes the due ones.
    void Update(std::uint32_t frameStepMs);

    // VM instructions one run (an Execute, a start or a resume) may take before it is stopped.
    void SetInstructionLimit(std::uint32_t limit) { m_instructionLimit = limit; }
    void SetLogSink(LogSink sink);

    // Slot inspection, for tests and diagnostics.
    bool IsSlotBusy(int index) const;
    std::int32_t GetSlotWait(int index) const;
    int GetBusySlotCount() const;

    // The interpreter's memory function: every zero-size request frees and returns null.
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
    };

    void StartSlot(Slot& slot, int scriptRef, int argCount, const Arg* args);
    void UpdateSlot(Slot& slot, std::uint32_t frameStepMs);
    // Resumes a slot's coroutine; keeps it busy when it yielded, frees it otherwise.
    void ResumeSlot(Slot& slot, int argCount);
    void FreeSlot(Slot& slot);
    void* ReadPointerGlobal(const char* name);
    void SetPointerGlobal(const char* name, void* object);
    // Brackets one run: the outermost run gets a fresh instruction budget.
    void BeginRun(lua_State* thread);
    void EndRun() { --m_runDepth; }
    void LogError(const char* what, lua_State* state);
    void OpenSandbox();

    static void CountHook(lua_State* state, lua_Debug* debug);

    lua_State* m_state = nullptr;
    Slot* m_slots = nullptr;
    std::uint32_t m_instructionLimit = kDefaultInstructionLimit;
    std::uint32_t m_hookStep = 1000;
    std::uint64_t m_instructionsUsed = 0;
    int m_runDepth = 0;
    LogSink m_log = nullptr;
};

}  // namespace tamsa
