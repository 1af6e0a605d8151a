#pragma once
// The world map's HUD and its menu. CWorldGui (layout 97): the menu button
// opens and closes the world menu, the promotion button (shown only while
// the store is available) sends the player to the shop's rubies in the own
// town, and a sparkle marks the menu button while a quest guides the player
// to the world menu; the back and menu keys open the world state's options
// window. CWorldMenuGui (layout 94, or 95 under child protection with only
// options and village): invite friends, send gifts, options, back to the
// village; each entry acts once and then asks the HUD to close the menu. On
// low-resolution screens in Japanese its captions scroll. The world state
// owns the HUD, which owns the menu; both reach the state through its
// actions. The two sparkles are shared by all instances. Main thread only.

#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "game/contracts/WorldScreens.h"
#include "game/gui/Gui.h"
#include "game/gui/PromotionButton.h"

namespace game {

class GUIAutoScrollText;
struct Session;

class CWorldMenuGui : public CGui {
public:
    static constexpr int kLayout = 94;
    static constexpr int kChildProtectedLayout = 95;
    static constexpr int kOrder = 0;
    // Layout 94.
    static constexpr int kInviteButton = 9, kGiftsButton = 10, kOptionsButton = 11, kVillageButton = 12;
    static constexpr int kTitle = 13, kOptionsCaption = 14, kVillageCaption = 15, kFriendsCaption = 16,
                         kGiftsCaption = 17;
    // Layout 95.
    static constexpr int kChildOptionsButton = 5, kChildVillageButton = 6, kChildTitle = 7,
                         kChildOptionsCaption = 8, kChildVillageCaption = 9;
    // Tracking codes of event 13042.
    static constexpr int kButtonEvent = 13042;
    static constexpr int kInviteCode = 13435, kGiftsCode = 13436, kOptionsCode = 13437, kVillageCode = 13438;
    static constexpr int kJapanese = 6;
    static constexpr int kGiftsSparkleAnimation = 3;

    // The layout follows the session's child protection now; `closed` runs
    // after each chosen entry.
    CWorldMenuGui(Session& session, WorldHudActions actions, std::function<void()> closed);
    ~CWorldMenuGui() override;

    static void SetGiftsHighlight();
    static bool IsGiftsHighlighted();

    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    bool IsChildProtected() const { return m_childProtected; }
    bool WasClicked() const { return m_clicked; }
    const std::vector<std::unique_ptr<GUIAutoScrollText>>& GetScrollTexts() const { return m_scrollTexts; }
    float GetHighlightX() const { return m_highlightX; }
    float GetHighlightY() const { return m_highlightY; }

private:
    bool UsesScrollTexts() const;
    void Track(int code);

    Session& m_session;
    WorldHudActions m_actions;
    bool m_clicked = false;
    std::function<void()> m_onClose;
    std::vector<std::unique_ptr<GUIAutoScrollText>> m_scrollTexts;
    float m_highlightX = 0.0f;
    float m_highlightY = 0.0f;
    bool m_childProtected = false;
};

class CWorldGui : public CPromotionHudGui, public ITownWindow {
public:
    static constexpr int kLayout = 97;
    static constexpr int kOrder = 1;
    static constexpr int kPromotion = 2, kPromotionPart = 3, kMenuButton = 4, kPromotionButton = 5;
    static constexpr int kMenuCaption = 6, kPromotionCaption = 7, kPromotionCaptionSmall = 8;
    static constexpr int kPromotionFrame = 2, kPromotionPressedFrame = 4;
    // The world map's friends-world window, which the HUD closes with itself.
    static constexpr int kFriendsWorldLayout = 93;
    static constexpr int kFairySpriteSlot = 31;
    static constexpr const char* kFairySprite = "population/worker_fairy.bsprite";
    static constexpr int kButtonEvent = 13042;
    static constexpr int kMenuCode = 13434, kOptionsCode = 13446;
    static constexpr int kBackKey = 4, kMenuKey = 82;
    static constexpr int kMenuSparkleAnimation = 2;

    // Answers through `session`, which outlives it; `actions` reach the world state.
    CWorldGui(Session& session, WorldHudActions actions);
    ~CWorldGui() override;

    CGui* GetWindow() override { return this; }

    void SetMenuOpen(bool open);
    void CloseMenu() { SetMenuOpen(false); }
    static void SetMenuHighlight();
    static bool IsMenuHighlighted();
    // A finger is down on the promotion button.
    bool IsTouchOnPromotion() const;

    bool OnKeyRelease(int key) override;
    void Show() override;
    void OnClose() override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    CWorldMenuGui* GetMenu() const { return m_menu.get(); }
    bool IsMenuOpen() const { return m_menuOpen; }
    bool IsPromotionShown() const;
    float GetHighlightX() const { return m_highlightX; }
    float GetHighlightY() const { return m_highlightY; }

private:
    void Track(int code);

    Session& m_session;
    WorldHudActions m_actions;
    std::unique_ptr<CWorldMenuGui> m_menu;
    bool m_menuOpen = false;
    float m_highlightX = 0.0f;
    float m_highlightY = 0.0f;
};

// The session's world screens: this HUD and the invite-friends state `makeInvite` makes.
class WorldHudScreens : public IWorldScreens {
public:
    explicit WorldHudScreens(std::function<GameState*()> makeInvite) : m_makeInvite(std::move(makeInvite)) {}
    std::unique_ptr<ITownWindow> MakeWorldHud(Session& session, WorldHudActions actions) override;
    GameState* MakeInviteFriends() override { return m_makeInvite ? m_makeInvite() : nullptr; }

private:
    std::function<GameState*()> m_makeInvite;
};

}  // namespace game
