/*
 * Runs a popup on a layout it shares with other windows, so the constructor first undoes fading
 * and visibility left there, and Show places the elements afresh. After that two flags carry the
 * flow: OnButtonClicked only raises m_closing, while Update does the fade and the ending, and
 * m_told keeps that ending from running twice. The pet screen is never called from the touch
 * itself.
 */
#include "game/petroom/PetDialoguePopupGui.h"

#include <algorithm>
#include <cstdint>

#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/PopupGui.h"
#include "game/gui/format/LayoutFile.h"
#include "game/petroom/PetRoomScreen.h"

namespace game {

namespace {

namespace w = layout_word;

constexpr int kOpaque = 255;

std::string Text(const std::string& key) {
    if (key.empty()) return std::string();
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    // Without a string manager the key itself is shown, so a missing manager gives a visible key
    // and not an empty popup.
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : key;
}

}  // namespace

CPetDialoguePopupGui::CPetDialoguePopupGui(IPetRoomScreen& screen, std::string textKey, bool withOk)
    : CGui(kLayout, withOk, false, withOk, kOrder),
      m_screen(screen),
      m_textKey(std::move(textKey)),
      m_withOk(withOk) {
    SetOwnership(WindowOwnership::kStack);
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // The layout is shared: an earlier popup may have faded it.
    layout->SetAlpha(1.0f);
    for (int element : kArt) layout->SetWord(element, w::kSpriteAlpha, kOpaque);
    for (int element : kTownAdvisor) {
        if (layout->IsElement(element)) layout->SetElementShown(element, false);
    }
    for (int element : {kText, kOkCaption}) layout->SetWord(element, w::kTextAlpha, kOpaque);
    layout->SetButtonVisible(kOkButton, withOk);
    // Shown with or without OK, so a popup without OK can still be touched away.
    layout->SetButtonVisible(kSecondButton, true);
}

void CPetDialoguePopupGui::Show() {
    CGui::Show();
    GUILayout* layout = GetLayout();
    if (layout == nullptr || !layout->IsElement(kPlacement)) return;
    // The placement box, where it was loaded, gives the whole popup's place.
    for (int e = 0; e < layout->GetElementCount(); ++e) layout->ResetElementPosition(e);
    const int anchor = layout->GetElementAnchor(kPlacement);
    float rect[4];
    layout->GetScreenRect(static_cast<float>(layout->GetWord(kPlacement, kLayoutWordX)),
                          static_cast<float>(layout->GetWord(kPlacement, kLayoutWordY)),
                          static_cast<float>(layout->GetWord(kPlacement, w::kBoxWidth)),
                          static_cast<float>(layout->GetWord(kPlacement, w::kBoxHeight)), anchor, rect);
    // The rectangle is divided by the scale to get layout units: a left edge of 300 at scale 1.5
    // becomes an offset of 200. A scale of zero or less counts as 1, which avoids dividing by
    // zero.
    const float scale = layout->GetScale() > 0.0f ? layout->GetScale() : 1.0f;
    layout->OffsetAllElements(rect[0] / scale, rect[1] / scale);
    layout->SetAllElementsAnchor(anchor);
    layout->RebuildTouchZones();
}

void CPetDialoguePopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (!m_closing) return;
    m_fadeLeft -= elapsedMs;
    // After 300 ms of the fade 450 are left and the alpha is 0.6. A long frame can push the count
    // below zero, hence the floor.
    m_alpha = std::max(0.0f, static_cast<float>(m_fadeLeft) / kFadeMillis);
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(m_alpha);
    // Exactly zero left still waits for the next update; only a count below zero ends the popup.
    if (m_fadeLeft >= 0 || m_told) return;
    // Set before the calls below, so an Update reached through them cannot report a second time.
    m_told = true;
    if (m_withOk) {
        Close();
        m_screen.AdvanceTutorial();
    } else {
        m_screen.CloseTutorialDialog();
    }
}

void CPetDialoguePopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const std::uint32_t colour = 0xFFFFFFFFu;
    layout->DrawText(Text(m_textKey), kText, 0.0f, 0.0f, false, colour);
    if (m_withOk) layout->DrawText(Text("STR_BUT_OK"), kOkCaption, 0.0f, 0.0f, false, colour);
}

void CPetDialoguePopupGui::OnButtonClicked(int element) {
    if (element != kOkButton && element != kSecondButton) return;
    // A second touch during the fade only sounds again.
    m_closing = true;
    PlayUiSound(kCloseSound);
}

}  // namespace game
