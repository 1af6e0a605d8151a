#include "game/contracts/TownPlayer.h"

namespace game {

namespace {

class NoPlayer : public ITownPlayer {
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

}  // namespace

ITownPlayer& NullTownPlayer() {
    static NoPlayer player;
    return player;
}

}  // namespace game
