#pragma once
// Input devices: the touch screen (device 0, which also carries the
// accelerometer), four further devices, and the keyboard with its table of
// character codes.

#include <atomic>
#include <cstdint>
#include <vector>

namespace ovf {

// Reports (once per process) an index at or above the count.
void ReportInputIndexOutOfRange();

// An array whose out-of-range access is reported and answered with a scratch element.
template <class T>
class InputArray {
public:
    explicit InputArray(int count = 0)
        : m_items(static_cast<std::size_t>(count > 0 ? count : 0)), m_scratch() {}

    int GetCount() const { return static_cast<int>(m_items.size()); }
    T& operator[](int index) {
        if (index < 0 || index >= GetCount()) {
            ReportInputIndexOutOfRange();
            m_scratch = T();
            return m_scratch;
        }
        return m_items[static_cast<std::size_t>(index)];
    }

private:
    std::vector<T> m_items;
    T m_scratch;
};

struct TouchSlot {
    const void* identity = nullptr;
    std::uint32_t position = 0;
};

class InputDevice {
public:
    explicit InputDevice(int index = 0, int touchSlots = 0) : m_index(index), m_touches(touchSlots) {}
    virtual ~InputDevice() = default;

    // Lets the next out-of-range access report again.
    static void ResetForTests();

    int GetIndex() const { return m_index; }
    InputArray<TouchSlot>& GetTouches() { return m_touches; }

private:
    int m_index;
    InputArray<TouchSlot> m_touches;
};

class KeyboardDevice : public InputDevice {
public:
    static constexpr int kCharCodeCount = 103;
    static constexpr int kEraseKey = 54;  // sent before a field's whole text is sent again
    static constexpr int kReturnKey = 55;
    // Letters and digits first, then punctuation; 54 erases (backspace) and 55 is return.
    static constexpr std::uint16_t kCharCodes[kCharCodeCount] = {
        'a', 'b', 'c', 'd', 'e', 'f',  'g', 'h', 'i', 'j', 'k',  'l',  'm',  'n', 'o', 'p', 'q', 'r',
        's', 't', 'u', 'v', 'w', 'x',  'y', 'z', '0', '1', '2',  '3',  '4',  '5', '6', '7', '8', '9',
        ' ', '.', ',', '!', '?', '\'', '"', '-', '_', '+', '=',  '/',  '\\', ':', ';', '(', ')', '@',
        8,   13,  'A', 'B', 'C', 'D',  'E', 'F', 'G', 'H', 'I',  'J',  'K',  'L', 'M', 'N', 'O', 'P',
        'Q', 'R', 'S', 'T', 'U', 'V',  'W', 'X', 'Y', 'Z', '#',  '$',  '%',  '&', '*', '<', '>', '[',
        ']', '{', '}', '^', '`', '|',  '~', 9,   27,  127, 0xe0, 0xe8, 0xe9,
    };

    KeyboardDevice() : InputDevice(5, 0) {}
    // Index of the first table entry equal to `character`; -1 when it has none.
    static int FindKeyCode(std::uint32_t character);
};

static_assert(KeyboardDevice::kCharCodes[KeyboardDevice::kEraseKey] == 8);
static_assert(KeyboardDevice::kCharCodes[KeyboardDevice::kReturnKey] == 13);
static_assert(KeyboardDevice::kCharCodes[KeyboardDevice::kCharCodeCount - 1] != 0);

// Device 0 (touch screen and accelerometer) and devices 1 to 4.
struct InputDeviceBlock {
    static constexpr int kTouchSlots = 10;

    InputDeviceBlock();
    std::atomic<bool> accelerometerEnabled;
    InputDevice devices[5];
};

class InputManager {
public:
    InputManager() : m_block(nullptr) {}
    ~InputManager();
    InputManager(const InputManager&) = delete;
    InputManager& operator=(const InputManager&) = delete;

    void CreateDevices();
    // Null until the devices are created.
    InputDeviceBlock* GetDevices() { return m_block; }
    // Device k for k in 1 to 4, device 0 for any other k; null without devices.
    InputDevice* GetDevice(int k);

private:
    InputDeviceBlock* m_block;
};

// Pixel position of a touch at (x, y) points, packed x low and y high.
// Flag bit 0 applies the transform (else the points are packed as they are);
// bit 1 says a view controller rotates the view, so no rotation is applied.
// Orientation codes: 1 portrait, 2 upside down, 4 landscape right, 8 landscape left.
std::uint32_t TransformTouchPosition(float x, float y, int transformFlags, float scale, int orientation,
                                     int width, int height);

}  // namespace ovf
