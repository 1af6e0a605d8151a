/*
 * Runs the world map's HUD and the menu it opens, two windows that the window stack shows but does
 * not own. A press on the HUD's menu button toggles the menu through SetMenuOpen; a chosen menu
 * entry runs its action and then calls back into the HUD, which takes the menu off the stack. The
 * two sparkle flags are file-wide, so guidance can be set before either window exists. Each window
 * measures its sparkle's position in Show, and its RenderOverlay draws at that stored point.
 */
#include "game/gui/WorldGui.h"

#include <cstdint>
#include <string>
#include <utility>

#include "game/contracts/CoppaAccessor.h"
#include "game/contracts/FontHost.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/PopupServices.h"
#include "game/contracts/Session.h"
#include "game/contracts/TownHost.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/LevelRecord.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/gui/GUIAutoScrollText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/gui/PopupGui.h"
#include "game/gui/PromotionButton.h"
#include "game/onlinecore/PurchaseProducts.h"

namespace game {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
constexpr const char* kOpenSound = "sfx_ui_open_window.mpc";
constexpr const char* kCloseSound = "sfx_ui_close_window.mpc";

// Shared by every HUD and menu: a quest's guidance outlives the windows.
bool g_highlightMenu = false;
bool g_highlightGifts = false;

std::string Text(const char* key) {
    return GetTextOrKey(key);
}

// Null while no window stack exists; the HUD's methods then leave the menu as it is.
GUIStack* Stack() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
}

// The centre of the element's screen rectangle; false without one.
bool ElementCentre(const GUILayout* layout, int element, float& x, float& y) {
    // The rectangle is left, top, width and height: 100, 40, 60, 20 gives the centre 130, 50.
    float rect[4];
    if (layout == nullptr || !layout->GetElementRect(element, rect)) return false;
    x = rect[0] + rect[2] / 2.0f;
    y = rect[1] + rect[3] / 2.0f;
    return true;
}

struct Caption {
    int element;
    int childElement;  // -1: not offered under child protection
    const char* key;
};

// In the order the scrolling captions are made.
constexpr Caption kCaptions[] = {
    {CWorldMenuGui::kTitle, CWorldMenuGui::kChildTitle, "STR_UI_MENU_MENU"},
    {CWorldMenuGui::kFriendsCaption, -1, "STR_UI_MENU_FRIENDS"},
    {CWorldMenuGui::kGiftsCaption, -1, "STR_UI_MENU_GIFTS"},
    {CWorldMenuGui::kOptionsCaption, CWorldMenuGui::kChildOptionsCaption, "STR_UI_MENU_OPTIONS"},
    {CWorldMenuGui::kVillageCaption, CWorldMenuGui::kChildVillageCaption, "STR_UI_MENU_VILLAGE"},
};

}  // namespace

// Child protection is asked twice because the base class needs the layout before m_childProtected
// is initialised. Both are fixed for the window's life, so the element numbers used later keep
// matching the layout loaded here.
CWorldMenuGui::CWorldMenuGui(Session& session, WorldHudActions actions, std::function<void()> closed)
    : CGui(session.coppaAccessor.IsCoppaLimited() ? kChildProtectedLayout : kLayout, false, false, false,
           kOrder),
      m_session(session),
      m_actions(std::move(actions)),
      m_onClose(std::move(closed)),
      m_childProtected(session.coppaAccessor.IsCoppaLimited()) {
    // The HUD holds this window in a unique_ptr, so the stack must not delete it.
    SetOwnership(WindowOwnership::kOwner);
}

CWorldMenuGui::~CWorldMenuGui() {
    m_onClose = nullptr;
}

// Show measures the gifts button only while this flag is set, so set it before the menu is shown.
void CWorldMenuGui::SetGiftsHighlight() {
    g_highlightGifts = true;
}

bool CWorldMenuGui::IsGiftsHighlighted() {
    return g_highlightGifts;
}

// Without a string manager the answer is false, and the captions are drawn as plain text.
bool CWorldMenuGui::UsesScrollTexts() const {
    const StringMgr* texts = StringMgr::GetInstance();
    return !m_session.fontHost.IsHighRes() && texts != nullptr && texts->GetLanguage() == kJapanese;
}

// The payload's order is fixed: the button's code first, then the player's tracking level.
void CWorldMenuGui::Track(int code) {
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {code, GetTrackingLevelValue()});
}

void CWorldMenuGui::Show() {
    CGui::Show();
    PlayUiSound(kOpenSound);
    if (GUILayout* layout = GetLayout()) layout->ResetAndRebuildZones();
    // The texts are built once per showing; the emptiness test keeps a repeated Show from adding a
    // second set.
    if (UsesScrollTexts() && m_scrollTexts.empty()) {
        for (const Caption& caption : kCaptions) {
            const int element = m_childProtected ? caption.childElement : caption.element;
            // Under child protection friends and gifts have no element, so three of the five
            // captions remain.
            if (element < 0) continue;
            auto text = std::make_unique<GUIAutoScrollText>(GetLayoutIndex(), element,
                                                            GUIAutoScrollText::kDefaultSpeed,
                                                            GUIAutoScrollText::kDefaultPause, 1);
            text->SetText(Text(caption.key));
            m_scrollTexts.push_back(std::move(text));
        }
    }
    if (g_highlightGifts) ElementCentre(GetLayout(), kGiftsButton, m_highlightX, m_highlightY);
}

// Makes the window ready for its next showing: entries can be chosen again and the scrolling
// captions are rebuilt by Show. The gifts sparkle ends here even when the player chose another
// entry.
void CWorldMenuGui::OnClose() {
    CGui::OnClose();
    PlayUiSound(kCloseSound);
    m_clicked = false;
    g_highlightGifts = false;
    m_scrollTexts.clear();
}

void CWorldMenuGui::Update(int elapsedMs) {
    CGui::Update(elapsedMs);
    if (!UsesScrollTexts()) return;
    for (auto& text : m_scrollTexts) text->Update(elapsedMs);
}

void CWorldMenuGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    if (!UsesScrollTexts()) {
        for (const Caption& caption : kCaptions) {
            const int element = m_childProtected ? caption.childElement : caption.element;
            if (element >= 0) layout->DrawText(Text(caption.key), element, 0.0f, 0.0f, false, kWhite);
        }
    } else {
        for (auto& text : m_scrollTexts) text->Render(0.0f, 0.0f);
    }
    if (g_highlightGifts)
        PaintTimedSpriteAnim(m_session.gameHost.GetAnimationMillis(), m_highlightX, m_highlightY,
                             kGiftsSparkleAnimation, 255, 1.0f);
}

void CWorldMenuGui::OnButtonClicked(int element) {
    // One choice per showing; OnClose clears the flag.
    if (m_clicked) return;
    // Element numbers mean different things in the two layouts: 9 is the invite button in layout
    // 94 but the village caption in layout 95. The invite and gifts branches therefore test for
    // child protection as well as the number.
    const int options = m_childProtected ? kChildOptionsButton : kOptionsButton;
    const int village = m_childProtected ? kChildVillageButton : kVillageButton;
    if (!m_childProtected && element == kInviteButton) {
        Track(kInviteCode);
        if (m_actions.inviteFriends) m_actions.inviteFriends();
    } else if (!m_childProtected && element == kGiftsButton) {
        Track(kGiftsCode);
        if (m_actions.sendGift) m_actions.sendGift();
        g_highlightGifts = false;
    } else if (element == options) {
        Track(kOptionsCode);
        if (m_actions.openOptions) m_actions.openOptions();
    } else if (element == village) {
        Track(kVillageCode);
        if (m_actions.returnToTown) m_actions.returnToTown();
    } else {
        return;
    }
    // Set before the callback, which takes the menu off the stack: OnClose clears this flag, and
    // setting it after that would leave the menu ignoring presses at its next showing.
    m_clicked = true;
    if (m_onClose) m_onClose();
}

CWorldGui::CWorldGui(Session& session, WorldHudActions actions)
    : CPromotionHudGui(kLayout, false, false, false, kOrder),
      m_session(session),
      m_actions(std::move(actions)) {
    SetOwnership(WindowOwnership::kOwner);
    if (SpriteMgr* sprites = SpriteMgr::GetInstance())
        sprites->LoadSprite(kFairySpriteSlot, kFairySprite, "");
    // The menu gets a copy of m_actions, since the parameter was already moved from. Its callback
    // may capture this because the HUD owns the menu and outlives it.
    m_menu = std::make_unique<CWorldMenuGui>(session, m_actions, [this] { CloseMenu(); });
}

// The stack does not own the menu, so it must let go of it before m_menu frees it; otherwise it
// would keep a dangling pointer.
CWorldGui::~CWorldGui() {
    if (GUIStack* stack = Stack(); stack != nullptr && stack->Contains(m_menu.get()))
        stack->RemoveGui(m_menu.get());
}

void CWorldGui::SetMenuHighlight() {
    g_highlightMenu = true;
}

bool CWorldGui::IsMenuHighlighted() {
    return g_highlightMenu;
}

// Brings the stack in line with the wanted state, judging by whether the menu is really on it
// rather than by m_menuOpen. A repeated call therefore neither adds nor removes the menu twice.
// Opening also ends the menu button's sparkle, as the player has found the menu.
void CWorldGui::SetMenuOpen(bool open) {
    GUIStack* stack = Stack();
    if (stack == nullptr) return;
    if (stack->Contains(m_menu.get()) != open) {
        if (open) {
            stack->AddGui(m_menu.get());
        } else {
            stack->RemoveGui(m_menu.get());
            m_menuOpen = false;
            return;
        }
    }
    m_menuOpen = open;
    if (open) g_highlightMenu = false;
}

bool CWorldGui::IsPromotionShown() const {
    const IPurchaseProducts& store = m_session.purchaseProducts;
    return store.HasManager() && store.IsStoreAvailable();
}

bool CWorldGui::IsTouchOnPromotion() const {
    const GUILayout* layout = GetLayout();
    return layout != nullptr && IsFingerOnElement(*layout, kPromotionButton, m_touchX, m_touchY);
}

void CWorldGui::Track(int code) {
    m_session.popupServices.SendTrackingEvent(kButtonEvent, {code, GetTrackingLevelValue()});
}

// Like every window that handles keys, it takes every key release.
bool CWorldGui::OnKeyRelease(int key) {
    // Opens the options directly, without the menu. The code sent is 13446, not the menu entry's
    // 13437, so tracking can tell the two routes apart.
    if (key == kBackKey || key == kMenuKey) {
        Track(kOptionsCode);
        if (m_actions.openOptions) m_actions.openOptions();
    }
    return true;
}

void CWorldGui::Show() {
    CGui::Show();
    // m_menuOpen outlives OnClose, so a menu that was open when the HUD left comes back with it.
    // This runs before the sparkle is measured because opening the menu clears the highlight.
    SetMenuOpen(m_menuOpen);
    if (g_highlightMenu && !m_menuOpen) ElementCentre(GetLayout(), kMenuButton, m_highlightX, m_highlightY);
}

// The base step first: a touch held on the HUD ends as it leaves.
void CWorldGui::OnClose() {
    CGui::OnClose();
    GUIStack* stack = Stack();
    if (stack == nullptr) return;
    // The HUD holds no pointer to the friends window, so it finds it by layout number.
    if (stack->FindGuiByLayout(kFriendsWorldLayout) != nullptr) stack->RemoveGuiByLayout(kFriendsWorldLayout);
    // Removed directly rather than through CloseMenu, which would clear m_menuOpen and lose the
    // state Show restores.
    if (stack->Contains(m_menu.get())) stack->RemoveGui(m_menu.get());
    m_touchX = m_touchY = 0.0f;
}

void CWorldGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    layout->DrawText(Text("STR_UI_MENU_MENU"), kMenuCaption, 0.0f, 0.0f, false, kWhite);
    // The touch position goes along so that the button can be drawn pressed while a finger is on
    // it.
    DrawPromotionButton(*layout,
                        {kPromotion, kPromotionPart, kPromotionButton, kPromotionCaption,
                         kPromotionCaptionSmall, kPromotionFrame, kPromotionPressedFrame},
                        IsPromotionShown(), m_touchX, m_touchY);
    if (g_highlightMenu)
        PaintTimedSpriteAnim(m_session.gameHost.GetAnimationMillis(), m_highlightX, m_highlightY,
                             kMenuSparkleAnimation, 255, 1.0f);
}

void CWorldGui::OnButtonClicked(int element) {
    if (element == kMenuButton) {
        Track(kMenuCode);
        SetMenuOpen(!m_menuOpen);
    } else if (element == kPromotionButton && IsPromotionShown()) {
        // The town opens the shop on its rubies, then comes back here once it closes.
        ITownHost& host = m_session.townHost;
        // Both requests are placed before the return to town, which comes last because it leaves
        // the state that owns this HUD.
        host.RequestOpenShop();
        host.RequestReturnToWorld();
        if (m_actions.returnToTown) m_actions.returnToTown();
    }
}

std::unique_ptr<ITownWindow> WorldHudScreens::MakeWorldHud(Session& session, WorldHudActions actions) {
    return std::make_unique<CWorldGui>(session, std::move(actions));
}

}  // namespace game
