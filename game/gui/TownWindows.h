#pragma once
// The town's heads-up windows as the town state drives them (the player
// status, the HUD with its main menu, the friend-town bar, the options
// window, the shortcut button and a minigame island's menu panel) and the
// tutorial message. The windows' subsystems register their factory; until
// then the plain factory makes plain windows that show their demo layout,
// and the tutorial message is shown nowhere. The town state owns what it
// is handed: a window it made never goes with its Close.

#include <cstdint>
#include <functional>
#include <memory>

namespace game {

class CGui;

// Layout indices of the plain windows (tablet, phone).
struct TownWindowLayouts {
    static constexpr int kPlayerStatusTablet = 21;
    static constexpr int kPlayerStatusPhone = 18;
    static constexpr int kHudTablet = 31;
    static constexpr int kHudPhone = 30;
    static constexpr int kFriendTown = 56;
    static constexpr int kSampleTown = 57;
    static constexpr int kOptions = 23;
    static constexpr int kShortcutTablet = 16;
    static constexpr int kShortcutPhone = 15;
    static constexpr int kMinigamePanelTablet = 55;
    static constexpr int kMinigamePanelPhone = 54;
};

// A plain window draws its layout over an outline, in its own colour (ARGB),
// of every sized element, so that it shows where it stands on the screen.
struct PlainWindowColours {
    static constexpr std::uint32_t kHud = 0xFF00E0FFu;
    static constexpr std::uint32_t kFriendTown = 0xFFFF00FFu;
    static constexpr std::uint32_t kOptions = 0xFF0000FFu;
    static constexpr std::uint32_t kShortcut = 0xFFFF8000u;
    static constexpr std::uint32_t kMinigamePanel = 0xFF8000FFu;
    // Thickness of the outline in screen pixels.
    static constexpr float kOutline = 3.0f;
};

// The player's name, level, experience and money.
class IPlayerStatusWindow {
public:
    virtual ~IPlayerStatusWindow() = default;
    virtual CGui* GetWindow() = 0;
    // The look it has over the town (true) rather than over other screens.
    virtual void SetInTown(bool inTown) = 0;
};

// The town HUD with its main menu.
class ITownHudWindow {
public:
    virtual ~ITownHudWindow() = default;
    virtual CGui* GetWindow() = 0;
    virtual void SetMenuOpen(bool open) = 0;
    virtual bool IsMenuOpen() const = 0;
    // Whether the town stands on a minigame island, and which island.
    virtual void SetMinigameIsland(bool minigame, int islandId) = 0;
};

// Shown instead of the player status while another town is visited.
class IFriendTownWindow {
public:
    virtual ~IFriendTownWindow() = default;
    // May change when the sample-town look changes.
    virtual CGui* GetWindow() = 0;
    // The sample-town layout (true) or a friend's town's; a window on the
    // window stack is shown again in its new look.
    virtual void SetSampleTown(bool sample) = 0;
};

// The panel of a minigame island and its minigame menu.
class IMinigamePanelWindow {
public:
    virtual ~IMinigamePanelWindow() = default;
    virtual CGui* GetWindow() = 0;
    // Whether its minigame menu is on the window stack.
    virtual bool IsMenuShown() const = 0;
    // Opens the minigame menu.
    virtual void OpenMenu() = 0;
    // The menu's resume: the minigame goes on (the panel's pause callback
    // with (false, true)).
    virtual void ResumeMinigame() = 0;
};

// What the panel asks of the town: the minigame pause (paused, ask the
// player whether to resume) and whether it is paused.
struct MinigamePanelCallbacks {
    std::function<void(bool paused, bool ask)> setPaused;
    std::function<bool()> isPaused;
};

class ITownWindowFactory {
public:
    virtual ~ITownWindowFactory() = default;
    // Each makes a new window for the screen class (tablet or phone); never null.
    virtual std::unique_ptr<IPlayerStatusWindow> MakePlayerStatus(bool tablet) = 0;
    virtual std::unique_ptr<ITownHudWindow> MakeHud(bool tablet) = 0;
    virtual std::unique_ptr<IFriendTownWindow> MakeFriendTownHud(bool sampleTown) = 0;
    virtual std::unique_ptr<CGui> MakeOptionsMenu() = 0;
    virtual std::unique_ptr<CGui> MakeShortcutButton(bool tablet) = 0;
    virtual std::unique_ptr<IMinigamePanelWindow> MakeMinigamePanel(bool tablet,
                                                                    MinigamePanelCallbacks callbacks) = 0;
    // The tutorial message of the step with its page count (none when the
    // tutorial popup does not exist).
    virtual void ShowTutorial(int step, int pages) = 0;
};

// Plain windows that show their layouts and keep the flags they are given.
class PlainTownWindowFactory : public ITownWindowFactory {
public:
    std::unique_ptr<IPlayerStatusWindow> MakePlayerStatus(bool tablet) override;
    std::unique_ptr<ITownHudWindow> MakeHud(bool tablet) override;
    std::unique_ptr<IFriendTownWindow> MakeFriendTownHud(bool sampleTown) override;
    std::unique_ptr<CGui> MakeOptionsMenu() override;
    std::unique_ptr<CGui> MakeShortcutButton(bool tablet) override;
    std::unique_ptr<IMinigamePanelWindow> MakeMinigamePanel(bool tablet,
                                                            MinigamePanelCallbacks callbacks) override;
    void ShowTutorial(int step, int pages) override;
};

// The registered factory, or the plain one.
ITownWindowFactory& GetTownWindowFactory();
// `factory` (not owned) makes the windows from now on; null restores the plain one.
void SetTownWindowFactory(ITownWindowFactory* factory);

}  // namespace game
