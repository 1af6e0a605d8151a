#pragma once
// The tracking client as the game object reaches it.

#include "game/online/TrackingServices.h"

namespace ovot {

class GameTracking : public game::ITrackingServices {
public:
    // The client keeps no parameter set yet: the text is not used.
    void SetupEventParameters(const std::string& json) override;
    void SendEvent(int eventId, const std::vector<std::int64_t>& values) override;
    void SendEventValues(int eventId, const std::vector<game::TrackingValue>& values) override;
    // The client keeps its events in memory and uploads nothing yet: the
    // frame has no work for it.
    void Update() override {}
    // The application's end is the client's pause: the markers keep it.
    void OnApplicationPause() override;
};

}  // namespace ovot
