#pragma once
// The framework's event records: at most 128 bytes, each beginning with a
// 16-bit type and 16-bit flags.

#include <cstdint>
#include <cstring>

namespace ovf {

class InputDevice;

struct CoreEvent {
    enum Type : std::uint16_t {
        kOrientationChanged = 100,
        kApplicationState = 101,
        kSecondDisplay = 102,
        kKeyboard = 204,
        kAccelerometer = 213,
        kTouchBegan = 215,
        kTouchMoved = 216,
        kTouchEnded = 217,  // also cancelled touches
    };
    enum Flags : std::uint16_t { kQueued = 2 };
    enum ApplicationStateCode : std::int32_t {
        kBecameActive = 1,
        kWillResignActive = 2,
        kWillTerminate = 3,
        kEnteredBackground = 4,
        kWillEnterForeground = 5,
        kMemoryWarning = 6,
    };
    enum DisplayPhase : std::uint8_t {
        kConnectRequest = 0,
        kConnected = 1,
        kDisconnecting = 2,
        kDisconnected = 3
    };
    static constexpr int kMaxDisplayModes = 16;
    static constexpr int kRecordSize = 128;

    struct Header {
        std::uint16_t type = 0;
        std::uint16_t flags = 0;
    };

    // A queued record.
    struct alignas(8) DataType {
        Header header;
        unsigned char body[kRecordSize - sizeof(Header)] = {};
    };

    struct InputHeader {
        Header header;
        InputDevice* device = nullptr;
        std::uint64_t timeStamp = 0;  // milliseconds of the framework clock
    };

    struct Orientation {
        Header header;
        std::int32_t orientation = -1;  // -1 unknown, 0 portrait ... 5 face down
    };

    struct ApplicationState {
        Header header;
        std::int32_t state = 0;
    };

    struct DisplayMode {
        std::uint16_t width = 0;
        std::uint16_t height = 0;
    };

    struct SecondDisplay {
        Header header;
        DisplayMode modes[kMaxDisplayModes];
        std::uint8_t selectedMode = 0;
        std::uint8_t screenIndex = 1;
        std::uint8_t modeCount = 0;
        std::uint8_t phase = 0;
    };

    struct Keyboard {
        InputHeader input;
        std::int32_t character = 0;  // a UTF-16 code unit, 0 when only a key is carried
        std::int32_t keyCode = -1;
        std::int32_t zero[2] = {0, 0};
    };

    struct Accelerometer {
        InputHeader input;
        std::int32_t zero = 0;
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
    };

    struct Touch {
        InputHeader input;
        std::int32_t slot = 0;
        const void* identity = nullptr;  // the platform's touch object, stable from began to ended
        std::uint32_t position = 0;      // x in the low, y in the high 16 bits, in pixels
    };

    // A copy of the event record `header` starts, read as T.
    template <class T>
    static T As(const Header& header) {
        static_assert(sizeof(T) <= kRecordSize);
        T event;
        std::memcpy(static_cast<void*>(&event), &header, sizeof(T));
        return event;
    }
};

static_assert(sizeof(CoreEvent::DataType) == CoreEvent::kRecordSize);
static_assert(sizeof(CoreEvent::SecondDisplay) <= CoreEvent::kRecordSize);
static_assert(sizeof(CoreEvent::Touch) <= CoreEvent::kRecordSize);

}  // namespace ovf
