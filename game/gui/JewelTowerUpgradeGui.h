#pragma once
// CJewelTowerUpgradeGui: the window a jewel tower opens (layout 86): every
// level of the tower as a row of a scrolling list. Built levels read as
// completed, the next one carries its price on a button that starts the
// upgrade (coins for levels 0 and 1, rubies after), later ones are locked
// with the level they need. A price button works by press, hold and
// release: it shows held while the finger stays on it and starts the
// upgrade only when released on it. The window keeps the tower's element id
// and finds the tower again each time it reads it; without the tower (the
// town changed) it closes. It owns no game state. Main thread only.

#include <memory>
#include <vector>

#include "game/gui/Gui.h"

namespace game {

class CJewelTower;
class GUIScrollArea;
class SpritePlayer;

class CJewelTowerUpgradeGui : public CGui {
public:
    static constexpr int kLayout = 86;
    // Layout elements.
    static constexpr int kNextRow = 3, kNextLastRow = 4, kCompletedRow = 5, kCompletedLastRow = 6,
                         kLockedRow = 7, kLockedLastRow = 8, kRubyButton = 9, kRubyButtonHeld = 10,
                         kCoinButton = 11, kCoinButtonHeld = 12, kTowerName = 14, kLevelName = 15,
                         kCoinCaption = 16, kCoinPrice = 17, kRubyPrice = 18, kRubyCaption = 19,
                         kCompletedText = 20, kLockedText = 21, kRequiresText = 22, kRequiredLevel = 23,
                         kCloseButton = 25, kPhoneCell = 26, kTabletCell = 27, kFirstReference = 28,
                         kSecondReference = 29, kListArea = 30, kPictureFrame = 34, kRubyArea = 35,
                         kCoinArea = 36;
    // What a press holds.
    enum PressState { kNone = 0, kOutside = 1, kCoinPressed = 2, kRubyPressed = 3 };
    // How a row is drawn.
    enum RowKind { kRowCompleted, kRowNext, kRowLocked };

    explicit CJewelTowerUpgradeGui(CJewelTower& tower);
    ~CJewelTowerUpgradeGui() override;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    // Also asks the stack to delete the window.
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // The tower of the window; null once the town no longer holds it.
    CJewelTower* GetTower() const;
    int GetTowerId() const { return m_towerId; }
    // How row `row` is drawn now, and its background element.
    RowKind GetRowKind(int row) const;
    int GetRowBackground(int row) const;
    // The element of the price button row `row` shows (held or not); -1
    // for a row that offers no price.
    int GetPriceButton(int row) const;
    PressState GetPressState() const { return m_pressState; }
    bool IsHeld() const { return m_held; }
    int GetPressedRow() const { return m_pressedRow; }
    GUIScrollArea* GetList() const { return m_list.get(); }

private:
    // Whether the screen point lies in `element` moved by row `row`'s offset.
    bool InsideAtRow(int element, int row, kesto::core::TVector2D<float> pos) const;
    void DrawRow(const CJewelTower& tower, int row);
    void DrawPicture(int row, float dx, float dy);

    int m_towerId;
    std::unique_ptr<GUIScrollArea> m_list;
    std::vector<std::unique_ptr<SpritePlayer>> m_pictures;
    PressState m_pressState = kNone;
    bool m_held = false;
    int m_pressedRow = -1;
};

}  // namespace game
