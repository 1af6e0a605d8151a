#pragma once
// HudInfoPopupGui: a small information popup of the HUD that shows for a
// while and fades out by itself. Each Show restarts its display time at full
// alpha; after it the popup fades out linearly and then hides itself (it
// leaves the window stack; its owner keeps it). The layout is not drawn
// automatically: subclasses draw the elements they need, faded with Alpha.

#include <cstdint>

#include "game/gui/Gui.h"

namespace game {

class HudInfoPopupGui : public CGui {
public:
    static constexpr int kDisplayMillis = 3000;
    static constexpr int kFadeOutMillis = 300;

    // Not modal, not opaque, not blocking the background, order 3; owned by
    // whoever made it.
    explicit HudInfoPopupGui(int layoutIndex);

    // The window's show, then the display time restarted at full alpha.
    void Show() override;
    // The display time runs; after it the fade, then the popup hides itself.
    void Update(int elapsedMs) override;

    float GetAlpha() const { return m_alpha; }
    int GetElapsed() const { return m_elapsed; }

protected:
    // Opaque white faded with the popup (and its fade-in).
    std::uint32_t FadedWhite() const;

private:
    int m_elapsed = 0;
    int m_fadeLeft = kFadeOutMillis;
    float m_alpha = 1.0f;
};

}  // namespace game
