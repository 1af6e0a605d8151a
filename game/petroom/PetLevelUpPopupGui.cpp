/*
 * Builds, animates and draws the level-up announcement and passes its clicks on. The constructor
 * reads the age limit once, and that flag then picks the shown buttons, the drawn captions and
 * whether sharing is enabled. Item icons come in two steps: the count fixes the row's offset, then
 * each icon is fitted with it. Show hides the map's effects and OnClose gives them back, so the
 * two belong in pairs. Update moves the clock that turns the rays in RenderBackground.
 */
#include "game/petroom/PetLevelUpPopupGui.h"

#include <algorithm>
#include <utility>

#include "game/contracts/AdBanner.h"
#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FlyingIcons.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Keyboard.h"
#include "game/contracts/MapEffects.h"
#include "game/contracts/Session.h"
#include "game/contracts/ShareBubble.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/features/KeyEventManager.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"

namespace game {

namespace {

// Without a window stack the null session stands in, so callers use its services with no check of
// their own.
Session& WindowSession() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance()->GetSession() : NullSession();
}

std::string Text(const std::string& key) {
    return GetTextOrKey(key.c_str());
}

}  // namespace

CPetLevelUpPopupGui::CPetLevelUpPopupGui(int level, SpritePlayer* picture, std::string headerKey,
                                         std::string bodyKey, std::function<void()> onClose)
    : CGui(kLayout, true, true, true, kOrder),
      m_level(level),
      m_headerKey(std::move(headerKey)),
      m_bodyKey(std::move(bodyKey)),
      m_onClose(std::move(onClose)),
      m_picture(picture) {
    Session& session = WindowSession();
    m_shareBubble = session.shareBubbleMaker.Make({}, 1, kShareMessage);
    m_butterflies = std::make_unique<CelebrationButterflies>(session.gameHost.GetScreenWidth(),
                                                             session.gameHost.GetScreenHeight());
    GUILayout* layout = GetLayout();
    if (m_picture != nullptr && layout != nullptr) {
        m_picture->SetScale(layout->GetScale());
        float r[4];
        if (layout->GetElementRect(kPicture, r)) {
            m_picture->x = r[0];
            m_picture->y = r[1];
        }
    }
    m_ageLimited = session.coppaAccessor.IsCoppaLimited();
    if (layout != nullptr) {
        for (int element : {kContinueArt, kContinueButton, kShareArt, kShareButton})
            layout->SetElementShown(element, !m_ageLimited);
        for (int element : {kLoneContinueArt, kLoneContinueButton})
            layout->SetElementShown(element, m_ageLimited);
    }
}

CPetLevelUpPopupGui::~CPetLevelUpPopupGui() {
    m_butterflies.reset();
    // Done while m_shareBubble still owns the bubble, since the member is destroyed only after
    // this body has run.
    TakeShareBubbleOff(m_shareBubble.get());
}

// With slots evenly spaced by s, 3 icons get the offset x(17) - x(16) = s and land on slots 17 to
// 19. For 2 icons it is s + s / 2, which puts them half a step either side of slot 18.
void CPetLevelUpPopupGui::SetItemCount(int count) {
    const GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const int shown = std::clamp(count, 0, kMaxIcons);
    const auto x = [layout](int element) {
        return static_cast<float>(layout->GetWord(element, kLayoutWordX));
    };
    m_iconOffset = x(kIconMiddle - shown / 2) - x(kIconSlot0);
    if (shown % 2 == 0) m_iconOffset += (x(kIconSlot0 + 1) - x(kIconSlot0)) / 2.0f;
}

// An icon accepted without a layout is still kept and drawn, only not fitted. The offset is
// applied here, so a later SetItemCount does not move icons already added.
void CPetLevelUpPopupGui::AddItemIcon(SpritePlayer* icon, int index) {
    if (icon == nullptr || index < 0 || index >= kMaxIcons) return;
    m_icons.push_back(icon);
    if (const GUILayout* layout = GetLayout())
        FitIntoElement(*layout, kIconSlot0 + index, *icon, m_iconOffset);
}

std::string CPetLevelUpPopupGui::GetHeaderText() const {
    return Text(m_headerKey);
}

std::string CPetLevelUpPopupGui::GetBodyText() const {
    return WithLevelNumber(Text(m_bodyKey), m_level);
}

void CPetLevelUpPopupGui::Show() {
    Session& session = WindowSession();
    session.keyboard.Hide();
    // The town map is not drawn under the popup, nor its effects.
    SetCoversScreen(true);
    session.mapEffects.SetHidden(true);
    session.flyingIcons.SetHidden(true);
    m_fanfare.Start(kFanfare);
    if (!m_ageLimited) {
        if (GUILayout* layout = GetLayout()) layout->SetElementEnabled(kShareButton, 1);
    }
    session.adBanner.HideBanner();
}

// Undoes Show's hiding of the icons and effects; the ad banner is left as it is here.
void CPetLevelUpPopupGui::OnClose() {
    CGui::OnClose();
    Session& session = WindowSession();
    session.flyingIcons.SetHidden(false);
    session.mapEffects.SetHidden(false);
    TakeShareBubbleOff(m_shareBubble.get());
}

void CPetLevelUpPopupGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // Negative times count as 0: the clock is unsigned and would otherwise run back, or wrap from
    // 0 to a huge value.
    m_clockMs += static_cast<std::uint64_t>(std::max(elapsedMs, 0));
    m_butterflies->Update(elapsedMs);
    m_fanfare.Update();
    // Repeated on every update, so a banner brought up meanwhile goes away again.
    WindowSession().adBanner.HideBanner();
    if (m_picture != nullptr) m_picture->Update(elapsedMs);
}

void CPetLevelUpPopupGui::RenderBackground() {
    const Session& session = WindowSession();
    DrawRaysBackground({session.gameHost.GetScreenWidth(), session.gameHost.GetScreenHeight(), m_clockMs, {}},
                       kRaysTint);
    m_butterflies->Draw();
    if (m_picture != nullptr) m_picture->Draw();
}

void CPetLevelUpPopupGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const auto draw = [layout](const std::string& text, int element) {
        layout->DrawText(text, element, 0.0f, 0.0f, false, 0xFFFFFFFFu);
    };
    draw(GetHeaderText(), kHeader);
    draw(GetBodyText(), kBody);
    draw(Text("STR_UI_QUEST_UNLOCKED"), kUnlockedLabel);
    if (m_ageLimited) {
        draw(Text("STR_BUT_CONTINUE"), kLoneContinueCaption);
    } else {
        draw(Text("STR_BUT_SHARE"), kShareCaption);
        draw(Text("STR_BUT_CONTINUE"), kContinueCaption);
    }
    DrawItemIcons();
}

void CPetLevelUpPopupGui::DrawItemIcons() {
    for (SpritePlayer* icon : m_icons) icon->Draw();
}

void CPetLevelUpPopupGui::OnButtonClicked(int element) {
    if (element == kContinueButton || element == kLoneContinueButton) {
        PlayUiSound("sfx_ui_close_window.mpc");
        // The callback may be empty. It comes last, and no member is touched after it.
        if (m_onClose) m_onClose();
    } else if (element == kShareButton) {
        ToggleShareBubble(m_shareBubble.get(), kLayout, kShareButton);
    }
}

// Back acts as continue even when the lone button is shown, since the click handler treats both
// alike. Other keys do nothing here but are reported as handled too.
bool CPetLevelUpPopupGui::OnKeyRelease(int key) {
    if (key == KeyEventManager::kKeyBack) OnButtonClicked(kContinueButton);
    return true;
}

}  // namespace game
