#pragma once
// The inventory window's gift and avatar cells, drawn from layout 26.
// CGiftInventoryItem: one received gift (its item's icon and name, the
// sender's name and, once the social network delivered it, the sender's
// picture); accept credits the item through the window and removes the gift,
// remove throws it away after a yes/no question; gifts from customer care
// cannot be removed. CAvatarInventoryItem: one avatar item, shown locked
// (below its required level), worn, owned (use) or not owned (buy at its
// price); CompareAvatarItems is the order the window lists them in. Both
// hand a press dragged 8 pixels to the list. Main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "game/states/InventoryCells.h"

class CGiftDataEntity;
class CInventoryItemsTemplateEntity;
class CMarketPriceEntity;

namespace game {

class CInventoryGui;
class GUIAutoScrollText;
class SNSUserDataStatusEvent;

class CGiftInventoryItem : public CInventoryButtonCell {
public:
    static constexpr int kBackground = 149, kSenderPlate = 150, kSenderRibbon = 151, kAccept = 152,
                         kAcceptPressed = 153, kRemovePressed = 154, kRemove = 155, kThird = 156,
                         kThirdPressed = 157, kPictureRect = 158, kIconRect = 159, kFrom = 160, kSender = 161,
                         kCareSender = 162, kName = 163, kOk = 164, kRemoveZone = 168, kAcceptZone = 169,
                         kThirdZone = 170;
    static constexpr int kAcceptButton = 0, kRemoveButton = 1, kThirdButton = 2;
    static constexpr int kLimit = 999;
    static constexpr int kAcceptEvent = 13915;

    // The cell of `gift` (held by the player's gift list), at `index` in the
    // window's gift cells; `accepted` credits the item (its id).
    CGiftInventoryItem(Session& session, GUILayout& layout, const CGiftDataEntity& gift,
                       std::shared_ptr<const CTemplateEntity> item, CInventoryGui& window, int index,
                       std::function<void(int)> accepted, TouchReceiver* list);
    ~CGiftInventoryItem() override;

    void SetIndex(int index) { m_index = index; }
    int GetIndex() const { return m_index; }
    // The sender's picture from the result, when it succeeded and holds the
    // sender; a later result replaces the picture. A sender text that is a
    // credential (a reply address) becomes the result's name for the sender.
    void OnFriendDataReceived(const SNSUserDataStatusEvent& result);
    // The "yes" of the remove question: the gift goes, nothing is credited.
    void RemoveGift();
    // The accept button's work.
    void Accept();

    void Render(float x, float y, int clipElement, bool highlight) override;
    int GetItemId() const override { return 0; }
    void Update(int elapsedMs) override;
    // 0 accept, 1 remove (never for customer care), 2 the third button, -1 none.
    int HitTest(kesto::core::TVector2D<float> pos) const override;

    bool IsFromCustomerCare() const { return m_customerCare; }
    const std::string& GetSenderId() const { return m_senderId; }
    int GetSenderNetwork() const { return m_network; }
    const SpritePlayer* GetSenderPicture() const { return m_senderPicture.get(); }
    const std::string& GetSenderText() const { return m_senderText; }
    bool IsShownPressed(int button) const { return m_pressedLook[static_cast<std::size_t>(button)]; }

private:
    int ReleasedOn(int pressed, kesto::core::TVector2D<float> pos) const override;
    void SetButtonLook(int button, bool pressed) override;
    void Click(int button) override;
    // The player fitted into the element at the cell's offset, then drawn.
    void DrawFitted(SpritePlayer& sprite, int element, float x, float y);

    const CGiftDataEntity* m_gift;
    CInventoryGui& m_window;
    int m_index;
    std::function<void(int)> m_accepted;
    std::string m_senderId;
    std::string m_senderText;
    int m_network = 0;
    bool m_customerCare = false;
    std::array<bool, 3> m_pressedLook{};
    std::unique_ptr<SpritePlayer> m_senderPicture;
};

class CAvatarInventoryItem : public CInventoryButtonCell {
public:
    static constexpr int kUseZone = 100, kBuyZone = 101, kBackground = 103, kLockedBackground = 104,
                         kPadlock = 105, kLockBand = 106, kLockRibbon = 107, kBuy = 108, kBuyPressed = 109,
                         kRubyIcon = 110, kCoinIcon = 111, kUse = 112, kUsePressed = 113, kUseLabel = 115,
                         kName = 116, kPrice = 117, kRequires = 118, kLevel = 119, kIconRect = 120;
    static constexpr int kBuyFrame = 350, kBuyPressedFrame = 351, kUsePressedFrame = 352, kUseFrame = 353,
                         kWornFrame = 71;
    static constexpr int kBuyButton = 0, kUseButton = 1;
    static constexpr int kUseEvent = 20891, kPurchaseEvent = 20892, kQuestEvent = 22;
    // Looks.
    enum Look { kLocked, kWorn, kOwned, kNotOwned };

    CAvatarInventoryItem(Session& session, GUILayout& layout,
                         std::shared_ptr<const CInventoryItemsTemplateEntity> avatar, NoMoneyCallback noMoney,
                         TouchReceiver* list);
    ~CAvatarInventoryItem() override;

    // Charges the price and adds the avatar; a shortfall goes to the money
    // callback (for coins with the rest of the purchase to run once covered).
    void Buy();
    void CompletePurchase(int amount, int moneyType);
    // Wears the avatar, reports it and closes the inventory (unless worn already).
    void Use();

    void Render(float x, float y, int clipElement, bool highlight) override;
    void Update(int elapsedMs) override;
    // 1 use (owned), 0 buy (not owned), -1 none.
    int HitTest(kesto::core::TVector2D<float> pos) const override;

    // The look the next frame shows.
    Look GetLook() const;
    bool IsLocked() const { return m_locked; }
    int GetRequiredLevel() const { return m_requiredLevel; }
    int GetOwnedCount() const { return m_ownedCount; }
    const CMarketPriceEntity* GetPriceEntry() const { return m_price.get(); }
    // The charged price: the second when its amount is not 0, else the first.
    void GetChargedPrice(int& amount, int& moneyType) const;
    int GetSprite(int row) const { return m_sprites[static_cast<std::size_t>(row)]; }
    int GetTextElement(int row) const { return m_textElements[static_cast<std::size_t>(row)]; }
    const std::string& GetText(int row) const { return m_texts[static_cast<std::size_t>(row)]; }
    // The name slides in its box on screens up to 1.3 x 480 wide; null otherwise.
    const GUIAutoScrollText* GetScrollingName() const { return m_scrollingName.get(); }

private:
    bool IsWorn() const;
    bool ClicksOnPress() const override { return !IsWorn(); }
    void SetButtonLook(int button, bool pressed) override;
    void Click(int button) override;
    void AddOneToInventory();
    void TrackPurchase(int amount, int moneyType);
    // Rows 2 to 4 as the look wants them.
    void ShowRows(Look look);
    // The use row (true) or the buy row with its money icon and price shown,
    // the other hidden; the shown button gets the frame.
    void ShowButtonRow(bool use, int frame);

    std::shared_ptr<const CInventoryItemsTemplateEntity> m_avatar;
    std::shared_ptr<CMarketPriceEntity> m_price;
    NoMoneyCallback m_onNoMoney;
    std::array<int, 5> m_sprites{};
    std::array<int, 5> m_textElements{};
    std::array<std::string, 5> m_texts;
    int m_ownedCount = 0;
    int m_requiredLevel = 0;
    bool m_locked = false;
    int m_iconAnimation = -1;
    std::unique_ptr<GUIAutoScrollText> m_scrollingName;
};

// True when `a` comes before `b`: unlocked before locked; two locked by
// required level; two unlocked without a price entry first, then by the
// first price's money type and amount; ties by template id.
bool CompareAvatarItems(const CAvatarInventoryItem& a, const CAvatarInventoryItem& b);

}  // namespace game
