#pragma once
// A POSIX condition variable bound to one ovf::Mutex.

#include <ctime>

namespace ovf {

class Mutex;

class Condition {
public:
    explicit Condition(Mutex* mutex);
    ~Condition();
    Condition(const Condition&) = delete;
    Condition& operator=(const Condition&) = delete;

    // Wakes one waiter; true on success.
    bool Signal();
    // The caller holds the mutex. 0 waits without limit; otherwise until
    // signalled or ms have passed on the monotonic clock. False on time-out or
    // error; callers loop on their own condition.
    bool Wait(unsigned ms);

    // The clock a timed wait's deadline counts on.
    static clockid_t DeadlineClock();
    // The absolute deadline a timed wait of `ms` sets, on DeadlineClock().
    static timespec DeadlineFromNow(unsigned ms);
    // The absolute deadline `ms` milliseconds after `now`, nanoseconds kept below one second.
    static timespec Deadline(const timespec& now, unsigned ms);

private:
    struct Block;
    Block* m_block;
};

}  // namespace ovf
