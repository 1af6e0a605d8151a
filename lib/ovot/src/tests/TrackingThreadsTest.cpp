// Events recorded from several threads while the application pauses and
// resumes, and a server-time answer from a thread of its own.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/tests/TrackingFakes.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

class TrackingThreadsTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }
};

TEST_F(TrackingThreadsTest, EventsFromFourThreadsKeepTheirOrderAcrossPausesAndResumes) {
    kesto_test::TempDir dir;
    std::atomic<std::int64_t> upTime{1000};
    ovot::TrackingHost host;
    host.userFolder = dir.Path();
    host.upTimeMs = [&upTime] { return upTime.fetch_add(7); };
    ovot::SetTrackingHost(host);
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();

    constexpr int kThreads = 4;
    constexpr int kEach = 300;
    std::atomic<bool> done{false};
    std::thread lifecycle([&] {
        int cycles = 0;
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
                tracking->AddEvent(t, {ovot::EventValue(i), ovot::EventValue("from a thread"),
                                       ovot::EventValue::EndOfList()});
            }
        });
    }
    for (std::thread& adder : adders) adder.join();
    done = true;
    lifecycle.join();

    const auto events = tracking->GetPendingEvents();
    ASSERT_EQ(events.size(), static_cast<std::size_t>(kThreads * kEach));
    int next[kThreads] = {};
    for (const auto& event : events) {
        ASSERT_EQ(event.values.size(), 2u);
        EXPECT_EQ(event.values[0].GetInt(), next[event.eventId]++);
    }
    // Every resume after a pause was a new session.
    EXPECT_GE(tracking->GetSessionNumber(), 11u);
    EXPECT_EQ(tracking->GetMarkers().pM, 0);
}

TEST_F(TrackingThreadsTest, TheServerTimeAnswerMayComeFromAnotherThread) {
    ovot_test::FakeOnline online;
    online.initialized = true;
    ovot::TrackingHost host;
    host.online = &online;
    ovot::SetTrackingHost(host);
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    ASSERT_EQ(online.Waiting(), 1u);
    std::thread answer([&online] { online.Reply(0, 1700000000); });
    std::thread adder([tracking] {
        for (int i = 0; i < 200; ++i) tracking->AddEvent(1, {ovot::EventValue(i)});
    });
    answer.join();
    adder.join();
    EXPECT_EQ(tracking->UpdateConnectivity(), 1);
    EXPECT_EQ(tracking->GetServerTime(), 1700000000);
    EXPECT_EQ(tracking->GetPendingEvents().size(), 200u);
}

}  // namespace
