/*
 * Runs a ThreadManager on fake dispatchers and checks start order, cancelling, refused threads,
 * outstanding counts and shutdown. A test pushes entries built by Task or Request and ticks the
 * pool by hand through TickUntil or Drain. The pool then calls the FakeClient hooks, which record
 * the code in a World, wait at its gate and answer through the entry's callback into the same
 * World. The tests compare what ran with what was answered: the fakes answer 0, and 606 is
 * expected for a cancelled entry. World is shared across threads and captured by reference, so it
 * must outlive the pool's work.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "lib/zephra/source/AsyncRequestImpl.h"
#include "lib/zephra/source/Log.h"
#include "lib/zephra/source/ThreadManager.h"
#include "lib/zephra/source/ThreadManagerService.h"
#include "lib/zephra/source/ZephraRequest.h"
#include "lib/zephra/source/tests/ThreadCount.h"
#include "webtools/RequestsInFlight.h"

// The pool with fake dispatchers: no client, no network. Operation codes
// name the requests; a held code's dispatcher waits until the test opens the
// gate, which stands for a slow service call.

namespace zephra {
namespace {

using namespace std::chrono_literals;

// One answer as a callback saw it. The defaulted equality compares the three fields, so a test can
// check a whole vector of answers, order included, in one expectation.
struct Completion {
    int operationCode;
    int result;
    std::string response;
    bool operator==(const Completion&) const = default;
};

// GoogleTest finds this by argument lookup, so it has to stay in Completion's namespace; a failed
// comparison then prints {3003, 606, ""} instead of raw bytes.
std::ostream& operator<<(std::ostream& out, const Completion& c) {
    return out << "{" << c.operationCode << ", " << c.result << ", \"" << c.response << "\"}";
}

// What the fake dispatchers and the callbacks saw, from any thread.
class World {
public:
    void Ran(int code) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_ran.push_back(code);
    }
    void Completed(const Completion& completion) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_completed.push_back(completion);
    }
    // Hands out a copy made under the lock, so a test can inspect it while pool threads go on
    // recording.
    std::vector<int> RanCodes() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_ran;
    }
    std::vector<Completion> Completions() {
        std::lock_guard<std::mutex> hold(m_lock);
        return m_completed;
    }
    // Held codes wait in their dispatcher until the gate opens.
    void Hold(int code) {
        std::lock_guard<std::mutex> hold(m_lock);
        m_held.insert(code);
    }
    void WaitIfHeld(int code) {
        std::unique_lock<std::mutex> hold(m_lock);
        // Passes at once for a code that is not held. The wait gives up m_lock while it blocks, so
        // other dispatchers can still record and the test can still read. Once m_open is true it
        // stays true, so a Hold after OpenGate has no effect.
        m_gateOpened.wait(hold, [&] { return m_open || m_held.count(code) == 0; });
    }
    void OpenGate() {
        std::lock_guard<std::mutex> hold(m_lock);
        m_open = true;
        // Wakes all waiters because several held codes can be blocked here at once, as when 1001,
        // 2501 and 3002 are held together.
        m_gateOpened.notify_all();
    }

private:
    std::mutex m_lock;
    std::condition_variable m_gateOpened;
    bool m_open = false;
    std::set<int> m_held;
    std::vector<int> m_ran;
    std::vector<Completion> m_completed;
};

void CompleteTask(int operationCode, const std::string& response, int result, void* world) {
    // The cast is valid only for an entry whose caller data is a World, which is what Task stores.
    static_cast<World*>(world)->Completed({operationCode, result, response});
}

// The dispatchers of the client, faked: record, maybe wait, answer 0.
PoolHooks FakeClient(World& world) {
    PoolHooks hooks;
    hooks.runRequest = [&world](ZephraRequest* request) {
        // Recorded before the wait, so a test can watch RanCodes to learn that a held code has
        // reached its dispatcher and can no longer be cancelled as waiting.
        world.Ran(request->GetOperationCode());
        world.WaitIfHeld(request->GetOperationCode());
        request->SetAsynchronous(false);
        // Set before the callback is triggered, because the callback made in Request reads the
        // response code.
        request->SetResponseCode(0);
        request->TriggerCallback();
        delete request;
    };
    hooks.runTask = [&world](AsyncRequestImpl* task) {
        world.Ran(task->operationCode);
        world.WaitIfHeld(task->operationCode);
        task->callback(task->operationCode, std::string(), 0, task->callerData);
        // The dispatcher ends the entry's life, so whatever is pushed must come from new and must
        // not be used by the test after the push.
        delete task;
    };
    return hooks;
}

AsyncRequestImpl* Task(World& world, int code) {
    auto* task = new AsyncRequestImpl;
    task->operationCode = code;
    task->callback = CompleteTask;
    task->callerData = &world;
    return task;
}

// A queued copy of a request-style request whose callback records its result.
ZephraRequest* Request(World& world, int code, int priority = 50) {
    // The local request is only a template: the heap copy returned below is what the queue takes
    // over and the fake dispatcher deletes. Tests that need a handle of their own make a further
    // copy before the push.
    ZephraRequest request;
    request.SetOperationCode(code);
    request.SetPriority(priority);
    request.SetRunAsynchronous(
        [&world](ZephraRequest done) {
            std::string text;
            done.GetResponseText(text);
            world.Completed({done.GetOperationCode(), done.GetResponseCode(), text});
        },
        nullptr);
    return new ZephraRequest(request);
}

// Ticks by hand, as the client's worker thread would, until `done` holds.
template <typename Done>
bool TickUntil(ThreadManager& pool, Done done) {
    // Ticks before it tests, so the pool gets at least one Update even if the condition already
    // holds. With 1 ms of sleep between tries, 10000 tries give up after roughly 10 s or more, and
    // the caller's assertion then fails instead of the loop running forever.
    for (int tick = 0; tick < 10000; ++tick) {
        pool.Update();
        if (done()) {
            return true;
        }
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Only reads the counts and does not tick. Drain pairs it with Update, so finished work is
// collected between looks.
bool Idle(ThreadManager& pool) {
    for (int index = 0; index < kServiceCount; ++index) {
        if (pool.GetService(index).GetRunningCount() > 0 || pool.GetService(index).GetQueuedCount() > 0) {
            return false;
        }
    }
    return true;
}

bool Drain(ThreadManager& pool) {
    return TickUntil(pool, [&] { return Idle(pool); });
}

// Asks for exactly one running entry, not at least one, so a service that ran two side by side
// would fail the check.
bool Running(ThreadManager& pool, int serviceIndex) {
    return pool.GetService(serviceIndex).GetRunningCount() == 1;
}

// A thread whose platform refused it: it never runs its entry.
class RefusedThread : public PoolThread {
public:
    void Start(int) override {}
    int GetState() const override { return kFailed; }
    void Join() override {}
};

// CaptureLog is a plain function with no captured state, so its lines go to globals. They outlive
// a test, which is why the row that uses them clears them first.
std::vector<std::string> g_logLines;
std::mutex g_logLock;

void CaptureLog(const std::string& line) {
    std::lock_guard<std::mutex> hold(g_logLock);
    g_logLines.push_back(line);
}

// Fails the test run instead of hanging it when `work` deadlocks.
template <typename Work>
void WithinSeconds(int seconds, Work work) {
    auto done = std::async(std::launch::async, work);
    // Returning early would not help: the destructor of a future from std::async blocks until its
    // work ends, so a deadlock would hang here too. _Exit leaves without running destructors.
    if (done.wait_for(std::chrono::seconds(seconds)) != std::future_status::ready) {
        std::fprintf(stderr, "deadlock: the work did not return within %d s\n", seconds);
        std::_Exit(1);
    }
    // Rethrows on the test's thread whatever exception the work threw.
    done.get();
}

// Order of starts: a queue's requests are pushed before any tick.
struct Push {
    bool task;  // callback style, which counts as priority 50
    int code;
    int priority;
};
// One row: what is pushed, and the codes in the order their dispatchers should start.
struct OrderCase {
    const char* name;
    std::vector<Push> pushes;
    std::vector<int> order;
};

// GoogleTest calls this to show the parameter, so a failure names the row.
void PrintTo(const OrderCase& row, std::ostream* out) {
    *out << row.name;
}

class PoolOrder : public ::testing::TestWithParam<OrderCase> {};

// The exact order can be compared because each row keeps its codes within one group of operations.
// Codes on different services run side by side and would have no fixed order.
TEST_P(PoolOrder, StartsByPriorityThenArrival) {
    World world;
    ThreadManager pool(FakeClient(world));
    for (const Push& push : GetParam().pushes) {
        if (push.task) {
            pool.PushTask(Task(world, push.code));
        } else {
            pool.PushRequest(Request(world, push.code, push.priority));
        }
    }
    ASSERT_TRUE(Drain(pool));
    EXPECT_EQ(world.RanCodes(), GetParam().order);
    // Catches an entry that ran but was not answered, or was answered twice.
    EXPECT_EQ(world.Completions().size(), GetParam().order.size());
}

// In the last row 2503 leads with 51, then 2501, 2502 and 2504 follow in push order at 50, and
// 2505 comes last with 49. The 0 given for the two tasks is not used, since Task takes no
// priority.
const OrderCase kOrderCases[] = {
    {"EqualPrioritiesInPushOrder",
     {{false, 1003, 50}, {false, 1001, 50}, {false, 1002, 50}},
     {1003, 1001, 1002}},
    {"SixtyBeforeFifty", {{false, 1001, 50}, {false, 1002, 60}}, {1002, 1001}},
    {"CallbackStyleCountsAsFifty",
     {{true, 2501, 0}, {false, 2502, 50}, {false, 2503, 51}, {true, 2504, 0}, {false, 2505, 49}},
     {2503, 2501, 2502, 2504, 2505}},
};

// The row's name becomes part of the test's name, so names must be unique and made of letters,
// digits and underscores only.
INSTANTIATE_TEST_SUITE_P(ThreadManager, PoolOrder, ::testing::ValuesIn(kOrderCases),
                         [](const auto& row) { return std::string(row.param.name); });

// The pool's other edge cases, one row each.
struct PoolCase {
    // The body is a plain function pointer, so a row's lambda cannot capture and gets its World as
    // the argument. It returns void, which the ASSERT macros need; a failed one leaves just that
    // row.
    const char* name;
    void (*run)(World& world);
};

const PoolCase kPoolCases[] = {
    {"ALongStorageRequestDoesNotHoldBackAuthentication",
     [](World& world) {
         ThreadManager pool(FakeClient(world));
         world.Hold(1001);
         pool.PushTask(Task(world, 1001));
         pool.PushTask(Task(world, 1002));
         pool.PushTask(Task(world, 2501));
         pool.PushRequest(Request(world, 2502));
         // 1001 is still at the gate and 1002 is behind it, so the two answers can come only from
         // 2501 and 2502.
         ASSERT_TRUE(TickUntil(pool, [&] { return world.Completions().size() == 2; }));
         EXPECT_EQ(world.Completions(), (std::vector<Completion>{{2501, 0, ""}, {2502, 0, ""}}));
         EXPECT_EQ(pool.GetService(1).GetQueuedCount(), 1u) << "1002 still waits behind 1001";
         world.OpenGate();
         ASSERT_TRUE(Drain(pool));
         // Storage ran in its own order, beside authentication.
         const std::vector<int> ran = world.RanCodes();
         ASSERT_EQ(ran.size(), 4u);
         // 1002 cannot start before the gate opens, and by then the other three have run, so its
         // place is fixed. Where 1001 falls among the 25xx codes is not, hence the multiset below.
         EXPECT_EQ(ran.back(), 1002);
         EXPECT_EQ(std::multiset<int>(ran.begin(), ran.end()), (std::multiset<int>{1001, 1002, 2501, 2502}));
     }},
    {"ARequestCancelledBeforeItsStartNeverRunsAndSees606",
     [](World& world) {
         ThreadManager pool(FakeClient(world));
         ZephraRequest* queued = Request(world, 4001);
         // Copied before the push, after which the pool owns the queued one. The row relies on
         // copies sharing their state: Cancel on this copy must reach the queued request, and the
         // queued request's answer must show here.
         ZephraRequest callers(*queued);
         pool.PushRequest(queued);
         pool.PushRequest(Request(world, 4002));
         callers.Cancel();
         ASSERT_TRUE(Drain(pool));
         EXPECT_EQ(world.RanCodes(), (std::vector<int>{4002}));
         // The answer to the cancelled one and the run of the next may come in either order.
         std::vector<Completion> completions = world.Completions();
         std::sort(completions.begin(), completions.end(), [](const Completion& a, const Completion& b) {
             return a.operationCode < b.operationCode;
         });
         EXPECT_EQ(completions, (std::vector<Completion>{{4001, 606, ""}, {4002, 0, ""}}));
         EXPECT_EQ(callers.GetResponseCode(), 606);
         EXPECT_FALSE(callers.IsCancelled()) << "the completion clears the flag";
     }},
    {"CancellingGroup3000AnswersTheWaitingLocatesWhileTheRunningOneCompletes",
     [](World& world) {
         ThreadManager pool(FakeClient(world));
         world.Hold(3002);
         pool.PushTask(Task(world, 3002));
         // Waits until 3002 is in its dispatcher; cancelling sooner could find it still queued and
         // answer it with 606 as well.
         ASSERT_TRUE(TickUntil(pool, [&] { return world.RanCodes().size() == 1; }));
         pool.PushTask(Task(world, 3003));
         pool.PushRequest(Request(world, 3001));
         pool.CancelServiceRequests(3000);
         // Read with no tick since the cancel, so both answers must be given during
         // CancelServiceRequests itself, in push order and for both styles of entry.
         EXPECT_EQ(world.Completions(), (std::vector<Completion>{{3003, 606, ""}, {3001, 606, ""}}));
         EXPECT_TRUE(Running(pool, 11));
         world.OpenGate();
         ASSERT_TRUE(Drain(pool));
         EXPECT_EQ(world.RanCodes(), (std::vector<int>{3002}));
         EXPECT_EQ(world.Completions().back(), (Completion{3002, 0, ""}));
     }},
    {"TheProfilePendingTestSees1020WaitingBehindARunning1002",
     [](World& world) {
         ThreadManager pool(FakeClient(world));
         world.Hold(1002);
         pool.PushTask(Task(world, 1002));
         ASSERT_TRUE(TickUntil(pool, [&] { return Running(pool, 1); }));
         EXPECT_FALSE(pool.HasPendingUserProfileRequests()) << "1002 is not a profile operation";
         pool.PushTask(Task(world, 1020));
         EXPECT_TRUE(pool.HasPendingUserProfileRequests());
         pool.CancelUserProfileRequests();
         EXPECT_FALSE(pool.HasPendingUserProfileRequests());
         EXPECT_EQ(world.Completions(), (std::vector<Completion>{{1020, 606, ""}}));
         // Pushed after the cancel, to show that cancelling answers what waits at that moment and
         // does not turn away later profile operations.
         pool.PushTask(Task(world, 1021));
         world.OpenGate();
         ASSERT_TRUE(Drain(pool));
         EXPECT_EQ(pool.GetService(1).GetRunningCount(), 0) << "the running 1002 was collected";
         EXPECT_EQ(world.RanCodes(), (std::vector<int>{1002, 1021}));
         EXPECT_FALSE(pool.HasPendingUserProfileRequests());
     }},
    {"ARunningProfileOperationIsPending",
     [](World& world) {
         ThreadManager pool(FakeClient(world));
         world.Hold(1018);
         pool.PushRequest(Request(world, 1018));
         ASSERT_TRUE(TickUntil(pool, [&] { return world.RanCodes().size() == 1; }));
         EXPECT_TRUE(pool.HasPendingUserProfileRequests());
         pool.CancelUserProfileRequests();  // running: left alone
         EXPECT_TRUE(pool.HasPendingUserProfileRequests());
         world.OpenGate();
         ASSERT_TRUE(Drain(pool));
         EXPECT_EQ(world.Completions(), (std::vector<Completion>{{1018, 0, ""}}));
     }},
    {"Operation501RunsOnQueueZero",
     [](World& world) {
         ThreadManager pool(FakeClient(world));
         world.Hold(501);
         pool.PushTask(Task(world, 501));
         // One tick is enough to start it, and the hold keeps it running while the counts are
         // read.
         pool.Update();
         EXPECT_EQ(pool.GetService(0).GetRunningCount(), 1);
         for (int index = 1; index < kServiceCount; ++index) {
             EXPECT_EQ(pool.GetService(index).GetRunningCount(), 0) << index;
         }
         world.OpenGate();
         ASSERT_TRUE(Drain(pool));
         EXPECT_EQ(world.Completions(), (std::vector<Completion>{{501, 0, ""}}));
     }},
    {"ARefusedThreadStartRunsOnALaterTickAndIsLoggedOnce",
     [](World& world) {
         PoolHooks hooks = FakeClient(world);
         int refusals = 2;
         // The return type is spelled out because the two returns below give different pointer
         // types, which a lambda cannot deduce on its own.
         hooks.makeThread = [&](PoolThreadEntry entry, void* first, void* second,
                                const char* name) -> std::unique_ptr<PoolThread> {
             if (refusals > 0) {
                 --refusals;
                 return std::make_unique<RefusedThread>();
             }
             return MakeWebToolsThread(entry, first, second, name);
         };
         g_logLines.clear();
         SetLogSink(CaptureLog);
         ThreadManager pool(hooks);
         pool.PushTask(Task(world, 2510));
         pool.Update();
         // A refused start still counts as running until a later tick looks at the thread's state.
         EXPECT_EQ(pool.GetService(10).GetRunningCount(), 1);
         pool.Update();  // put back and refused again
         EXPECT_TRUE(world.RanCodes().empty());
         ASSERT_TRUE(Drain(pool));
         // Stops the capture before the lines are read, and keeps later tests out of the globals.
         SetLogSink(nullptr);
         EXPECT_EQ(refusals, 0);
         EXPECT_EQ(world.Completions(), (std::vector<Completion>{{2510, 0, ""}}));
         // Two refusals of the same entry must give one line, and that line must name its code.
         ASSERT_EQ(g_logLines.size(), 1u);
         EXPECT_NE(g_logLines[0].find("2510"), std::string::npos) << g_logLines[0];
     }},
};

void PrintTo(const PoolCase& row, std::ostream* out) {
    *out << row.name;
}

class PoolTable : public ::testing::TestWithParam<PoolCase> {};

TEST_P(PoolTable, Holds) {
    World world;
    GetParam().run(world);
}

INSTANTIATE_TEST_SUITE_P(ThreadManager, PoolTable, ::testing::ValuesIn(kPoolCases),
                         [](const auto& row) { return std::string(row.param.name); });

// A cancelled request's callback queues again on the thread that cancelled,
// which held the pool's locks before this was mended.
struct Requeue {
    // The callback's data. It is passed as a bare pointer, so the pool, the World and this struct
    // must all live until the callback has run.
    ThreadManager* pool;
    World* world;
    int again;
};

void QueueAgain(int operationCode, const std::string& response, int result, void* data) {
    auto* requeue = static_cast<Requeue*>(data);
    requeue->world->Completed({operationCode, result, response});
    // Each of these three calls enters the pool again from inside a callback, so a lock that is
    // not recursive and still held by the cancelling call would block here for good.
    requeue->pool->PushTask(Task(*requeue->world, requeue->again));
    requeue->pool->HasPendingUserProfileRequests();
    requeue->pool->CancelServiceRequests(7000);  // nothing waits there
}

TEST(ThreadManager, ACancelledRequestsCallbackThatQueuesAgainDoesNotDeadlock) {
    World world;
    ThreadManager pool(FakeClient(world));
    // One for each way to be answered as cancelled: by service, by profile, and by a cancel made
    // before the push. Each queues a different code, so the run list shows which callbacks got
    // through.
    Requeue byService{&pool, &world, 2501};
    Requeue byProfile{&pool, &world, 4501};
    Requeue byStart{&pool, &world, 1501};
    WithinSeconds(20, [&] {
        auto* task = new AsyncRequestImpl(3003, QueueAgain, &byService);
        pool.PushTask(task);
        pool.CancelServiceRequests(3000);

        pool.PushTask(new AsyncRequestImpl(1019, QueueAgain, &byProfile));
        pool.CancelUserProfileRequests();

        ZephraRequest cancelled;
        cancelled.SetOperationCode(5001);
        cancelled.SetRunAsynchronous(QueueAgain, &byStart);
        cancelled.Cancel();
        pool.PushRequest(new ZephraRequest(cancelled));
        ASSERT_TRUE(Drain(pool));
    });
    const std::vector<int> ran = world.RanCodes();
    EXPECT_EQ(std::multiset<int>(ran.begin(), ran.end()), (std::multiset<int>{1501, 2501, 4501}));
    const std::vector<Completion> completions = world.Completions();
    ASSERT_EQ(completions.size(), 6u);
    // These two places are fixed because both cancels happen before the first tick, when nothing
    // can have run yet.
    EXPECT_EQ(completions[0], (Completion{3003, 606, ""}));
    EXPECT_EQ(completions[1], (Completion{1019, 606, ""}));
    std::multiset<int> ranResults;
    for (std::size_t i = 2; i < completions.size(); ++i) {
        // Packs code and result into one number so that order does not matter: 5001 with 606 gives
        // 5001606, and 1501 with 0 gives 1501000. Results below 1000 cannot run into the code.
        ranResults.insert(completions[i].operationCode * 1000 + completions[i].result);
    }
    EXPECT_EQ(ranResults, (std::multiset<int>{1501000, 2501000, 4501000, 5001606}));
}

TEST(ThreadManager, CancelAllAndWaitReturnsWithNothingRunning) {
    World world;
    PoolHooks hooks = FakeClient(world);
    std::atomic<int> cancelAlls{0};
    std::atomic<int> pauses{0};
    // The hooks are handed to the constructor before the pool exists, so the cancel-all hook
    // reaches it through this pointer, filled in right after.
    ThreadManager* cancelling = nullptr;
    // The client's cancel-all: the facades empty their queues and their
    // service managers abort the running calls.
    hooks.cancelAll = [&] {
        ++cancelAlls;
        // Done while the gate is still shut, so the waiting 1002 is answered before any of the
        // three held calls can finish. The check on the first completion depends on this order.
        cancelling->CancelServiceRequests(1000);
        world.OpenGate();
    };
    hooks.sleep = [&](unsigned milliseconds) {
        ++pauses;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    };
    ThreadManager pool(hooks);
    cancelling = &pool;
    for (int code : {1001, 2501, 3002}) {
        world.Hold(code);
        pool.PushTask(Task(world, code));
    }
    pool.PushTask(Task(world, 1002));
    // The three held codes sit on three services, so all of them can be at the gate at once while
    // 1002 waits behind 1001.
    ASSERT_TRUE(TickUntil(pool, [&] { return world.RanCodes().size() == 3; }));
    WithinSeconds(20, [&] { pool.CancelAllAndWait(); });
    for (int index = 0; index < kServiceCount; ++index) {
        EXPECT_EQ(pool.GetService(index).GetRunningCount(), 0) << index;
    }
    EXPECT_GE(cancelAlls.load(), 1);
    EXPECT_EQ(world.Completions().size(), 4u);
    EXPECT_EQ(world.Completions()[0], (Completion{1002, 606, ""}));
}

// Every request and task holds a ticket of the program's count from its
// push to its answer: queued, running (across whatever its dispatcher
// waits for), answered, or answered as cancelled.
TEST(ThreadManager, EachEntryCountsAsOutstandingUntilItsAnswer) {
    World world;
    ovwebtools::RequestsInFlight count;
    PoolHooks hooks = FakeClient(world);
    // The pool gets a bare pointer, so the count is declared ahead of the pool and outlives it.
    hooks.inFlight = &count;
    ThreadManager pool(hooks);
    world.Hold(1001);
    pool.PushRequest(Request(world, 1001));
    pool.PushTask(Task(world, 1002));  // the same service, behind the held one
    pool.PushTask(Task(world, 3002));
    EXPECT_EQ(count.Outstanding(), 3) << "counted once pushed";
    ASSERT_TRUE(TickUntil(pool, [&] { return world.Completions().size() == 1; }));
    EXPECT_EQ(world.Completions()[0].operationCode, 3002);
    // Polled rather than read once: the answer is recorded inside the callback, before the
    // dispatcher returns, so the ticket may be given back a moment later.
    EXPECT_TRUE(TickUntil(pool, [&] { return count.Outstanding() == 2; })) << count.Outstanding();
    // On two services each: either may start first.
    std::vector<int> ran = world.RanCodes();
    std::sort(ran.begin(), ran.end());
    EXPECT_EQ(ran, (std::vector<int>{1001, 3002})) << "1001 runs held";
    pool.CancelServiceRequests(1000);  // the waiting 1002 is answered as cancelled
    ASSERT_TRUE(TickUntil(pool, [&] { return world.Completions().size() == 2; }));
    EXPECT_EQ(world.Completions()[1], (Completion{1002, 606, ""}));
    EXPECT_EQ(count.Outstanding(), 1) << "the held request still runs";
    world.OpenGate();
    ASSERT_TRUE(Drain(pool));
    EXPECT_EQ(world.Completions().size(), 3u);
    EXPECT_EQ(count.Outstanding(), 0);
}

TEST(ThreadManager, DestroyingThePoolAnswersWhatWaitsAndLeavesNoThread) {
    World world;
    PoolHooks hooks = FakeClient(world);
    std::atomic<int> liveThreads{0};
    // Wraps a real pool thread and counts the wrapper objects alive, which shows whether the pool
    // drops its thread objects. Whether the system's threads are gone is checked separately
    // through the process's thread count.
    class Counted : public PoolThread {
    public:
        Counted(std::unique_ptr<PoolThread> thread, std::atomic<int>& live)
            : m_thread(std::move(thread)), m_live(live) {
            ++m_live;
        }
        ~Counted() override { --m_live; }
        void Start(int priority) override { m_thread->Start(priority); }
        int GetState() const override { return m_thread->GetState(); }
        void Join() override { m_thread->Join(); }

    private:
        std::unique_ptr<PoolThread> m_thread;
        std::atomic<int>& m_live;
    };
    hooks.makeThread = [&](PoolThreadEntry entry, void* first, void* second, const char* name) {
        return std::make_unique<Counted>(MakeWebToolsThread(entry, first, second, name), liveThreads);
    };
    // The destructor pauses while requests still run: their calls end then.
    hooks.sleep = [&](unsigned milliseconds) {
        // The gate opens only when the pool pauses, so the held calls cannot finish before that.
        world.OpenGate();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    };
    std::thread([] {}).join();  // the sanitizers' own threads start with the first thread
    const int threadsBefore = zephra_test::SettledThreadCount();
    auto pool = std::make_unique<ThreadManager>(hooks);
    world.Hold(1001);
    world.Hold(4001);
    pool->PushTask(Task(world, 1001));
    pool->PushRequest(Request(world, 4001));
    pool->PushTask(Task(world, 1002));
    ASSERT_TRUE(TickUntil(*pool, [&] { return world.RanCodes().size() == 2; }));
    EXPECT_EQ(liveThreads.load(), 2);
    WithinSeconds(20, [&] { pool.reset(); });
    EXPECT_EQ(liveThreads.load(), 0);
    // The second check covers threads the pool did not make through the hook, and the one
    // WithinSeconds used. It waits because an exiting thread can be listed a little longer.
    EXPECT_EQ(zephra_test::ThreadsOnceAtMost(threadsBefore), threadsBefore);
    std::vector<Completion> completions = world.Completions();
    ASSERT_EQ(completions.size(), 3u);
    // The waiting 1002 must be answered before the first pause opens the gate. The two held calls
    // may finish in either order, so only their number is checked.
    EXPECT_EQ(completions[0], (Completion{1002, 606, ""}));
}

TEST(ThreadManager, TheProcessPoolIsMadeOnceAndDroppedByRelease) {
    World world;
    // Set before the first GetInstance, so that the pool made there uses the fakes.
    ThreadManager::SetInstanceHooks(FakeClient(world));
    ThreadManager* pool = ThreadManager::GetInstance();
    EXPECT_EQ(ThreadManager::GetInstance(), pool);
    pool->PushTask(Task(world, 501));
    ASSERT_TRUE(Drain(*pool));
    pool->Release();
    // The stored hooks refer to this test's World, so they are replaced by empty ones before it
    // goes away.
    ThreadManager::SetInstanceHooks({});
    EXPECT_EQ(world.Completions(), (std::vector<Completion>{{501, 0, ""}}));
}

TEST(ThreadManager, WithoutClientDispatchersARequestIsAnsweredAsUnknown) {
    World world;
    ThreadManager pool;
    pool.PushTask(Task(world, 1001));
    pool.PushRequest(Request(world, 1002));
    ASSERT_TRUE(Drain(pool));
    // With no hooks the pool itself must give the answer, through the callback of either style.
    // Both codes belong to the same service, so the order is fixed.
    EXPECT_EQ(world.Completions(), (std::vector<Completion>{{1001, -100000, ""}, {1002, -100000, ""}}));
}

}  // namespace
}  // namespace zephra
