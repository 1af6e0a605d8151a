#pragma once
// The town screen's features: the story scripts play on the town map's
// camera and the window stack, the story pages open in the story window;
// the pending popups are the queue's.

#include <memory>
#include <string>

#include "game/contracts/TownFeatures.h"

class Game;
namespace game {
struct Session;
}

class GameTownFeatures final : public game::PlainTownFeatures {
public:
    explicit GameTownFeatures(Game& game) : m_game(game) {}
    std::shared_ptr<game::IStoryScript> LoadStoryScript(const std::string& file) override;
    void ShowStoryWindow(int step) override;
    void SetPendingPopupsEnabled(bool enabled) override;
    bool ArePendingPopupsEnabled() const override;
    void ShowNextPendingPopup() override;

private:
    game::Session& Session();
    Game& m_game;
};
