#pragma once
// The town screen's quest calls answered by the quest manager that exists at
// the time of the call: timers, the completion check and the HUD's quest
// slot indicator, and the downloaded-quest manager's update. Gifts and the
// daily rewards keep the null form's answers until their subsystems register.

#include "game/contracts/TownProgress.h"

namespace game {

class CQuestTownProgress : public NoTownProgress {
public:
    bool HasQuestManager() const override;
    // The quest templates carry no announcement of their own: entering the
    // town refreshes the quest side bar the player sees.
    void OnTownEntered() override;
    // Quest time runs on the game clock, so the step length is not needed.
    void UpdateQuestTimers(int elapsedMs) override;
    void CheckQuests() override;
    void RefreshQuestSlotIndicator() override;
    // The downloaded quests' downloads, time and availability.
    void UpdateExternalQuests(int elapsedMs) override;
};

}  // namespace game
