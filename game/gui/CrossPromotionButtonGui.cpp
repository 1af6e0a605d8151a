/*
 * Draws a picture button on a layout and reacts to taps on it. The touch handlers keep one pressed
 * flag, Update turns that flag into a sprite frame, and RenderOverlay draws the frame clipped to
 * the button's area. The sprite exists from Show to OnClose, so Update and RenderOverlay test for
 * it first. A click has to pass the gates in OnButtonClicked before it opens the promotion or
 * raises a native popup.
 */
#include "game/gui/CrossPromotionButtonGui.h"

#include <string>

#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/NativePopupMgr.h"
#include "game/player/Player.h"

namespace game {

namespace {

constexpr std::int16_t kTutorialOverOfPromotion = 12;

}  // namespace

CCrossPromotionButtonGui::CCrossPromotionButtonGui(Session& session, bool tablet)
    : CGui(tablet ? kLayoutTablet : kLayoutPhone, false, false, false, kOrder), m_session(session) {
    SetOwnership(WindowOwnership::kOwner);
}

CCrossPromotionButtonGui::~CCrossPromotionButtonGui() = default;

bool CCrossPromotionButtonGui::InsideButton(kesto::core::TVector2D<float> pos) const {
    // r holds x, y, width and height, and is read only once GetElementRect has succeeded. The
    // edges count as inside: {10, 20, 100, 50} accepts x 10 to 110 and y 20 to 70.
    float r[4];
    const GUILayout* layout = GetLayout();
    return layout != nullptr && layout->GetElementRect(kArea, r) && pos.x >= r[0] && pos.x <= r[0] + r[2] &&
           pos.y >= r[1] && pos.y <= r[1] + r[3];
}

TouchReceiver* CCrossPromotionButtonGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    m_pressed = InsideButton(pos);
    return CGui::OnTouchPress(touch, pos);
}

void CCrossPromotionButtonGui::OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) {
    // Tested again on each drag, so sliding off the button releases the picture and sliding back
    // presses it.
    m_pressed = InsideButton(pos);
    CGui::OnTouchDrag(touch, pos);
}

void CCrossPromotionButtonGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    m_pressed = false;
    CGui::OnTouchRelease(touch, pos);
}

void CCrossPromotionButtonGui::OnTouchCancel(int touch) {
    m_pressed = false;
    CGui::OnTouchCancel(touch);
}

void CCrossPromotionButtonGui::Show() {
    CGui::Show();
    const char* file =
        LayoutScreen::Current().width >= 2048.0f ? "ui/hud_ui_2048.bsprite" : "ui/hud_ui.bsprite";
    m_sprite = std::make_unique<SpritePlayer>(kesto::String(file), 0.0f, 0.0f);
    m_sprite->SetFrame(kFrame);
    float r[4];
    if (GUILayout* layout = GetLayout(); layout != nullptr && layout->GetElementRect(kArea, r)) {
        kesto::core::Rectf target;
        target.min = {r[0], r[1]};
        target.max = {r[0] + r[2], r[1] + r[3]};
        m_sprite->FitToRect(target, layout->GetScale());
    }
}

void CCrossPromotionButtonGui::OnClose() {
    CGui::OnClose();
    m_sprite.reset();
}

void CCrossPromotionButtonGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (m_sprite == nullptr) return;
    m_sprite->Update(elapsedMs);
    // Set after the sprite's own update, so the pressed flag has the last word on the frame.
    m_sprite->SetFrame(m_pressed ? kPressedFrame : kFrame);
}

void CCrossPromotionButtonGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr || m_sprite == nullptr) return;
    layout->SetClipToElement(kArea);
    m_sprite->color = ApplyFade(0xFFFFFFFFu);
    m_sprite->Draw();
    layout->ClearClipElement();
    GUIMgr::GetInstance()->GetCanvas().ResetClip();
}

void CCrossPromotionButtonGui::OnButtonClicked(int element) {
    if (element != kButton) return;
    // Step 11 still returns here, without a tracking event; step 12 passes.
    if (m_session.playerQueries.GetTutorialStep() < kTutorialOverOfPromotion) return;
    ITownHudServices& hud = m_session.townHudServices;
    if (hud.IsPetScreenOpen()) return;
    // Sent before the network check, so offline taps are tracked too.
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {kTrackingCode, GetTrackingLevelValue()});
    m_pressed = false;
    const CPlayer* player = CPlayer::GetInstance();
    // A missing player is treated like a missing connection.
    if (player != nullptr && player->IsNetworkAvailable()) {
        hud.ShowCrossPromotion();
        return;
    }
    const std::string ok = GetTextOrKey("STR_BUT_OK");
    AddNativePopup(GetTextOrKey(kOfflineKey), &ok, std::string(), true, nullptr, nullptr);
}
}  // namespace game
