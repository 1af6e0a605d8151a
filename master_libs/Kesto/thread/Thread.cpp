/*
 * Wraps a POSIX thread that runs one function and records when it has ended. The constructor
 * passes Entry a heap record; Entry calls the function, sets m_finished under the mutex and frees
 * the record. The destructor aborts unless that flag is set, and otherwise joins a started thread
 * that Join has not yet reclaimed.
 */
#include "master_libs/Kesto/thread/Thread.h"

#include <cstdio>
#include <cstdlib>

namespace kesto {
namespace thread {

struct Thread::StartRecord {
    Function function = nullptr;
    void* argument = nullptr;
    Thread* owner = nullptr;
};

Thread::Thread(Function function, void* argument) {
    // Held until m_started is set, so even a function that returns at once cannot be marked
    // finished before the constructor is done.
    std::lock_guard<std::mutex> guard(m_mutex);
    StartRecord* record = new StartRecord{function, argument, this};
    if (pthread_create(&m_handle, nullptr, &Thread::Entry, record) != 0) {
        m_finished = true;
        delete record;
        return;
    }
    m_started = true;
}

void* Thread::Entry(void* raw) {
    StartRecord* record = static_cast<StartRecord*>(raw);
    record->function(record->argument);
    Thread* owner = record->owner;
    {
        std::lock_guard<std::mutex> guard(owner->m_mutex);
        owner->m_finished = true;
        delete record;
    }
    return nullptr;
}

bool Thread::IsFinished() {
    std::lock_guard<std::mutex> guard(m_mutex);
    return m_finished;
}

void Thread::Join() {
    // Joining the same pthread twice is undefined, and a thread that failed to start has no handle
    // to join.
    if (!m_started || m_joined) return;
    pthread_join(m_handle, nullptr);
    m_joined = true;
}

Thread::~Thread() {
    bool finished;
    {
        std::lock_guard<std::mutex> guard(m_mutex);
        finished = m_finished;
    }
    if (!finished) {
        std::fputs("fatal: kesto::thread::Thread destroyed while its function still runs\n", stderr);
        std::abort();
    }
    // Finished but never joined: reclaim the platform thread. The entry may
    // still be returning after setting the flag, which join covers.
    if (m_started && !m_joined) pthread_join(m_handle, nullptr);
}

}  // namespace thread
}  // namespace kesto
