#pragma once
// A joinable thread: an entry function with two user values and a name.
// States: 1 ready (or finished), 2 running, 3 failed (no platform handle, or
// the thread could not be made). Start gives the thread a 512 KiB stack and a
// priority level 0-4 (2 the system default); the system's thread name is the
// given name cut to 15 bytes, the object keeps it whole. The destructor joins.

#include <atomic>
#include <string>

namespace ovwebtools {

class Thread {
public:
    using Entry = void (*)(void* user1, void* user2);
    enum State { kReady = 1, kRunning = 2, kFailed = 3 };

    Thread(Entry entry, void* user1, void* user2, const char* name = nullptr);
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Does nothing unless ready and not yet started (or already joined).
    // Levels 0 and 1 raise the thread's nice value by 10 and 5, 2 leaves it,
    // 3 and 4 ask for 5 and 10 less and keep the default when refused.
    void Start(int priority = 2);
    // Waits for the entry function to return and releases the platform
    // thread, also when it had already returned; a thread never started is
    // left alone.
    void Join();
    int GetState() const { return m_state.load(); }
    const std::string& GetName() const { return m_name; }

    static void Sleep(unsigned milliseconds);

    // The stack every thread gets (larger in sanitizer builds, whose frames are bigger).
    static std::size_t StackSize();

private:
    static void* Run(void* self);

    Entry m_entry;
    void* m_user1;
    void* m_user2;
    std::string m_name;
    int m_priority = 2;
    std::atomic<int> m_state{kReady};
    bool m_joinable = false;  // a platform thread exists and was not joined
    struct Platform;
    Platform* m_platform;
};

}  // namespace ovwebtools
