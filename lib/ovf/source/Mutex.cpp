/*
 * Wraps a heap-allocated POSIX mutex. The constructor either ends with an initialised mutex or
 * leaves the pointer null, and the other methods test for null before they touch it.
 */
#include "lib/ovf/source/Mutex.h"

#include <cerrno>

#include "lib/ovf/source/FrameworkHooks.h"

namespace ovf {

Mutex::Mutex(int type) : m_mutex(nullptr) {
    void* block = FrameworkAlloc(sizeof(pthread_mutex_t), 1);
    if (block == nullptr) return;
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    if (type == 1) pthread_mutexattr_settype(&attributes, PTHREAD_MUTEX_RECURSIVE);
    pthread_mutex_t* mutex = static_cast<pthread_mutex_t*>(block);
    if (pthread_mutex_init(mutex, &attributes) == 0) {
        m_mutex = mutex;
    } else {
        // The block is given back and m_mutex stays null, so Lock and Unlock return EINVAL and
        // TryLock returns false.
        FrameworkFree(block);
    }
    pthread_mutexattr_destroy(&attributes);
}

Mutex::~Mutex() {
    if (m_mutex == nullptr) return;
    // The mutex must be destroyed before its storage is freed, and no thread may hold it then.
    pthread_mutex_destroy(m_mutex);
    FrameworkFree(m_mutex);
}

int Mutex::Lock() {
    return m_mutex != nullptr ? pthread_mutex_lock(m_mutex) : EINVAL;
}

int Mutex::Unlock() {
    return m_mutex != nullptr ? pthread_mutex_unlock(m_mutex) : EINVAL;
}

bool Mutex::TryLock() {
    return m_mutex != nullptr && pthread_mutex_trylock(m_mutex) == 0;
}

}  // namespace ovf
