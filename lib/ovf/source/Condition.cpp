#include "lib/ovf/source/Condition.h"

#include <pthread.h>

#include "lib/ovf/source/FrameworkHooks.h"
#include "lib/ovf/source/Mutex.h"

namespace ovf {

struct Condition::Block {
    Mutex* mutex;
    pthread_cond_t condition;
};

Condition::Condition(Mutex* mutex) : m_block(nullptr) {
    void* block = FrameworkAlloc(sizeof(Block), 1);
    if (block == nullptr) return;
    Block* b = static_cast<Block*>(block);
    b->mutex = mutex;
    // Timed waits count on the monotonic clock, so a change of the system's
    // time neither ends nor stretches them.
    pthread_condattr_t attributes;
    if (pthread_condattr_init(&attributes) != 0) {
        FrameworkFree(block);
        return;
    }
    const bool made = pthread_condattr_setclock(&attributes, DeadlineClock()) == 0 &&
                      pthread_cond_init(&b->condition, &attributes) == 0;
    pthread_condattr_destroy(&attributes);
    if (made) {
        m_block = b;
    } else {
        FrameworkFree(block);
    }
}

Condition::~Condition() {
    if (m_block == nullptr) return;
    pthread_cond_destroy(&m_block->condition);
    FrameworkFree(m_block);
}

bool Condition::Signal() {
    return m_block != nullptr && pthread_cond_signal(&m_block->condition) == 0;
}

bool Condition::Wait(unsigned ms) {
    if (m_block == nullptr || m_block->mutex == nullptr || m_block->mutex->GetNative() == nullptr)
        return false;
    pthread_mutex_t* mutex = m_block->mutex->GetNative();
    if (ms == 0) return pthread_cond_wait(&m_block->condition, mutex) == 0;
    const timespec deadline = DeadlineFromNow(ms);
    return pthread_cond_timedwait(&m_block->condition, mutex, &deadline) == 0;
}

clockid_t Condition::DeadlineClock() {
    return CLOCK_MONOTONIC;
}

timespec Condition::DeadlineFromNow(unsigned ms) {
    timespec now{};
    clock_gettime(DeadlineClock(), &now);
    return Deadline(now, ms);
}

timespec Condition::Deadline(const timespec& now, unsigned ms) {
    long long nanoseconds =
        static_cast<long long>(now.tv_nsec) + static_cast<long long>(ms % 1000) * 1000000LL;
    timespec deadline{};
    deadline.tv_sec =
        now.tv_sec + static_cast<time_t>(ms / 1000) + static_cast<time_t>(nanoseconds / 1000000000LL);
    deadline.tv_nsec = static_cast<long>(nanoseconds % 1000000000LL);
    return deadline;
}

}  // namespace ovf
