#pragma once
// What the town map and its elements ask of the game object: its save, the
// tutorial message of the current step, their tracking events with the
// player's level value, the device class, and whether a tool or popup was
// pushed over the current map state (its push flag).

#include <functional>
#include <utility>
#include <vector>

#include "game/contracts/MapHost.h"

class Game;
namespace game {
class ITrackingServices;
}

class GameMapHost final : public game::IMapHost {
public:
    GameMapHost(Game& game, std::function<game::ITrackingServices&()> tracking)
        : m_game(game), m_tracking(std::move(tracking)) {}
    void SaveGame() override;
    // In the windows of the session the states answer to.
    void ShowTutorialForCurrentLevel() override;
    void TrackEvent(int eventId, int value1, int value2) override;
    void TrackEventValues(int eventId, const std::vector<int>& values) override;
    bool IsTablet() const override;
    bool IsLargeScreen() const override;
    bool IsHighRes() const override;
    bool IsPopupStateCurrent() const override;
    // Into the menu of the town state's HUD.
    bool AddTownMenuEntry(const game::TownMenuEntry& entry) override;

private:
    Game& m_game;
    std::function<game::ITrackingServices&()> m_tracking;
};
