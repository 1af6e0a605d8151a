/*
 * Runs the popup's life on one clock: Show rearms it, Update turns the time past the display
 * period into an alpha and hides the popup at zero, and FadedWhite gives subclasses that alpha as
 * a colour.
 */
#include "game/gui/HudInfoPopupGui.h"

#include "game/gui/GUILayout.h"

namespace game {

HudInfoPopupGui::HudInfoPopupGui(int layoutIndex) : CGui(layoutIndex, false, false, false, 3) {
    SetOwnership(WindowOwnership::kOwner);
    SetLayoutDrawn(false);
}

void HudInfoPopupGui::Show() {
    CGui::Show();
    m_elapsed = 0;
    m_fadeLeft = kFadeOutMillis;
    m_alpha = 1.0f;
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(m_alpha * GetFadeAlpha());
}

void HudInfoPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_fadeLeft > 0) {
        m_elapsed += elapsedMs;
        const int over = m_elapsed - kDisplayMillis;
        if (over > 0) {
            // At 3100 ms, 100 are over, so 200 of 300 remain and alpha is 0.67; a long step clamps
            // to 0.
            m_fadeLeft = over >= kFadeOutMillis ? 0 : kFadeOutMillis - over;
            m_alpha = static_cast<float>(m_fadeLeft) / static_cast<float>(kFadeOutMillis);
            if (m_fadeLeft == 0) Hide();
        }
    }
    if (GUILayout* layout = GetLayout()) layout->SetAlpha(m_alpha * GetFadeAlpha());
}

std::uint32_t HudInfoPopupGui::FadedWhite() const {
    const auto alpha = static_cast<std::uint32_t>(m_alpha * 255.0f + 0.5f);
    return ApplyFade((alpha << 24) | 0x00FFFFFFu);
}

}  // namespace game
