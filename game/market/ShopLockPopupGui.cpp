/*
 * Runs a self-dismissing notice on a clock fed by Update. Show resets the elapsed time, the fade
 * and the opacity together, Update counts them down and hides the window, and RenderOverlay picks
 * picture and text from the mode at each draw.
 */
#include "game/market/ShopLockPopupGui.h"

#include <algorithm>
#include <string>

#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"

namespace game {

CShopLockPopupGui::CShopLockPopupGui(int layoutIndex) : CGui(layoutIndex, false, false, false, kOrder) {
    // The window draws its picture and text itself; the shop keeps it.
    SetLayoutDrawn(false);
    SetOwnership(WindowOwnership::kOwner);
}

void CShopLockPopupGui::Show() {
    CGui::Show();
    m_elapsed = 0;
    m_fadeLeft = kFadeMs;
    m_alpha = 1.0f;
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(m_alpha);
}

void CShopLockPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    m_elapsed += elapsedMs;
    if (m_elapsed <= kShownMs) return;
    m_fadeLeft -= elapsedMs;
    // The last step can take m_fadeLeft below zero, so the opacity is clamped; 150 ms left gives
    // 0.5.
    m_alpha = std::max(0.0f, static_cast<float>(m_fadeLeft) / static_cast<float>(kFadeMs));
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(m_alpha);
    if (m_fadeLeft < 0) Hide();
}

void CShopLockPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || (m_mode != kPopulationMode && m_mode != kLevelMode)) return;
    const bool population = m_mode == kPopulationMode;
    // Rounds to the nearest byte: 0.5 becomes 128, which makes the colour 0x80FFFFFF.
    const auto alpha = static_cast<std::uint32_t>(layout->GetAlpha() * 255.0f + 0.5f);
    layout->RenderSpriteElement(population ? kPopulationPicture : kLevelPicture, 0.0f, 0.0f,
                                (alpha << 24) | 0x00FFFFFFu);
    layout->DrawText(GetTextOrKey(population ? kPopulationText : kLevelText), kText, 0.0f, 0.0f, false,
                     0xFFFFFFFFu);
}

void CShopLockPopupGui::OnButtonClicked(int /*element*/) {
    Hide();
}

}  // namespace game
