#include "webtools/Thread.h"

#include <pthread.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>
#include <new>

#include "webtools/Log.h"

namespace ovwebtools {

struct Thread::Platform {
    pthread_t thread;
};

namespace {

// The nice value change for a priority level; ordinary Linux threads have no
// priority of their own, so their nice value stands for it.
int NiceChange(int priority) {
    static const int kChanges[] = {10, 5, 0, -5, -10};
    if (priority < 0) priority = 0;
    if (priority > 4) priority = 4;
    return kChanges[priority];
}

void ApplyPriority(int priority) {
    const int change = NiceChange(priority);
    if (change == 0) return;
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    errno = 0;
    const int current = getpriority(PRIO_PROCESS, static_cast<id_t>(self));
    if (errno != 0) return;
    if (setpriority(PRIO_PROCESS, static_cast<id_t>(self), current + change) != 0) {
        // A higher priority needs a privilege the game does not have: the default stays.
        static std::atomic<bool> logged{false};
        if (!logged.exchange(true))
            Log(kLogMinor, "Thread priority %d refused; the default priority is kept", priority);
    }
}

}  // namespace

Thread::Thread(Entry entry, void* user1, void* user2, const char* name)
    : m_entry(entry),
      m_user1(user1),
      m_user2(user2),
      m_name(name != nullptr ? name : ""),
      m_platform(new (std::nothrow) Platform) {
    if (m_platform == nullptr) m_state = kFailed;
}

Thread::~Thread() {
    Join();
    delete m_platform;
}

std::size_t Thread::StackSize() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return 4u << 20;
#else
    return 512u << 10;
#endif
}

void Thread::Start(int priority) {
    if (m_platform == nullptr || m_joinable || m_state.load() != kReady) return;
    m_priority = priority;
    m_state = kRunning;
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        m_state = kFailed;
        return;
    }
    pthread_attr_setstacksize(&attributes, StackSize());
    const int made = pthread_create(&m_platform->thread, &attributes, &Thread::Run, this);
    pthread_attr_destroy(&attributes);
    if (made != 0) {
        m_state = kFailed;
        return;
    }
    m_joinable = true;
}

void* Thread::Run(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    if (!thread->m_name.empty()) {
        // The system keeps 15 bytes of a thread name.
        const std::string shortName = thread->m_name.substr(0, 15);
        pthread_setname_np(pthread_self(), shortName.c_str());
    }
    ApplyPriority(thread->m_priority);
    if (thread->m_entry != nullptr) thread->m_entry(thread->m_user1, thread->m_user2);
    thread->m_state = kReady;
    return nullptr;
}

void Thread::Join() {
    if (!m_joinable) return;
    pthread_join(m_platform->thread, nullptr);
    m_joinable = false;
}

void Thread::Sleep(unsigned milliseconds) {
    timespec wait{static_cast<time_t>(milliseconds / 1000),
                  static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
}

}  // namespace ovwebtools
