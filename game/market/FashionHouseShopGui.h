#pragma once
// CFashionHouseShopGui: the purchase window of the fashion house (layout
// 13). Its regular price is open once all three jewel towers stand at level
// 2; until then a second price, chosen by how many towers are complete,
// can be paid instead. It shows each tower's levels and pictures, and a
// tower's button scrolls the town to it. Tower levels and prices are read
// once, when the window is made. A template whose price list has fewer
// than four ids offers no price at all (the data is wrong; it is reported,
// never indexed). The purchase itself is the shop window's. Main thread only.

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/gui/Gui.h"

class CFashionHouseTemplateEntity;
class CMarketElement;
class CMarketPriceEntity;
class CTowerManager;

namespace game {

class SpritePlayer;

// What the fashion house window asks of the shop window that opened it.
class IFashionHouseShop {
public:
    virtual ~IFashionHouseShop() = default;
    // Buys the entry at that price.
    virtual void BuyEntry(CMarketElement& entry, const CMarketPriceEntity& price) = 0;
    // The shop's handling of money missing for the price.
    virtual void OnNotEnoughMoney(int amount, int moneyKind, CMarketElement& entry,
                                  const CMarketPriceEntity& price) = 0;
    // A button of the shop window (116 closes the shop).
    virtual void OnShopButton(int element) = 0;
};

// The two prices of a fashion house as the towers stand: the regular one
// (entry 0, only when every tower is at level 2 or more) and the second
// one (entry k + 1 for k towers at exactly level 2, none when all three
// are). False, with both empty, for a price list of fewer than 4 ids.
struct SFashionHousePrices {
    std::shared_ptr<CMarketPriceEntity> first;
    std::shared_ptr<CMarketPriceEntity> second;
    bool allComplete = false;
    int complete = 0;
};
bool ChooseFashionHousePrices(const std::vector<int>& priceIds, const CTowerManager* towers,
                              SFashionHousePrices& out);

class CFashionHouseShopGui : public CGui {
public:
    static constexpr int kLayout = 13;
    static constexpr int kShownAtOpening = 47, kFirstPriceButton = 59, kSecondPriceButton = 58,
                         kSecondPriceDecoration = 44, kShopIcon = 39, kFirstPriceText = 53,
                         kDescriptionText = 54, kSecondPriceText = 55, kLockedText = 56, kCloseButton = 57;
    static constexpr int kCloseShop = 116;
    static constexpr int kFairySpriteId = 36;
    static constexpr int kCameraScrollMs = 500;

    // `shop` and `entry` (not owned) outlive the window.
    CFashionHouseShopGui(IFashionHouseShop* shop, CMarketElement& entry);
    ~CFashionHouseShopGui() override;

    void Update(int elapsedMs) override;
    void RenderOverlay() override;
    void OnButtonClicked(int element) override;

    const CMarketPriceEntity* GetFirstPrice() const { return m_prices.first.get(); }
    const CMarketPriceEntity* GetSecondPrice() const { return m_prices.second.get(); }
    const std::string& GetFirstPriceText() const { return m_firstPriceText; }
    const std::string& GetSecondPriceText() const { return m_secondPriceText; }
    const std::vector<int>& GetLevelList() const { return m_levelList; }
    const std::vector<int>& GetMarkList() const { return m_markList; }

private:
    struct Picture {
        std::unique_ptr<SpritePlayer> player;
        int element;
    };
    void AddPicture(std::unique_ptr<SpritePlayer> player, int element);
    void Buy(const CMarketPriceEntity& price);
    void GoToTower(int index);

    IFashionHouseShop* m_shop;
    CMarketElement* m_entry;
    const CFashionHouseTemplateEntity* m_template = nullptr;
    SFashionHousePrices m_prices;
    std::string m_firstPriceText;
    std::string m_secondPriceText;
    std::vector<Picture> m_pictures;
    std::vector<int> m_levelList;
    std::vector<int> m_markList;
};

}  // namespace game
