#pragma once
// What the town map and its elements ask of the player profile: the next
// free element id, the tutorial steps, the recorded ids, achievement
// progress and the town name shown with it. The session holds the profile's answer; the null form has no
// player: it stores nothing, records nothing and answers as a finished
// tutorial.

#include <cstdint>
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
    virtual void RecordId(int /*id*/) {}
    // The game-clock time stamp taken when the current island exploration
    // started; 0 when none is known.
    virtual std::int64_t GetMinigameStartTime() const { return 0; }
    virtual int GetAchievementProgress(int achievementId) const = 0;
    // Adds progress; the profile unlocks the achievement on completion.
    virtual void AddAchievementProgress(int achievementId, int amount) = 0;
    virtual void SetAchievementProgress(int achievementId, int value) = 0;
    // The global population value and the population text of the HUD.
    virtual void SetPopulationValue(int population) = 0;
    virtual void SetPopulationText(const std::string& text) = 0;
    // The town name shown with the profile.
    virtual void SetTownName(const std::string& /*name*/) {}
    // Whether the pet tutorial is at one of its guided steps.
    virtual bool IsPetTutorialStep() const { return false; }
    // The pet tutorial's step; -1 unless answered.
    virtual int GetPetTutorialStep() const { return -1; }
    virtual void SetPetTutorialStep(int /*step*/) {}
};

// The null form.
ITownPlayer& NullTownPlayer();

}  // namespace game
