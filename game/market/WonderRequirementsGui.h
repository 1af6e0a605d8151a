#pragma once
// CWonderRequirementsGui: the window the shop opens for a wonder (layout 91,
// 92 on a tablet). It lists the buildings the wonder requires with how many
// of each stand built in town, the wonder's bonus, production period,
// reward and price. The wonder can be bought only when all ten requirement
// slots hold a built building; an unbuilt slot's button starts buying and
// placing that building. The town is read once, when the window opens.

#include <memory>
#include <vector>

#include "game/gui/Gui.h"

class CMarketElement;
class CMarketPriceEntity;
class CTemplateEntity;
class CWonderTemplateEntity;

namespace game {

class GUILayout;
class SpritePlayer;

// What the requirements window asks of the shop window that opened it.
class IWonderShop {
public:
    virtual ~IWonderShop() = default;
    // The shop's purchase of the entry at the price.
    virtual void BuyEntry(CMarketElement& entry, CMarketPriceEntity& price) = 0;
    // The shop's answer to a purchase the player cannot pay.
    virtual void OnMissingMoney(int moneyType, int amount, CMarketElement& entry,
                                CMarketPriceEntity& price) = 0;
    // Buying and placing the building of `templateId` on the town screen.
    virtual void BuyAndPlace(int templateId) = 0;
};

class CWonderRequirementsGui : public CGui {
public:
    static constexpr int kLayout = 91;
    static constexpr int kTabletLayout = 92;
    static constexpr int kOrder = 3;
    static constexpr int kSlots = 10;
    // Layout elements.
    static constexpr int kNotBuiltSlot = 6, kBuiltSlot = 16, kEmptySlot = 26, kCheckMark = 36,
                         kOtherCurrency = 48, kCoins = 49, kLockedA = 50, kLockedB = 51, kWideA = 55,
                         kWideB = 56, kRequirementIcon = 57, kWonderIcon = 67, kPrice = 68, kLockText = 69,
                         kName = 70, kTitle = 71, kBonus = 72, kPeriod = 73, kReward = 74, kCloseButton = 75,
                         kBuyButton = 76, kSlotButton = 77;

    // `owner` and `entry` (a wonder's shop entry) are not owned and outlive
    // the window.
    CWonderRequirementsGui(IWonderShop& owner, CMarketElement& entry);
    ~CWonderRequirementsGui() override;

    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;
    // Fits the player into the element's rectangle and keeps it.
    void AddIcon(std::unique_ptr<SpritePlayer> player, int element);
    // Buys the wonder when the player has the money, else the shop's
    // missing-money answer.
    void Buy(CMarketPriceEntity& price);

    // The buildings of the template that stand finished on the town map;
    // only houses and workshops count.
    static int CountBuilt(int templateId);
    // The slots filled from the wonder's requirements that the shop sells.
    int GetSlotCount() const { return m_slotCount; }
    int GetBuiltCount(int slot) const { return m_built[slot]; }
    int GetRequiredTemplate(int slot) const { return m_required[slot]; }
    // Set at opening; each drawing works it out again.
    bool IsLocked() const { return m_locked; }
    // The lock rule: fewer than ten slots, or one with nothing built.
    bool ComputeLocked() const;
    std::size_t GetIconCount() const { return m_icons.size(); }

private:
    IWonderShop& m_owner;
    CMarketElement& m_entry;
    CMarketPriceEntity* m_price = nullptr;
    const CWonderTemplateEntity* m_wonder = nullptr;
    std::vector<std::unique_ptr<SpritePlayer>> m_icons;
    int m_built[kSlots] = {};
    int m_required[kSlots] = {};
    int m_slotCount = 0;
    bool m_locked = true;
};

// A player of the template's shop picture (its sprite, folder and
// animation); null when the template names none.
std::unique_ptr<SpritePlayer> MakeShopSpritePlayer(const CTemplateEntity& t);

}  // namespace game
