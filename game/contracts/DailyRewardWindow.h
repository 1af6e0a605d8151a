#pragma once
// The daily-reward window: the five days of the current series, shown when
// the player collects a day's reward. The session holds the window
// library's answer; the null form shows nothing.

namespace game {

class IDailyRewardWindow {
public:
    virtual ~IDailyRewardWindow() = default;
    // Puts the window on the window stack (again, when it was closed).
    virtual void Show() = 0;
    // Whether the window is on the window stack.
    virtual bool IsShown() const = 0;
};

// The null form.
IDailyRewardWindow& NullDailyRewardWindow();

}  // namespace game
