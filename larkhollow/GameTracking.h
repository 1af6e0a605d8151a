#pragma once
// The tracking client as the game object reaches it.

#include "game/online/TrackingServices.h"

namespace ovot {

class GameTracking : public game::ITrackingServices {
public:
    // The client keeps no parameter set yet: the text is not used.
    void SetupEventParameters(const std::string& json) override;
    void SendEvent(int eventId, const std::vector<std::int64_t>& values) override;
};

}  // namespace ovot
