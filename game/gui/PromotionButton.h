#pragma once
// The promotion button the town and world HUDs share: a picture (pressed
// while the finger is on its zone), a second part shown with it, the zone
// enabled only while shown, and the caption, in its small box on a Russian
// low-resolution screen. CPromotionHudGui is the window base of both HUDs:
// it remembers where the finger is down for the pressed look.

#include "game/gui/Gui.h"

namespace game {

class GUILayout;

class CPromotionHudGui : public CGui {
public:
    using CGui::CGui;

    // Each remembers the finger's place (press, drag) or forgets it
    // (release, cancel), then does what the base window does.
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;

protected:
    // Both 0 while no finger is down.
    float m_touchX = 0.0f;
    float m_touchY = 0.0f;
};

struct PromotionButtonElements {
    int picture;
    int part;
    int zone;
    int caption;
    int smallCaption;
    int normalFrame;
    int pressedFrame;
};

// A sprite or text element's visible flag, or a touch zone with its sprites.
void ShowLayoutElement(GUILayout& layout, int element, bool shown);

// Shows and draws the button, or hides it and disables its zone. The finger
// at (touchX, touchY); both within 0.0005 of 0 is no finger.
void DrawPromotionButton(GUILayout& layout, const PromotionButtonElements& e, bool shown, float touchX,
                         float touchY);

// Whether the finger lies on the element's screen rectangle, edges included.
bool IsFingerOnElement(const GUILayout& layout, int element, float touchX, float touchY);

}  // namespace game
