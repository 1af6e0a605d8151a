#pragma once
// The promotion button the town and world HUDs share: a picture (pressed
// while the finger is on its zone), a second part shown with it, the zone
// enabled only while shown, and the caption, in its small box on a Russian
// low-resolution screen.

namespace game {

class GUILayout;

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
