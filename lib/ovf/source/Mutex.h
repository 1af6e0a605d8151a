#pragma once
// A POSIX mutex whose storage comes from the framework allocation hook.

#include <pthread.h>

namespace ovf {

class Mutex {
public:
    // Type 1 makes a recursive mutex; any other value a default (non-recursive) one.
    explicit Mutex(int type = 0);
    ~Mutex();
    Mutex(const Mutex&) = delete;
    Mutex& operator=(const Mutex&) = delete;

    // POSIX results: 0 on success (EINVAL when the mutex could not be allocated).
    int Lock();
    int Unlock();
    // True when the mutex was taken.
    bool TryLock();

    pthread_mutex_t* GetNative() { return m_mutex; }

private:
    pthread_mutex_t* m_mutex;
};

}  // namespace ovf
