#pragma once
// CCrossPromotionButtonGui: one of the town HUD's small windows, a single
// picture button that opens the shell's cross-promotion screen of the
// maker's other games, or tells the player offline that there is no
// internet connection. Nothing reacts before the tutorial is over or while
// the pet screen is up. The town state owns it. Main thread only.

#include <memory>

#include "game/gui/Gui.h"

namespace game {

class SpritePlayer;
struct Session;

class CCrossPromotionButtonGui : public CGui {
public:
    static constexpr int kLayoutTablet = 16;
    static constexpr int kLayoutPhone = 15;
    static constexpr int kOrder = 1;
    // The button (the layout's only touch zone) and its area.
    static constexpr int kButton = 0;
    static constexpr int kArea = 1;
    static constexpr int kFrame = 215, kPressedFrame = 216;
    static constexpr int kButtonEvent = 13042;
    static constexpr int kTrackingCode = 48960;
    static constexpr const char* kOfflineKey = "STR_ERROR_NO_INTERNET";

    CCrossPromotionButtonGui(Session& session, bool tablet);
    ~CCrossPromotionButtonGui() override;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;
    // The picture is made and fitted into the button's area.
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    bool IsPressed() const { return m_pressed; }
    SpritePlayer* GetSprite() const { return m_sprite.get(); }

private:
    bool InsideButton(kesto::core::TVector2D<float> pos) const;

    Session& m_session;
    std::unique_ptr<SpritePlayer> m_sprite;
    bool m_pressed = false;
};

}  // namespace game
