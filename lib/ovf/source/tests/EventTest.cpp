#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "lib/ovf/source/App.h"
#include "lib/ovf/source/Console.h"
#include "lib/ovf/source/EventManager.h"
#include "lib/ovf/source/InputDevice.h"

namespace {

using ovf::CoreEvent;
using ovf::EventManager;

class Recorder : public ovf::EventReceiver {
public:
    explicit Recorder(bool consume) : m_consume(consume) {}
    bool HandleEvent(CoreEvent::Header& event) override {
        seen.push_back(event.type);
        return m_consume;
    }
    std::vector<int> seen;

private:
    bool m_consume;
};

TEST(EventManager, PostCopiesTheRegisteredSizeAndMarksTheRecord) {
    EventManager events;
    ASSERT_TRUE(events.RegisterType(300, "test", 32, 0));
    CoreEvent::DataType record;
    record.header.type = 300;
    for (std::size_t i = 0; i < sizeof(record.body); ++i) record.body[i] = static_cast<unsigned char>(i + 1);
    ASSERT_TRUE(events.PostEvent(record.header));
    EXPECT_EQ(record.header.flags, 0);  // the sender's record is untouched

    CoreEvent::DataType queued;
    ASSERT_TRUE(events.PopEvent(&queued));
    EXPECT_EQ(queued.header.type, 300);
    EXPECT_EQ(queued.header.flags, CoreEvent::kQueued);
    EXPECT_EQ(std::memcmp(queued.body, record.body, 32 - sizeof(CoreEvent::Header)), 0);
    for (std::size_t i = 32 - sizeof(CoreEvent::Header); i < sizeof(queued.body); ++i) {
        ASSERT_EQ(queued.body[i], 0) << i;
    }
    EXPECT_FALSE(events.PopEvent(&queued));
}

TEST(EventManager, TypesMustBeRegisteredWithASizeThatFits) {
    EventManager events;
    CoreEvent::Header unknown;
    unknown.type = 999;
    EXPECT_FALSE(events.PostEvent(unknown));
    EXPECT_EQ(events.GetQueuedCount(), 0u);
    const EventManager::TypeInfo info = events.GetTypeInfo(999);
    EXPECT_EQ(info.name, "");
    EXPECT_EQ(info.size, 0);
    EXPECT_EQ(info.group, 0);
    EXPECT_FALSE(events.RegisterType(998, "huge", 129, 0));
    EXPECT_FALSE(events.RegisterType(998, "tiny", 2, 0));
    EXPECT_TRUE(events.RegisterType(998, "full", 128, 0));
}

TEST(EventManager, ReceiversByOrderGroupAndEnabledState) {
    EventManager events;
    events.RegisterType(401, "group four", 8, 4);
    events.RegisterType(402, "negative group", 8, -1);
    events.RegisterType(403, "group two", 8, 2);
    CoreEvent::Header event;
    event.type = 403;
    EXPECT_FALSE(events.SendEvent(event));  // no receivers

    Recorder fourBits(false), everything(false), first(true), second(true);
    events.AddReceiver(&fourBits, std::vector<bool>{true, true, true, true});
    events.AddReceiver(&everything, {});
    events.AddReceiver(&first, {});
    events.AddReceiver(&second, {});
    for (std::uint16_t type : {401, 402, 403}) {
        event.type = type;
        EXPECT_TRUE(events.SendEvent(event));
    }
    EXPECT_EQ(fourBits.seen, (std::vector<int>{403}));
    EXPECT_EQ(everything.seen, (std::vector<int>{401, 402, 403}));
    EXPECT_EQ(first.seen, (std::vector<int>{401, 402, 403}));
    EXPECT_TRUE(second.seen.empty());  // the first consumer ends the walk

    first.SetEnabled(false);
    EXPECT_TRUE(events.SendEvent(event));
    EXPECT_EQ(second.seen, (std::vector<int>{403}));
    events.RemoveReceiver(&second);
    EXPECT_FALSE(events.SendEvent(event));
    EXPECT_EQ(events.GetReceiverCount(), 3);
}

TEST(EventManager, TheFilterMustAnswerOne) {
    class Closed : public EventManager {
    public:
        int Filter(const CoreEvent::Header&) override { return 2; }
    } events;
    events.RegisterType(500, "x", 8, 0);
    Recorder all(true);
    events.AddReceiver(&all, {});
    CoreEvent::Header event;
    event.type = 500;
    EXPECT_FALSE(events.SendEvent(event));
    EXPECT_TRUE(all.seen.empty());
}

TEST(EventManager, QueueFillsFromManyThreadsWhileItDrains) {
    EventManager events;
    events.RegisterFrameworkTypes();
    std::atomic<bool> producing{true};
    std::vector<std::thread> producers;
    for (int t = 0; t < 3; ++t) {
        producers.emplace_back([&events, t] {
            for (int i = 0; i < 500; ++i) {
                CoreEvent::Accelerometer event;
                event.input.header.type = CoreEvent::kAccelerometer;
                event.x = static_cast<float>(t);
                event.y = static_cast<float>(i);
                events.PostEvent(event.input.header);
            }
        });
    }
    std::vector<int> lastSeen(3, -1);
    int drained = 0;
    bool ordered = true;
    std::thread drainer([&] {
        CoreEvent::DataType record;
        while (producing.load() || events.GetQueuedCount() > 0) {
            while (events.PopEvent(&record)) {
                const auto event = CoreEvent::As<CoreEvent::Accelerometer>(record.header);
                const int t = static_cast<int>(event.x);
                ordered = ordered && static_cast<int>(event.y) > lastSeen[t];
                lastSeen[t] = static_cast<int>(event.y);
                ++drained;
            }
        }
    });
    for (auto& p : producers) p.join();
    producing = false;
    drainer.join();
    EXPECT_EQ(drained, 1500);
    EXPECT_TRUE(ordered);  // each producer's events stay in order
}

TEST(TouchTransform, ScalesAndRotatesIntoPixels) {
    struct Case {
        float x, y;
        int flags, orientation;
        unsigned wantX, wantY;
    };
    const Case cases[] = {
        {10, 20, 1, 4, 40, 2028},      // landscape right on 2048 x 1536 at scale 2
        {10, 20, 1, 2, 2028, 1496},    // upside down
        {10, 20, 1, 8, 1496, 20},      // landscape left
        {10, 20, 1, 1, 20, 40},        // portrait
        {10, 20, 3, 4, 20, 40},        // a view controller rotates: no rotation here
        {10.7f, 20.2f, 0, 4, 10, 20},  // no transform: points as they are
    };
    for (const Case& c : cases) {
        const std::uint32_t packed =
            ovf::TransformTouchPosition(c.x, c.y, c.flags, 2.0f, c.orientation, 2048, 1536);
        EXPECT_EQ(packed & 0xffffu, c.wantX) << c.orientation << " " << c.flags;
        EXPECT_EQ(packed >> 16, c.wantY) << c.orientation << " " << c.flags;
    }
}

TEST(App, PostsTouchesOnlyForSlotsTheDeviceHas) {
    ovf::App app;
    app.SetDisplay(4, 2.0f, 2048, 1536);
    ovf::InputDevice screen(0, 2);
    const int identity = 0;
    EXPECT_TRUE(app.PostTouchEvent(&screen, 1, CoreEvent::kTouchMoved, &identity, 10, 20, 1));
    EXPECT_FALSE(app.PostTouchEvent(&screen, 2, CoreEvent::kTouchMoved, &identity, 10, 20, 1));
    CoreEvent::DataType record;
    ASSERT_TRUE(app.GetEventManager().PopEvent(&record));
    const auto touch = CoreEvent::As<CoreEvent::Touch>(record.header);
    EXPECT_EQ(touch.input.header.type, CoreEvent::kTouchMoved);
    EXPECT_EQ(touch.input.device, &screen);
    EXPECT_EQ(touch.slot, 1);
    EXPECT_EQ(touch.identity, &identity);
    EXPECT_EQ(touch.position, (2028u << 16) | 40u);
    EXPECT_FALSE(app.GetEventManager().PopEvent(&record));
}

TEST(InputDevices, DeviceLookupKeyCodesAndOutOfRangeAccess) {
    ovf::InputManager manager;
    EXPECT_EQ(manager.GetDevice(0), nullptr);
    manager.CreateDevices();
    for (int k : {-1, 0, 5, 99}) EXPECT_EQ(manager.GetDevice(k)->GetIndex(), 0) << k;
    for (int k = 1; k <= 4; ++k) EXPECT_EQ(manager.GetDevice(k)->GetIndex(), k);
    EXPECT_EQ(manager.GetDevice(0)->GetTouches().GetCount(), ovf::InputDeviceBlock::kTouchSlots);

    EXPECT_EQ(ovf::KeyboardDevice::FindKeyCode('a'), 0);
    EXPECT_EQ(ovf::KeyboardDevice::FindKeyCode('A'), 56);
    EXPECT_EQ(ovf::KeyboardDevice::FindKeyCode(8), ovf::KeyboardDevice::kEraseKey);
    EXPECT_EQ(ovf::KeyboardDevice::FindKeyCode(13), ovf::KeyboardDevice::kReturnKey);
    EXPECT_EQ(ovf::KeyboardDevice::FindKeyCode(0x20ac), -1);

    std::string printed;
    ovf::SetConsoleEnabled(true);
    ovf::SetConsoleWriter([](const char* piece, std::size_t length,
                             void* context) { static_cast<std::string*>(context)->append(piece, length); },
                          &printed);
    ovf::InputDevice::ResetForTests();
    ovf::InputArray<ovf::TouchSlot> slots(2);
    slots[1].position = 7;
    EXPECT_EQ(slots[1].position, 7u);
    EXPECT_EQ(slots[2].position, 0u);  // reported, answered with a scratch slot
    slots[2].position = 9;
    EXPECT_EQ(slots[5].position, 0u);
    ovf::SetConsoleWriter(nullptr, nullptr);
    ovf::SetConsoleEnabled(false);
    EXPECT_EQ(printed, "../../include/ovf/input/inputDevice(242): operator[] - idx >= mNum\n");
}

}  // namespace
