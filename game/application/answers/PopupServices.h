#pragma once
// What the popups ask of the game: the buy state on the current state, and
// its tracking client.

#include <cstdint>
#include <vector>

#include "game/contracts/PopupServices.h"

namespace game {
class IGameHost;
class ITrackingServices;
}  // namespace game

class GamePopupServices : public game::IPopupServices {
public:
    explicit GamePopupServices(game::IGameHost& host) : m_host(host) {}
    bool OpenShop(int category, int visitFlag, int origin, int requiredAmount) override;
    void SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) override;
    game::ITrackingServices* tracking = nullptr;

private:
    game::IGameHost& m_host;
};
