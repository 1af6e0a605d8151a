#pragma once
// TouchManager: collects the touches the shell reports and applies them, once
// per update step, to ten slots with a phase each. Every phase change lasts at
// least one step, so a tap queued within one step still shows its press.

#include <array>
#include <cstdint>
#include <deque>

#include "game/input/Touch.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace game {

class TouchManager : public Singleton<TouchManager> {
public:
    static constexpr int kSlotCount = 10;

    TouchManager();
    // Dispatchers drop their entries on its slots, which die with it.
    ~TouchManager() override;

    // Queue one event of the shell; nothing reaches the slots before Update.
    void QueueTouchBegin(std::int32_t id, float x, float y);
    void QueueTouchMove(std::int32_t id, float x, float y);
    void QueueTouchEnd(std::int32_t id, float x, float y);
    void QueueTouchCancel(std::int32_t id, float x, float y);

    // Applies the queued events to the slots: an event for a slot already
    // changed in this step waits for the next one; an event that finds no slot
    // (an eleventh finger, a finger whose slot was freed) is dropped.
    void Update();
    // Frees every slot, drops every queued event and drops the dispatcher
    // entries on the slots without callbacks, so a new finger never reaches
    // the receiver of an old one. Positions are kept.
    void Reset();

    // One iteration shared by the manager (not nestable): the in-use slots whose
    // phase has a bit of `phaseMask`, in slot order; null after the last.
    Touch* GetFirstTouch(std::int32_t phaseMask);
    Touch* GetNextTouch();
    // The first in-use slot matching the mask inside the rectangle (edges
    // included), testing the start position of a press and the latest
    // position otherwise; null when none.
    Touch* FindTouchInRect(const kesto::core::TRect<float>& rect, std::int32_t phaseMask);
    // The slot holding `id`; else with `take` the lowest free slot, given the
    // id; else (or when none is free) null.
    Touch* FindSlot(std::int32_t id, bool take);

    Touch* GetSlots() { return m_slots.data(); }
    std::size_t GetQueuedCount() const { return m_queue.size(); }

private:
    void Queue(std::int32_t id, std::int32_t phase, float x, float y);
    void FreeSlots();

    std::array<Touch, kSlotCount> m_slots;
    std::deque<Touch> m_queue;
    std::int32_t m_iterIndex = 0;
    std::int32_t m_iterMask = 0;
};

}  // namespace game
