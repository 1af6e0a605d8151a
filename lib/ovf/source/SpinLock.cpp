/*
 * Takes and releases a lock word by atomic exchange, with a recursive lock on top that tracks the
 * holder's thread id and depth.
 */
#include "lib/ovf/source/SpinLock.h"

#include <pthread.h>

#include "lib/ovf/source/Clock.h"

namespace ovf {

void SpinLock::Lock() {
    int retries = 0;
    for (;;) {
        // Set afresh each time, because a failed exchange stores the current word in it.
        std::uint32_t expected = 0;
        if (m_word->compare_exchange_strong(expected, 1, std::memory_order_seq_cst)) return;
        ++retries;
        if (retries > 64) Yield();
    }
}

void SpinLock::Unlock() {
    m_word->store(0, std::memory_order_release);
}

namespace {

std::uint64_t CallerId() {
    // pthread_t is an address on this platform, never 0 for a live thread.
    return static_cast<std::uint64_t>(pthread_self());
}

}  // namespace

void RecursiveSpinLock::Lock() {
    const std::uint64_t me = CallerId();
    // Only the calling thread could have stored its own id, so a match proves it holds the lock
    // and may change m_count.
    if (m_owner.load() == me) {
        ++m_count;
        return;
    }
    m_lock.Lock();
    m_owner.store(me);
    m_count = 1;
}

void RecursiveSpinLock::Unlock() {
    if (--m_count > 0) return;
    // The owner is cleared before the release; afterwards it could wipe out the next holder's id.
    m_owner.store(0);
    m_lock.Unlock();
}

}  // namespace ovf
