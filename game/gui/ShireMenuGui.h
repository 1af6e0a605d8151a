#pragma once
// CShireMenuGui: the town's main menu bar, the scrolling list the HUD's menu
// button opens: shop, friend world, my stuff, edit, community and options,
// each a picture with a caption. A tap starts that part of the game through
// the session's HUD services; entries are gated during the tutorial by a
// mask per entry, may be highlighted for quests and the tutorial (a frame, a
// sparkle and an arrow while out of view) and carry a marker for news. The
// HUD owns it and adds it to and removes it from the window stack. Main
// thread only.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/Gui.h"

namespace game {

class CTutorialParticle;
class GUIScrollArea;
class SpritePlayer;
struct Session;

class CShireMenuGui : public CGui {
public:
    enum Item { kShop = 0, kFriendWorld = 1, kMyStuff = 2, kEdit = 3, kCommunity = 4, kOptions = 5 };
    static constexpr int kLayoutTablet = 29;
    static constexpr int kLayoutPhone = 28;
    static constexpr int kOrder = 1;
    // Elements of its layout.
    static constexpr int kMarker = 1, kHighlight = 2, kDecoration1 = 3, kDecoration2 = 4;
    static constexpr int kArrowUp = 5, kArrowDown = 6, kTitle = 7, kCaption = 8;
    static constexpr int kFirstCell = 9, kNextCell = 10, kView = 11;
    // Bit 0 marker, bit 1 highlighted, the tutorial mask from bit 2 on; a
    // mask's bit 5 + s lets the entry react during tutorial step s.
    static constexpr unsigned kMarkerBit = 1u, kHighlightBit = 2u;
    static constexpr int kMaskShift = 2;
    static constexpr unsigned kMaskBits = 0x1FFFFu << kMaskShift;
    // Tracking codes of event 13042.
    static constexpr int kButtonEvent = 13042;
    static constexpr int kShopCode = 13419, kFriendWorldCode = 13428, kMyStuffCode = 13439;
    static constexpr int kEditCode = 13445, kCommunityCode = 36209, kOptionsCode = 13446;
    static constexpr int kNewItemTab = 2;
    // The entry at this list index carries the pond minigame's marker.
    static constexpr int kPondMarkerIndex = 3;

    struct MenuItem {
        std::unique_ptr<SpritePlayer> sprite;
        int normalFrame = 0;
        int pressedFrame = 0;
        std::string textKey;
        std::function<void()> callback;
        unsigned flags = 0;
        int id = -1;
    };

    // The layouts for the screen class, once, before any menu is made.
    static void InitLayoutConstants(bool tablet);
    static int GetLayoutConstant() { return s_layout; }

    // On the layout InitLayoutConstants chose; its entries act through
    // `session`, which outlives it.
    explicit CShireMenuGui(Session& session);
    ~CShireMenuGui() override;

    // Inserted before `position` (-1: appended).
    void AddItem(int normalFrame, int pressedFrame, const std::string& textKey,
                 std::function<void()> callback, unsigned tutorialMask, int id, int position);
    // Appends an entry drawn with its own picture, the same frame pressed or
    // not, that does nothing while the tutorial runs.
    void AddItem(std::unique_ptr<SpritePlayer> picture, int frame, const std::string& textKey,
                 std::function<void()> callback, int id);
    bool HasItem(int id) const;
    // The first entry with the id leaves the list and is held (one at most).
    void RemoveItem(int id);
    // The held entry goes back at list index `position` + 1.
    void RestoreItem(int position);
    bool HasRemovedItem() const { return m_removedItem != nullptr; }
    void ClearHighlights();
    // Kinds 0 to 4: shop, my stuff, edit, friend world, options; a negative
    // kind only clears.
    void HighlightItem(int kind);
    bool HasHighlight() const;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void Show() override;
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;

    const std::vector<std::unique_ptr<MenuItem>>& GetItems() const { return m_items; }
    GUIScrollArea* GetScrollArea() const { return m_scrollArea.get(); }
    // Whether a highlighted entry lay above or below the view at the last render.
    bool IsArrowUpShown() const { return m_arrowUp; }
    bool IsArrowDownShown() const { return m_arrowDown; }

private:
    void SetupList();
    void OnItemSelected(int item);
    void OnEntryClicked(int index);
    void ReleasePressed();
    void Track(int code);
    bool OnTownIsland() const;

    static int s_layout;
    static int s_alignment;
    Session& m_session;
    std::shared_ptr<CTutorialParticle> m_sparkle;
    std::unique_ptr<GUIScrollArea> m_scrollArea;
    std::vector<std::unique_ptr<MenuItem>> m_items;
    int m_pressedIndex = 0;
    std::unique_ptr<MenuItem> m_removedItem;
    bool m_arrowUp = false;
    bool m_arrowDown = false;
    bool m_drawn = false;
};

}  // namespace game
