#include "webtools/Mutex.h"

#include <pthread.h>

#include <new>

namespace ovwebtools {

struct Mutex::Platform {
    pthread_mutex_t mutex;
};

Mutex::Mutex() : m_platform(new (std::nothrow) Platform) {
    if (m_platform != nullptr && pthread_mutex_init(&m_platform->mutex, nullptr) != 0) {
        delete m_platform;
        m_platform = nullptr;
    }
}

Mutex::~Mutex() {
    if (m_platform == nullptr) return;
    pthread_mutex_destroy(&m_platform->mutex);
    delete m_platform;
}

void Mutex::Lock() {
    if (m_platform != nullptr) pthread_mutex_lock(&m_platform->mutex);
}

bool Mutex::TryLock() {
    if (m_platform == nullptr) return true;
    return pthread_mutex_trylock(&m_platform->mutex) == 0;
}

void Mutex::Unlock() {
    if (m_platform != nullptr) pthread_mutex_unlock(&m_platform->mutex);
}

}  // namespace ovwebtools
