#pragma once
// What the quest manager asks of the game above it: the screens that show
// quests (side bar, quest window, congratulations), the guidance marks of
// the HUD, the world map and the windows, the quest givers and what a
// giver's tap opens, the social
// story, the child-protection rule and a few questions about the town that
// its elements answer. The null form stands in for every one of them until
// it exists: nothing is shown, nothing is marked, no camera, no pets.

#include <functional>
#include <string>

namespace game {

class IQuestHost {
public:
    virtual ~IQuestHost() = default;

    // Whether a game state is current over which PushCongratulations can
    // show; without one, a completed quest opens its follow-ons at once.
    virtual bool HasCurrentState() const = 0;
    // Screen classes: tablet (aspect ratio below 1.4) and wide.
    virtual bool IsTabletScreen() const = 0;
    virtual bool IsWideScreen() const = 0;
    // Whether child protection limits the player.
    virtual bool IsCoppaLimited() const = 0;
    // Whether the device lists a video capture device.
    virtual bool HasVideoCamera() const = 0;

    // Guidance marks.
    virtual void ClearMenuHighlights() = 0;
    // Highlights the town HUD's menu item `index` (1 to 4); -1 highlights none.
    virtual void HighlightMenuItem(int index) = 0;
    virtual void ClearTutorialHighlights() = 0;
    // The world map's highlighted island; 0 none.
    virtual void SetHighlightedIsland(int island) = 0;
    virtual void ClearPlantShopPreselection() = 0;
    // The tutorial highlight of the town state's options window, when it exists.
    virtual void SetOptionsTutorialHighlight(bool on) = 0;
    // Raises the guidance flags of the world-map HUD and the world menu.
    virtual void RaiseWorldGuidance() = 0;

    // Quest screens.
    virtual void RefreshQuestSideBar() = 0;
    // The quest window's open call: the quest's highlight time is cleared;
    // `suppress` 1 (the activation's call) opens nothing, 0 opens the window.
    virtual void ShowQuestWindow(int questId, int suppress) = 0;
    // Pushes the congratulation state with its text; `onClose` runs when
    // the player closes it.
    virtual void PushCongratulations(int questId, const std::string& text, std::function<void()> onClose) = 0;
    virtual void SpawnQuestGiver(int questId) = 0;
    // What a quest giver's tap opens: the quest's introduction over the
    // town (`textKey`: its text's key), and a message popup of a text key
    // whose OK runs `onOk`.
    virtual void PushQuestPretext(int questId, const std::string& textKey) = 0;
    virtual void PushQuestPopup(const std::string& textKey, std::function<void()> onOk) = 0;
    // Posts the "complete" action on a "quest" object named `questName`.
    virtual void PostQuestStory(const std::string& questName) = 0;

    // The town's elements of a template: a pet at level 10, a tower
    // entirely on land, a tower at its last upgrade level.
    virtual bool HasPetAtLevelTen(int templateId) const = 0;
    virtual bool HasTowerOnLand(int templateId) const = 0;
    virtual bool HasTowerFullyUpgraded(int templateId) const = 0;
};

class NullQuestHost : public IQuestHost {
public:
    bool HasCurrentState() const override { return false; }
    bool IsTabletScreen() const override { return false; }
    bool IsWideScreen() const override { return false; }
    bool IsCoppaLimited() const override { return false; }
    bool HasVideoCamera() const override { return false; }
    void ClearMenuHighlights() override {}
    void HighlightMenuItem(int) override {}
    void ClearTutorialHighlights() override {}
    void SetHighlightedIsland(int) override {}
    void ClearPlantShopPreselection() override {}
    void SetOptionsTutorialHighlight(bool) override {}
    void RaiseWorldGuidance() override {}
    void RefreshQuestSideBar() override {}
    void ShowQuestWindow(int, int) override {}
    void PushCongratulations(int, const std::string&, std::function<void()>) override {}
    void SpawnQuestGiver(int) override {}
    void PushQuestPretext(int, const std::string&) override {}
    void PushQuestPopup(const std::string&, std::function<void()>) override {}
    void PostQuestStory(const std::string&) override {}
    bool HasPetAtLevelTen(int) const override { return false; }
    bool HasTowerOnLand(int) const override { return false; }
    bool HasTowerFullyUpgraded(int) const override { return false; }
};

}  // namespace game
