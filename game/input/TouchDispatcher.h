#pragma once
// TouchDispatcher: routes the touch slots to receivers. The owner's provider
// chooses who takes a new press; the drags, the release or the cancellation of
// that touch then go to the receiver that took it, wherever the finger is.
// While any dispatcher holds a touch for an exclusive receiver, no dispatcher
// routes new presses.

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class TouchReceiver;
struct Touch;

// One touch held by one receiver; the slot is the touch's identity.
struct ActiveTouchReceiver {
    TouchReceiver* receiver = nullptr;  // not owned
    Touch* touch = nullptr;             // a slot of TouchManager
};

class TouchDispatcher {
public:
    static constexpr std::int32_t kDoubleTapWindowMs = 1000;

    // `provider` (not owned) is asked who takes each new press.
    explicit TouchDispatcher(TouchReceiver* provider);
    // Resets TouchManager (every touch forgotten) and notifies no receiver.
    ~TouchDispatcher();
    TouchDispatcher(const TouchDispatcher&) = delete;
    TouchDispatcher& operator=(const TouchDispatcher&) = delete;

    // Once per update step, after TouchManager::Update: routes new presses,
    // then delivers drags, releases and cancellations to their holders.
    void Update();
    // Sends OnTouchCancel to the chosen kinds of holders, drops their entries
    // and frees their slots, so the finger is ignored until it lifts.
    void CancelAll(bool cancelSharing, bool cancelExclusive);
    // Drops, without callbacks, the entries of receivers given to
    // UnregisterReceiver.
    void PurgeRemoved();
    // Marks `receiver` for the next purge; call before destroying a holder.
    void UnregisterReceiver(TouchReceiver* receiver);

    // True while some dispatcher holds a touch for an exclusive receiver.
    static bool IsExclusiveTouchActive();
    // Drops, without callbacks, every entry of every dispatcher on a slot in
    // [first, last) (the touch manager's reset).
    static void ForgetSlots(const Touch* first, const Touch* last);

    std::size_t GetActiveCount() const { return m_activeReceivers.size(); }
    bool IsDoubleTapOpen() const { return m_doubleTapOpen; }

private:
    using Entries = std::list<std::unique_ptr<ActiveTouchReceiver>>;

    void Route();
    void Deliver();
    bool Holds(const ActiveTouchReceiver* entry) const;
    // This dispatcher's share of the exclusive state follows its entries.
    void RefreshExclusive();

    TouchReceiver* m_provider;
    Entries m_activeReceivers;  // exclusive entries first, then sharing ones
    bool m_doubleTapOpen = false;
    std::int32_t m_doubleTapRemainingMs = 0;
    kesto::core::TVector2D<float> m_firstTapPos;
    std::vector<TouchReceiver*> m_pendingRemoval;
    // Per dispatcher, so that dropping one dispatcher's entry never ends
    // another's exclusive hold.
    bool m_exclusiveActive = false;
};

}  // namespace game
