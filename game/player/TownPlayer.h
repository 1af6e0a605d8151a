#pragma once
// What the town map and its elements ask of the player profile: the next
// free element id, the tutorial step, the recorded ids and achievement
// progress. The profile registers itself; the null form has no player: it
// stores nothing, records nothing and answers as a finished tutorial.

#include <string>

namespace game {

class ITownPlayer {
public:
    // The tutorial is over from this step on.
    static constexpr int kTutorialOver = 12;

    virtual ~ITownPlayer() = default;
    // 0 when never set.
    virtual int GetNextInstanceId() const = 0;
    virtual void SetNextInstanceId(int id) = 0;
    virtual int GetTutorialStep() const = 0;
    virtual void SetTutorialStep(int step) = 0;
    virtual bool IsIdRecorded(int id) const = 0;
    virtual int GetAchievementProgress(int achievementId) const = 0;
    // Adds progress; the profile unlocks the achievement on completion.
    virtual void AddAchievementProgress(int achievementId, int amount) = 0;
    virtual void SetAchievementProgress(int achievementId, int value) = 0;
    // The global population value and the population text of the HUD.
    virtual void SetPopulationValue(int population) = 0;
    virtual void SetPopulationText(const std::string& text) = 0;
};

// The registered player, or the null form.
ITownPlayer& GetTownPlayer();
// `player` (not owned) answers from now on; null restores the null form.
void SetTownPlayer(ITownPlayer* player);

}  // namespace game
