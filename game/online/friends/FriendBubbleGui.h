#pragma once
// CFriendBubbleGui: the speech bubble the world map opens over a friend's
// island (layout 93): the friend's name, level and portrait (the friend
// cache of the window stack's session, when it has one loaded) and the
// visit button; the send-gift button stays hidden (its press would open the
// session's send-gift state). A tap outside its body closes it and still reaches
// the map, unless a touch that began on it is still down; a tap on its body
// is swallowed. Only one bubble is open at a time: showing one closes the
// other. FriendBubbles is the session's maker of the world map's friend
// popup over these bubbles; the visit goes to the function the game gives
// it (the world map state of the moment). Main thread only.

#include <functional>
#include <memory>
#include <string>

#include "game/gui/Gui.h"
#include "game/onlinecore/FriendIslandPopup.h"

namespace game::sns {

class CFriendBubbleGui : public CGui {
public:
    static constexpr int kLayout = 93;
    static constexpr int kOrder = 1;
    static constexpr int kName = 6, kGiftText = 7, kVisitText = 8, kLevel = 9, kPortrait = 10, kGift = 11,
                         kVisit = 12, kBody = 13;

    using Visit = std::function<void(const std::string& friendId)>;

    // `visit` travels to the friend's island.
    explicit CFriendBubbleGui(Visit visit);
    ~CFriendBubbleGui() override;

    // Fills the bubble anchored at the screen point `x`, `y`; hides the
    // send-gift button and text.
    void Setup(float x, float y, const std::string& friendId, const std::string& displayName, int level,
               std::function<void()> onClosed);

    void Show() override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;
    void RenderBackground() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    void OnClose() override;

    // The bubble shown now, or null.
    static CFriendBubbleGui* GetOpenBubble() { return s_openBubble; }
    const std::string& GetFriendId() const { return m_friendId; }
    const std::string& GetDisplayName() const { return m_displayName; }
    const std::string& GetLevelText() const { return m_levelText; }
    bool IsGiftEnabled() const { return m_giftEnabled; }

private:
    void CloseBubble();

    Visit m_visit;
    std::function<void()> m_onClosed;
    float m_x = 0.0f;
    float m_y = 0.0f;
    std::string m_displayName;
    std::string m_friendId;
    std::string m_levelText;
    bool m_giftEnabled = true;
    bool m_touchInside = false;
    static inline CFriendBubbleGui* s_openBubble = nullptr;
};

class FriendBubbles : public IFriendIslandPopupMaker {
public:
    explicit FriendBubbles(CFriendBubbleGui::Visit visit) : m_visit(std::move(visit)) {}
    std::unique_ptr<IFriendIslandPopup> MakePopup() override;

private:
    CFriendBubbleGui::Visit m_visit;
};

}  // namespace game::sns
