#include <gtest/gtest.h>

#include <thread>

#include "lib/ovot/src/TrackingManager.h"

namespace {

class TrackingManagerTest : public ::testing::Test {
protected:
    void SetUp() override { ovot::TrackingManager::ResetForTests(); }
    void TearDown() override { ovot::TrackingManager::ResetForTests(); }
};

TEST_F(TrackingManagerTest, EventsAreKeptInOrderWithTheirValues) {
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    EXPECT_EQ(ovot::TrackingManager::GetInstance(), tracking);
    EXPECT_TRUE(tracking->AddEvent(7, {}));
    EXPECT_TRUE(
        tracking->AddEvent(51813, {ovot::EventValue(12), ovot::EventValue("launch"), ovot::EventValue(0.5)}));
    const auto events = tracking->GetPendingEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].eventId, 7);
    EXPECT_TRUE(events[0].values.empty());
    EXPECT_EQ(events[1].eventId, 51813);
    EXPECT_EQ(events[1].values,
              (std::vector<ovot::EventValue>{ovot::EventValue(12), ovot::EventValue("launch"),
                                             ovot::EventValue(0.5)}));
    EXPECT_EQ(events[1].values[1].GetKind(), ovot::EventValue::Kind::Text);

    ovot::TrackingManager::ResetForTests();
    EXPECT_TRUE(ovot::TrackingManager::GetInstance()->GetPendingEvents().empty());
}

TEST_F(TrackingManagerTest, AnEventWithMoreThanFortyValuesIsRefused) {
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    EXPECT_TRUE(tracking->AddEvent(1, std::vector<ovot::EventValue>(40, ovot::EventValue(1))));
    EXPECT_FALSE(tracking->AddEvent(2, std::vector<ovot::EventValue>(41, ovot::EventValue(1))));
    ASSERT_EQ(tracking->GetPendingEvents().size(), 1u);
    EXPECT_EQ(tracking->GetPendingEvents()[0].eventId, 1);
}

TEST_F(TrackingManagerTest, ThreadsAddEventsWithoutLosingAny) {
    ovot::TrackingManager* tracking = ovot::TrackingManager::GetInstance();
    std::thread a([&] {
        for (int i = 0; i < 200; ++i) tracking->AddEvent(1, {ovot::EventValue(i)});
    });
    std::thread b([&] {
        for (int i = 0; i < 200; ++i) tracking->AddEvent(2, {ovot::EventValue(i)});
    });
    a.join();
    b.join();
    const auto events = ovot::TrackingManager::GetInstance()->GetPendingEvents();
    ASSERT_EQ(events.size(), 400u);
    // Each thread's events keep their order.
    int next[3] = {0, 0, 0};
    for (const auto& e : events) {
        ASSERT_EQ(e.values.size(), 1u);
        EXPECT_EQ(e.values[0].GetInteger(), next[e.eventId]++);
    }
}

}  // namespace
