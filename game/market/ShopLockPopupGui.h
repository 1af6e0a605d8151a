#pragma once
// CShopLockPopupGui: the short notice the shop shows over itself when the
// player taps an item that cannot be bought yet: the population notice
// (mode 1) or the level notice (mode 2), each a picture and a text. It stays
// 3000 ms, fades out over 300 ms and takes itself off the window stack
// (hidden, not deleted); any of its touch zones hides it at once. It is not
// modal and blocks nothing behind it. The shop makes it once and keeps it:
// every later locked tap sets the mode and shows it again, which restarts
// the three seconds.

#include "game/gui/Gui.h"

namespace game {

class CShopLockPopupGui : public CGui {
public:
    static constexpr int kLayoutIndex = 37;
    static constexpr int kOrder = 4;
    static constexpr int kPopulationMode = 1;
    static constexpr int kLevelMode = 2;
    static constexpr int kShownMs = 3000;
    static constexpr int kFadeMs = 300;
    // Layout elements.
    static constexpr int kPopulationPicture = 0;
    static constexpr int kLevelPicture = 1;
    static constexpr int kText = 2;
    static constexpr const char* kPopulationText = "STR_UI_SHOP_POPULATION_POPUP";
    static constexpr const char* kLevelText = "STR_UI_SHOP_LEVEL_POPUP";

    explicit CShopLockPopupGui(int layoutIndex = kLayoutIndex);

    // 1 or 2; drawn from the next frame on.
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    int GetElapsed() const { return m_elapsed; }
    float GetAlpha() const { return m_alpha; }

    // Full opacity again for the next three seconds.
    void Show() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

private:
    int m_mode = kPopulationMode;
    int m_elapsed = 0;
    int m_fadeLeft = kFadeMs;
    float m_alpha = 1.0f;
};

}  // namespace game
