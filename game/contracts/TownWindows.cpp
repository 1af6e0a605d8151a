/*
 * Answers the town's window requests with objects that have no window behind them. The shared
 * factory makes a new do-nothing object per request, so callers own and call it like a real one
 * but must expect a null window from it. No object here has data members, so a value set through
 * one cannot be read back.
 */
#include "game/contracts/TownWindows.h"

namespace game {

namespace {

class NoWindow : public ITownWindow {
public:
    CGui* GetWindow() override { return nullptr; }
};

class NoStatus : public IPlayerStatusWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    void SetInTown(bool) override {}
};

// After SetMenuOpen(true), IsMenuOpen still answers false. Calls not overridden here fall to the
// interface, so AddMenuEntry returns false.
class NoHud : public ITownHudWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    void SetMenuOpen(bool) override {}
    bool IsMenuOpen() const override { return false; }
    void SetMinigameIsland(bool, int) override {}
};

class NoFriendTown : public IFriendTownWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    void SetSampleTown(bool) override {}
};

class NoMinigamePanel : public IMinigamePanelWindow {
public:
    CGui* GetWindow() override { return nullptr; }
    bool IsMenuShown() const override { return false; }
    void OpenMenu() override {}
    void ResumeMinigame() override {}
};

// The session and the callbacks go unused; callbacks passed by value are gone when the call
// returns.
class NoTownWindows : public ITownWindowFactory {
public:
    std::unique_ptr<IPlayerStatusWindow> MakePlayerStatus(Session&, bool) override {
        return std::make_unique<NoStatus>();
    }
    std::unique_ptr<ITownHudWindow> MakeHud(Session&, bool) override { return std::make_unique<NoHud>(); }
    std::unique_ptr<IFriendTownWindow> MakeFriendTownHud(Session&, bool, FriendTownCallbacks) override {
        return std::make_unique<NoFriendTown>();
    }
    std::unique_ptr<ITownWindow> MakeOptionsMenu() override { return std::make_unique<NoWindow>(); }
    std::unique_ptr<ITownWindow> MakeShortcutButton(Session&, bool) override {
        return std::make_unique<NoWindow>();
    }
    std::unique_ptr<IMinigamePanelWindow> MakeMinigamePanel(Session&, bool, MinigamePanelCallbacks) override {
        return std::make_unique<NoMinigamePanel>();
    }
    void ShowTutorial(int, int) override {}
};

}  // namespace

ITownWindowFactory& NullTownWindows() {
    static NoTownWindows windows;
    return windows;
}

}  // namespace game
