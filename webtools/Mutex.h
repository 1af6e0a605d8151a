#pragma once
// A plain, non-recursive lock: a thread that holds it blocks on Lock and fails
// TryLock. When its platform mutex could not be allocated every operation does
// nothing (TryLock answers true), as the callers expect; no failure is reported.
// MutexHold holds one for a scope.

namespace ovwebtools {

class Mutex {
public:
    Mutex();
    virtual ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    void Lock();
    // True when the lock was free and is now taken.
    bool TryLock();
    void Unlock();

private:
    struct Platform;
    Platform* m_platform;
};

class MutexHold {
public:
    explicit MutexHold(Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~MutexHold() { m_mutex.Unlock(); }
    MutexHold(const MutexHold&) = delete;
    MutexHold& operator=(const MutexHold&) = delete;

private:
    Mutex& m_mutex;
};

}  // namespace ovwebtools
