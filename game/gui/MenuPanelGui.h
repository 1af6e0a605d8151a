#pragma once
// CMenuPanelGui: the town's panel on the exploration minigame's map, shown
// instead of its HUD: a menu button that opens and closes the minigame's
// pause menu (CMinigameMenuGui, owned), the back and menu keys open the
// town's options window, and while the town map is paused (the town pushed
// a sub-state over the minigame) the panel darkens the screen, growing with
// its fade. Layout 55 on tablets, 54 otherwise; the title's element is the
// process-wide SetMenuPanelTitleElement. The town state owns it. Main
// thread only.

#include <memory>

#include "game/contracts/TownWindows.h"
#include "game/gui/Gui.h"

namespace game {

class CMinigameMenuGui;
struct Session;

// The title element for the tablet layout (4) or the phone's (3), set at start.
void SetMenuPanelTitleElement(bool tablet);
int GetMenuPanelTitleElement();

class CMenuPanelGui : public CGui, public IMinigamePanelWindow {
public:
    static constexpr int kLayoutTablet = 55;
    static constexpr int kLayoutPhone = 54;
    static constexpr int kOrder = 2;
    static constexpr int kMenuButton = 2;
    static constexpr int kButtonEvent = 13042;
    static constexpr int kMenuCode = 13418, kOptionsCode = 13446;
    static constexpr int kBackKey = 4, kMenuKey = 82;
    // The darkening at full fade: black at this alpha.
    static constexpr std::uint32_t kShade = 0x70000000u;

    // Answers through `session`, which outlives it; the callbacks go to the pause menu.
    CMenuPanelGui(Session& session, bool tablet, MinigamePanelCallbacks callbacks);
    // The pause menu leaves the stack before it goes.
    ~CMenuPanelGui() override;

    // The pause menu off the window stack when it is on it, else on it.
    void Toggle();
    bool IsSubWindowOpen() const;

    CGui* GetWindow() override { return this; }
    bool IsMenuShown() const override { return IsSubWindowOpen(); }
    void OpenMenu() override;
    void ResumeMinigame() override;

    bool OnKeyRelease(int key) override;
    void OnClose() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    CMinigameMenuGui* GetMenu() const { return m_menu.get(); }

private:
    void Track(int code);

    Session& m_session;
    MinigamePanelCallbacks m_callbacks;
    std::unique_ptr<CMinigameMenuGui> m_menu;
};

}  // namespace game
