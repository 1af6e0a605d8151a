#pragma once
// What the town screen asks of the player's progress beyond the profile: the
// gifts waiting, the quest manager's town calls (entering the town, timers,
// the completion check, the HUD's quest slot indicator, the downloaded
// quests) and the daily rewards. The session holds the quest and reward
// subsystems' answer; the null form has no quest manager, no gifts and no
// reward.

namespace game {

class ITownProgress {
public:
    virtual ~ITownProgress() = default;

    virtual bool HasNewGifts() const = 0;
    virtual void ClearNewGifts() = 0;

    // Whether the quest manager exists; the quest calls do nothing without it.
    virtual bool HasQuestManager() const = 0;
    virtual void OnTownEntered() = 0;
    virtual void UpdateQuestTimers(int elapsedMs) = 0;
    virtual void CheckQuests() = 0;
    virtual void RefreshQuestSlotIndicator() = 0;
    // The quests the player may take now, looked over again (a pet's new
    // level may offer more).
    virtual void UpdateAvailableQuests() = 0;
    // The downloaded quests' timers (nothing when they do not exist).
    virtual void UpdateExternalQuests(int elapsedMs) = 0;

    // The daily rewards: a new day, a reward waiting, its window.
    virtual void CheckNewDay() = 0;
    virtual bool IsDailyRewardAvailable() const = 0;
    virtual void ShowDailyRewardWindow() = 0;
};

// Answers nothing: the null form, and a base for answers of a few calls.
class NoTownProgress : public ITownProgress {
public:
    bool HasNewGifts() const override { return false; }
    void ClearNewGifts() override {}
    bool HasQuestManager() const override { return false; }
    void OnTownEntered() override {}
    void UpdateQuestTimers(int) override {}
    void CheckQuests() override {}
    void RefreshQuestSlotIndicator() override {}
    void UpdateAvailableQuests() override {}
    void UpdateExternalQuests(int) override {}
    void CheckNewDay() override {}
    bool IsDailyRewardAvailable() const override { return false; }
    void ShowDailyRewardWindow() override {}
};

// The null form.
ITownProgress& NullTownProgress();

}  // namespace game
