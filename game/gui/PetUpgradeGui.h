#pragma once
// CPetUpgradeGui: the window a tap on a pet building opens (layout 32). It
// shows the pet (name, avatar, level) and the building's upgrade levels as a
// scrolling list of cells: reached levels read completed, the next one
// offers a ruby button (always) and a coin button (only once the pet's
// experience meets the level's requirement; before that the requirement
// shows), later ones are locked behind the level before them. A buy button
// works by press and release on it: it shows pressed while the finger stays
// on it. A purchase keeps the window open; the next frame shows the new
// ladder. The visit button closes the window and opens the pet screen. A
// press and a release both outside the window frame close it.
//
// The window keeps the building's element id and finds it on the town map
// each time; without it (the town changed) the window closes. Screens that
// are not high-resolution draw the cells' texts as scrolling texts. Main
// thread only.

#include <memory>
#include <vector>

#include "game/gui/Gui.h"

namespace game {

class CPetBuilding;
class GUIAutoScrollText;
class GUIScrollArea;
class SpritePlayer;

class CPetUpgradeGui : public CGui {
public:
    static constexpr int kLayout = 32;
    static constexpr int kSpriteSlot = 33;
    // Layout elements.
    static constexpr int kNextCell = 1, kNextLastCell = 2, kReachedCell = 3, kReachedLastCell = 4,
                         kLockedCell = 5, kLockedLastCell = 6, kRubyButton = 11, kRubyButtonPressed = 12,
                         kCoinButton = 15, kCoinButtonPressed = 16, kCoinButtonLow = 17, kRewardIcon = 19,
                         kLevelName = 20, kCoinCaption = 21, kCoinPrice = 22, kRubyPrice = 23,
                         kRubyCaption = 24, kCompletedText = 25, kLockedText = 26, kLockedRequires = 27,
                         kLevelBefore = 28, kPetLevelRequires = 29, kRequiredPetLevel = 30, kVisitLabel = 31,
                         kPetName = 32, kPetLevel = 33, kCoinReward = 34, kCloseButton = 35,
                         kVisitButton = 36, kPhoneCell = 37, kTabletCell = 38, kRubyTouch = 39,
                         kCoinTouch = 40, kFirstReference = 42, kSecondReference = 43, kPhoneListArea = 44,
                         kTabletListArea = 45, kPictureFrame = 46, kWindowFrame = 47, kAvatarFrame = 49;
    // What the current press holds.
    enum PressKind { kNothing = 0, kRubyPress = 1, kCoinPress = 2, kOutside = 3 };
    enum CellKind { kCellCompleted, kCellNext, kCellLocked };
    // The texts that scroll on screens that are not high-resolution.
    enum ScrollList { kNames, kNamesBefore, kCoinCaptions, kRubyCaptions, kRequires, kPetLevels, kListCount };

    explicit CPetUpgradeGui(CPetBuilding& building);
    ~CPetUpgradeGui() override;

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void Show() override;
    // Also asks the stack to delete the window.
    void OnClose() override;
    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    // The building of the window; null once the town no longer holds it.
    CPetBuilding* GetBuilding() const;
    int GetBuildingId() const { return m_buildingId; }
    CellKind GetCellKind(int cell) const;
    int GetCellBackground(int cell) const;
    // Whether the coin button of the next level may be pressed.
    bool CanPayCoins(int cell) const;
    // Whether the point lies in `element` (39 or 40) moved to cell `cell`.
    bool IsInCellButton(int element, int cell, kesto::core::TVector2D<float> pos) const;
    // Takes the coin price and upgrades (the insufficient-coins popup's
    // confirmation runs it too).
    void PayCoinsAndUpgrade(int price);

    int GetShownCell() const { return m_shownCell; }
    int GetPressCell() const { return m_pressCell; }
    PressKind GetPressKind() const { return m_pressKind; }
    int GetListAreaElement() const { return m_listArea; }
    GUIScrollArea* GetList() const { return m_list.get(); }
    SpritePlayer* GetAvatar() const { return m_avatar.get(); }
    const std::vector<std::unique_ptr<GUIAutoScrollText>>& GetScrollTexts(ScrollList list) const {
        return m_texts[list];
    }

private:
    bool Inside(int element, kesto::core::TVector2D<float> pos) const;
    void DrawCell(CPetBuilding& building, int cell);
    // The scrolling text of `list` at `index` when there is one, else `text`.
    void DrawCellText(ScrollList list, int index, const std::string& text, int element,
                      kesto::core::TVector2D<float> offset);

    int m_buildingId;
    std::unique_ptr<SpritePlayer> m_avatar;
    std::unique_ptr<GUIScrollArea> m_list;
    int m_shownCell = -1;
    int m_pressCell = -1;
    PressKind m_pressKind = kNothing;
    std::vector<std::unique_ptr<GUIAutoScrollText>> m_texts[kListCount];
    int m_listArea = kPhoneListArea;
};

}  // namespace game
