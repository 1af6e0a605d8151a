#pragma once
// Busy-waiting locks for very short critical sections (event queue, context
// table, thread registry).

#include <atomic>
#include <cstdint>

namespace ovf {

// Works on a 32-bit lock word kept by its owner: 0 free, 1 taken.
class SpinLock {
public:
    explicit SpinLock(std::atomic<std::uint32_t>* word) : m_word(word) {}

    // Spins on the word; after 64 failed retries every retry first yields.
    void Lock();
    void Unlock();

private:
    std::atomic<std::uint32_t>* m_word;
};

// A spin lock the owning thread may take again; each Lock needs one Unlock.
class RecursiveSpinLock {
public:
    RecursiveSpinLock() : m_owner(0), m_count(0), m_word(0), m_lock(&m_word) {}
    RecursiveSpinLock(const RecursiveSpinLock&) = delete;
    RecursiveSpinLock& operator=(const RecursiveSpinLock&) = delete;

    void Lock();
    void Unlock();

private:
    std::atomic<std::uint64_t> m_owner;  // thread id of the holder, 0 when free
    int m_count;
    std::atomic<std::uint32_t> m_word;
    SpinLock m_lock;
};

}  // namespace ovf
