#pragma once
// What the game object asks of the windows: the flying reward icons (cleared
// on pause, their manager deleted first at teardown), the queue of platform
// alerts, the layouts of the HUD menu and the quest-complete popup for the
// screen class, the downloaded quests and the shop's tutorial guidance. The
// null form stands in until the windows exist.

namespace game {

class IGuiServices {
public:
    virtual ~IGuiServices() = default;
    virtual void DestroyFlyingIconManager() = 0;
    // Clears the flying icons that are not marked to persist.
    virtual void ClearFlyingIcons() = 0;
    // Makes the queue of platform alerts unless it exists.
    virtual void CreateNativePopupManager() = 0;
    // The town HUD menu and the quest-complete popup pick their layout
    // numbers for a tablet or a phone.
    virtual void SetScreenLayouts(bool tablet) = 0;
    // The downloaded-quest manager starts its pending downloads, and catches
    // up on the time spent away (`quest` -1: every quest).
    virtual void StartExternalQuestDownloads(int quest) = 0;
    virtual void CatchUpExternalQuests(int quest) = 0;
    // The shop's tutorial guidance: the template id of the item the tutorial
    // or the guiding quest points at now; -1 for none.
    virtual int GetGuidedItemId() const = 0;
};

// Does nothing: the subsystem does not exist yet.
class NullGuiServices : public IGuiServices {
public:
    void DestroyFlyingIconManager() override;
    void ClearFlyingIcons() override;
    void CreateNativePopupManager() override;
    void SetScreenLayouts(bool tablet) override;
    void StartExternalQuestDownloads(int quest) override;
    void CatchUpExternalQuests(int quest) override;
    // None: there is no shop to guide to.
    int GetGuidedItemId() const override;
};

}  // namespace game
