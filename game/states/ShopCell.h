#pragma once
// The look of one cell of the shop window, worked out from its market entry
// without drawing: the entry's kind, its price and reference price, the
// percent and rate badges, the details of its kind, the action button, the
// price texts and the lock texts, as the layout's sprite and text elements
// the window draws at the cell's position (background first, then the
// entry's icon, then the rest). Also the shortage mode's count of the packs
// too small to cover the missing amount. Main thread only.

#include <cstdint>
#include <string>
#include <vector>

#include "game/onlinecore/PurchaseProducts.h"

class CMarketElement;

namespace game {

// What a cell's look depends on besides its entry.
struct ShopCellContext {
    int filterValue = 0;  // the shown tab's
    int playerLevel = 0;
    // The entry's availability (CMarketElement::GetAvailability).
    int status = 0;
    int statusValue = 0;
    // The market's promotion flag (a lower price or a bonus anywhere).
    bool promotion = false;
    bool network = true;
    bool pressed = false;  // this cell's press is held
    bool tablet = false;
    // The purchase manager's store: a manager whose device store takes
    // purchases, its product list known, no request running; what it says of
    // the entry's product.
    bool storeAvailable = false;
    bool storeHasItems = false;
    bool storeIdle = true;
    bool hasProduct = false;
    StoreProduct product;
    // The market's first coin-pack and first ruby-pack entries: the packs the
    // rate badge compares with; null when none.
    const CMarketElement* coinsReference = nullptr;
    const CMarketElement* rubiesReference = nullptr;
};

struct CellText {
    int element = 0;
    std::string text;
    std::uint32_t colour = 0xFFFFFFFFu;  // masks the element's own
    float dx = 0.0f;                     // layout units from the cell's position
    bool operator==(const CellText&) const = default;
};

struct ShopCellLook {
    // Layout elements of the cell.
    static constexpr int kActive = 13, kInactive = 14, kCover = 15, kLockPlate = 16, kPopulationIcon = 17,
                         kPrizeOverlay = 18, kCoinIcon = 19, kCoinIconInactive = 20, kRubyIcon = 21,
                         kRubyIconInactive = 22, kEnergyIcon = 24, kResourceIcon = 25, kReasonPlate = 31,
                         kPercentBadge = 32, kLimitedBadge = 33, kStrike = 34, kClock = 35, kSaleMark = 36,
                         kStoreBadge = 37, kBonusArrow = 38, kBuy = 39, kBuyPressed = 40, kAction = 43,
                         kActionPressed = 44, kShowAll = 45, kShowAllPressed = 46;
    static constexpr int kName = 79, kResourceAmount = 80, kTime = 82, kDecorationBonus = 83, kPrice = 84,
                         kNewPrice = 85, kOldPrice = 86, kAmount = 87, kLockHeadline = 88, kLockDetail = 89,
                         kBadgeText = 90, kBadgeNumber = 91, kBadgeFree = 92, kExtraAmount = 93,
                         kLimited = 95, kOwnedLimit = 97, kStoreOldPrice = 98, kStoreNewPrice = 99,
                         kPackAmount = 100, kBonusTotal = 101, kStoreBadgeText = 102, kActionText = 103,
                         kShowAllText = 104, kIconRect = 128;
    static constexpr std::uint32_t kGreen = 0xFF006926u;      // a price as it is
    static constexpr std::uint32_t kOrangeRed = 0xFFFF4500u;  // a price with a badge
    static constexpr std::uint32_t kLockedTint = 0xFF777777u;
    static constexpr float kPriceShift = -50.0f;
    static constexpr float kIconRaise = -20.0f;

    // The kind of the entry.
    bool realMoney = false;
    bool coinsPack = false;
    bool lotteryInReach = false;  // the lottery ticket at the player's level
    bool active = false;
    // P: the price charged; its reference before any reduction.
    double price = 0.0;
    double reference = 0.0;
    int amount = 1;
    int bonus = 1;
    // The percent badge; none when hasBadge is false.
    bool hasBadge = false;
    int badge = 0;
    // The rate badge of coin packs and real-money products: the percent more
    // than the reference pack gives for the price.
    bool hasRate = false;
    int rate = 0;
    int extra = 0;
    // The icon: tint, and its rectangle moved up (layout units).
    std::uint32_t iconTint = 0xFFFFFFFFu;
    float iconDy = 0.0f;
    int background = kActive;
    std::vector<int> underIcon;  // drawn before the icon
    std::vector<int> sprites;    // drawn after it
    std::vector<CellText> texts;

    bool HasSprite(int element) const;
    // The text drawn in `element`; null when none.
    const CellText* FindText(int element) const;
};

ShopCellLook ComputeShopCell(const CMarketElement& entry, const ShopCellContext& context);

// A money item's amount and the bonus total a purchase credits (a larger
// alternative amount, or the catalogue's); both 1 for other entries.
void GetPackAmounts(const CMarketElement& entry, int& amount, int& bonus);

// The amount a pack credits as the shortage mode compares it: the coins or
// rubies of a money item; 0 for any other entry.
int GetPackAmount(const CMarketElement& entry);

// Shortage mode: how many entries from `first` on give less than `missing`
// (the list is sorted small packs first); 0 when every entry from there
// does, as then nothing is hidden.
int CountHiddenPacks(const std::vector<CMarketElement*>& entries, int first, int missing);

}  // namespace game
