/*
 * Forwards the game's tracking calls to the single TrackingManager, converting the game's values
 * to the client's EventValue on the way.
 */
#include "larkhollow/GameTracking.h"

#include <cstdio>

#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

void GameTracking::SetupEventParameters(const std::string& clientId, const std::string& json) {
    const int result = TrackingManager::GetInstance()->Init(clientId, json.data(), json.size());
    if (result != 0)
        std::fprintf(stderr, "larkhollow: the tracking client refused its configuration (%d)\n", result);
    // Called even after a refused configuration, so whoever waits for the client id still gets it.
    if (onClientId) onClientId(clientId);
}

void GameTracking::OnApplicationPause() {
    TrackingManager::GetInstance()->OnPause();
}

void GameTracking::SendEvent(int eventId, const std::vector<std::int64_t>& values) {
    std::vector<EventValue> converted(values.begin(), values.end());
    TrackingManager::GetInstance()->AddEvent(eventId, converted);
}

void GameTracking::SendEventValues(int eventId, const std::vector<game::TrackingValue>& values) {
    std::vector<EventValue> converted;
    for (const game::TrackingValue& value : values) {
        // Order is kept: the n-th game value becomes the n-th event value.
        converted.push_back(value.isText ? EventValue(value.text) : EventValue(value.integer));
    }
    TrackingManager::GetInstance()->AddEvent(eventId, converted);
}

void GameTracking::Update() {
    // The other calls use GetInstance; this one steps a manager only if GetExisting has one to
    // give.
    if (TrackingManager* tracking = TrackingManager::GetExisting()) tracking->Update();
}

}  // namespace ovot
