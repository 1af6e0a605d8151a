#pragma once
// The tracking client's singleton: records gameplay events in the order they
// are added, from any thread. Batching them into event files and uploading
// them come later; until then the events wait in memory.

#include <cstddef>
#include <mutex>
#include <vector>

#include "lib/ovot/src/EventValue.h"

namespace ovot {

struct TrackedEvent {
    int eventId = 0;
    std::vector<EventValue> values;
};

class TrackingManager {
public:
    static constexpr std::size_t kMaxValues = 40;

    // The tracking client, created on the first call.
    static TrackingManager* GetInstance();
    // Drops the client and its events; the next GetInstance makes a new one.
    static void ResetForTests();

    // Records one event; false (nothing recorded) with more than 40 values.
    bool AddEvent(int eventId, const std::vector<EventValue>& values);
    // The events recorded so far, oldest first.
    std::vector<TrackedEvent> GetPendingEvents() const;

private:
    TrackingManager() = default;
    mutable std::mutex mMutex;
    std::vector<TrackedEvent> mEvents;
};

}  // namespace ovot
