#include "lib/ovot/src/TrackingManager.h"

#include <memory>

namespace ovot {

namespace {

std::mutex g_instanceMutex;

std::unique_ptr<TrackingManager>& Slot() {
    // Never destroyed: events may still be added during exit.
    static auto* slot = new std::unique_ptr<TrackingManager>();
    return *slot;
}

}  // namespace

TrackingManager* TrackingManager::GetInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    std::unique_ptr<TrackingManager>& slot = Slot();
    if (!slot) slot.reset(new TrackingManager());
    return slot.get();
}

void TrackingManager::ResetForTests() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    Slot().reset();
}

bool TrackingManager::AddEvent(int eventId, const std::vector<EventValue>& values) {
    if (values.size() > kMaxValues) return false;
    std::lock_guard<std::mutex> lock(mMutex);
    mEvents.push_back(TrackedEvent{eventId, values});
    return true;
}

std::vector<TrackedEvent> TrackingManager::GetPendingEvents() const {
    std::lock_guard<std::mutex> lock(mMutex);
    return mEvents;
}

}  // namespace ovot
