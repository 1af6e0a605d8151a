#pragma once
// The two windows the player's achievements open: the unlocked popup of a
// level just reached (it credits that level's reward) and the small
// progress overlay shown between levels. The session holds the answer (the
// windows' own, AchievementWindows() in game/gui/AchievementGui.h); the null
// form opens nothing and credits nothing.

class CAchievementSaveEntity;

namespace game {

class IAchievementWindows {
public:
    virtual ~IAchievementWindows() = default;
    // The unlocked popup of the highest level the entry's progress reached,
    // added to the window stack. The entry outlives the popup (the profile
    // never removes one).
    virtual void OpenUnlocked(CAchievementSaveEntity& entry) = 0;
    // The progress overlay of the entry, starting at (x, y) in screen pixels,
    // shown for `displayMs` and sliding in `direction` (1 down, -1 up).
    virtual void ShowProgress(CAchievementSaveEntity& entry, float x, float y, int displayMs,
                              int direction) = 0;
};

// The null form.
IAchievementWindows& NullAchievementWindows();

}  // namespace game
