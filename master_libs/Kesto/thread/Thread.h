#pragma once
// A small joinable thread running one function with one pointer argument.

#include <pthread.h>

#include <mutex>

namespace kesto {
namespace thread {

class Thread {
public:
    using Function = void (*)(void*);

    // Starts the thread at once. When the platform refuses, the thread counts
    // as finished and Join returns immediately.
    Thread(Function function, void* argument);
    // A thread must have finished or been joined before it is destroyed;
    // destroying a running one stops the program.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    void Join();
    bool IsFinished();
    bool IsStarted() const { return m_started; }

private:
    struct StartRecord;
    static void* Entry(void* record);

    pthread_t m_handle{};
    std::mutex m_mutex;
    bool m_finished = false;
    bool m_started = false;
    bool m_joined = false;
};

}  // namespace thread
}  // namespace kesto
