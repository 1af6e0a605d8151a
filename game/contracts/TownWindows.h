#pragma once
// The town's heads-up windows as the town state drives them (the player
// status, the HUD with its main menu, the friend-town bar, the options
// window, the shortcut button and a minigame island's menu panel) and the
// tutorial message. The session holds the windows' factory (the game's is
// online/layer/FriendVisitGui.h: the windows of gui/TownWindows.h, the
// advisor's window of states/TownTutorial.h and the friend-town bar); the
// null form makes windows that are no window (GetWindow is
// null, nothing is kept) and shows no tutorial message. The town state owns
// what it is handed: a window it made never goes with its Close.

#include <functional>
#include <memory>
#include <string>

namespace game {

class CGui;
struct Session;

// A window the town state only shows and hides (the options window, the
// shortcut button).
class ITownWindow {
public:
    virtual ~ITownWindow() = default;
    virtual CGui* GetWindow() = 0;
};

// The player's name, level, experience and money.
class IPlayerStatusWindow {
public:
    virtual ~IPlayerStatusWindow() = default;
    virtual CGui* GetWindow() = 0;
    // The look it has over the town (true) rather than over other screens.
    virtual void SetInTown(bool inTown) = 0;
};

// An entry of the HUD's menu list that a town object adds: its picture (a
// sprite file in a sprite folder, one frame), caption key and action, and
// the id that tells it apart from the menu's own entries (0 to 5).
struct TownMenuEntry {
    std::string spriteFile;
    std::string spriteFolder;
    int frame = 0;
    std::string textKey;
    std::function<void()> action;
    int id = -1;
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
    // The island's exploration progressed.
    virtual void RefreshIsland(int /*islandId*/) {}
    // The menu's guidance (quests and the advisor): kind 0 to 4 marks shop,
    // my stuff, edit, friend world or options (and the closed menu's
    // button); -1 none. GetHighlightedMenuItem answers the kind last
    // highlighted, -1 once none is or the highlights were cleared.
    virtual void HighlightMenuItem(int /*kind*/) {}
    virtual int GetHighlightedMenuItem() const { return -1; }
    virtual void ClearMenuHighlights() {}
    // Appends the entry to the menu list unless an entry of its id is there;
    // false when none was added.
    virtual bool AddMenuEntry(TownMenuEntry /*entry*/) { return false; }
    // A spell cast on the whole town: its effect over the screen's centre.
    virtual void PlaySpellEffect(int /*spellId*/) {}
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

// What the friend-town bar asks of the town state: the way home, back to
// the world map, on to a random cached friend, the send-gift state for a
// friend (a sub-state of the town) and the town's options window (null:
// none).
struct FriendTownCallbacks {
    std::function<void()> loadHomeMap;
    std::function<void()> backToWorld;
    std::function<void()> visitRandomFriend;
    std::function<void(const std::string& friendId)> sendGift;
    std::function<CGui*()> optionsWindow;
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

// What the panel and its menu ask of the town: the minigame pause (paused,
// ask the player whether to resume), whether it is paused, the town's
// options window (null: none) and the way home from the minigame map.
struct MinigamePanelCallbacks {
    std::function<void(bool paused, bool ask)> setPaused;
    std::function<bool()> isPaused;
    std::function<CGui*()> optionsWindow;
    std::function<void()> loadHomeMap;
};

class ITownWindowFactory {
public:
    virtual ~ITownWindowFactory() = default;
    // Each makes a new window for the screen class (tablet or phone); never
    // null. The player status answers through `session`, which outlives it.
    virtual std::unique_ptr<IPlayerStatusWindow> MakePlayerStatus(Session& session, bool tablet) = 0;
    // The HUD and the shortcut (cross-promotion) button also answer through `session`.
    virtual std::unique_ptr<ITownHudWindow> MakeHud(Session& session, bool tablet) = 0;
    // The bar answers through `session`, which outlives it.
    virtual std::unique_ptr<IFriendTownWindow> MakeFriendTownHud(Session& session, bool sampleTown,
                                                                 FriendTownCallbacks callbacks) = 0;
    virtual std::unique_ptr<ITownWindow> MakeOptionsMenu() = 0;
    virtual std::unique_ptr<ITownWindow> MakeShortcutButton(Session& session, bool tablet) = 0;
    // The panel and its menu answer through `session`, which outlives them.
    virtual std::unique_ptr<IMinigamePanelWindow> MakeMinigamePanel(Session& session, bool tablet,
                                                                    MinigamePanelCallbacks callbacks) = 0;
    // The advisor's page of the tutorial step, with the count of further
    // steps it walks through by itself.
    virtual void ShowTutorial(int step, int pages) = 0;
};

// The null form.
ITownWindowFactory& NullTownWindows();

}  // namespace game
