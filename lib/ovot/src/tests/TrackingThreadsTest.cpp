// Events recorded from several threads while the application pauses and
// resumes, a server-time answer from a thread of its own, the record
// writers from three threads at once, and errors reported from four threads
// while the send side takes them.
#include <gtest/gtest.h>
#include <json/value.h>
#include <unistd.h>

#include <atomic>
#include <cstdint>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/ErrorEvents.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/testing/RecordReadBack.h"
#include "lib/ovot/src/tests/TrackingFakes.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// Drives one tracking manager from several threads at once, then reads back what it recorded to
// show that nothing was lost, torn or reordered within a thread. Start puts the host in place,
// fetches the shared instance and initialises it in the test's own folder; Written parses the
// event file once the writing threads are joined. Order is proved with a running number that a
// thread puts into its events, compared with a counter kept per thread. The last test makes the
// file writes fail and follows error events through the pending queue instead.
constexpr const char* kClientId = "2000:7:1.2.3:ios:appstore";
// Values are matched to params by position: AddEvent(2, {5, "x"}) reads back as type 2 with data i
// = 5 and text = "x". Types 0 to 3 double as thread numbers in the first test.
constexpr const char* kConfiguration = R"({"events": {
  "0": {"name": "t0", "params": [{"p": "i"}, {"p": "text"}]},
  "1": {"name": "t1", "params": [{"p": "i"}, {"p": "text"}]},
  "2": {"name": "t2", "params": [{"p": "i"}, {"p": "text"}]},
  "3": {"name": "t3", "params": [{"p": "i"}, {"p": "text"}]},
  "21": {"name": "written", "params": [{"p": "thread"}, {"p": "n"}]},
  "22": {"name": "written as JSON", "params": [{"p": "thread"}, {"p": "n"}]}}})";

class TrackingThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    // Runs before the fixture's members are destroyed, so the manager is reset while its folder
    // still exists.
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }

    ovot::TrackingManager* Start(ovot::TrackingHost host) {
        host.userFolder = mDir.Path();
        ovot::SetTrackingHost(host);
        ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
        const std::string text = kConfiguration;
        // EXPECT and not ASSERT: a failing ASSERT returns without a value, which does not compile
        // in a function returning a pointer.
        EXPECT_EQ(tracking->Init(kClientId, text.data(), text.size()), 0);
        return tracking;
    }
    // The records of the test's events; the client's own launch and device events are counted apart.
    std::vector<Json::Value> Written() {
        std::vector<Json::Value> events;
        for (const Json::Value& event : ovot_test::ReadBackRecords(mDir / ovot::kWriteEventsFile)) {
            const int type = event["type"].asInt();
            if (type == ovot::kLaunchEvent) {
                ++launches[event["data"]["launch_type"].asInt()];
            } else if (type != ovot::kDeviceEvent) {
                // Other types stay in the result, so an unexpected event shows up in the tests'
                // counts.
                events.push_back(event);
            }
        }
        return events;
    }
    // Counts by launch type, filled by Written and empty until then. A second call would add the
    // same launches again.
    std::map<int, int> launches;

    kesto_test::TempDir mDir;
};

TEST_F(TrackingThreadsTest, EventsFromFourThreadsKeepTheirOrderAcrossPausesAndResumes) {
    std::atomic<std::int64_t> upTime{1000};
    ovot::TrackingHost host;
    // Called from several threads, hence the atomic. A reading moves the clock on by 7 ms (1000,
    // 1007, 1014), so it does not stand still or run backwards.
    host.upTimeMs = [&upTime] { return upTime.fetch_add(7); };
    ovot::TrackingManager* tracking = Start(host);

    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    std::atomic<bool> done{false};
    std::thread lifecycle([&] {
        int cycles = 0;
        // Adders that finish early still leave ten full cycles. The lower bound of 11 sessions
        // below rests on this: one from the start and ten from resumes.
        while (!done.load() || cycles < 10) {
            tracking->OnPause();
            tracking->OnResume();
            ++cycles;
        }
    });
    std::vector<std::thread> adders;
    for (int t = 0; t < kThreads; ++t) {
        adders.emplace_back([tracking, t] {
            for (int i = 0; i < kEach; ++i) {
                EXPECT_EQ(tracking->AddEvent(t, {ovot::EventValue(i), ovot::EventValue("from a thread"),
                                                 ovot::EventValue::EndOfList()}),
                          0);
            }
        });
    }
    for (std::thread& adder : adders) adder.join();
    // Set after the adders are joined, so pauses go on for as long as events are being added.
    done = true;
    lifecycle.join();

    const auto events = Written();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kEach));
    int next[kThreads] = {};
    for (const auto& event : events) {
        ASSERT_EQ(event["data"]["text"].asString(), "from a thread");
        // The type is the adding thread's number. Threads may interleave freely, but a thread's
        // own numbers must run 0, 1, 2 without a gap or repeat; together with the total of 1200
        // that means 300 from each.
        EXPECT_EQ(event["data"]["i"].asInt(), next[event["type"].asInt()]++);
    }
    // Every resume after a pause was a new session, with its launch event.
    EXPECT_GE(tracking->GetSessionNumber(), 11u);
    EXPECT_EQ(launches[ovot::kLaunchResume], static_cast<int>(tracking->GetSessionNumber()) - 1);
    EXPECT_EQ(launches[ovot::kLaunchFirst], 1);
    EXPECT_EQ(tracking->GetMarkers().pM, 0);
}

TEST_F(TrackingThreadsTest, TheLocateAndServerTimeAnswersMayComeFromAnotherThread) {
    ovot_test::FakeOnline online;
    online.initialized = true;
    ovot::TrackingHost host;
    host.online = &online;
    ovot::TrackingManager* tracking = Start(host);
    ASSERT_EQ(online.Locating(), 1u);
    std::thread adder([tracking] {
        for (int i = 0; i < 200; ++i) tracking->AddEvent(1, {ovot::EventValue(i), ovot::EventValue("x")});
    });
    std::thread located([&online] { online.Locate(); });
    located.join();
    // The locate answer alone is not enough: this returns 0 and a server-time request is then
    // waiting. Once that is answered, the next call returns 1.
    EXPECT_EQ(tracking->UpdateConnectivity(), 0);
    ASSERT_EQ(online.Waiting(), 1u);
    std::thread answer([&online] { online.Reply(0, 1700000000); });
    answer.join();
    adder.join();
    EXPECT_EQ(tracking->UpdateConnectivity(), 1);
    EXPECT_EQ(tracking->GetServerTime(), 1700000000);
    EXPECT_EQ(Written().size(), 200u);
}

TEST_F(TrackingThreadsTest, ConcurrentWritersLeaveOnlyWholeRecords) {
    ovot::TrackingManager* tracking = Start({});
    ovot::OvotEventWrapper* wrapper = ovot::OvotEventWrapper::GetInstance();
    ovot::RecordFile& file = tracking->GetWriteEventsFile();
    constexpr int kEach = 10000;
    std::vector<std::thread> writers;
    for (int thread = 0; thread < 2; ++thread) {
        writers.emplace_back([wrapper, &file, thread] {
            for (int n = 0; n < kEach; ++n) {
                const ovot::EventValue values[] = {thread, n};
                // Serialize reports success as 1, where AddEvent gives 0. A failing ASSERT here
                // ends this thread's lambda and not the test; the count of records then falls
                // short as well.
                ASSERT_EQ(wrapper->Serialize(21, 2, values, file), 1);
            }
        });
    }
    writers.emplace_back([wrapper, &file] {
        for (int n = 0; n < kEach; ++n) {
            Json::Value document;
            document["data"]["n"] = n;
            document["data"]["thread"] = 2;
            ASSERT_EQ(wrapper->SerializeJson(22, document, file), 1);
        }
    });
    for (std::thread& writer : writers) writer.join();

    const auto events = Written();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(3 * kEach));
    int next[3] = {};
    for (const auto& event : events) {
        ASSERT_EQ(ovot_test::ReadErrorOf(event), 0) << event.toStyledString();
        const int thread = event["data"]["thread"].asInt();
        // Threads 0 and 1 wrote type 21 from values, thread 2 wrote type 22 from JSON. A record
        // mixed from two writers would break this pairing or the numbering.
        ASSERT_EQ(event["type"].asInt(), thread == 2 ? 22 : 21);
        ASSERT_EQ(event["data"]["n"].asInt(), next[thread]++);
    }
}

TEST_F(TrackingThreadsTest, AWriterWaitsForTheFileInsteadOfDroppingItsEvent) {
    ovot::TrackingManager* tracking = Start({});
    ovot::RecordFile& file = tracking->GetWriteEventsFile();
    const std::uint32_t token = tracking->GetMarkers().token;
    file.WriterLock().Lock();
    // -1 stands for "AddEvent has not returned yet"; success stores 0.
    std::atomic<int> result{-1};
    std::thread writer([tracking, &result] { result = tracking->AddEvent(21, {1, 2}); });
    // The writer draws its token before it takes the file.
    while (tracking->GetMarkers().token == token) std::this_thread::yield();
    // Gives a writer that ignored the lock time to finish. A slow machine cannot fail the check,
    // since a late writer leaves -1 too.
    for (int i = 0; i < 1000; ++i) std::this_thread::yield();
    EXPECT_EQ(result.load(), -1) << "written while another holds the file";
    // Must come before the join, as the writer cannot finish while the lock is held.
    file.WriterLock().Unlock();
    writer.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(Written().size(), 1u);
}

TEST_F(TrackingThreadsTest, ErrorsReportedFromFourThreadsWhileTheSenderTakesThemAllArrive) {
    // Both event files on a full device: with the log on every report ends pending.
    ASSERT_EQ(::symlink("/dev/full", (mDir / ovot::kWriteEventsFile).c_str()), 0);
    // The links are made before Start because starting already records events.
    ASSERT_EQ(::symlink("/dev/full", (mDir / ovot::kOverflowErrorsFile).c_str()), 0);
    ovot::TrackingHost host;
    host.log = [](const std::string&, int, int, const std::string&) {};
    ovot::TrackingManager* tracking = Start(host);
    // The start-up's own failed writes went the same way.
    ovot::ErrorEventsManager* errors = ovot::ErrorEventsManager::GetInstance();
    errors->ClearPending();
    // The baseline for the final check, as start-up errors may have been counted already.
    const unsigned counted = errors->GetErrorCounter();

    constexpr int kThreads = 4;
    constexpr int kEach = 25;
    std::atomic<int> reporting{kThreads};
    std::vector<std::thread> reporters;
    for (int t = 0; t < kThreads; ++t) {
        reporters.emplace_back([tracking, &reporting, t] {
            for (int i = 0; i < kEach; ++i) tracking->ReportError(57200 + t, 1, "n%d", i);
            // Lowered after the thread's last report, so zero means that no more reports will
            // come.
            --reporting;
        });
    }
    // The send side: each pending error's upload form, then it goes.
    int next[kThreads] = {};
    int taken = 0;
    // The order of the two checks matters. With the pending count read first, a last report could
    // slip in between and be left behind.
    while (reporting.load() > 0 || errors->GetPendingCount() > 0) {
        ovot::TrackingErrorEvent* first = errors->GetFirstPending();
        if (first == nullptr) continue;
        // This thread alone removes errors, so the first one stays in front until
        // RemoveFirstPending. The form is held by value and the pointer is not used after the
        // removal.
        const Json::Value form = first->GetData();
        const int thread = form["data"]["error_tracker_id"].asInt() - 57200;
        // The bounds are checked before the number indexes next: 57203 gives thread 3, whose first
        // reason must be "n0".
        ASSERT_GE(thread, 0);
        ASSERT_LT(thread, kThreads);
        // Each thread's errors in its order.
        EXPECT_EQ(form["data"]["reason"].asString(), "n" + std::to_string(next[thread]++));
        errors->RemoveFirstPending();
        ++taken;
    }
    for (std::thread& reporter : reporters) reporter.join();
    EXPECT_EQ(taken, kThreads * kEach);
    EXPECT_EQ(errors->GetErrorCounter(), counted + kThreads * kEach);
}

}  // namespace
