/*
 * Shows a small progress window beside a map element, with a bar, a countdown or visitor text and,
 * if there is a price, a button that finishes the work for rubies. ShowFor reuses the window in
 * s_current or makes one, points it at the element and sees that it is on the stack. The window
 * keeps the element's id and looks the element up at each use, so one that has vanished is noticed
 * instead of being reached through a stale pointer. Update refreshes the progress and ends the
 * window on completion or timeout, and Dismiss is the shared way out, which a held touch delays.
 */
#include "game/gui/ElementInfoGui.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Purse.h"
#include "game/contracts/Session.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LayoutScreen.h"
#include "game/gui/PopupGui.h"
#include "game/gui/ProgressBar.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/IsoRenderer.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

constexpr int kRubies = 1;
constexpr float kPlacementShare = 0.25f;
constexpr int kBarShortening = 50;
constexpr int kBarEasingMs = 100;
constexpr int kTimerBarBackground = 41, kTimerBarFill = 44;
constexpr int kVisitorBarBackground = 31, kVisitorBarFill = 34;
constexpr float kWideScreen = 2048.0f;

std::string Text(const std::string& key) {
    const StringMgr* texts = StringMgr::HasInstance() ? StringMgr::GetInstance() : nullptr;
    return texts != nullptr ? texts->GetString(kesto::String(key.c_str())) : std::string();
}

// A box's width and height are words 5 and 6 of the types that have a size.
float BoxWord(const GUILayout& layout, int element, int word) {
    const int type = layout.GetType(element);
    const bool sized =
        type == kLayoutTextBox || type == kLayoutBox || IsFilledBox(type) || type == kLayoutTouchZone;
    return sized ? static_cast<float>(layout.GetWord(element, word)) : 0.0f;
}

// The progress the bar shows: visitors so far, or the time run so far.
float Progress(const CMapElement::_ProgressInfo& info) {
    // In the visitor case, remaining already counts up and is used as it is; in the timer case it
    // counts down, so 15000 left of 60000 gives 45000. Either way the result equals total when the
    // work is done, which Update relies on.
    return static_cast<float>(info.visitors ? info.remaining : info.total - info.remaining);
}

}  // namespace

// The window ShowFor may take over, not an owning pointer. Dismiss clears it at once, so a window
// on its way out is not reused.
CElementInfoGUI* CElementInfoGUI::s_current = nullptr;

CElementInfoGUI::CElementInfoGUI(Session& session, CMapElement& element)
    : CGui(kLayout, false, false, false, kOrder), m_session(session) {
    // Also deleted when the stack lets every window go (a map change).
    SetOwnership(WindowOwnership::kStack);
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kSpriteSlot, kesto::String(kSpriteFile), kesto::String());
    SetElement(element);
}

CElementInfoGUI::~CElementInfoGUI() {
    // Another window may have become current since this one was dismissed, so only its own entry
    // is cleared.
    if (s_current == this) s_current = nullptr;
    // ShowFor ignores an element whose flag is set, so leaving it set would keep the window from
    // opening there again.
    if (CMapElement* element = GetElement()) element->SetInfoWindowOpen(false);
}

void CElementInfoGUI::ShowFor(Session& session, CMapElement& element) {
    // Asking again for an element that already has its window changes nothing, not even the
    // auto-close timer.
    if (element.IsInfoWindowOpen()) return;
    CElementInfoGUI* window = s_current;
    if (window == nullptr) {
        // Not deleted here: the constructor gives ownership to the stack.
        window = new CElementInfoGUI(session, element);
        s_current = window;
    }
    window->SetElement(element);
    // SetElement has just built a new bar, which still has to be loaded.
    window->Load();
    GUIStack& stack = *GUIStack::GetInstance();
    // A window taken over by a second element stays once on the stack.
    if (stack.Contains(window)) {
        window->Show();
    } else {
        stack.AddGui(window);
    }
    element.FadeOutProgressBar();
}

// An id of -1 means no element. Null also comes back when the map is gone or no longer knows the
// id, so callers test the result.
CMapElement* CElementInfoGUI::GetElement() const {
    if (m_elementId < 0 || !CGameMap::HasInstance()) return nullptr;
    return CGameMap::GetInstance()->GetElementById(m_elementId);
}

// Points the window at an element and starts its state afresh: timer, held and dismissed flags,
// progress and bar. The previous element is looked up first, because GetElement depends on the id
// that is replaced further down.
void CElementInfoGUI::SetElement(CMapElement& element) {
    CMapElement* before = GetElement();
    if (before != nullptr && before != &element) before->SetInfoWindowOpen(false);
    m_progressBar.reset();
    // Only an element of the town map can be found again.
    const bool onMap = CGameMap::HasInstance() && element.GetMap() == CGameMap::GetInstance();
    // An element off the town map gets -1. Its open flag is then left alone, since it could not be
    // found later to clear it, and Update does no refresh or timeout for it.
    m_elementId = onMap ? element.GetEntity().GetElementId() : -1;
    m_autoCloseTimer = 0;
    m_held = false;
    m_dismissed = false;
    // Read before the bar and Place, which take the total, the kind of progress and the price from
    // it.
    m_info = element.GetProgressInfo();
    if (onMap) element.SetInfoWindowOpen(true);
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    CProgressBar::Options bar;
    bar.file = LayoutScreen::Current().width >= kWideScreen ? "productionicons_2048.bsprite"
                                                            : "productionicons.bsprite";
    bar.backgroundAnimation = m_info.visitors ? kVisitorBarBackground : kTimerBarBackground;
    bar.fillAnimation = m_info.visitors ? kVisitorBarFill : kTimerBarFill;
    // The bar is 50 units shorter than its box, cut to a whole number.
    bar.length = static_cast<float>(
        static_cast<int>(BoxWord(*layout, kBarBox, layout_word::kBoxWidth) - kBarShortening));
    bar.maximum = static_cast<float>(m_info.total);
    bar.animationPeriodMs = kBarEasingMs;
    bar.type = CProgressBar::kTypePlain;
    bar.direction = 1;
    bar.useLayoutScale = true;
    m_progressBar = std::make_unique<CProgressBar>(bar);
    m_progressBar->StopFadeOut();
    Place(element);
}

// Puts the panel next to the element while keeping it on the screen. The sums are in layout units,
// so screen pixels are divided by the scale first. The layout must exist, which SetElement checks
// before calling.
void CElementInfoGUI::Place(const CMapElement& element) {
    GUILayout& layout = *GetLayout();
    const CGameMap* map = element.GetMap();
    const CIsoRenderer* iso = map != nullptr ? map->GetIsoRenderer() : nullptr;
    const kesto::core::Vector2f origin =
        iso != nullptr ? iso->GetOrigin() : kesto::core::Vector2f(0.0f, 0.0f);
    const float zoom = iso != nullptr ? iso->GetZoom() : 1.0f;
    kesto::core::Rectf rect;
    // Without its sprite, the element is the point it stands at.
    if (element.IsLoaded()) {
        element.GetScreenRect(rect, origin, zoom);
    } else {
        rect.min = rect.max = element.GetScreenPosition(origin, zoom);
    }
    const float scale = layout.GetScale() > 0.0f ? layout.GetScale() : 1.0f;
    const float left = rect.min.x / scale, top = rect.min.y / scale;
    const float right = rect.max.x / scale, bottom = rect.max.y / scale;
    const float width = right - left;
    const float panelWidth = BoxWord(layout, kPanelArea, layout_word::kBoxWidth);
    const float panelHeight = BoxWord(layout, kPanelArea, layout_word::kBoxHeight);
    const float screenWidth = LayoutScreen::Current().width / scale;
    const float screenHeight = LayoutScreen::Current().height / scale;

    // The panel prefers the right side, overlapping the element by a quarter of its width. With a
    // screen 1000 wide and a panel of 300, an element from 400 to 480 puts it at 460. One from 900
    // to 980 would give 960, past the limit of 700, so it goes left to 920 - 300 = 620.
    bool onLeft = false;
    float x = right - kPlacementShare * width;
    if (x > screenWidth - panelWidth) {
        x = left + kPlacementShare * width - panelWidth;
        onLeft = true;
    }
    x = std::max(0.0f, x);
    if (x + panelWidth > screenWidth) x = screenWidth - panelWidth;

    // Above is preferred. An element top of 150 leaves no room for a panel 200 high, so it moves
    // to the element's bottom edge; the clamp then pulls it up if it would leave the screen.
    bool below = false;
    float y = top - panelHeight;
    if (top - panelHeight < 0.0f) {
        y = bottom;
        below = true;
    }
    y = std::max(0.0f, std::min(y, screenHeight - panelHeight));
    if (m_info.skipCost == 0) y += kLowerWithoutPrice;

    layout.RoundPosition(x, y);
    // The frame number combines the two choices: 0 right and above, 1 left, 2 below, 3 left and
    // below.
    layout.SetWord(kPanelComplete, layout_word::kSpriteFrame, (onLeft ? 1 : 0) + (below ? 2 : 0));
}

void CElementInfoGUI::Show() {
    m_autoCloseTimer = 0;
    PlayUiSound("sfx_ui_open_window.mpc");
    s_current = this;
}

// When the element is gone, m_info keeps its last values and only the result tells the caller.
bool CElementInfoGUI::Refresh() {
    const CMapElement* element = GetElement();
    if (element == nullptr) return false;
    m_info = element->GetProgressInfo();
    return true;
}

void CElementInfoGUI::Drop() {
    m_elementId = -1;
    // Cleared before Dismiss, which would otherwise refuse to close a held window.
    m_held = false;
    Dismiss();
}

void CElementInfoGUI::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    // Nothing to follow without an element, and nothing more to do once dismissed.
    if (m_elementId < 0 || m_dismissed) return;
    if (!Refresh()) {
        Drop();
        return;
    }
    const float progress = Progress(m_info);
    const float total = static_cast<float>(m_info.total);
    if (m_progressBar != nullptr) {
        m_progressBar->SetTarget(progress);
        m_progressBar->SetMaxValue(total);
    }
    // Both values come from integers, so an exact comparison works: a timer matches at 0
    // remaining, visitors when the count reaches the total.
    if (progress != total) {
        if (m_progressBar != nullptr) m_progressBar->Update(elapsedMs);
        // A held touch stops the timer without resetting it, and a negative step adds nothing.
        if (!m_held) m_autoCloseTimer += static_cast<std::uint32_t>(std::max(elapsedMs, 0));
        if (m_autoCloseTimer >= static_cast<std::uint32_t>(kAutoCloseMs) && !m_held) Dismiss();
    } else {
        Dismiss();
    }
}

void CElementInfoGUI::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    const CMapElement* element = GetElement();
    std::string title;
    if (!m_info.text.empty()) {
        title = Text(m_info.text);
    } else if (element != nullptr && element->GetTemplateEntity() != nullptr) {
        title = Text(element->GetTemplateEntity()->GetTextId());
    }
    // The result can be ignored here: for a vanished element the last known values are drawn until
    // Update drops it.
    Refresh();
    std::string progressText;
    if (m_info.visitors) {
        // The text takes the visitors still missing first, then those who came: 4 of 10 gives 6
        // and 4.
        progressText =
            FillNumbers(Text("STR_UI_READY_VISITORS"), {m_info.total - m_info.remaining, m_info.remaining});
    } else {
        // Milliseconds become whole seconds, rounded down: 59999 shows as 59.
        FormatDuration(m_info.remaining / 1000, progressText, ":", false, true);
    }
    const bool priced = m_info.skipCost >= 1;
    if (!priced) {
        // Hiding the pictures is not enough; the touch zone is switched off as well, so an
        // unpriced window offers nothing to tap.
        layout->SetElementEnabled(kCompleteZone, 0);
        for (int e : {kPanelComplete, kCompletePart, kCompletePartA, kCompletePartB})
            layout->SetElementShown(e, false);
        layout->SetElementShown(kPanel, true);
    } else {
        layout->SetElementShown(kPanel, false);
        // The completion parts a window without a price hid come back too
        // (the layout outlives its windows).
        for (int e : {kPanelComplete, kCompletePart, kCompletePartA, kCompletePartB, kCompleteZone})
            layout->SetElementShown(e, true);
        layout->SetElementEnabled(kCompleteZone, 1);
    }
    const std::uint32_t mask = 0xFFFFFFFFu;
    if (priced) {
        layout->DrawText(std::to_string(m_info.skipCost), kPrice, 0.0f, 0.0f, false, mask);
        layout->DrawText(Text("STR_UI_COMPLETE"), kCompleteCaption, 0.0f, 0.0f, false, mask);
    }
    layout->DrawText(title, kTitle, 0.0f, 0.0f, false, mask);
    if (m_info.visitors) {
        layout->DrawText(progressText, kVisitors, 0.0f, 0.0f, false, mask);
    } else {
        layout->DrawText(Text("STR_UI_READY_IN"), kReadyIn, 0.0f, 0.0f, false, mask);
        layout->DrawText(progressText, kTimeLeft, 0.0f, 0.0f, false, mask);
    }
    if (m_progressBar != nullptr) {
        float x = 0.0f, y = 0.0f;
        // Worked out at each draw from the box's own position and anchor, so the bar follows the
        // layout offset that Place has set.
        layout->GetScreenPosition(
            layout->GetOffsetX() + static_cast<float>(layout->GetWord(kBarBox, kLayoutWordX)),
            layout->GetOffsetY() + static_cast<float>(layout->GetWord(kBarBox, kLayoutWordY)),
            layout->GetWord(kBarBox, layout_word::kBoxAnchor), x, y);
        m_progressBar->SetPosition(x, y);
        m_progressBar->Render();
    }
}

TouchReceiver* CElementInfoGUI::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    if (TouchReceiver* taken = CGui::OnTouchPress(touch, pos)) {
        m_held = true;
        return taken;
    }
    float area[4];
    GUILayout* layout = GetLayout();
    if (layout != nullptr && layout->GetElementRect(kPanelArea, area) && pos.x >= area[0] &&
        pos.x <= area[0] + area[2] && pos.y >= area[1] && pos.y <= area[1] + area[3]) {
        // A press on the panel beside its buttons also holds the window open and is claimed.
        m_held = true;
        return this;
    }
    // A press elsewhere dismisses the window unless another touch is holding it. Null is returned
    // so that the press is not claimed.
    if (!m_held) Dismiss();
    return nullptr;
}

void CElementInfoGUI::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    // Lets the auto-close timer run on from where it stopped.
    m_held = false;
    CGui::OnTouchRelease(touch, pos);
}

void CElementInfoGUI::OnTouchCancel(int touch) {
    m_held = false;
    CGui::OnTouchCancel(touch);
}

void CElementInfoGUI::OnButtonClicked(int element) {
    if (element != kCompleteZone) return;
    const CPlayer* player = CPlayer::GetInstance();
    // A missing player counts as having no rubies and so ends up at the no-money popup.
    const int rubies = player != nullptr ? player->GetMoney(kRubies) : 0;
    const int price = m_info.skipCost;
    if (rubies < price) {
        OpenListedPopup(
            m_offers,
            [this, price](CPopupGui::Callback yes, CPopupGui::Callback no) {
                return CPopupGui::ShowNoMoneyPopup(m_session, kRubies, std::move(yes), std::move(no), true,
                                                   price, true);
            },
            [this] { Dismiss(); });
        return;
    }
    // A price of 1 has its own text without a number; from 2 on the price is filled in.
    const std::string text =
        price < 2 ? Text("STR_POPUP_CONFIRM_RUBY") : FillNumbers(Text("STR_POPUP_CONFIRM_RUBIES"), {price});
    CPopupGui::ShowPopup(
        CPopupGui::kQuestion, text, &m_popupManager, {}, [this] { CompleteWithRubies(); }, false, false, 5,
        std::string(), std::string(), 0, CPopupGui::kNoReward, 0);
}

// Runs when the question is answered, so it checks everything again: meanwhile the window may have
// been dismissed, the element lost or the rubies spent. The price is the one in m_info now, which
// Update may have refreshed since the question was asked.
void CElementInfoGUI::CompleteWithRubies() {
    CMapElement* element = GetElement();
    CPlayer* player = CPlayer::GetInstance();
    if (m_dismissed || m_completed || element == nullptr || player == nullptr) return;
    const int price = m_info.skipCost;
    if (price < 1 || player->GetMoney(kRubies) < price) return;
    // Set before paying, so a second confirmation cannot charge again.
    m_completed = true;
    PlayUiSound("sfx_building_flowerhut_squirt.mpc");
    player->Apply({.reason = PurseReason::kSpend,
                   .entry = PurseEntry::kMoney,
                   .amount = -price,
                   .id = kRubies,
                   .silent = true});
    element->ShowCollectFx(kCollectIcon, -price);
    element->SpawnParticleFx(kCompleteParticle);
    element->CashBoost();
    const CTemplateEntity* t = element->GetTemplateEntity();
    Dismiss();
    // The balance is read after the payment, so the event carries what the player has left.
    m_session.popupServices.SendTrackingEvent(
        kCompleteEvent, {player->GetMoney(kRubies), t != nullptr ? t->GetTrackingItemId() : 0,
                         t != nullptr ? t->GetTrackingItemType() : 0, price, GetTrackingLevelValue()});
}

// Gives up the s_current slot even while held, so the next ShowFor makes a new window. A held
// window stays open and undismissed; for finished work, Update calls this again at each step until
// the touch ends. The dismissed flag makes later calls harmless, so Close runs once.
void CElementInfoGUI::Dismiss() {
    if (s_current == this) s_current = nullptr;
    if (m_held) return;
    if (m_dismissed) return;
    m_dismissed = true;
    Close();
    if (CMapElement* element = GetElement()) element->SetInfoWindowOpen(false);
}

bool CElementInfoGUI::IsLoaded() const {
    return m_progressBar != nullptr && m_progressBar->IsLoaded();
}

// Unloads first, so it can also be called on a bar that is already loaded.
void CElementInfoGUI::Load() {
    if (m_progressBar == nullptr) return;
    m_progressBar->Unload();
    m_progressBar->Load();
}

void CElementInfoGUI::Unload() {
    if (m_progressBar != nullptr) m_progressBar->Unload();
}

}  // namespace game
