#pragma once
// Per-thread storage slots over POSIX keys. Every slot is chained into one
// process-wide list, so the thread registry can create and release the
// calling thread's values of all slots at once.

#include <pthread.h>

#include <cstddef>

namespace ovf {

class ThreadLocal {
public:
    using InitCallback = void (*)(void* value);
    using DestroyCallback = void (*)(void* value);

    // A slot whose values are `size` bytes, filled by `init` when given, else
    // copied from `initialData` (zero-filled when that is null).
    ThreadLocal(std::size_t size, const void* initialData, InitCallback init, DestroyCallback destroy);
    ~ThreadLocal();
    ThreadLocal(const ThreadLocal&) = delete;
    ThreadLocal& operator=(const ThreadLocal&) = delete;

    // The calling thread's value; with `create`, a missing value is made.
    // Null when there is none (or the key could not be created).
    void* Get(bool create);
    // Destroys and frees the calling thread's value; the slot reads null after.
    void Release();

    // First slot of the process-wide list and the next one after this.
    static ThreadLocal* GetFirst();
    ThreadLocal* GetNext() const { return m_next; }

private:
    static void DestroyAtThreadExit(void* value);
    void DestroyValue(void* value);

    ThreadLocal* m_next;
    std::size_t m_size;
    pthread_key_t m_key;
    bool m_hasKey;
    const void* m_initialData;
    InitCallback m_init;
    DestroyCallback m_destroy;
};

}  // namespace ovf
