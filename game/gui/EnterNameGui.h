#pragma once
// CEnterNameGui: the town name window (layout 9): a title, a description,
// the name field the device keyboard types into, and an OK button. Shown,
// it puts the keyboard at its field with its text; a tap on the field
// brings the keyboard back, and a keyboard a pause hid comes back by
// itself. OK (or the keyboard's return) hides the window and the keyboard
// and hands the text to the owner. The owner keeps the window: it never
// closes itself. Main thread only.

#include <functional>
#include <string>

#include "game/gui/Gui.h"

namespace game {

class IKeyboard;

class CEnterNameGui : public CGui {
public:
    static constexpr int kLayout = 9;
    // Layout elements.
    static constexpr int kOkCaption = 8, kNameText = 9, kTitle = 10, kDescription = 11, kNameZone = 13,
                         kOkZone = 15;

    using EnteredCallback = std::function<void(const std::string&)>;

    // The keyboard outlives the window.
    CEnterNameGui(IKeyboard& keyboard, std::string initialName, EnteredCallback onEntered,
                  std::function<void()> onCancelled);

    const std::string& GetText() const { return m_text; }
    // Empties the field and the keyboard's text.
    void ClearText();

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    bool OnKeyRelease(int key) override;

private:
    void ShowKeyboard();
    void Confirm();

    IKeyboard& m_keyboard;
    std::string m_text;
    EnteredCallback m_onEntered;
    std::function<void()> m_onCancelled;
    bool m_editing = false;
};

}  // namespace game
