#pragma once
// The town screen's progress calls answered by the managers that exist at
// the time of the call: the quest manager's timers, completion check and the
// HUD's quest slot indicator, the downloaded-quest manager's update, and the
// profile's new-gifts flag and daily rewards (none without a profile).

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
    void UpdateAvailableQuests() override;
    // The downloaded quests' downloads, time and availability.
    void UpdateExternalQuests(int elapsedMs) override;

    bool HasNewGifts() const override;
    void ClearNewGifts() override;
    // The own town was entered: the daily rewards' town entry.
    void CheckNewDay() override;
    // Whether a daily reward waits (which may start a series or a new day).
    bool IsDailyRewardAvailable() const override;
    // Collects the due reward, which shows the daily-reward window.
    void ShowDailyRewardWindow() override;
};

}  // namespace game
