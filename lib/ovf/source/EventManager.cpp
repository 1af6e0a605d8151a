#include "lib/ovf/source/EventManager.h"

namespace ovf {

EventManager::EventManager()
    : m_queue(), m_types(), m_receivers(), m_lockWord(0), m_lock(&m_lockWord), m_receiverCount(0) {}

EventManager::~EventManager() = default;

int EventManager::Filter(const CoreEvent::Header&) {
    return 1;
}

bool EventManager::PostEvent(const CoreEvent::Header& event) {
    m_lock.Lock();
    const auto type = m_types.find(event.type);
    const int size = type != m_types.end() ? type->second.size : 0;
    const bool known = size >= static_cast<int>(sizeof(CoreEvent::Header));
    if (known) {
        CoreEvent::DataType copy;
        std::memcpy(static_cast<void*>(&copy), &event, static_cast<std::size_t>(size));
        copy.header.flags = static_cast<std::uint16_t>(copy.header.flags | CoreEvent::kQueued);
        m_queue.push_back(copy);
    }
    m_lock.Unlock();
    return known;
}

bool EventManager::SendEvent(CoreEvent::Header& event) {
    if (Filter(event) != 1 || m_receivers.empty()) return false;
    const int group = GetTypeInfo(event.type).group;
    for (Receiver& entry : m_receivers) {
        if (!entry.receiver->IsEnabled()) continue;
        const std::vector<bool>& mask = entry.groupMask;
        const bool accepted =
            mask.empty() || (group >= 0 && static_cast<std::size_t>(group) < mask.size() && mask[group]);
        if (accepted && entry.receiver->HandleEvent(event)) return true;
    }
    return false;
}

EventManager::TypeInfo EventManager::GetTypeInfo(std::uint16_t type) {
    m_lock.Lock();
    const TypeInfo info = m_types[type];
    m_lock.Unlock();
    return info;
}

bool EventManager::RegisterType(std::uint16_t type, const char* name, int size, int group) {
    if (size < static_cast<int>(sizeof(CoreEvent::Header)) || size > CoreEvent::kRecordSize) return false;
    m_lock.Lock();
    TypeInfo& info = m_types[type];
    info.name = name != nullptr ? name : "";
    info.size = size;
    info.group = group;
    m_lock.Unlock();
    return true;
}

void EventManager::RegisterFrameworkTypes() {
    RegisterType(CoreEvent::kOrientationChanged, "orientation", sizeof(CoreEvent::Orientation), 0);
    RegisterType(CoreEvent::kApplicationState, "application state", sizeof(CoreEvent::ApplicationState), 0);
    RegisterType(CoreEvent::kSecondDisplay, "second display", sizeof(CoreEvent::SecondDisplay), 0);
    RegisterType(CoreEvent::kKeyboard, "keyboard", sizeof(CoreEvent::Keyboard), 1);
    RegisterType(CoreEvent::kAccelerometer, "accelerometer", sizeof(CoreEvent::Accelerometer), 1);
    RegisterType(CoreEvent::kTouchBegan, "touch began", sizeof(CoreEvent::Touch), 1);
    RegisterType(CoreEvent::kTouchMoved, "touch moved", sizeof(CoreEvent::Touch), 1);
    RegisterType(CoreEvent::kTouchEnded, "touch ended", sizeof(CoreEvent::Touch), 1);
}

void EventManager::AddReceiver(EventReceiver* receiver, const std::vector<bool>& groupMask) {
    m_receivers.push_back(Receiver{receiver, {0, 0}, groupMask});
    ++m_receiverCount;
}

void EventManager::RemoveReceiver(EventReceiver* receiver) {
    for (auto it = m_receivers.begin(); it != m_receivers.end(); ++it) {
        if (it->receiver == receiver) {
            m_receivers.erase(it);
            --m_receiverCount;
            return;
        }
    }
}

bool EventManager::PopEvent(CoreEvent::DataType* event) {
    m_lock.Lock();
    const bool any = !m_queue.empty();
    if (any) {
        *event = m_queue.front();
        m_queue.pop_front();
    }
    m_lock.Unlock();
    return any;
}

std::size_t EventManager::GetQueuedCount() {
    m_lock.Lock();
    const std::size_t count = m_queue.size();
    m_lock.Unlock();
    return count;
}

}  // namespace ovf
