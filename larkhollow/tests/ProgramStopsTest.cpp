// The program's end over owners whose workers are each slow to end: every
// worker is asked before any owner is joined, so each one's end overlaps
// the others' instead of following them. Also run under ThreadSanitizer.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "game/features/PembThread.h"
#include "larkhollow/ProgramStops.h"
#include "master_libs/Kesto/testing/StepUntil.h"

namespace {

// What the owners' asks and joins tell each other.
struct Teardown {
    std::mutex lock;
    std::condition_variable changed;
    int asked = 0;
    int owners = 0;
    std::vector<std::string> order;  // "ask N", "join N"

    void Note(const std::string& what, bool ask) {
        std::lock_guard<std::mutex> hold(lock);
        order.push_back(what);
        if (ask) ++asked;
        changed.notify_all();
    }
};

// A worker whose end is slow: once stopped, it waits (at most 5 s) until
// every owner has been asked, and says whether they all were.
class SlowToEnd : public game::CPembThread {
public:
    explicit SlowToEnd(Teardown& teardown) : CPembThread(1), m_teardown(teardown) {}
    ~SlowToEnd() override { StopAndJoin(); }
    bool SawEveryOwnerAsked() const { return m_sawAll; }
    // Its loop runs: a stop from now on reaches OnStopped.
    bool Stepped() const { return m_stepped; }

protected:
    bool Step() override {
        m_stepped = true;
        return false;
    }
    void OnStopped() override {
        std::unique_lock<std::mutex> hold(m_teardown.lock);
        m_sawAll = m_teardown.changed.wait_for(hold, std::chrono::seconds(5),
                                               [this] { return m_teardown.asked == m_teardown.owners; });
    }

private:
    Teardown& m_teardown;
    std::atomic<bool> m_sawAll{false};
    std::atomic<bool> m_stepped{false};
};

TEST(ProgramStopsTest, EveryOwnerIsAskedBeforeAnyIsJoined) {
    for (const int owners : {2, 3}) {
        SCOPED_TRACE(std::to_string(owners) + " owners");
        Teardown teardown;
        teardown.owners = owners;
        std::vector<std::unique_ptr<SlowToEnd>> workers;
        larkhollow::ProgramStops stops;
        for (int i = 0; i < owners; ++i) {
            workers.push_back(std::make_unique<SlowToEnd>(teardown));
            workers.back()->Start();
            SlowToEnd& worker = *workers.back();
            const std::string name = std::to_string(i);
            stops.Add(
                [&worker, &teardown, name] {
                    worker.RequestStop();
                    teardown.Note("ask " + name, true);
                },
                [&worker, &teardown, name] {
                    worker.Join();
                    teardown.Note("join " + name, false);
                });
        }
        for (const auto& worker : workers)
            ASSERT_TRUE(kesto_test::StepUntil([] {}, [&worker] { return worker->Stepped(); }, 5));
        stops.StopAll();
        for (int i = 0; i < owners; ++i) {
            EXPECT_TRUE(workers[i]->IsFinished()) << "owner " << i;
            EXPECT_TRUE(workers[i]->SawEveryOwnerAsked())
                << "owner " << i << " was joined before all were asked";
        }
        std::vector<std::string> expected;
        for (int i = 0; i < owners; ++i) expected.push_back("ask " + std::to_string(i));
        for (int i = 0; i < owners; ++i) expected.push_back("join " + std::to_string(i));
        EXPECT_EQ(teardown.order, expected) << "the joins keep the owners' order";
    }
}

// An owner without an ask is still joined in its place; one without a join
// is only asked.
TEST(ProgramStopsTest, AHalfLeftEmptyIsSkipped) {
    std::vector<std::string> order;
    larkhollow::ProgramStops stops;
    stops.Add({}, [&order] { order.push_back("join a"); });
    stops.Add([&order] { order.push_back("ask b"); }, {});
    stops.Add([&order] { order.push_back("ask c"); }, [&order] { order.push_back("join c"); });
    stops.StopAll();
    stops.StopAll();
    EXPECT_EQ(order, (std::vector<std::string>{"ask b", "ask c", "join a", "join c"})) << "each once";
}

}  // namespace
