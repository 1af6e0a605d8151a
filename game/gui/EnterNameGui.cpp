/*
 * Runs a name window around the device keyboard, which holds the text while the player types.
 * Update copies that text into m_text and watches for the keyboard going away, which leads either
 * to showing it again or to Confirm. m_editing records that the window counts on an active
 * keyboard; while it is false, m_text is the text that stands.
 */
#include "game/gui/EnterNameGui.h"

#include <utility>

#include "game/contracts/Keyboard.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"

namespace game {

CEnterNameGui::CEnterNameGui(IKeyboard& keyboard, std::string initialName, EnteredCallback onEntered,
                             std::function<void()> onCancelled)
    : CGui(kLayout, true, false, true, 5),
      m_keyboard(keyboard),
      m_text(std::move(initialName)),
      m_onEntered(std::move(onEntered)),
      m_onCancelled(std::move(onCancelled)) {}

void CEnterNameGui::ClearText() {
    m_text.clear();
    m_keyboard.SetText(m_text);
}

void CEnterNameGui::Show() {
    CGui::Show();
    if (GUILayout* layout = GetLayout()) layout->ResetAndRebuildZones();
    ShowKeyboard();
}

// The keyboard is hidden only if this window still has it in use; after Confirm it is already
// down.
void CEnterNameGui::OnClose() {
    if (m_editing) m_keyboard.Hide();
    m_editing = false;
    CGui::OnClose();
}

void CEnterNameGui::ShowKeyboard() {
    // Without a layout the rectangle stays all zero.
    float rect[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (GUILayout* layout = GetLayout()) layout->GetElementRect(kNameZone, rect);
    // Showing starts an empty field: the text follows.
    m_keyboard.Show(rect[0], rect[1], rect[2], rect[3]);
    m_keyboard.SetText(m_text);
    // Without a device keyboard the field waits for OK.
    m_editing = m_keyboard.IsActive();
}

void CEnterNameGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_editing) {
        // Read before the active test, so the last characters typed before the return key are
        // kept.
        m_text = m_keyboard.GetText();
        if (m_keyboard.IsActive()) return;
        // A pause hid it; otherwise the return key ended the editing.
        if (m_keyboard.TakeReshowRequest()) {
            ShowKeyboard();
        } else {
            Confirm();
        }
    } else if (m_keyboard.TakeReshowRequest()) {
        ShowKeyboard();
    }
}

// Reached from the OK button and from Update. Clearing m_editing stops later updates from
// confirming again, and the owner is called last, once the window has been told to hide.
void CEnterNameGui::Confirm() {
    if (m_editing) {
        m_text = m_keyboard.GetText();
        m_keyboard.Hide();
        m_editing = false;
    }
    Hide();
    if (m_onEntered) m_onEntered(m_text);
}

void CEnterNameGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    draw(GetTextOrKey("STR_UI_TOWN_NAME_TITLE"), kTitle);
    draw(GetTextOrKey("STR_UI_TOWN_NAME_TEXT"), kDescription);
    draw(m_text, kNameText);
    draw(GetTextOrKey("STR_BUT_OK"), kOkCaption);
}

void CEnterNameGui::OnButtonClicked(int element) {
    if (element == kOkZone) {
        Confirm();
    } else if (element == kNameZone && !m_editing) {
        // A tap during editing is ignored, since showing the keyboard again would restart its
        // field.
        ShowKeyboard();
    }
}

// The back key tells the owner but does not hide the window here. Every key is reported as
// handled.
bool CEnterNameGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack && m_onCancelled) m_onCancelled();
    return true;
}

}  // namespace game
