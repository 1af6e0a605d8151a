/*
 * Turns queued touch events into slot phases that the dispatchers can read step by step. An update
 * takes the records in order, finds each one's slot by touch id and applies it, or sends it back
 * to the queue when that slot has already changed phase in this step. Dispatcher entries point
 * straight into the slot array, so both the reset and the destructor have them dropped.
 */
#include "game/input/TouchManager.h"

#include "game/input/TouchDispatcher.h"

namespace game {

TouchManager::TouchManager() = default;

TouchManager::~TouchManager() {
    TouchDispatcher::ForgetSlots(m_slots.data(), m_slots.data() + kSlotCount);
}

// The start position is filled for a press only, the one phase for which Update reads it.
void TouchManager::Queue(std::int32_t id, std::int32_t phase, float x, float y) {
    Touch record;
    record.id = id;
    record.phase = phase;
    record.pos.Set(x, y);
    if (phase == kTouchPressed) record.startPos.Set(x, y);
    m_queue.push_back(record);
}

void TouchManager::QueueTouchBegin(std::int32_t id, float x, float y) {
    Queue(id, kTouchPressed, x, y);
}
void TouchManager::QueueTouchMove(std::int32_t id, float x, float y) {
    Queue(id, kTouchMoved, x, y);
}
void TouchManager::QueueTouchEnd(std::int32_t id, float x, float y) {
    Queue(id, kTouchReleased, x, y);
}
void TouchManager::QueueTouchCancel(std::int32_t id, float x, float y) {
    Queue(id, kTouchCancelled, x, y);
}

void TouchManager::Update() {
    for (Touch& slot : m_slots) slot.changed = false;
    // Records sent back wait for the next step: only the ones queued now are taken.
    const std::size_t count = m_queue.size();
    for (std::size_t i = 0; i < count; ++i) {
        const Touch record = m_queue.front();
        m_queue.pop_front();
        if (record.phase == kTouchNone) continue;
        Touch* slot = FindSlot(record.id, record.phase == kTouchPressed);
        if (slot == nullptr) continue;
        // A press, move and release of one finger queued together therefore take three steps, one
        // phase each, and the fourth step frees the slot. Later records of that finger are sent
        // back as well, which keeps them in order.
        if (slot->changed) {
            m_queue.push_back(record);
            continue;
        }
        if (record.phase == kTouchPressed) {
            slot->startPos = record.startPos;
            slot->pos = record.startPos;
        } else {
            slot->pos = record.pos;
        }
        // A move on a slot that is already moving is no change, so several moves in one step are
        // all applied and the last position stays.
        slot->changed = record.phase != slot->phase;
        slot->phase = record.phase;
    }
    // Freeing comes last, so a slot released in the previous step still holds its id while the
    // records are applied, and a new press with that id reuses it.
    FreeSlots();
}

void TouchManager::FreeSlots() {
    for (Touch& slot : m_slots) {
        // A release or cancellation applied in this step still has `changed` set, which keeps it
        // readable for the dispatchers until the next update.
        if (slot.id != -1 && !slot.changed &&
            (slot.phase == kTouchReleased || slot.phase == kTouchCancelled)) {
            slot.id = -1;
            slot.phase = kTouchNone;
        }
    }
}

void TouchManager::Reset() {
    for (Touch& slot : m_slots) {
        slot.id = -1;
        slot.phase = kTouchNone;
        slot.changed = false;
    }
    // A finger still down has no slot from here on, so its later moves and its release find none
    // and are dropped until it presses again.
    m_queue.clear();
    TouchDispatcher::ForgetSlots(m_slots.data(), m_slots.data() + kSlotCount);
}

Touch* TouchManager::GetFirstTouch(std::int32_t phaseMask) {
    m_iterIndex = 0;
    m_iterMask = phaseMask;
    return GetNextTouch();
}

// The index moves on before the slot is returned, so the next call resumes behind it. With mask 3
// and phases 1, 4 and 2 in the first three slots, the calls return the first and the third.
Touch* TouchManager::GetNextTouch() {
    while (m_iterIndex < kSlotCount) {
        Touch& slot = m_slots[static_cast<std::size_t>(m_iterIndex++)];
        if (slot.id != -1 && (slot.phase & m_iterMask) != 0) return &slot;
    }
    return nullptr;
}

Touch* TouchManager::FindTouchInRect(const kesto::core::TRect<float>& rect, std::int32_t phaseMask) {
    for (Touch& slot : m_slots) {
        if (slot.id == -1 || (slot.phase & phaseMask) == 0) continue;
        const kesto::core::TVector2D<float>& at = slot.phase == kTouchPressed ? slot.startPos : slot.pos;
        if (at.x >= rect.min.x && at.x <= rect.max.x && at.y >= rect.min.y && at.y <= rect.max.y)
            return &slot;
    }
    return nullptr;
}

Touch* TouchManager::FindSlot(std::int32_t id, bool take) {
    for (Touch& slot : m_slots) {
        // Without the test against -1, a search for that id would match a free slot.
        if (slot.id == id && id != -1) return &slot;
    }
    if (!take) return nullptr;
    for (Touch& slot : m_slots) {
        if (slot.id == -1) {
            slot.id = id;
            return &slot;
        }
    }
    return nullptr;
}

}  // namespace game
