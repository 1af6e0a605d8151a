#pragma once
// One of the tracking client's locks, held for a scope.

#include "webtools/Mutex.h"

namespace ovot {

class Hold {
public:
    explicit Hold(ovwebtools::Mutex& mutex) : m_mutex(mutex) { m_mutex.Lock(); }
    ~Hold() { m_mutex.Unlock(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;

private:
    ovwebtools::Mutex& m_mutex;
};

}  // namespace ovot
