#pragma once
// TownPlayerStandIn: the player as the town's states see it, for their tests:
// for a session of fakes, with a tutorial step (past the tutorial unless a
// test sets one) and instance ids the test reads and sets; it records no ids
// and no achievements.

#include <string>

#include "game/contracts/TownPlayer.h"

namespace game::harness {

class TownPlayerStandIn : public ITownPlayer {
public:
    TownPlayerStandIn() = default;
    TownPlayerStandIn(const TownPlayerStandIn&) = delete;
    TownPlayerStandIn& operator=(const TownPlayerStandIn&) = delete;

    int GetNextInstanceId() const override { return nextId; }
    void SetNextInstanceId(int id) override { nextId = id; }
    int GetTutorialStep() const override { return tutorialStep; }
    void SetTutorialStep(int step) override { tutorialStep = step; }
    bool IsIdRecorded(int) const override { return false; }
    int GetAchievementProgress(int) const override { return 0; }
    void AddAchievementProgress(int, int) override {}
    void SetAchievementProgress(int, int) override {}
    void SetPopulationValue(int) override {}
    void SetPopulationText(const std::string&) override {}

    int nextId = 100;
    int tutorialStep = 12;
};

}  // namespace game::harness
