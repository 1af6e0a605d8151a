#pragma once
// CPetDialoguePopupGui: the pet screen's speech popup (layout 89) with one
// text and, when asked for, an OK button. A touch on either of its buttons
// fades it out over 750 ms; then, with OK, it closes (the window stack
// deletes it) and the tutorial moves one step on; without, the pet screen is
// asked to take it away (CloseTutorialDialog). The screen is told once.
// It blocks the background exactly when it has an OK button.

#include <string>

#include "game/gui/Gui.h"

namespace game {

class IPetRoomScreen;

class CPetDialoguePopupGui : public CGui {
public:
    static constexpr int kLayout = 89;
    static constexpr int kOrder = 4;
    static constexpr int kFadeMillis = 750;
    // Layout elements: the art, the text, the OK caption, the OK and the
    // second button, and the box that places the popup.
    static constexpr int kArt[3] = {0, 1, 2};
    // The town advisor's looks and mark, in the same layout: not the pet
    // screen's, so hidden while this popup is built; the town's tutorial
    // window sets them again when it shows.
    static constexpr int kTownAdvisor[4] = {3, 4, 5, 14};
    static constexpr int kText = 6, kOkCaption = 7, kOkButton = 8, kSecondButton = 9, kPlacement = 13;
    static constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

    // The window stack owns it: a removed or closed popup is deleted there.
    CPetDialoguePopupGui(IPetRoomScreen& screen, std::string textKey, bool withOk);

    void Show() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    const std::string& GetTextKey() const { return m_textKey; }
    bool HasOk() const { return m_withOk; }
    bool IsClosing() const { return m_closing; }
    float GetAlpha() const { return m_alpha; }
    bool IsFor(const IPetRoomScreen& screen) const { return &m_screen == &screen; }

private:
    IPetRoomScreen& m_screen;
    std::string m_textKey;
    bool m_withOk;
    bool m_closing = false;
    bool m_told = false;
    int m_fadeLeft = kFadeMillis;
    float m_alpha = 1.0f;
};

}  // namespace game
