/*
 * Gives each thread its own lazily made value per slot and links all slots into one list that
 * thread start and end walk. Get allocates a block holding a slot pointer followed by the value
 * and stores the value's address under the POSIX key. A value goes either through Release, called
 * on the owning thread, or through the key's destructor when that thread exits; both end in
 * DestroyValue.
 */
#include "lib/ovf/source/ThreadLocal.h"

#include <cstddef>
#include <cstring>
#include <mutex>

namespace ovf {
namespace {

// A value is preceded by a pointer to its slot, so the key's exit destructor
// (threads that end without the framework's end hooks) knows its callbacks.
constexpr std::size_t kHeaderSize = alignof(std::max_align_t);
static_assert(kHeaderSize >= sizeof(ThreadLocal*));

// A function-local static is built on first use, so slots that are globals in other source files
// can lock it during static initialisation.
std::mutex& ListLock() {
    static std::mutex lock;
    return lock;
}

ThreadLocal* g_first = nullptr;

}  // namespace

ThreadLocal::ThreadLocal(std::size_t size, const void* initialData, InitCallback init,
                         DestroyCallback destroy)
    : m_next(nullptr),
      m_size(size),
      m_key(),
      m_hasKey(false),
      m_initialData(initialData),
      m_init(init),
      m_destroy(destroy) {
    m_hasKey = pthread_key_create(&m_key, &DestroyAtThreadExit) == 0;
    std::lock_guard<std::mutex> guard(ListLock());
    m_next = g_first;
    g_first = this;
}

ThreadLocal::~ThreadLocal() {
    {
        std::lock_guard<std::mutex> guard(ListLock());
        // Walks the links rather than the slots, so removing the first slot and removing a later
        // one are the same assignment.
        for (ThreadLocal** link = &g_first; *link != nullptr; link = &(*link)->m_next) {
            if (*link == this) {
                *link = m_next;
                break;
            }
        }
    }
    if (m_hasKey) {
        Release();
        pthread_key_delete(m_key);
    }
}

ThreadLocal* ThreadLocal::GetFirst() {
    std::lock_guard<std::mutex> guard(ListLock());
    return g_first;
}

void* ThreadLocal::Get(bool create) {
    if (!m_hasKey) return nullptr;
    void* value = pthread_getspecific(m_key);
    if (value != nullptr || !create) return value;
    // With a 16-byte header and a 4-byte value the block is 20 bytes, and callers get the address
    // of byte 16.
    unsigned char* block = new unsigned char[kHeaderSize + m_size];
    ThreadLocal* self = this;
    std::memcpy(block, &self, sizeof(self));
    value = block + kHeaderSize;
    if (m_init != nullptr) {
        m_init(value);
    } else if (m_initialData != nullptr) {
        std::memcpy(value, m_initialData, m_size);
    } else {
        std::memset(value, 0, m_size);
    }
    if (pthread_setspecific(m_key, value) != 0) {
        DestroyValue(value);
        return nullptr;
    }
    return value;
}

void ThreadLocal::Release() {
    if (!m_hasKey) return;
    void* value = pthread_getspecific(m_key);
    if (value == nullptr) return;
    // Cleared before the value is destroyed, so the key's destructor cannot free the same block
    // again at thread exit.
    pthread_setspecific(m_key, nullptr);
    DestroyValue(value);
}

void ThreadLocal::DestroyValue(void* value) {
    if (m_destroy != nullptr) m_destroy(value);
    delete[](static_cast<unsigned char*>(value) - kHeaderSize);
}

void ThreadLocal::DestroyAtThreadExit(void* value) {
    ThreadLocal* slot = nullptr;
    std::memcpy(&slot, static_cast<unsigned char*>(value) - kHeaderSize, sizeof(slot));
    slot->DestroyValue(value);
}

}  // namespace ovf
