#pragma once
// Delivers the framework's events: sent at once to the registered receivers,
// or posted into a queue that the application drains on its update.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <list>
#include <map>
#include <string>
#include <vector>

#include "lib/ovf/source/CoreEvent.h"
#include "lib/ovf/source/SpinLock.h"

namespace ovf {

class EventReceiver {
public:
    EventReceiver() : m_enabled(true) {}
    virtual ~EventReceiver() = default;
    // True when the receiver consumed the event (the record may be changed).
    virtual bool HandleEvent(CoreEvent::Header& event) = 0;
    void SetEnabled(bool enabled) { m_enabled.store(enabled); }
    bool IsEnabled() const { return m_enabled.load(); }

private:
    std::atomic<bool> m_enabled;
};

class EventManager {
public:
    struct TypeInfo {
        std::string name;
        int reserved = 0;
        int size = 0;  // bytes of the record copied when posted
        int group = 0;
    };

    EventManager();
    virtual ~EventManager();
    EventManager(const EventManager&) = delete;
    EventManager& operator=(const EventManager&) = delete;

    // An event is sent to receivers only when this answers 1; the base lets every event through.
    virtual int Filter(const CoreEvent::Header& event);

    // Copies the type's registered size of the record into the queue, with
    // the queued flag set. False for a type that was not registered.
    bool PostEvent(const CoreEvent::Header& event);
    // Asks the enabled receivers whose group mask accepts the type's group, in
    // order; true when one consumed it. Runs on the caller's thread.
    bool SendEvent(CoreEvent::Header& event);
    // The type's entry; a missing type gets an empty entry.
    TypeInfo GetTypeInfo(std::uint16_t type);

    // Registers a type; false when the size does not fit a record.
    bool RegisterType(std::uint16_t type, const char* name, int size, int group);
    // The framework's own types (orientation, application state, second display: group 0; input: group 1).
    void RegisterFrameworkTypes();

    // An empty mask accepts every group; otherwise bit `group` must be set.
    // Change receivers only on the thread that sends.
    void AddReceiver(EventReceiver* receiver, const std::vector<bool>& groupMask);
    void RemoveReceiver(EventReceiver* receiver);
    int GetReceiverCount() const { return m_receiverCount; }

    // Takes the oldest queued record; false when the queue is empty.
    bool PopEvent(CoreEvent::DataType* event);
    std::size_t GetQueuedCount();

private:
    struct Receiver {
        EventReceiver* receiver;
        std::intptr_t reserved[2];
        std::vector<bool> groupMask;
    };

    std::deque<CoreEvent::DataType> m_queue;
    std::map<std::uint16_t, TypeInfo> m_types;
    std::list<Receiver> m_receivers;
    std::atomic<std::uint32_t> m_lockWord;
    SpinLock m_lock;  // guards the queue and the type table
    int m_receiverCount;
};

}  // namespace ovf
