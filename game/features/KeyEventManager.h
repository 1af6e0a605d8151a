#pragma once
// KeyEventManager: this frame's key events (the device's keys: 4 back, 82
// menu), in arrival order. The window stack drains it once per update and
// consumes an event by setting its kind to 0; the game empties it after each
// frame's updates. Main thread only.

#include <cstddef>
#include <vector>

#include "master_libs/Kesto/core/Singleton.h"

namespace game {

struct KeyEvent {
    int key = 0;
    int kind = 0;  // 1 pressed, 2 released, 0 consumed
};

class KeyEventManager : public Singleton<KeyEventManager> {
public:
    static constexpr int kKeyBack = 4;
    static constexpr int kKeyMenu = 82;
    static constexpr int kPressed = 1;
    static constexpr int kReleased = 2;

    KeyEventManager() = default;

    // Appends an event; the platform's key source calls it during a frame.
    void AddEvent(int key, int kind);
    // Empties the events and starts reading from the first again.
    void Clear();
    // The next event from the read position whose kind is not 0 (the caller
    // may consume it through the pointer), moving past it; null at the end.
    // The pointer stays valid until the next AddEvent or Clear.
    KeyEvent* NextEvent();
    std::size_t GetEventCount() const { return m_events.size(); }

private:
    std::vector<KeyEvent> m_events;
    std::size_t m_readPosition = 0;
};

}  // namespace game
