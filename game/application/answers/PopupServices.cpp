/*
 * Opens the buy state on the host with the caller's values, and sends events to the client in the
 * public `tracking` pointer; while that is null, events are dropped.
 */
#include "game/application/answers/PopupServices.h"

#include <cstdint>
#include <vector>

#include "game/onlinecore/TrackingServices.h"
#include "game/states/GS_BuyElementState.h"

bool GamePopupServices::OpenShop(int category, int visitFlag, int origin, int requiredAmount) {
    return game::OpenBuyState(m_host, 0, category, visitFlag, origin, requiredAmount, false);
}

void GamePopupServices::SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) {
    if (tracking != nullptr) tracking->SendEvent(eventId, values);
}
