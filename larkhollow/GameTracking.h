#pragma once
// The tracking client as the game object reaches it.

#include <functional>
#include <string>

#include "game/onlinecore/TrackingServices.h"

namespace ovot {

class GameTracking : public game::ITrackingServices {
public:
    // Initialises the client with the game's client id and event
    // configuration; a refusal is printed (its events are then refused too).
    void SetupEventParameters(const std::string& clientId, const std::string& json) override;
    void SendEvent(int eventId, const std::vector<std::int64_t>& values) override;
    // Texts stay texts.
    void SendEventValues(int eventId, const std::vector<game::TrackingValue>& values) override;
    // The client's send cycle: one step a frame.
    void Update() override;
    // The application's end is the client's pause: the markers keep it.
    void OnApplicationPause() override;

    // Told the game's client id once the game knows it (the online client
    // starts with it); empty: nobody is told.
    std::function<void(const std::string& clientId)> onClientId;
};

}  // namespace ovot
