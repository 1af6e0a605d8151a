#include "game/core/framework/EventDispatcher.h"

#include <vector>

namespace game {
namespace common {

bool EventDispatcher::Register(int id, const CallbackInfo& info) {
    std::list<CallbackInfo>& list = m_listeners[id];
    for (const CallbackInfo& entry : list) {
        if (entry.wrapper->Equals(*info.wrapper)) return false;
    }
    list.push_back(info);
    OnListenerRegistered(id, info);
    return true;
}

bool EventDispatcher::Unregister(int id, const CallbackInfo& info) {
    if (!HasListeners(id)) return false;
    if (!RemoveListener(id, info)) return false;
    OnListenerUnregistered(id, info);
    return true;
}

bool EventDispatcher::RemoveListener(int id, const CallbackInfo& info) {
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end()) return false;
    std::list<CallbackInfo>& list = found->second;
    for (auto it = list.begin(); it != list.end(); ++it) {
        if (it->wrapper->Equals(*info.wrapper)) {
            list.erase(it);
            return true;
        }
    }
    return false;
}

void EventDispatcher::Dispatch(EventPtr event) {
    if (!event) return;
    const int id = event->type();
    const auto found = m_listeners.find(id);
    if (found == m_listeners.end() || found->second.empty()) return;
    // The registrations of this moment; each is called only while it is
    // still registered, so a call may add or remove listeners freely. The
    // copies keep each wrapper alive through its own call.
    const std::vector<CallbackInfo> snapshot(found->second.begin(), found->second.end());
    for (const CallbackInfo& info : snapshot) {
        const auto current = m_listeners.find(id);
        if (current == m_listeners.end()) return;
        bool registered = false;
        for (const CallbackInfo& entry : current->second) {
            if (entry.wrapper == info.wrapper) {
                registered = true;
                break;
            }
        }
        if (!registered) continue;
        // A once-listener leaves before its call, so a nested dispatch of the
        // same id cannot call it a second time.
        if (info.once) {
            std::list<CallbackInfo>& list = current->second;
            for (auto it = list.begin(); it != list.end(); ++it) {
                if (it->wrapper == info.wrapper) {
                    list.erase(it);
                    break;
                }
            }
        }
        info.Call(event);
    }
}

}  // namespace common
}  // namespace game
