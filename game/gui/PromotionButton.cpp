/*
 * Tracks the finger for the HUD windows and draws their shared promotion button from layout
 * elements. The touch handlers store the last position, which the caller hands to
 * DrawPromotionButton; that tests it against the zone to pick the picture's frame. The caption is
 * drawn directly, not stored in the layout, so the function has to run for every frame in which
 * the button shows.
 */
#include "game/gui/PromotionButton.h"

#include <cmath>
#include <cstdint>
#include <string>

#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/LayoutScreen.h"

namespace game {

namespace {

constexpr int kRussian = 9;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Low resolution means a width of at most 1.3 times 480, which is 624. Without a string manager
// the language is unknown and the normal caption box is used.
bool IsRussianLowResolution() {
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr && texts->GetLanguage() == kRussian &&
           !(LayoutScreen::Current().width / 480.0f > 1.3f);
}

}  // namespace

TouchReceiver* CPromotionHudGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    m_touchX = pos.x;
    m_touchY = pos.y;
    return CGui::OnTouchPress(touch, pos);
}

void CPromotionHudGui::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    m_touchX = pos.x;
    m_touchY = pos.y;
    CGui::OnTouchDrag(touch, pos);
}

void CPromotionHudGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    // One position serves every touch, and (0, 0) is the value IsFingerOnElement takes as no
    // finger.
    m_touchX = m_touchY = 0.0f;
    CGui::OnTouchRelease(touch, pos);
}

void CPromotionHudGui::OnTouchCancel(int touch) {
    m_touchX = m_touchY = 0.0f;
    CGui::OnTouchCancel(touch);
}

void ShowLayoutElement(GUILayout& layout, int element, bool shown) {
    if (layout.IsElement(element)) layout.SetElementShown(element, shown);
}

bool IsFingerOnElement(const GUILayout& layout, int element, float touchX, float touchY) {
    if (std::fabs(touchX) <= 0.0005f && std::fabs(touchY) <= 0.0005f) return false;
    float zone[4];
    // The rectangle is x, y, width and height: {100, 50, 80, 40} covers x 100 to 180 and y 50 to
    // 90. It is read only if GetElementRect succeeds, as it is uninitialised before.
    return layout.GetElementRect(element, zone) && touchX >= zone[0] && touchX <= zone[0] + zone[2] &&
           touchY >= zone[1] && touchY <= zone[1] + zone[3];
}

void DrawPromotionButton(GUILayout& layout, const PromotionButtonElements& e, bool shown, float touchX,
                         float touchY) {
    if (!shown) {
        ShowLayoutElement(layout, e.part, false);
        ShowLayoutElement(layout, e.picture, false);
        layout.SetElementEnabled(e.zone, 0);
        return;
    }
    const bool pressed = IsFingerOnElement(layout, e.zone, touchX, touchY);
    // The picture may be another kind of element, which then keeps its words unchanged.
    if (layout.GetType(e.picture) == kLayoutSprite)
        layout.SetWord(e.picture, layout_word::kSpriteFrame, pressed ? e.pressedFrame : e.normalFrame);
    ShowLayoutElement(layout, e.part, true);
    ShowLayoutElement(layout, e.picture, true);
    const StringMgr* texts = StringMgr::GetInstance();
    const std::string caption =
        texts != nullptr ? texts->GetString(kesto::String("STR_UI_PROMO")) : std::string("STR_UI_PROMO");
    layout.DrawText(caption, IsRussianLowResolution() ? e.smallCaption : e.caption, 0.0f, 0.0f, false,
                    kWhite);
    layout.SetElementEnabled(e.zone, 1);
}

}  // namespace game
