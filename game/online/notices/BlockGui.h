#pragma once
// CBlockGui: the modal warning shown to a player whose account is blocked
// (layout 44). The total variant (blocked from the game) has no button and
// stays; the social variant (blocked from social features) has an OK button
// that closes it. One process-wide window, made on first use and reused;
// the back key removes it like the OK button, so a later Show opens it
// again. While it is up no ad banner stays shown. Main thread only.

#include <memory>

#include "game/gui/Gui.h"

namespace game::sns {

class CBlockGui : public CGui {
public:
    static constexpr int kLayout = 44;
    static constexpr int kOrder = 9;
    static constexpr float kX = 120.0f, kY = 20.0f;
    // Layout elements.
    static constexpr int kTitle = 3, kButtonLabel = 4, kMessage = 5, kOk = 6;
    static constexpr const char* kOpenSound = "sfx_ui_open_window.mpc";
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

    static CBlockGui& GetInstance();
    // Ends the window (off the stack first); the next GetInstance makes a new one.
    static void DestroyInstance();

    ~CBlockGui() override;

    // Opens the variant unless the window is already on the stack (the open
    // variant then stays).
    void Show(bool total);
    // Takes the window off the stack when shown; it stays for the next Show.
    void Close();

    bool IsTotal() const { return m_total; }
    bool IsShown() const { return m_shown; }

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

private:
    CBlockGui();

    bool m_total = false;
    bool m_shown = false;
};

}  // namespace game::sns
