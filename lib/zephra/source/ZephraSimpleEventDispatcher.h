#pragma once
// Listener lists per integer event id, the base of the online objects that
// announce events (the user profile's event 5 after every refresh). A
// listener is a plain function with a user-data pointer; the same pair is
// registered once. A dispatch calls a snapshot of the event's list, so a
// listener registered meanwhile is called from the next dispatch on, and
// every listener gets its own copy of the payload. Nothing is locked:
// registration and dispatch belong to one thread at a time. There is no
// removal.

#include <map>
#include <vector>

namespace zephra {

template <class T>
class ZephraSimpleEventDispatcher {
public:
    // Called with its user data, the dispatched flag and a copy of the
    // payload; what it returns is not used.
    using Listener = bool (*)(void* userData, bool flag, T payload);

    struct SCallback {
        Listener listener = nullptr;
        void* userData = nullptr;  // not owned
        bool active = true;
    };

    ZephraSimpleEventDispatcher() = default;
    ZephraSimpleEventDispatcher(const ZephraSimpleEventDispatcher&) = delete;
    ZephraSimpleEventDispatcher& operator=(const ZephraSimpleEventDispatcher&) = delete;

    void RegisterEventListener(int eventId, Listener listener, void* userData) {
        std::vector<SCallback>& list = m_listeners[eventId];
        for (const SCallback& entry : list)
            if (entry.listener == listener && entry.userData == userData) return;
        list.push_back({listener, userData, true});
    }

    virtual void Dispatch(int eventId, bool flag, T payload) {
        // A copy: listeners may register more while this runs.
        const std::vector<SCallback> snapshot = m_listeners[eventId];
        for (const SCallback& entry : snapshot)
            if (entry.active && entry.listener != nullptr) entry.listener(entry.userData, flag, payload);
    }

    // The event's entries, in registration order (empty when none).
    std::vector<SCallback> GetListeners(int eventId) const {
        const auto found = m_listeners.find(eventId);
        return found != m_listeners.end() ? found->second : std::vector<SCallback>();
    }
    bool HasListenerList(int eventId) const { return m_listeners.count(eventId) != 0; }

protected:
    // Never deleted through the base.
    ~ZephraSimpleEventDispatcher() = default;

private:
    std::map<int, std::vector<SCallback>> m_listeners;
};

}  // namespace zephra
