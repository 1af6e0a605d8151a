/*
 * Checks a typed town name and either reports an error or stores the name and ends the state. The
 * window reports its text to OnNameEntered, which trims it and then tests it for content,
 * encoding, length and filtered words. A failed test returns through ShowError, and the popup's OK
 * puts the same window back on the GUI stack. A name that passes goes to the map, the player and
 * the online manager before the state pops.
 */
#include "game/states/GS_EnterName.h"

#include <utility>

#include "game/contracts/NameFilter.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownPlayer.h"
#include "game/gui/EnterNamePopupGui.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/map/GameMap.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"

namespace game {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

// Well-formed UTF-8: no stray continuation byte, no cut sequence, no
// overlong form, no surrogate, nothing above U+10FFFF.
bool IsValidUtf8(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto c = static_cast<unsigned char>(text[i]);
        std::size_t length = 0;
        char32_t value = 0;
        if (c < 0x80) {
            ++i;
            // Accepted lead bytes start at C2 because C0 and C1 could only begin overlong forms,
            // and they end at F4 because higher ones lie above U+10FFFF. Those bytes, and a
            // continuation byte in lead position, reach the final else.
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
            value = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            value = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            value = c & 0x07;
        } else {
            return false;
        }
        // This test comes before the loop so that text[i + k] stays inside the string when a
        // sequence is cut short.
        if (i + length > text.size()) return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29
            // = 0xE9.
            value = (value << 6) | (next & 0x3F);
        }
        // Two-byte forms need no range test, as C2 already starts at 0x80. E0 80 80 decodes to 0
        // and fails as overlong; F4 90 80 80 decodes to 0x110000 and fails as too high.
        if ((length == 3 && (value < 0x800 || (value >= 0xD800 && value <= 0xDFFF))) ||
            (length == 4 && (value < 0x10000 || value > 0x10FFFF)))
            return false;
        i += length;
    }
    return true;
}

}  // namespace

void GS_EnterName::TrimName(std::string& text) {
    std::string out;
    bool afterBlank = false;
    for (char c : text) {
        const bool blank = IsBlank(c);
        // The first blank of a run is kept and the rest are dropped, so two spaces, "Old", a
        // space, a tab and "Town" become "Old Town".
        if (blank && (out.empty() || afterBlank)) continue;
        afterBlank = blank;
        out.push_back(c);
    }
    // Control characters (a kept tab among them) cannot stay in a name.
    text = CGameMap::CleanName(out);
}

GS_EnterName::GS_EnterName(std::string initialName) : m_initialName(std::move(initialName)) {}

GS_EnterName::~GS_EnterName() {
    // The state may end while its window is still shown, so the window is taken off the stack
    // before it is deleted.
    if (m_window != nullptr && GUIStack::HasInstance() && GUIStack::GetInstance()->Contains(m_window.get()))
        GUIStack::GetInstance()->RemoveGui(m_window.get());
    m_window.reset();
    if (m_town != nullptr) m_town->ResetPushFlag();
}

void GS_EnterName::ResumeState() {
    // The map state this sits on; its sub-states go before it does.
    if (m_town == nullptr) m_town = dynamic_cast<CompositeGameState*>(CurrentStateOf(GetSession().gameHost));
    // The window is made once; a later resume puts the same object back on the stack.
    if (m_window == nullptr) {
        m_window = std::make_unique<CEnterNamePopupGui>(
            GetSession(), CEnterNamePopupGui::TownNameLook(), m_initialName,
            [this](const std::string& text) { OnNameEntered(text); }, [] {});
    }
    GUIStack::GetInstance()->AddGui(m_window.get());
}

void GS_EnterName::ShowWindowAgain() {
    if (m_window != nullptr) GUIStack::GetInstance()->AddGui(m_window.get());
}

void GS_EnterName::ShowError(const char* textKey) {
    CPopupGui* popup = CPopupGui::ShowPopup(
        CPopupGui::kMessage, textKey, &m_popups, [this] { ShowWindowAgain(); }, nullptr, false, false, 5, "",
        "", 0, CPopupGui::kNoReward, 0);
    if (popup != nullptr) popup->SetTextIsKey(true);
}

void GS_EnterName::OnNameEntered(const std::string& text) {
    // TrimName edits in place, so it works on a copy of the window's text.
    std::string name = text;
    TrimName(name);
    // Text that is not UTF-8 is no name at all.
    if (name.empty() || !IsValidUtf8(name)) {
        ShowError("STR_UI_NAME_TOO_SHORT");
        return;
    }
    // The limit counts bytes, not characters: 24 ASCII letters fit, but only 12 letters of two
    // bytes each.
    if (name.size() > kMaxNameBytes) {
        ShowError("STR_UI_NAME_TOO_LONG");
        return;
    }
    Session& session = GetSession();
    if (!session.nameFilter.CheckText(name).empty()) {
        // Unlike the other errors, a filtered name is wiped, so the window comes back empty.
        if (m_window != nullptr) m_window->ClearText();
        ShowError("STR_NAME_PROFANITY");
        return;
    }
    if (m_window != nullptr && GUIStack::GetInstance()->Contains(m_window.get()))
        GUIStack::GetInstance()->RemoveGui(m_window.get());
    if (CGameMap* map = CGameMap::GetInstance()) map->SetTownName(name);
    session.townPlayer.SetTownName(name);
    session.onlineManager.SetTownName(name);
    const int step = session.townPlayer.GetTutorialStep();
    // Outside steps 8 to 10 the tutorial is left alone, so a later rename cannot set it back to
    // 11.
    if (step >= 8 && step <= 10) {
        session.townPlayer.SetTutorialStep(11);
        ShowTutorialForCurrentLevel(session);
    }
    PopState(true);
}

}  // namespace game
