/*
 * Shows a friend's bubble and reports its closing to whoever opened it. FriendBubbles makes a
 * popup that owns one window; Open puts that window on the GUI stack and fills it through Setup.
 * Touches then either reach a button, stay on the body or close the bubble, and rendering places
 * the layout at the stored point and draws the texts and portrait. The static s_openBubble ties
 * all bubbles together, so showing one closes another.
 */
#include "game/online/friends/FriendBubbleGui.h"

#include <cmath>
#include <cstdio>
#include <utility>

#include "game/contracts/OnlineScreens.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/onlinecore/FriendCache.h"

namespace game::sns {

namespace {

constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Names come from other players: no control characters reach the text layout.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        // The unsigned cast matters: where char is signed, UTF-8 bytes from 0x80 up would be
        // negative and be dropped by the 0x20 test.
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte != 0x7F) out.push_back(c);
    }
    return out;
}

// The popup the world grid holds: the bubble, taken off the stack with it.
class FriendBubble final : public IFriendIslandPopup {
public:
    explicit FriendBubble(CFriendBubbleGui::Visit visit) : m_window(std::move(visit)) {
        m_window.SetOwnership(WindowOwnership::kOwner);
    }
    // The stack holds a pointer to the member window, so it must be removed before the member is
    // destroyed. The stack itself may already be gone.
    ~FriendBubble() override {
        GUIStack* stack = GUIStack::GetInstance();
        if (stack != nullptr && stack->Contains(&m_window)) stack->RemoveGui(&m_window);
    }
    void Open(const FriendPopupRequest& request, std::function<void()> onClosed) override {
        GUIStack* stack = GUIStack::GetInstance();
        if (stack != nullptr && !stack->Contains(&m_window)) {
            m_window.ResetShowState();
            stack->AddGui(&m_window);
        }
        // Runs for a bubble already on the stack too: it is refilled in place, and its earlier
        // onClosed is replaced without being called.
        m_window.Setup(request.x, request.y, request.key, request.name, request.level, std::move(onClosed));
    }

private:
    CFriendBubbleGui m_window;
};

}  // namespace

CFriendBubbleGui::CFriendBubbleGui(Visit visit)
    : CGui(kLayout, false, false, false, kOrder), m_visit(std::move(visit)) {}

CFriendBubbleGui::~CFriendBubbleGui() {
    // Cleared only when it points here, as another bubble may have taken the slot.
    if (s_openBubble == this) s_openBubble = nullptr;
}

void CFriendBubbleGui::Setup(float x, float y, const std::string& friendId, const std::string& displayName,
                             int level, std::function<void()> onClosed) {
    m_x = x;
    m_y = y;
    m_friendId = friendId;
    m_displayName = Printable(displayName);
    // Enough for any 32-bit int: "-2147483648" needs 11 characters and the terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%d", level);
    m_levelText = text;
    m_onClosed = std::move(onClosed);
    if (GUILayout* layout = GetLayout()) {
        layout->SetButtonVisible(kGift, false);
        layout->SetElementEnabled(kGift, 0);
    }
    // RenderOverlay draws the gift caption itself, so hiding the button alone would leave its text
    // on screen.
    m_giftEnabled = false;
}

void CFriendBubbleGui::Show() {
    // The other bubble is closed before this one takes the slot.
    if (s_openBubble != nullptr && s_openBubble != this) s_openBubble->Close();
    s_openBubble = this;
    CGui::Show();
}

void CFriendBubbleGui::CloseBubble() {
    Close();
    if (s_openBubble == this) s_openBubble = nullptr;
}

TouchReceiver* CFriendBubbleGui::OnTouchPress(int touch, kesto::core::TVector2D<float> pos) {
    // The base class gets the press first, so buttons win over the body they lie on.
    if (TouchReceiver* taken = CGui::OnTouchPress(touch, pos)) {
        m_touchInside = true;
        return taken;
    }
    GUILayout* layout = GetLayout();
    float r[4];
    if (layout != nullptr) {
        const int type = layout->GetType(kBody);
        // Only element types 1 to 3 have their box words read; for others the size passed on is
        // zero.
        const bool sized = type >= 1 && type <= 3;
        const float width = sized ? static_cast<float>(layout->GetWord(kBody, layout_word::kBoxWidth)) : 0.0f;
        const float height =
            sized ? static_cast<float>(layout->GetWord(kBody, layout_word::kBoxHeight)) : 0.0f;
        layout->GetScreenRect(layout->GetOffsetX() + static_cast<float>(layout->GetWord(kBody, kLayoutWordX)),
                              layout->GetOffsetY() + static_cast<float>(layout->GetWord(kBody, kLayoutWordY)),
                              width, height, layout->GetElementAnchor(kBody), r);
        // `r` is x, y, width, height, edges included: {100, 50, 200, 80} takes x 100 to 300 and y
        // 50 to 130.
        if (pos.x >= r[0] && pos.x <= r[0] + r[2] && pos.y >= r[1] && pos.y <= r[1] + r[3]) {
            m_touchInside = true;
            return this;
        }
    }
    // Returning null leaves the press unclaimed, whether or not the bubble closes.
    if (!m_touchInside) CloseBubble();
    return nullptr;
}

void CFriendBubbleGui::OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) {
    m_touchInside = false;
    CGui::OnTouchRelease(touch, pos);
}

void CFriendBubbleGui::OnTouchCancel(int touch) {
    m_touchInside = false;
    CGui::OnTouchCancel(touch);
}

void CFriendBubbleGui::RenderBackground() {
    GUILayout* layout = GetLayout();
    // The scale is a divisor below, so zero must not get through.
    if (layout == nullptr || layout->GetScale() <= 0.0f) return;
    // Screen pixels become layout units: x 300 at scale 1.5 gives 200.
    layout->RoundPosition(m_x / layout->GetScale(), m_y / layout->GetScale());
}

void CFriendBubbleGui::RenderOverlay() {
    GUILayout* layout = GetLayout();
    if (layout == nullptr) return;
    // The texts and the portrait share this colour, so they fade together.
    const std::uint32_t white = ApplyFade(kWhite);
    layout->DrawText(m_displayName, kName, 0.0f, 0.0f, false, white);
    layout->DrawText(m_levelText, kLevel, 0.0f, 0.0f, false, white);
    if (m_giftEnabled)
        layout->DrawText(GetTextOrKey("STR_UI_FRIENDS_SEND_GIFT"), kGiftText, 0.0f, 0.0f, false, white);
    layout->DrawText(GetTextOrKey("STR_UI_FRIENDS_VISIT"), kVisitText, 0.0f, 0.0f, false, white);
    // Looked up every frame: the cache may let the picture go between frames.
    GUIStack* stack = GUIStack::GetInstance();
    SpritePlayer* portrait =
        stack != nullptr ? stack->GetSession().friendCache.GetLoadedPortrait(m_friendId) : nullptr;
    float r[4];
    if (portrait != nullptr && layout->GetElementRect(kPortrait, r)) {
        // The rectangle changes from position and size to edges: {20, 30, 64, 64} becomes 20, 30,
        // 84, 94.
        portrait->FitToRect(kesto::core::Rectf(r[0], r[1], r[0] + r[2], r[1] + r[3]),
                            10.0f * layout->GetScale());
        portrait->color = white;
        portrait->Draw();
    }
}

// The action runs before the bubble closes. Other elements return early and leave it open.
void CFriendBubbleGui::OnButtonClicked(int element) {
    if (element == kVisit) {
        if (m_visit) m_visit(m_friendId);
    } else if (element == kGift) {
        if (GUIStack* stack = GUIStack::GetInstance())
            stack->GetSession().onlineScreens.OpenSendGift(stack->GetSession(), m_friendId);
    } else {
        return;
    }
    CloseBubble();
}

void CFriendBubbleGui::OnClose() {
    CGui::OnClose();
    // The window can be opened again, and a flag left set would keep the first outside tap from
    // closing it.
    m_touchInside = false;
    // The callback is kept after the call, so it stays in force until the next Setup replaces it.
    if (m_onClosed) m_onClosed();
}

std::unique_ptr<IFriendIslandPopup> FriendBubbles::MakePopup() {
    // Each popup gets its own copy of the visit function, so the maker can be asked again.
    return std::make_unique<FriendBubble>(m_visit);
}

}  // namespace game::sns
