/*
 * Turns the touch manager's slots into receiver callbacks. A press whose phase has just changed is
 * offered to the provider, and the receiver it names is stored with a pointer to the slot; from
 * then on delivery reads that slot's phase each step and calls drag, release or cancel until the
 * entry is dropped. The dispatchers are kept in one process-wide list, through which an exclusive
 * touch of one holds back the presses of the others and the touch manager withdraws its slots from
 * all of them. Routing relies on the manager's changed flags, so the manager's update has to come
 * first.
 */
#include "game/input/TouchDispatcher.h"

#include <algorithm>

#include "game/input/Touch.h"
#include "game/input/TouchManager.h"
#include "game/input/TouchReceiver.h"
#include "master_libs/Kesto/Application.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

// Every live dispatcher, for the shared exclusive state and the manager's reset.
// Never destroyed: a dispatcher that a process-wide object (the window stack)
// holds unregisters at exit, after the statics made before it are gone.
std::vector<TouchDispatcher*>& Dispatchers() {
    static auto* dispatchers = new std::vector<TouchDispatcher*>();
    return *dispatchers;
}

// The update step the game set before this step; 0 without an application.
std::int32_t StepMillis() {
    const kesto::Application* application = kesto::System::GetApplication();
    // With 0 the double-tap countdown stands still.
    return application != nullptr ? static_cast<std::int32_t>(application->GetFrameTime().millis) : 0;
}

// Clearing the phase and `changed` also makes Route skip a collected press whose slot is freed
// while it walks its list. The positions stay as they were.
void FreeSlot(Touch& touch) {
    touch.id = -1;
    touch.phase = kTouchNone;
    touch.changed = false;
}

}  // namespace

TouchDispatcher::TouchDispatcher(TouchReceiver* provider) : m_provider(provider) {
    Dispatchers().push_back(this);
}

TouchDispatcher::~TouchDispatcher() {
    std::vector<TouchDispatcher*>& all = Dispatchers();
    // Leaving the list before the reset keeps ForgetSlots from visiting this half-destroyed
    // dispatcher; its own entries go with its members afterwards.
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
    if (TouchManager* manager = TouchManager::GetInstance()) manager->Reset();
}

bool TouchDispatcher::IsExclusiveTouchActive() {
    for (const TouchDispatcher* dispatcher : Dispatchers()) {
        if (dispatcher->m_exclusiveActive) return true;
    }
    return false;
}

void TouchDispatcher::ForgetSlots(const Touch* first, const Touch* last) {
    for (TouchDispatcher* dispatcher : Dispatchers()) {
        Entries& entries = dispatcher->m_activeReceivers;
        const std::size_t before = entries.size();
        entries.remove_if([&](const std::unique_ptr<ActiveTouchReceiver>& entry) {
            return entry->touch >= first && entry->touch < last;
        });
        // The flag is recomputed rather than cleared, because an exclusive entry on a slot outside
        // the range may remain.
        if (entries.size() != before) dispatcher->RefreshExclusive();
    }
}

void TouchDispatcher::RefreshExclusive() {
    m_exclusiveActive = std::any_of(
        m_activeReceivers.begin(), m_activeReceivers.end(),
        [](const std::unique_ptr<ActiveTouchReceiver>& entry) { return !entry->receiver->SharesTouches(); });
}

// Compares addresses without reading through `entry`, which may already have been deleted by a
// callback.
bool TouchDispatcher::Holds(const ActiveTouchReceiver* entry) const {
    return std::any_of(m_activeReceivers.begin(), m_activeReceivers.end(),
                       [&](const std::unique_ptr<ActiveTouchReceiver>& held) { return held.get() == entry; });
}

// The countdown runs before routing, so a window opened in this step starts with its full time.
// The purge between routing and delivery keeps delivery from calling receivers unregistered by
// then; the last one drops those unregistered by the callbacks of the delivery itself.
void TouchDispatcher::Update() {
    if (m_doubleTapOpen) {
        m_doubleTapRemainingMs -= StepMillis();
        if (m_doubleTapRemainingMs <= 0) m_doubleTapOpen = false;
    }
    Route();
    PurgeRemoved();
    Deliver();
    PurgeRemoved();
}

void TouchDispatcher::Route() {
    TouchManager* manager = TouchManager::GetInstance();
    if (manager == nullptr || m_provider == nullptr) return;
    // The walk is collected first: receivers may use the manager's iteration.
    std::vector<Touch*> presses;
    for (Touch* touch = manager->GetFirstTouch(kTouchPressed); touch != nullptr;
         touch = manager->GetNextTouch()) {
        presses.push_back(touch);
    }
    for (Touch* touch : presses) {
        // A press from an earlier step is no longer new; a finger resting
        // still must not keep the others from being routed.
        if (!touch->changed || touch->phase != kTouchPressed) continue;
        // The first tap only opens the window and then goes on as an ordinary press. With steps of
        // 16 ms, 8 ms are left after 62 further steps and the 63rd closes it. Later taps inside
        // the window do not restart it and are compared with the same first position.
        if (!m_doubleTapOpen) {
            m_doubleTapOpen = true;
            m_firstTapPos = touch->startPos;
            m_doubleTapRemainingMs = kDoubleTapWindowMs;
        } else if (m_activeReceivers.empty() &&
                   m_provider->OnTouchDoubleClick(touch->id, touch->startPos, m_firstTapPos)) {
            // The second tap was consumed: it is not a press as well.
            continue;
        }
        if (IsExclusiveTouchActive()) return;
        TouchReceiver* receiver = m_provider->OnTouchPress(touch->id, touch->startPos);
        if (receiver == nullptr) return;
        auto entry = std::make_unique<ActiveTouchReceiver>();
        entry->receiver = receiver;
        entry->touch = touch;
        if (IsExclusiveTouchActive()) {
            // Some dispatcher took an exclusive touch while the provider answered.
            if (receiver->SharesTouches()) {
                // The receiver has accepted the press but gets no entry, so this is the one
                // callback that tells it the touch is over.
                receiver->OnTouchCancel(touch->id);
                continue;
            }
            CancelAll(true, false);
            return;
        }
        if (receiver->SharesTouches()) {
            m_activeReceivers.push_back(std::move(entry));
            continue;
        }
        // An exclusive touch ends the sharing ones of this dispatcher: with two fingers held for
        // pinching, a third press taken by an exclusive receiver cancels both and leaves a single
        // entry.
        CancelAll(true, false);
        m_activeReceivers.push_front(std::move(entry));
        m_exclusiveActive = true;
        return;
    }
}

void TouchDispatcher::Deliver() {
    // Receivers may cancel or purge from their callbacks, so the walk goes over
    // a copy and skips entries that are gone by the time they come up.
    std::vector<ActiveTouchReceiver*> walk;
    for (const std::unique_ptr<ActiveTouchReceiver>& entry : m_activeReceivers) walk.push_back(entry.get());
    for (ActiveTouchReceiver* entry : walk) {
        if (!Holds(entry)) continue;
        TouchReceiver* receiver = entry->receiver;
        const Touch& touch = *entry->touch;
        const bool exclusive = !receiver->SharesTouches();
        if (touch.phase == kTouchCancelled || touch.phase == kTouchReleased) {
            // Copied before the callback, which may free or reset the slot that `touch` refers to.
            const int id = touch.id;
            const kesto::core::TVector2D<float> pos = touch.pos;
            const bool cancelled = touch.phase == kTouchCancelled;
            // The entry goes before the callback, so a CancelAll called from there cannot report
            // the same touch a second time. This deletes `entry`; `receiver` and `touch` do not
            // point into it.
            m_activeReceivers.remove_if(
                [&](const std::unique_ptr<ActiveTouchReceiver>& held) { return held.get() == entry; });
            if (exclusive) m_exclusiveActive = false;
            if (cancelled) {
                // A cancelled touch does not count as a first tap; the next press opens a new
                // window.
                m_doubleTapOpen = false;
                receiver->OnTouchCancel(id);
            } else {
                receiver->OnTouchRelease(id, pos);
            }
            if (exclusive) return;
        } else if (touch.phase == kTouchMoved) {
            // The phase stays at moved while the finger rests after a move, so the drag is
            // repeated each step with an unchanged position.
            receiver->OnTouchDrag(touch.id, touch.pos);
        }
    }
}

void TouchDispatcher::CancelAll(bool cancelSharing, bool cancelExclusive) {
    if (cancelExclusive) m_exclusiveActive = false;
    Entries cancelled;
    for (auto it = m_activeReceivers.begin(); it != m_activeReceivers.end();) {
        const bool shares = (*it)->receiver->SharesTouches();
        // Taken before the splice, which moves `it` into the other list, where stepping on would
        // no longer walk the active entries.
        auto next = std::next(it);
        if ((shares && cancelSharing) || (!shares && cancelExclusive)) {
            cancelled.splice(cancelled.end(), m_activeReceivers, it);
        }
        it = next;
    }
    // The callbacks run after the chosen entries have left the active list, so a receiver may call
    // back into this dispatcher without disturbing the loop. The id is read first because freeing
    // the slot sets it to -1.
    for (const std::unique_ptr<ActiveTouchReceiver>& entry : cancelled) {
        const int id = entry->touch->id;
        FreeSlot(*entry->touch);
        entry->receiver->OnTouchCancel(id);
    }
}

void TouchDispatcher::PurgeRemoved() {
    if (!m_pendingRemoval.empty()) {
        const std::size_t before = m_activeReceivers.size();
        // One mark drops every entry of its receiver, so a sharing receiver that holds two fingers
        // loses both.
        m_activeReceivers.remove_if([&](const std::unique_ptr<ActiveTouchReceiver>& entry) {
            return std::find(m_pendingRemoval.begin(), m_pendingRemoval.end(), entry->receiver) !=
                   m_pendingRemoval.end();
        });
        if (m_activeReceivers.size() != before) m_exclusiveActive = false;
    }
    // Marks that matched nothing are dropped too; otherwise they would remove a touch the receiver
    // takes later.
    m_pendingRemoval.clear();
}

// Only marks, leaving the entries in place, so it can be called from a callback during the
// delivery walk. Marking a receiver twice does no harm.
void TouchDispatcher::UnregisterReceiver(TouchReceiver* receiver) {
    m_pendingRemoval.push_back(receiver);
}

}  // namespace game
