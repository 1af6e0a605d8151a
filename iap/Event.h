#pragma once
// The controller's events: a service's "result" of one request, a "command"
// a service asks to run, and a command's final "command_result". Each is
// owned by one EventHandle at a time and handed on by swapping or cloning.

#include <cstdint>
#include <cstring>
#include <string>

#include "iap/HookAllocated.h"

namespace iap {

class Event : public HookAllocated {
public:
    virtual ~Event() = default;
    // A new event of the same kind with every field copied; null without memory.
    virtual Event* Clone() const = 0;
    virtual const char* GetType() const = 0;

    // A new, empty event of the type "result", "command" or "command_result"
    // (compared exactly); null for another or a null text.
    static Event* Create(const char* type);
};

class ResultEvent : public Event {
public:
    static constexpr const char* kType = "result";
    // A service's event for one finished request; null without memory.
    static ResultEvent* Make(std::uint32_t requestId, std::uint32_t requesterId,
                             const std::string& serviceName, const std::string& result,
                             const std::string& data);
    Event* Clone() const override;
    const char* GetType() const override { return kType; }

    std::uint32_t m_requestId = 0;
    std::uint32_t m_requesterId = 0;  // the command that ran the request
    std::string m_result;             // an iap::Result as JSON text
    std::string m_data;               // handed to the next action
    std::string m_serviceName;
};

class CommandEvent : public Event {
public:
    static constexpr const char* kType = "command";
    Event* Clone() const override;
    const char* GetType() const override { return kType; }

    std::string m_ruleSetName;
    std::string m_ruleName;
    std::string m_data;
    std::string m_receiverName;
};

class CommandResultEvent : public Event {
public:
    static constexpr const char* kType = "command_result";
    Event* Clone() const override;
    const char* GetType() const override { return kType; }

    std::uint32_t m_commandId = 0;
    std::string m_receiverName;
    std::string m_result;  // an iap::Result as JSON text
    std::string m_data;
};

// Owns at most one event; copies clone it.
class EventHandle {
public:
    EventHandle() = default;
    explicit EventHandle(Event* event) : m_event(event) {}
    EventHandle(const EventHandle& other);
    EventHandle(EventHandle&& other) noexcept : m_event(other.m_event) { other.m_event = nullptr; }
    EventHandle& operator=(const EventHandle& other);
    EventHandle& operator=(EventHandle&& other) noexcept;
    ~EventHandle() { Reset(); }

    // Destroys the held event.
    void Reset();
    Event* Get() const { return m_event; }
    // Null when empty.
    const char* GetType() const { return m_event != nullptr ? m_event->GetType() : nullptr; }
    void Swap(EventHandle& other) noexcept;
    bool IsValid() const { return m_event != nullptr; }
    // The held event as T when its type is T's, else null.
    template <class T>
    T* As() const {
        return m_event != nullptr && std::string(m_event->GetType()) == T::kType ? static_cast<T*>(m_event)
                                                                                 : nullptr;
    }

private:
    Event* m_event = nullptr;
};

}  // namespace iap
