#pragma once
// GS_PortraitPopup: one character popup (CPortraitPopupGui) as a game state of
// its own, so nothing underneath takes input until the player answers. The
// state owns its window: shown while the state is current, taken off the
// window stack while it is covered. Each button runs the caller's callback
// and pops the state. It refuses to be cancelled. Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/states/InputGameState.h"

namespace game {

class CPortraitPopupGui;

class GS_PortraitPopup : public InputGameState {
public:
    using Callback = std::function<void()>;

    // The window's type and texts as CPortraitPopupGui has them; not shown yet.
    GS_PortraitPopup(int type, Callback first, Callback second, const std::string& title,
                     const std::string& text, const std::string& firstCaption,
                     const std::string& secondCaption);
    // Takes the window off the stack and deletes it.
    ~GS_PortraitPopup() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}
    bool CanBeCancelled(bool) override { return false; }
    bool ShowsWindowsOnly() const override { return true; }

    void OnFirstButton();
    void OnSecondButton();

    CPortraitPopupGui* GetPopup() const { return m_popup.get(); }

private:
    std::unique_ptr<CPortraitPopupGui> m_popup;
    Callback m_firstCallback;
    Callback m_secondCallback;
};

}  // namespace game
