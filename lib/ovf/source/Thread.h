#pragma once
// The framework's thread: a subclass overrides Run; Start runs it on a new
// operating-system thread that registers itself with the framework core's
// thread registry and runs its start and end hooks around Run.

#include <atomic>
#include <cstdint>
#include <string>

namespace ovf {

namespace thread {

// The answers of a thread without an operating-system thread behind it.
class ImplBase {
public:
    ImplBase();
    virtual ~ImplBase();
    ImplBase(const ImplBase&) = delete;
    ImplBase& operator=(const ImplBase&) = delete;

    virtual void SetName(const char* name);
    virtual void RefreshName();
    virtual std::uint64_t GetId();
    virtual void Suspend();
    virtual int Reserved0();  // answers 0
    virtual void Resume();
    virtual void SetPriority(int priority);
    virtual int GetPriority();
    virtual void Reserved1();  // does nothing
    virtual int Reserved2();   // answers 0
    // Framework policy codes: 0 FIFO, 1 round robin, 4 other, 5 anything else.
    virtual int GetSchedulingPolicy();
    virtual void SetSchedulingPolicy(int code);

    const std::string& GetName() const { return m_name; }

protected:
    std::string m_name;
    std::atomic<int> m_priority;
};

}  // namespace thread

class Thread {
public:
    class Impl;

    enum State { kStartRequested = 0, kRunning = 1, kIdle = 3 };

    explicit Thread(int stackSize);
    // Joins a started thread unless a no-join flag is set (then detaches it).
    // This runs after a subclass's members are gone: a subclass whose Run
    // uses them calls Join in its own destructor.
    virtual ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // The thread's work; the base does nothing.
    virtual void Run() {}

    // Starts the operating-system thread. False when it could not be created,
    // when no framework core exists, when the thread registry is full, or
    // when this thread is not idle (state 3).
    bool Start(int priority);
    // Waits for a started thread to end; true when one was joined.
    bool Join();

    // 3 idle or finished, 0 start requested, 1 running.
    int GetState() const { return m_state.load(std::memory_order_seq_cst); }
    int GetStackSize() const { return m_stackSize; }
    void SetNoJoin(bool noJoin) { m_noJoin = noJoin; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    Impl* GetImpl() { return m_impl; }

private:
    friend class Impl;
    // Body of the new operating-system thread.
    void RunOnNewThread();

    Thread* m_runnable;
    int m_stackSize;
    std::atomic<int> m_state;
    bool m_noJoin;
    std::string m_name;
    Impl* m_impl;
};

}  // namespace ovf
