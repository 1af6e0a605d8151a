/*
 * Keeps events in a vector and hands them out through a read position that Clear resets together
 * with the list.
 */
#include "game/features/KeyEventManager.h"

namespace game {

void KeyEventManager::AddEvent(int key, int kind) {
    m_events.push_back(KeyEvent{key, kind});
}

void KeyEventManager::Clear() {
    m_events.clear();
    m_readPosition = 0;
}

KeyEvent* KeyEventManager::NextEvent() {
    while (m_readPosition < m_events.size()) {
        // Advancing before the test means no event is returned twice.
        KeyEvent& event = m_events[m_readPosition++];
        if (event.kind != 0) return &event;
    }
    return nullptr;
}

}  // namespace game
