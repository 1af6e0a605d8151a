#pragma once
// GS_EnterName: the player names or renames the town. It shows the town's
// name popup (CEnterNamePopupGui), checks the entered name (1 to 24 bytes
// after trimming, valid UTF-8, no word of the session's name filter) and
// tells each fault with a one-button popup whose OK brings the popup back;
// an accepted name goes to the town map and the player profile, moves a
// tutorial waiting for it (steps 8 to 10) on to 11, and ends the state. The
// state owns its popup.
// Main thread only.

#include <memory>
#include <string>

#include "game/gui/PopupManager.h"
#include "game/states/InputGameState.h"

namespace game {

class CEnterNamePopupGui;
class CompositeGameState;
class CPopupGui;

class GS_EnterName : public InputGameState {
public:
    static constexpr std::size_t kMaxNameBytes = 24;

    // Drops leading blanks (spaces, tabs) and every blank that follows
    // another, and every control character.
    static void TrimName(std::string& text);

    explicit GS_EnterName(std::string initialName);
    // Takes the window off the stack and deletes it; the town's push flag
    // goes back to 0.
    ~GS_EnterName() override;

    void ResumeState() override;
    void UpdateState() override {}
    void RenderState() override {}

    // The window's confirmation (the window has hidden itself).
    void OnNameEntered(const std::string& text);
    // The error popups' OK.
    void ShowWindowAgain();

    CEnterNamePopupGui* GetWindow() const { return m_window.get(); }
    const CPopupManager<CPopupGui>& GetPopups() const { return m_popups; }

private:
    void ShowError(const char* textKey);

    CPopupManager<CPopupGui> m_popups;
    std::string m_initialName;
    std::unique_ptr<CEnterNamePopupGui> m_window;
    CompositeGameState* m_town = nullptr;
};

}  // namespace game
