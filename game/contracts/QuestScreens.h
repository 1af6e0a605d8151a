#pragma once
// What the town HUD asks of the quest screens: its quests button opens the
// quest strip and closes it again. The null form has no strip: nothing
// opens, and it is never open.

namespace game {

class IQuestScreens {
public:
    virtual ~IQuestScreens() = default;
    // Puts the strip on the window stack; false (nothing shown) without a
    // strip or while no quest is listed.
    virtual bool OpenQuestStrip() = 0;
    // Takes the strip off the window stack when it is there.
    virtual void CloseQuestStrip() = 0;
    virtual bool IsQuestStripOpen() const = 0;
};

// The null form.
IQuestScreens& NullQuestScreens();

}  // namespace game
