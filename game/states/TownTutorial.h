#pragma once
// TutorialTownWindows: the town windows of gui/TownWindows.h (the real HUD
// among them) with the advisor's window answering ShowTutorial. The
// advisor reaches the town through it: the HUD of the topmost town state on
// the game host's machine, the town's tutorial table, the world map's
// camera. Made once for the session with the game as its host.

#include "game/gui/TownWindows.h"
#include "game/gui/TutorialPopupGui.h"

namespace game {

class IGameHost;

class TutorialTownWindows : public PlainTownWindowFactory, private ITutorialPopupHost {
public:
    explicit TutorialTownWindows(IGameHost& host) : m_host(host) {}
    // Nothing before the window stack and the machine exist.
    void ShowTutorial(int step, int pages) override;

private:
    void HighlightMenuItem(int item) override;
    void CloseMenu() override;
    void ShowTutorialForCurrentLevel() override;
    CMapCamera* GetWorldCamera() override;

    IGameHost& m_host;
};

}  // namespace game
