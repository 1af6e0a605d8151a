// Threads and locks: the thread's states through Start, Join and its
// destructor, its name and priority levels, and the lock's TryLock.

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "webtools/Mutex.h"
#include "webtools/Thread.h"

namespace {

using ovwebtools::Mutex;
using ovwebtools::Thread;

// What an entry function saw; the test thread lets it return.
struct Probe {
    std::atomic<bool> release{false};
    std::atomic<int> calls{0};
    void* second = nullptr;
    char name[32] = {};
    int nice = 0;
};

void Record(void* user1, void* user2) {
    auto* probe = static_cast<Probe*>(user1);
    probe->second = user2;
    pthread_getname_np(pthread_self(), probe->name, sizeof probe->name);
    probe->nice = getpriority(PRIO_PROCESS, 0);
    while (!probe->release.load()) Thread::Sleep(1);
    ++probe->calls;
}

bool WaitFor(const std::function<bool()>& done) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        Thread::Sleep(1);
    }
    return true;
}

TEST(ThreadTest, StatesThroughStartAndJoin) {
    int second = 0;
    const struct {
        const char* what;
        bool start;
        bool returnBeforeJoin;
    } cases[] = {
        {"never started: Join leaves it alone", false, false},
        {"entry already returned: Join releases it", true, true},
        {"running: Join waits for the entry", true, false},
    };
    for (const auto& c : cases) {
        Probe probe;
        Thread thread(&Record, &probe, &second, "worker");
        EXPECT_EQ(thread.GetState(), Thread::kReady) << c.what;
        if (c.start) {
            thread.Start(2);
            EXPECT_EQ(thread.GetState(), Thread::kRunning) << c.what;
        }
        if (c.returnBeforeJoin) {
            probe.release = true;
            EXPECT_TRUE(WaitFor([&] { return thread.GetState() == Thread::kReady; })) << c.what;
        } else if (c.start) {
            // Join blocks until the entry returns; another thread lets it go.
            std::thread releaser([&probe] {
                Thread::Sleep(20);
                probe.release = true;
            });
            thread.Join();
            releaser.join();
        }
        thread.Join();
        EXPECT_EQ(thread.GetState(), Thread::kReady) << c.what;
        EXPECT_EQ(probe.calls.load(), c.start ? 1 : 0) << c.what;
        if (c.start) {
            EXPECT_EQ(probe.second, &second) << c.what;
        }
    }
}

TEST(ThreadTest, TheDestructorJoinsARunningThread) {
    Probe probe;
    std::thread releaser;
    {
        Thread thread(&Record, &probe, nullptr, "held");
        thread.Start();
        releaser = std::thread([&probe] {
            Thread::Sleep(20);
            probe.release = true;
        });
    }
    // The entry had returned by the time the object was gone.
    EXPECT_EQ(probe.calls.load(), 1);
    releaser.join();
}

TEST(ThreadTest, AJoinedThreadStartsAgain) {
    Probe probe;
    probe.release = true;
    Thread thread(&Record, &probe, nullptr, "again");
    thread.Start();
    thread.Join();
    thread.Start();
    thread.Join();
    EXPECT_EQ(probe.calls.load(), 2);
}

TEST(ThreadTest, TheSystemNameIsCutTheObjectKeepsItWhole) {
    Probe probe;
    probe.release = true;
    const std::string name = "OvWebTools Default TaskGroup worker";
    Thread thread(&Record, &probe, nullptr, name.c_str());
    thread.Start();
    thread.Join();
    EXPECT_EQ(std::string(probe.name), name.substr(0, 15));
    EXPECT_EQ(thread.GetName(), name);
}

TEST(ThreadTest, LowPriorityLevelsRaiseTheNiceValue) {
    const int base = getpriority(PRIO_PROCESS, 0);
    const struct {
        int level;
        int change;
    } cases[] = {{0, 10}, {1, 5}, {2, 0}};
    for (const auto& c : cases) {
        Probe probe;
        probe.release = true;
        Thread thread(&Record, &probe, nullptr, "nice");
        thread.Start(c.level);
        thread.Join();
        EXPECT_EQ(probe.nice, std::min(base + c.change, 19)) << c.level;
    }
    // Raising the priority needs a privilege; refused, the thread still runs.
    Probe probe;
    probe.release = true;
    Thread high(&Record, &probe, nullptr, "high");
    high.Start(4);
    high.Join();
    EXPECT_EQ(probe.calls.load(), 1);
    EXPECT_LE(probe.nice, base);
}

TEST(ThreadTest, TheStackHoldsAtLeastHalfAMebibyte) {
    EXPECT_GE(Thread::StackSize(), 512u << 10);
}

void TryFromOtherThread(void* mutex, void* result) {
    *static_cast<bool*>(result) = static_cast<Mutex*>(mutex)->TryLock();
    if (*static_cast<bool*>(result)) static_cast<Mutex*>(mutex)->Unlock();
}

TEST(MutexTest, TryLockTakesOnlyAFreeLock) {
    Mutex mutex;
    const struct {
        const char* what;
        bool held;
        bool sameThread;
        bool taken;
    } cases[] = {
        {"free, another thread", false, false, true},
        {"held, another thread", true, false, false},
        {"held by the caller (not recursive)", true, true, false},
        {"free, the caller", false, true, true},
    };
    for (const auto& c : cases) {
        if (c.held) mutex.Lock();
        bool taken = false;
        if (c.sameThread) {
            taken = mutex.TryLock();
            if (taken) mutex.Unlock();
        } else {
            Thread other(&TryFromOtherThread, &mutex, &taken, "try");
            other.Start();
            other.Join();
        }
        EXPECT_EQ(taken, c.taken) << c.what;
        if (c.held) mutex.Unlock();
    }
}

struct Counter {
    Mutex mutex;
    int value = 0;
};

void AddMany(void* user, void*) {
    auto* counter = static_cast<Counter*>(user);
    for (int i = 0; i < 10000; ++i) {
        counter->mutex.Lock();
        ++counter->value;
        counter->mutex.Unlock();
    }
}

TEST(MutexTest, LockKeepsCountsWhole) {
    Counter counter;
    Thread a(&AddMany, &counter, nullptr, "a");
    Thread b(&AddMany, &counter, nullptr, "b");
    a.Start();
    b.Start();
    a.Join();
    b.Join();
    EXPECT_EQ(counter.value, 20000);
}

}  // namespace
