#pragma once
// The town state's exploration host, whose outcome events go to the game's
// tracking with every value and the player's level value.

#include <functional>
#include <utility>
#include <vector>

#include "game/application/Game.h"
#include "game/states/TownServices.h"

namespace game {
class ITrackingServices;
}

class GameExplorationHost final : public game::TownExplorationHost {
public:
    GameExplorationHost(Game& game, std::function<game::ITrackingServices&()> tracking)
        : TownExplorationHost(game), m_tracking(std::move(tracking)) {}
    void TrackEvent(int eventId, const std::vector<int>& values) override;

private:
    std::function<game::ITrackingServices&()> m_tracking;
};
