#pragma once
// GS_BusyOverlay: the state over a wait for an online operation. It owns one
// busy overlay window (CBusyOverlayGui), which is on the window stack while
// the state is current: resume puts it on, suspend takes it off, and the
// state deletes it with itself. Its user pushes it and ends the wait with
// Close.

#include <memory>
#include <string>

#include "game/states/GameState.h"

namespace game {

class CBusyOverlayGui;

class GS_BusyOverlay : public GameState {
public:
    // The window with the same message and mode (1: with the gift layer).
    GS_BusyOverlay(std::string text, int mode);
    ~GS_BusyOverlay() override;

    void ResumeState() override;
    void SuspendState() override;
    void UpdateState() override {}
    void RenderState() override {}
    bool ShowsWindowsOnly() const override { return true; }

    // Pops the state at once: it is suspended, taken off and deleted.
    void Close() { PopState(false); }
    CBusyOverlayGui* GetWindow() const { return m_window.get(); }

private:
    std::unique_ptr<CBusyOverlayGui> m_window;
};

}  // namespace game
