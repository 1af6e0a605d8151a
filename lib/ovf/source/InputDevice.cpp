/*
 * Hands out input devices, looks up key codes and turns touch points into packed pixel positions.
 * InputManager owns one block of five devices, which CreateDevices must make before GetDevice
 * gives anything but null. Touch arrays indexed out of range end up in the report function here,
 * which prints once until reset.
 */
#include "lib/ovf/source/InputDevice.h"

#include "lib/ovf/source/Console.h"

namespace ovf {

namespace {
std::atomic<bool> g_indexReported{false};
}  // namespace

void ReportInputIndexOutOfRange() {
    // The exchange tests and sets in one step, so of several threads arriving together only one
    // prints.
    if (g_indexReported.exchange(true)) return;
    Println("%s(%d): %s - %s", "../../include/ovf/input/inputDevice", 242, "operator[]", "idx >= mNum");
}

int KeyboardDevice::FindKeyCode(std::uint32_t character) {
    for (int i = 0; i < kCharCodeCount; ++i) {
        if (kCharCodes[i] == character) return i;
    }
    return -1;
}

void InputDevice::ResetForTests() {
    g_indexReported.store(false);
}

// Only device 0 gets touch slots; the other arrays are empty, so indexing them yields the scratch
// element.
InputDeviceBlock::InputDeviceBlock()
    : accelerometerEnabled(false),
      devices{InputDevice(0, kTouchSlots), InputDevice(1), InputDevice(2), InputDevice(3), InputDevice(4)} {}

InputManager::~InputManager() {
    delete m_block;
}

void InputManager::CreateDevices() {
    if (m_block == nullptr) m_block = new InputDeviceBlock();
}

InputDevice* InputManager::GetDevice(int k) {
    if (m_block == nullptr) return nullptr;
    return &m_block->devices[(k >= 1 && k <= 4) ? k : 0];
}

std::uint32_t TransformTouchPosition(float x, float y, int transformFlags, float scale, int orientation,
                                     int width, int height) {
    int px = static_cast<int>(x);
    int py = static_cast<int>(y);
    if ((transformFlags & 1) != 0) {
        px = static_cast<int>(x * scale);
        py = static_cast<int>(y * scale);
        if ((transformFlags & 2) == 0) {
            // Both scaled values are kept because px is overwritten before py is computed. With
            // width 640, height 960 and a scaled point (20, 40), code 2 gives (620, 920), code 4
            // gives (40, 620) and code 8 gives (920, 20).
            const int ox = px, oy = py;
            switch (orientation) {
                case 2:
                    px = width - ox, py = height - oy;
                    break;
                case 4:
                    px = oy, py = width - ox;
                    break;
                case 8:
                    px = height - oy, py = ox;
                    break;
                default:
                    break;
            }
        }
    }
    // The mask keeps the sign bits of a negative x out of the y half: -1 packs as 0xffff.
    return (static_cast<std::uint32_t>(px) & 0xffffu) | ((static_cast<std::uint32_t>(py) & 0xffffu) << 16);
}

}  // namespace ovf
