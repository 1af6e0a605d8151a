/*
 * Checks locks, the condition, the clock, framework threads and per-thread slots, often by running
 * real threads and reading their results after a join. Tests of plain locks and clocks need no
 * core; those on the ThreadTest fixture make one first, because a Thread does not start without
 * it. Worker parks inside Run until released, so a test can look at a thread that is running.
 * Hooks write entry numbers to a shared HookLog, so the order of start and end work can be
 * compared as one list. The fake tick and destroy counts are globals, set before use.
 */
#include <gtest/gtest.h>
#include <sched.h>
#include <time.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "lib/ovf/source/Clock.h"
#include "lib/ovf/source/Condition.h"
#include "lib/ovf/source/Mutex.h"
#include "lib/ovf/source/SpinLock.h"
#include "lib/ovf/source/Thread.h"
#include "lib/ovf/source/ThreadLocal.h"
#include "lib/ovf/source/ThreadRegistry.h"
#include "lib/ovf/source/iphone/ThreadImpl.h"
#include "lib/ovf/source/tests/TestCore.h"

namespace {

using ovf_test::CoreTest;

std::uint64_t NowNs() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::uint64_t>(now.tv_sec) * 1000000000ull + static_cast<std::uint64_t>(now.tv_nsec);
}

TEST(Mutex, TypeOneIsRecursiveAndNeedsOneUnlockPerLock) {
    ovf::Mutex mutex(1);
    ASSERT_EQ(mutex.Lock(), 0);
    ASSERT_EQ(mutex.Lock(), 0);
    EXPECT_TRUE(mutex.TryLock());  // a third time, still the owner
    ASSERT_EQ(mutex.Unlock(), 0);
    ASSERT_EQ(mutex.Unlock(), 0);
    // Asked from another thread, because the owner's own TryLock would succeed again, as it did
    // above.
    std::thread([&] { EXPECT_FALSE(mutex.TryLock()); }).join();  // one lock still held
    ASSERT_EQ(mutex.Unlock(), 0);
    std::thread([&] {
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
    }).join();
}

TEST(Mutex, EveryOtherTypeIsNotRecursive) {
    for (int type : {0, 2, -1, 1000}) {
        ovf::Mutex mutex(type);
        ASSERT_EQ(mutex.Lock(), 0);
        EXPECT_FALSE(mutex.TryLock()) << "type " << type;
        EXPECT_EQ(mutex.Unlock(), 0);
        EXPECT_TRUE(mutex.TryLock());
        mutex.Unlock();
    }
}

// The counter is a plain int, so a lock that let two threads in together could lose increments: 4
// threads of 2000 must give exactly 8000.
TEST(Mutex, SerialisesIncrementsFromManyThreads) {
    ovf::Mutex mutex;
    int counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                mutex.Lock();
                ++counter;
                mutex.Unlock();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(counter, 8000);
}

TEST(Condition, DeadlineCarriesNanosecondsIntoSeconds) {
    struct Case {
        long seconds, nanoseconds;
        unsigned ms;
        long wantSeconds, wantNanoseconds;
    };
    // In the second row 999999999 ns plus 1 ms is 1000999999 ns, so one second is carried and
    // 999999 ns are left. In the fourth the sum is exactly one second and the remainder must be 0,
    // not 1000000000. The last wait is too large for a signed 32-bit int and must still give
    // 4000000 whole seconds.
    const Case cases[] = {
        {100, 800000000, 1500, 102, 300000000},  // x.8 + 1.5 s = x + 2.3 s
        {7, 999999999, 1, 8, 999999},           {7, 0, 999, 7, 999000000}, {7, 500000000, 500, 8, 0},
        {0, 0, 4000000000u, 4000000, 0},
    };
    for (const Case& c : cases) {
        timespec now{};
        now.tv_sec = c.seconds;
        now.tv_nsec = c.nanoseconds;
        const timespec deadline = ovf::Condition::Deadline(now, c.ms);
        EXPECT_EQ(deadline.tv_sec, c.wantSeconds) << c.ms;
        EXPECT_EQ(deadline.tv_nsec, c.wantNanoseconds) << c.ms;
    }
}

// A wait's deadline is set on the monotonic clock: one set on the system's
// time would end early or late when that time is changed.
TEST(Condition, TimedWaitDeadlineCountsOnTheMonotonicClock) {
    const unsigned waits[] = {0u, 1u, 60u, 1500u, 4000000u};
    for (unsigned ms : waits) {
        timespec before{};
        timespec after{};
        clock_gettime(CLOCK_MONOTONIC, &before);
        // The call reads the clock itself, so it is bracketed: its deadline must lie between those
        // worked out from the readings before and after it.
        const timespec deadline = ovf::Condition::DeadlineFromNow(ms);
        clock_gettime(CLOCK_MONOTONIC, &after);
        const timespec earliest = ovf::Condition::Deadline(before, ms);
        const timespec latest = ovf::Condition::Deadline(after, ms);
        const auto ns = [](const timespec& t) {
            return static_cast<long long>(t.tv_sec) * 1000000000LL + t.tv_nsec;
        };
        EXPECT_GE(ns(deadline), ns(earliest)) << ms;
        EXPECT_LE(ns(deadline), ns(latest)) << ms;
    }
}

TEST(Condition, TimedWaitGivesUpFalseAfterItsTime) {
    ovf::Mutex mutex;
    ovf::Condition condition(&mutex);
    mutex.Lock();
    const std::uint64_t start = NowNs();
    const bool signalled = condition.Wait(60);
    const std::uint64_t waited = NowNs() - start;
    mutex.Unlock();
    EXPECT_FALSE(signalled);
    EXPECT_GE(waited, 55000000u);
}

// Wait(0) has no time limit. The waiter calls it in a loop on `ready`, because a condition may
// wake with nothing signalled, and both flags are touched only under the mutex.
TEST(Condition, WaitWithoutLimitReturnsTrueOnSignal) {
    ovf::Mutex mutex;
    ovf::Condition condition(&mutex);
    bool ready = false;
    bool waiting = false;
    bool woken = false;
    std::thread waiter([&] {
        mutex.Lock();
        waiting = true;
        while (!ready) woken = condition.Wait(0);
        mutex.Unlock();
    });
    // Once the mutex is ours with `waiting` set, the waiter is inside Wait.
    for (;;) {
        mutex.Lock();
        // Breaks out with the mutex still held: `ready` is then set and the signal sent before the
        // waiter can look again, and the Unlock after Signal lets it go on.
        if (waiting) break;
        mutex.Unlock();
        ovf::Sleep(1);
    }
    ready = true;
    EXPECT_TRUE(condition.Signal());
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(woken);
}

// The plain lock keeps its state in a word given from outside, which must outlive it and is 0
// again once all is unlocked. The recursive one is taken twice around each increment, so a second
// Lock that made its holder wait would hang the test.
TEST(SpinLock, GuardsItsWordAcrossThreads) {
    std::atomic<std::uint32_t> word{0};
    ovf::SpinLock lock(&word);
    ovf::RecursiveSpinLock recursive;
    int plain = 0, nested = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&] {
            for (int i = 0; i < 2000; ++i) {
                lock.Lock();
                ++plain;
                lock.Unlock();
                recursive.Lock();
                recursive.Lock();
                ++nested;
                recursive.Unlock();
                recursive.Unlock();
            }
        });
    }
    for (auto& t : threads) t.join();
    EXPECT_EQ(plain, 8000);
    EXPECT_EQ(nested, 8000);
    EXPECT_EQ(word.load(), 0u);
}

// Two locks and one unlock leave it held, so the other thread must still be waiting after the 30
// ms pause; the last unlock lets it in.
TEST(SpinLock, RecursiveLockIsFreeOnlyAfterTheLastUnlock) {
    ovf::RecursiveSpinLock lock;
    lock.Lock();
    lock.Lock();
    lock.Unlock();
    std::atomic<bool> taken{false};
    std::thread other([&] {
        lock.Lock();
        taken = true;
        lock.Unlock();
    });
    ovf::Sleep(30);
    EXPECT_FALSE(taken.load());
    lock.Unlock();
    other.join();
    EXPECT_TRUE(taken.load());
}

std::atomic<std::uint64_t> g_fakeTicks{0};
std::uint64_t FakeTicks() {
    return g_fakeTicks.load();
}

// The first reading becomes zero, whatever the source says: 5000000 gives 0. After 36000 ticks at
// 24000000 a second 1.5 ms have passed and the millisecond count is cut to 1; 72000000 more ticks
// make 3001.5 ms, cut to 3001.
TEST(Clock, CountsFromTheFirstCallAndConvertsToMilliseconds) {
    g_fakeTicks = 5000000;
    ovf::SetTickSource(&FakeTicks, 24000000);  // a 24 MHz time base
    EXPECT_EQ(ovf::GetTicks(), 0u);
    g_fakeTicks += 36000;  // 1.5 ms
    EXPECT_EQ(ovf::GetTicks(), 36000u);
    EXPECT_EQ(ovf::GetTicksPerSecond(), 24000000u);
    EXPECT_EQ(ovf::GetMilliseconds(), 1u);
    g_fakeTicks += 24000000 * 3ull;
    EXPECT_EQ(ovf::GetMilliseconds(), 3001u);
    // Puts the default source back and starts the count afresh, which the checks below need: the
    // first reading must lie within 10 ms of 0.
    ovf::SetTickSource(nullptr, 0);

    const std::uint64_t first = ovf::GetTicks();
    EXPECT_LT(first, ovf::GetTicksPerSecond() / 100);  // close to 0
    std::uint64_t last = first;
    for (int i = 0; i < 1000; ++i) {
        const std::uint64_t now = ovf::GetTicks();
        ASSERT_GE(now, last);
        last = now;
    }
    ovf::Sleep(15);
    EXPECT_GE(ovf::GetMilliseconds(), 15u);
    EXPECT_EQ(ovf::GetDefaultThreadPriority(), 31);
}

TEST(Clock, SleepZeroStillPauses) {
    const std::uint64_t start = NowNs();
    ovf::Sleep(0);
    EXPECT_GE(NowNs() - start, 1000u);
}

// --- threads, registry and slots -------------------------------------------

class Worker : public ovf::Thread {
public:
    Worker() : ovf::Thread(4096) {}
    // Notes what the thread sees of itself, then sets `entered` under the gate, so a test that has
    // been through WaitEntered may read those fields while the thread is parked. The wait tests
    // `release` first: if it was set before Start, Run passes straight through, which restarting a
    // worker relies on.
    void Run() override {
        stateInRun = GetState();
        current = ovf::ThreadRegistry::GetCurrentThread();
        index = ovf::ThreadRegistry::GetCurrentThreadIndex();
        std::unique_lock<std::mutex> lock(gate);
        entered = true;
        wake.notify_all();
        wake.wait(lock, [this] { return release; });
    }
    void Release() {
        std::lock_guard<std::mutex> lock(gate);
        release = true;
        wake.notify_all();
    }
    void WaitEntered() {
        std::unique_lock<std::mutex> lock(gate);
        wake.wait(lock, [this] { return entered; });
    }

    std::mutex gate;
    std::condition_variable wake;
    bool entered = false;
    bool release = false;
    int stateInRun = -1;
    ovf::Thread* current = nullptr;
    int index = 0;
};

class ThreadTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        MakeCore(MakeSettings());
    }
    ovf::ThreadRegistry& Registry() { return m_core->GetThreadRegistry(); }
};

struct HookLog {
    std::mutex lock;
    std::vector<int> calls;  // +n start of entry n, -(n+1) end of entry n
};

// The argument carries its table entry, so that one pair of functions serves several entries and
// the log still tells them apart.
struct HookArg {
    HookLog* log;
    int entry;
};

void OnStart(void* argument) {
    HookArg* arg = static_cast<HookArg*>(argument);
    std::lock_guard<std::mutex> guard(arg->log->lock);
    arg->log->calls.push_back(arg->entry);
}

void OnEnd(void* argument) {
    HookArg* arg = static_cast<HookArg*>(argument);
    std::lock_guard<std::mutex> guard(arg->log->lock);
    // The extra 1 keeps the end of entry 0 apart from its start, as 0 has no negative: it logs 0
    // and then -1.
    arg->log->calls.push_back(-(arg->entry + 1));
}

// Start hooks run up the table and end hooks down it, so what was set up last is taken down first.
// With entries 2 and 9 the log reads 2, 9, then -(9 + 1) = -10 and -(2 + 1) = -3.
TEST_F(ThreadTest, RunsInStateOneAndIsIdleAfterTheEndHooks) {
    HookLog log;
    HookArg first{&log, 2}, last{&log, 9};
    ASSERT_TRUE(Registry().SetHook(2, &OnStart, &OnEnd, &first));
    ASSERT_TRUE(Registry().SetHook(9, &OnStart, &OnEnd, &last));
    EXPECT_FALSE(Registry().SetHook(16, &OnStart, &OnEnd, &last));

    Worker worker;
    EXPECT_EQ(worker.GetState(), ovf::Thread::kIdle);
    ASSERT_TRUE(worker.Start(ovf::GetDefaultThreadPriority()));
    worker.WaitEntered();
    EXPECT_EQ(worker.GetState(), ovf::Thread::kRunning);
    EXPECT_TRUE(Registry().Contains(&worker));
    EXPECT_FALSE(worker.Start(0));  // already running
    worker.Release();
    worker.Join();

    EXPECT_EQ(worker.stateInRun, ovf::Thread::kRunning);
    EXPECT_EQ(worker.current, &worker);
    EXPECT_GE(worker.index, 1);
    // Thread indexes count from 1 and the mask from bit 0, so index 3 is bit 2. The bit is clear
    // after Join: a finished thread no longer holds its index.
    EXPECT_EQ(ovf::ThreadRegistry::GetThreadIndexMask() & (1u << (worker.index - 1)), 0u);
    EXPECT_EQ(worker.GetState(), ovf::Thread::kIdle);
    EXPECT_FALSE(Registry().Contains(&worker));
    EXPECT_EQ(log.calls, (std::vector<int>{2, 9, -10, -3}));

    // A finished thread object starts again.
    worker.entered = false;
    worker.release = true;
    ASSERT_TRUE(worker.Start(0));
    worker.Join();
    EXPECT_EQ(worker.GetState(), ovf::Thread::kIdle);
}

// The attached main thread fills one place, which is why the loop starts at 1: it adds kMaxThreads
// - 1 workers and the registry is full. They stay parked until released, so no place comes free
// while the refusals are checked.
TEST_F(ThreadTest, RegistryRefusesAThreadPastItsCapacity) {
    Registry().AttachMainThread();
    EXPECT_EQ(Registry().GetThreadCount(), 1);
    std::vector<std::unique_ptr<Worker>> workers;
    for (int i = 1; i < ovf::ThreadRegistry::kMaxThreads; ++i) {
        workers.push_back(std::make_unique<Worker>());
        ASSERT_TRUE(workers.back()->Start(0)) << i;
    }
    Worker extra;
    EXPECT_FALSE(extra.Start(0));
    EXPECT_FALSE(Registry().AddThread(&extra));
    for (auto& w : workers) w->WaitEntered();
    EXPECT_EQ(Registry().GetThreadCount(), ovf::ThreadRegistry::kMaxThreads);
    for (auto& w : workers) w->Release();
    for (auto& w : workers) w->Join();
    EXPECT_EQ(Registry().GetThreadCount(), 1);
    extra.release = true;
    EXPECT_TRUE(extra.Start(0));
    extra.Join();
    Registry().DetachMainThread();
    EXPECT_EQ(Registry().GetThreadCount(), 0);
}

// Attaching and detaching run the hooks too, so entry 0 logs 0 and then -1. After the detach the
// thread has no current record.
TEST_F(ThreadTest, AttachedMainThreadIsCurrentAndMain) {
    HookLog log;
    HookArg arg{&log, 0};
    Registry().SetHook(0, &OnStart, &OnEnd, &arg);
    EXPECT_FALSE(Registry().IsMainThread());
    Registry().AttachMainThread();
    EXPECT_TRUE(Registry().IsMainThread());
    EXPECT_EQ(ovf::ThreadRegistry::GetCurrentThread(), &Registry().GetMainThreadRecord());
    EXPECT_GE(ovf::ThreadRegistry::GetCurrentThreadIndex(), 1);
    bool otherIsMain = true;
    std::thread([&] { otherIsMain = Registry().IsMainThread(); }).join();
    EXPECT_FALSE(otherIsMain);
    Registry().DetachMainThread();
    EXPECT_EQ(ovf::ThreadRegistry::GetCurrentThread(), nullptr);
    EXPECT_EQ(log.calls, (std::vector<int>{0, -1}));
}

// Not on the fixture, since it needs the state with no core; the first check stops the test if an
// earlier one left a core behind.
TEST(ThreadWithoutCore, DoesNotStart) {
    ASSERT_EQ(ovf::Core::Get(), nullptr);
    Worker worker;
    EXPECT_FALSE(worker.Start(0));
    EXPECT_EQ(worker.GetState(), ovf::Thread::kIdle);
}

class PriorityProbe : public ovf::Thread {
public:
    PriorityProbe() : ovf::Thread(0) {}
    // Questions the implementation from inside the running thread and copies each answer to a
    // field, for the test to read after Join.
    void Run() override {
        Impl* impl = GetImpl();
        policy = impl->GetSchedulingPolicy();
        impl->SetPriority(1000);
        high = impl->GetPriority();
        impl->SetPriority(-1000);
        low = impl->GetPriority();
        impl->SetSchedulingPolicy(9);  // outside the table: ignored
        policyAfter = impl->GetSchedulingPolicy();
        id = impl->GetId();
    }
    int policy = -1, policyAfter = -1, high = -1, low = -1;
    std::uint64_t id = 0;
};

TEST_F(ThreadTest, PriorityIsClampedIntoThePolicyRange) {
    PriorityProbe probe;
    ASSERT_TRUE(probe.Start(ovf::GetDefaultThreadPriority()));
    probe.Join();
    EXPECT_EQ(probe.policy, 4);  // SCHED_OTHER
    EXPECT_EQ(probe.policyAfter, 4);
    EXPECT_EQ(probe.high, sched_get_priority_max(SCHED_OTHER));
    EXPECT_EQ(probe.low, sched_get_priority_min(SCHED_OTHER));
    EXPECT_NE(probe.id, 0u);
    EXPECT_EQ(ovf::Thread::Impl::PolicyToCode(SCHED_BATCH), 5);
    EXPECT_EQ(ovf::Thread::Impl::CodeToPolicy(1), SCHED_RR);
    EXPECT_EQ(ovf::Thread::Impl::CodeToPolicy(2), -1);
}

TEST(ThreadImplBase, AnswersWithoutAnOperatingSystemThread) {
    ovf::thread::ImplBase base;
    EXPECT_EQ(base.GetName(), "thread");
    // Stored and given back as it is: without an operating-system thread there is no policy range
    // to clamp 77 into.
    base.SetPriority(77);
    EXPECT_EQ(base.GetPriority(), 77);
    EXPECT_EQ(base.GetSchedulingPolicy(), 5);
    EXPECT_EQ(base.GetId(), 0u);
    testing::internal::CaptureStdout();
    base.Suspend();
    base.Resume();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[ovf] Thread::Suspend not supported\n[ovf] Thread::Resume not supported\n");
}

// --- per-thread slots -------------------------------------------------------

std::atomic<int> g_destroyed{0};
void InitSeven(void* value) {
    *static_cast<int*>(value) = 7;
}
void CountDestroy(void*) {
    ++g_destroyed;
}

// Get(false) only looks and gives null until the thread has a value; Get(true) creates it. This
// thread changes its copy of 42 to 1, yet the other still gets 42, so each value is made from the
// initial one. The destroy count is 1 when the other thread ends and 2 once Release frees this
// thread's own.
TEST(ThreadLocal, EachThreadHasItsOwnValue) {
    const int initial = 42;
    ovf::ThreadLocal copied(sizeof(int), &initial, nullptr, &CountDestroy);
    ovf::ThreadLocal initialised(sizeof(int), nullptr, &InitSeven, nullptr);
    g_destroyed = 0;
    EXPECT_EQ(copied.Get(false), nullptr);
    int* mine = static_cast<int*>(copied.Get(true));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(*mine, 42);
    *mine = 1;
    EXPECT_EQ(*static_cast<int*>(initialised.Get(true)), 7);

    int seenByOther = 0;
    std::thread([&] {
        seenByOther = *static_cast<int*>(copied.Get(true));  // freed by the key at thread exit
    }).join();
    EXPECT_EQ(seenByOther, 42);
    EXPECT_EQ(g_destroyed.load(), 1);
    EXPECT_EQ(*static_cast<int*>(copied.Get(false)), 1);

    copied.Release();
    EXPECT_EQ(g_destroyed.load(), 2);
    EXPECT_EQ(copied.Get(false), nullptr);
    initialised.Release();
}

class SlotUser : public ovf::Thread {
public:
    explicit SlotUser(ovf::ThreadLocal* slot) : ovf::Thread(0), m_slot(slot) {}
    // Looks without creating, so a value found here must have been made before Run began.
    void Run() override { createdByStartHooks = m_slot->Get(false) != nullptr; }
    bool createdByStartHooks = false;

private:
    ovf::ThreadLocal* m_slot;
};

TEST_F(ThreadTest, FrameworkThreadsCreateAndReleaseEverySlot) {
    ovf::ThreadLocal slot(16, nullptr, nullptr, &CountDestroy);
    g_destroyed = 0;
    SlotUser user(&slot);
    ASSERT_TRUE(user.Start(0));
    user.Join();
    EXPECT_TRUE(user.createdByStartHooks);
    // Exactly 1: the value must not be destroyed a second time when the thread itself exits.
    EXPECT_EQ(g_destroyed.load(), 1);  // released by the end hooks
}

}  // namespace
