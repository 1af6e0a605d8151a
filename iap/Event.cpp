/*
 * Creates events by type name and manages their ownership: an EventHandle holds at most one event,
 * copying it clones that event, and moving or swapping passes the pointer on.
 */
#include "iap/Event.h"

#include <cstring>
#include <utility>

namespace iap {

// The caller owns the new event, whose fields are still at their defaults. A null or unknown type
// gives null.
Event* Event::Create(const char* type) {
    if (type == nullptr) return nullptr;
    if (std::strcmp(type, ResultEvent::kType) == 0) return new ResultEvent();
    if (std::strcmp(type, CommandEvent::kType) == 0) return new CommandEvent();
    if (std::strcmp(type, CommandResultEvent::kType) == 0) return new CommandResultEvent();
    return nullptr;
}

ResultEvent* ResultEvent::Make(std::uint32_t requestId, std::uint32_t requesterId,
                               const std::string& serviceName, const std::string& result,
                               const std::string& data) {
    auto* event = new ResultEvent();
    if (event == nullptr) return nullptr;
    event->m_requestId = requestId;
    event->m_requesterId = requesterId;
    event->m_serviceName = serviceName;
    event->m_result = result;
    event->m_data = data;
    return event;
}

// Being virtual, Clone lets a handle copy the full event through an Event pointer without knowing
// its kind.
Event* ResultEvent::Clone() const {
    return new ResultEvent(*this);
}

Event* CommandEvent::Clone() const {
    return new CommandEvent(*this);
}

Event* CommandResultEvent::Clone() const {
    return new CommandResultEvent(*this);
}

EventHandle::EventHandle(const EventHandle& other)
    : m_event(other.m_event != nullptr ? other.m_event->Clone() : nullptr) {}

EventHandle& EventHandle::operator=(const EventHandle& other) {
    // Without this test, Reset would delete the very event that is to be cloned.
    if (this == &other) return *this;
    Reset();
    if (other.m_event != nullptr) m_event = other.m_event->Clone();
    return *this;
}

EventHandle& EventHandle::operator=(EventHandle&& other) noexcept {
    if (this != &other) {
        // Emptying this handle first means the swap leaves `other` empty instead of holding the
        // old event.
        Reset();
        std::swap(m_event, other.m_event);
    }
    return *this;
}

void EventHandle::Reset() {
    delete m_event;
    // Cleared so that a second Reset deletes null, which does nothing.
    m_event = nullptr;
}

void EventHandle::Swap(EventHandle& other) noexcept {
    std::swap(m_event, other.m_event);
}

}  // namespace iap
