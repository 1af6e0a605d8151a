#pragma once
// game::common::EventDispatcher: the game event bus. Listeners register a
// callback for an event id; Dispatch calls the callbacks of the event's id at
// once, in registration order, and drops once-listeners after their call.
// Listeners may register and remove listeners (themselves included) from
// inside a call: a dispatch delivers to the listeners registered when it
// began that are still registered when their turn comes.

#include <boost/function.hpp>
#include <boost/shared_ptr.hpp>
#include <list>
#include <map>

namespace game {
namespace common {

class Event {
public:
    virtual ~Event() = default;
    virtual int type() const = 0;
};

template <int N>
class GameEvent : public Event {
public:
    int type() const override { return N; }
};

class EventDispatcher {
public:
    using EventPtr = boost::shared_ptr<Event>;
    using Function = boost::function<void(EventPtr)>;

    class ICallbackWrapper {
    public:
        virtual ~ICallbackWrapper() = default;
        virtual void Call(EventPtr event) = 0;
        // Same listener object (the functions are not compared).
        virtual bool Equals(const ICallbackWrapper& other) const = 0;
        virtual const void* GetListener() const = 0;
    };

    template <class T, class F = Function>
    class MemberCallbackWrapper : public ICallbackWrapper {
    public:
        MemberCallbackWrapper(T* listener, F function) : m_listener(listener), m_function(function) {}
        void Call(EventPtr event) override {
            if (m_function) m_function(event);
        }
        bool Equals(const ICallbackWrapper& other) const override {
            return other.GetListener() == GetListener();
        }
        const void* GetListener() const override { return m_listener; }

    private:
        T* m_listener;
        F m_function;
    };

    struct CallbackInfo {
        template <class T>
        CallbackInfo(T* listener, Function function, bool isOnce)
            : wrapper(new MemberCallbackWrapper<T>(listener, function)), once(isOnce) {}
        void Call(EventPtr event) const { wrapper->Call(event); }

        // Shared by the copies of one registration: its identity.
        boost::shared_ptr<ICallbackWrapper> wrapper;
        bool once;
    };

    EventDispatcher() = default;
    EventDispatcher(const EventDispatcher&) = delete;
    EventDispatcher& operator=(const EventDispatcher&) = delete;
    // Releases every registration without calling OnListenerUnregistered.
    virtual ~EventDispatcher() = default;

    // False, and nothing changes, when `listener` is already registered for `id`.
    template <class T>
    bool RegisterEventCallback(int id, T* listener, Function function, bool once) {
        return Register(id, CallbackInfo(listener, function, once));
    }
    // False when `listener` has no registration for `id`.
    template <class T>
    bool UnregisterEventCallback(int id, T* listener) {
        return Unregister(id, CallbackInfo(listener, Function(), false));
    }
    // Removes the listener's registrations of every id, in ascending id order;
    // true when at least one was removed.
    template <class T>
    bool UnregisterListener(T* listener) {
        const CallbackInfo probe(listener, Function(), false);
        bool removed = false;
        for (auto& entry : m_listeners) removed = Unregister(entry.first, probe) || removed;
        return removed;
    }

    void Dispatch(EventPtr event);
    // The map holds an entry for `id` (also after its last listener left).
    bool HasListeners(int id) const { return m_listeners.count(id) != 0; }
    // Erases the first listener of `id` whose wrapper Equals `info`'s.
    bool RemoveListener(int id, const CallbackInfo& info);

protected:
    virtual void OnListenerRegistered(int /*id*/, const CallbackInfo& /*info*/) {}
    virtual void OnListenerUnregistered(int /*id*/, const CallbackInfo& /*info*/) {}

private:
    bool Register(int id, const CallbackInfo& info);
    bool Unregister(int id, const CallbackInfo& info);

    std::map<int, std::list<CallbackInfo>> m_listeners;
};

}  // namespace common
}  // namespace game
