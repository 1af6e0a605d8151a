#include "game/player/TownPlayer.h"

namespace game {

namespace {

class NullTownPlayer : public ITownPlayer {
public:
    int GetNextInstanceId() const override { return 0; }
    void SetNextInstanceId(int /*id*/) override {}
    // Nothing is held back by a tutorial nobody plays.
    int GetTutorialStep() const override { return kTutorialOver; }
    void SetTutorialStep(int /*step*/) override {}
    bool IsIdRecorded(int /*id*/) const override { return false; }
    int GetAchievementProgress(int /*achievementId*/) const override { return 0; }
    void AddAchievementProgress(int /*achievementId*/, int /*amount*/) override {}
    void SetAchievementProgress(int /*achievementId*/, int /*value*/) override {}
    void SetPopulationValue(int /*population*/) override {}
    void SetPopulationText(const std::string& /*text*/) override {}
};

NullTownPlayer g_nullPlayer;
ITownPlayer* g_player = nullptr;

}  // namespace

ITownPlayer& GetTownPlayer() {
    return g_player != nullptr ? *g_player : g_nullPlayer;
}

void SetTownPlayer(ITownPlayer* player) {
    g_player = player;
}

}  // namespace game
