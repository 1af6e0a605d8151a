#pragma once
// The inventory list's row of one collection, drawn from the owning
// window's layout (26) offset by the row's position. CCollectionElement: the
// collection's name, its items as cells, the reward (experience and coin
// lines, or an item whose information bubble a tap opens) and the trade
// button, active while every item is owned; a trade goes through the
// profile (CPlayer::TradeCollection), then opens the trade popup and takes
// one of each item off the cells. CCollectionItemCell: one item's icon,
// name, price in rubies and owned count; a tap buys one more, up to 99. A
// press on either that drags 8 pixels goes to the list (the scroll owner)
// and trades or buys nothing. A collection of fewer than five items shows
// and trades those present. Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/GuiElement.h"

class CCollectionCategoryTemplateEntity;
class CCollectionItemTemplateEntity;
class CTemplateEntity;

namespace game {

class CTutorialParticle;
class GUIAutoScrollText;
class GUILayout;
class SpritePlayer;
struct Session;

// The owner's answer to a shortfall: money kind (1 rubies), the amount, and
// what to run once covered (may be empty).
using CollectionMoneyCallback = std::function<void(int moneyKind, int amount, std::function<void()> paid)>;

class CCollectionItemCell : public TouchReceiver {
public:
    static constexpr int kBackground = 31, kButton = 32, kButtonHeld = 33, kNotOwned = 34, kOwned = 35,
                         kName = 36, kIconRect = 37, kPrice = 38, kCount = 39, kTouch = 40;
    static constexpr int kLimit = 99;
    static constexpr int kBuyEvent = 22937;
    static constexpr int kBuyEventCode = 13212;

    // `countChanged` gets the new count after a purchase; `scrollOwner` may be null.
    CCollectionItemCell(Session& session, GUILayout& layout,
                        std::shared_ptr<const CCollectionItemTemplateEntity> item,
                        std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
                        std::function<void(int)> countChanged, TouchReceiver* scrollOwner,
                        CollectionMoneyCallback money);
    ~CCollectionItemCell() override;

    // The cell's and the player's count of the item.
    void SetCount(int count);
    void SetPosition(float x, float y);
    void Render(float x, float y);
    void Update(int elapsedMs);
    // One more for the collection's price in rubies; the limit popup at 99,
    // the money callback when the rubies are short.
    void Buy();

    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;

    bool HitTest(kesto::core::TVector2D<float> pos) const;
    int GetCount() const { return m_count; }
    int GetItemId() const;
    // The owned-state element drawn (34 or 35) and the button's (32 or 33).
    int GetOwnedElement() const { return m_count > 0 ? kOwned : kNotOwned; }
    int GetButtonElement() const { return m_held ? kButtonHeld : kButton; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetPrice() const { return m_price; }
    const std::string& GetCountText() const { return m_countText; }
    bool IsDragging() const { return m_dragging; }

private:
    bool Inside(kesto::core::TVector2D<float> pos) const;

    Session& m_session;
    GUILayout& m_layout;
    std::shared_ptr<const CCollectionItemTemplateEntity> m_item;
    std::shared_ptr<const CCollectionCategoryTemplateEntity> m_collection;
    std::function<void(int)> m_countChanged;
    TouchReceiver* m_scrollOwner;
    CollectionMoneyCallback m_money;
    std::string m_name;
    std::string m_price;
    std::string m_countText;
    int m_count = 0;
    std::unique_ptr<SpritePlayer> m_icon;
    std::unique_ptr<GUIAutoScrollText> m_scrollingName;
    float m_x = 0.0f;
    float m_y = 0.0f;
    bool m_held = false;
    bool m_pressed = false;
    bool m_dragging = false;
    kesto::core::TVector2D<float> m_pressPosition;
};

class CCollectionElement : public CGuiElement {
public:
    static constexpr int kRow = 29, kName = 30, kSecondLine = 47, kFirstLine = 48, kTrade = 49,
                         kTradeHeld = 50, kTradeDisabled = 51, kTradeTouch = 52, kTradeText = 53,
                         kRewardRect = 54, kRewardFrame = 55, kRewardFrameHeld = 56, kRewardTouch = 57,
                         kCellPitchReference = 13;
    // Elements 45, 44, 43 show sprite slots 3, 4, 5, the slot holding the frame.
    static constexpr std::array<int, 3> kRewardIcons = {45, 44, 43};
    static constexpr int kExperienceFrame = 465, kCoinFrame = 466;
    // The button states.
    static constexpr int kActive = 0, kHeld = 1, kDisabled = 2;
    static constexpr int kTradeQuestEvent = 19;

    // The sprite sheet the row and cell elements draw from, and its slot: the
    // inventory window's, whose frames from 448 on are the rows' and cells'.
    static constexpr int kSpriteSlot = 38;
    static constexpr const char* kSpriteFile = "ui/inventory_ui.bsprite";
    // Fills the slot unless filled.
    static void LoadSprites();

    // `itemReward` is told the reward item's id after a trade paid it;
    // `money` gets the cells' shortfalls; `scrollOwner` may be null. The
    // cells show the player's counts.
    CCollectionElement(Session& session, GUILayout& layout,
                       std::shared_ptr<const CCollectionCategoryTemplateEntity> collection,
                       std::function<void(int)> itemReward, TouchReceiver* scrollOwner,
                       CollectionMoneyCallback money);
    ~CCollectionElement() override;

    // A cell's new count after a purchase: the first of a kind counts as owned.
    void OnItemCountChanged(int count);
    // The reward for one of each item, then the trade popup; at the reward
    // item's limit the too-many-items popup and nothing else.
    void Trade();

    void Render(float x, float y, int clipElement, bool highlight) override;
    void SetPosition(float x, float y) override;
    int GetItemId() const override;
    void Update(int elapsedMs) override;
    TouchReceiver* OnTouchPress(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int touch, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int touch) override;

    // 0 the trade button (only while every item is owned), 1 the reward item, -1 elsewhere.
    int HitTest(kesto::core::TVector2D<float> pos) const;
    int GetOwned() const { return m_owned; }
    int GetItemCount() const { return static_cast<int>(m_cells.size()); }
    CCollectionItemCell& GetCell(int i) { return *m_cells[static_cast<std::size_t>(i)]; }
    int GetButtonState() const { return m_state; }
    int GetSpriteSlot(int slot) const { return m_sprites[static_cast<std::size_t>(slot)]; }
    int GetTextSlot(int slot) const { return m_textSlots[static_cast<std::size_t>(slot)]; }
    const std::string& GetText(int slot) const { return m_texts[static_cast<std::size_t>(slot)]; }
    float GetCellPitch() const { return m_pitch; }
    bool HasItemReward() const;
    const CTutorialParticle* GetSparkle() const { return m_sparkle.get(); }

private:
    void Init();
    void SetButtonFromOwned();
    void SetNormalLook();

    Session& m_session;
    std::function<void(int)> m_itemReward;
    float m_pitch = 0.0f;
    std::array<int, 6> m_sprites{};
    std::array<int, 5> m_textSlots{};
    std::array<std::string, 5> m_texts;
    GUILayout& m_layout;
    int m_owned = 0;
    std::shared_ptr<const CCollectionCategoryTemplateEntity> m_collection;
    std::shared_ptr<const CTemplateEntity> m_rewardItem;
    float m_x = 0.0f;
    float m_y = 0.0f;
    int m_state = kDisabled;
    int m_pressZone = -1;
    std::vector<std::unique_ptr<CCollectionItemCell>> m_cells;
    std::unique_ptr<SpritePlayer> m_rewardSprite;
    CollectionMoneyCallback m_money;
    std::shared_ptr<CTutorialParticle> m_sparkle;
};

}  // namespace game
