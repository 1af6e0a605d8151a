/*
 * Works out what one shop cell shows as lists of layout elements and texts, without drawing.
 * ComputeShopCell fills a single look in numbered steps, and the later steps read what earlier
 * ones stored: the details need the amounts and the percent badge, the prices need the badge, and
 * the locks need the price texts. The helpers append to the same look, so their order also fixes
 * the order of its sprites and texts. The pack functions at the end supply the amounts and the
 * shortage count, and keep no state.
 */
#include "game/states/ShopCell.h"

#include <algorithm>
#include <cmath>

#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CTimeBasedBuildingTemplateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/Purse.h"
#include "game/core/framework/GameClock.h"
#include "game/core/framework/NumberText.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormat.h"
#include "game/market/Market.h"
#include "game/market/MarketElement.h"
#include "game/player/MarketCategories.h"
#include "game/prices/MarketPricing.h"

namespace game {

namespace {

using L = ShopCellLook;

constexpr int kLotteryTicket = 51000;
constexpr int kMoneyKindEnergy = 0;
constexpr int kMoneyKindCoins = 1;
constexpr int kMoneyKindRubies = 2;
constexpr int kMoneyKindRealMoney = 5;

// The money kind of a money item; -1 for any other entry.
int MoneyKindOf(const CTemplateEntity& t) {
    // The flag is tested before the cast, and a failed cast also ends in -1, so callers need only
    // check for a negative kind.
    const auto* item = t.IsMoneyItem() ? dynamic_cast<const CMoneyItemEntity*>(&t) : nullptr;
    return item != nullptr ? item->GetMoneyType() : -1;
}

bool IsFashionHouseEntry(const CTemplateEntity& t) {
    return t.IsFashionHouse();
}

bool IsWonderEntry(const CTemplateEntity& t, const CMarketPriceEntity& price) {
    // Either the template or the price record is enough. Any entry filed under the wonders
    // subcategory therefore gets the wonder button and no price text.
    return t.IsWonder() || price.GetSubcategory() == kSubcategoryWonders;
}

// The name a cell shows.
std::string EntryName(const CTemplateEntity& t) {
    // The localized text wins. The template's plain name is used only when it has no text id.
    if (!t.GetTextId().empty()) return GetTextOrKey(t.GetTextId().c_str());
    return t.GetName();
}

// The rate badge: how much more than the reference pack's rate the pack
// gives for its price, in percent.
void ComputeRate(const CMarketPriceEntity& price, const ShopCellContext& context, ShopCellLook& look) {
    // Scales the reference pack's amount by the ratio of the two prices to get a fair amount, then
    // measures what this pack gives beyond it. With a reference of 1000 coins for 10, a pack of
    // 6000 for 50 has a fair amount of 5000, an extra of 1000 and a rate of 20. Any early return
    // leaves hasRate false, so a pack at or below the reference rate, the reference pack itself
    // included, gets no rate badge.
    const CMarketElement* referencePack = look.coinsPack ? context.coinsReference : context.rubiesReference;
    const CMarketPriceEntity* referencePrice =
        referencePack != nullptr ? referencePack->GetPriceEntity() : nullptr;
    if (referencePrice == nullptr) return;
    double own = 0.0;
    double base = 0.0;
    if (look.coinsPack) {
        own = price.GetPrice();
        base = referencePrice->GetPrice();
    } else {
        own = price.GetPriceFloat();
        base = referencePrice->GetPriceFloat();
    }
    int referenceAmount = 0;
    int referenceBonus = 0;
    GetPackAmounts(*referencePack, referenceAmount, referenceBonus);
    // Guards the division by base below. A reference pack without a positive price or amount
    // cannot serve as a measure.
    if (base <= 0.0 || referenceAmount <= 0) return;
    // Coin packs cut the fair amount to a whole number before comparing, while real-money packs
    // keep the fraction.
    const double fair = look.coinsPack ? static_cast<double>(static_cast<int>(own / base * referenceAmount))
                                       : own / base * referenceAmount;
    if (fair <= 0.0) return;
    const double extra = look.amount - fair;
    if (extra <= 0.0) return;
    look.hasRate = true;
    look.extra = static_cast<int>(extra);
    look.rate = static_cast<int>(std::floor(extra / fair * 100.0));
}

// Expects the amounts and the percent badge to be set already, since it reads amount, bonus and
// hasBadge. Map templates get the details of their building type and return early; the rest of the
// function deals with money items.
void AddDetails(const CMarketElement& entry, const CTemplateEntity& t, int moneyKind,
                const ShopCellContext& context, ShopCellLook& look) {
    const int value = context.filterValue;
    const bool moneyTab = value == kSubcategoryCoinPacks || value == kSubcategoryRubyPacks;
    if (t.IsMapTemplate()) {
        // The type tag is what makes the static casts below valid, so each case may cast only to
        // the class whose tag it names.
        switch (t.GetType()) {
            case CTimeBasedBuildingTemplateEntity::kTag: {
                const auto& building = static_cast<const CTimeBasedBuildingTemplateEntity&>(t);
                look.sprites.push_back(L::kEnergyIcon);
                look.texts.push_back({L::kAmount, FormatNumber(building.GetRewardAmount())});
                look.sprites.push_back(L::kClock);
                // Minutes are raised to at least 0 before the conversion to unsigned, as a
                // negative count would wrap to a huge time. 15 minutes are passed on as 900
                // seconds.
                look.texts.push_back({L::kTime, FormatClock(static_cast<std::uint32_t>(
                                                    std::max(0, building.GetProductionMinutes()) * 60))});
                break;
            }
            case CDecorationTemplateEntity::kTag:
                look.texts.push_back(
                    {L::kDecorationBonus,
                     GetTextOrKey("STR_UI_SHOP_BONUS") + " " +
                         std::to_string(static_cast<const CDecorationTemplateEntity&>(t).GetBonusPercent()) +
                         "%"});
                break;
            case CResourceBuildingTemplateEntity::kTag:
                look.sprites.push_back(L::kResourceIcon);
                look.texts.push_back(
                    {L::kResourceAmount,
                     FormatNumber(
                         static_cast<const CResourceBuildingTemplateEntity&>(t).GetProductAmount())});
                break;
            default:
                break;
        }
        return;
    }
    // Entries that are neither map templates nor money items have no details to show.
    if (moneyKind < 0) return;
    std::string amountText;
    if (moneyKind == kMoneyKindEnergy) {
        look.sprites.push_back(L::kEnergyIcon);
        amountText = FormatNumber(look.amount);
    } else if (moneyKind == kMoneyKindCoins || moneyKind == kMoneyKindRubies ||
               moneyKind == kMoneyKindRealMoney) {
        amountText = std::to_string(look.amount);
    }
    // Outside the two pack tabs the amount stands alone. On them, a pack with a bonus shows both
    // numbers joined by the arrow, but a real-money pack does so only while the store is
    // available. Otherwise a single number appears, the larger one: 100 with a bonus total of 150
    // shows 150.
    if (!moneyTab) {
        look.texts.push_back({L::kAmount, amountText});
    } else if (look.amount < look.bonus && (!look.realMoney || context.storeAvailable)) {
        look.texts.push_back({L::kPackAmount, amountText});
        look.texts.push_back({L::kBonusTotal, std::to_string(look.bonus)});
        look.sprites.push_back(L::kBonusArrow);
    } else {
        look.texts.push_back(
            {L::kPackAmount, look.bonus > look.amount ? std::to_string(look.bonus) : amountText});
    }
    // Only coin packs and real-money entries are compared with a reference pack.
    if (!look.coinsPack && !look.realMoney) return;
    ComputeRate(*entry.GetPriceEntity(), context, look);
    if (!look.hasRate) return;
    const std::string free = GetTextOrKey("STR_UI_SHOP_FREE");
    if (moneyTab) {
        // On the ruby tab the rate shows only while the store is unavailable. On the coin tab it
        // gives way to the cell's own percent badge and to a market-wide promotion.
        const bool shown =
            value == kSubcategoryRubyPacks ? !context.storeAvailable : !look.hasBadge && !context.promotion;
        if (!shown) return;
        look.sprites.push_back(L::kPercentBadge);
        look.texts.push_back({L::kBadgeNumber, "+" + std::to_string(look.rate) + "%"});
        look.texts.push_back({L::kBadgeFree, free});
    } else {
        look.texts.push_back({L::kExtraAmount, FormatSignedNumber(look.extra) + " " + free});
    }
}

// Steps 9 and 10: the price texts and where they go.
void AddPrices(const CTemplateEntity& t, const CMarketPriceEntity& record, const ShopCellContext& context,
               bool lotteryPrize, bool wonder, double ratioedPrice, const std::string& storeBadge,
               ShopCellLook& look) {
    const bool locked = context.status != CMarketElement::kAvailable;
    const bool fashion = IsFashionHouseEntry(t);
    // False only for a locked lottery ticket that the player's level already reaches, and that
    // cell shows no price. Other locked cells keep theirs.
    const bool reachable = !locked || !look.lotteryInReach;
    const bool rubiesTab = context.filterValue == kSubcategoryRubyPacks;
    std::string priceText;
    std::string referenceText;
    bool unavailable = false;
    // When this is skipped both texts stay empty, and plainPrice then adds nothing. That is how
    // free entries, lottery prizes and wonders end up without a price.
    if (look.price > 0.0 && reachable && !fashion && !lotteryPrize && !wonder) {
        if (look.realMoney) {
            if (context.storeHasItems && context.hasProduct) {
                priceText = context.product.priceText;
                referenceText = context.product.oldPriceText;
            } else {
                // Only the store knows a real-money price: without its list the
                // cell says the store is unavailable, never a price of ours.
                unavailable = true;
                priceText = GetTextOrKey("STR_UI_SHOP_STORE_UNAVAILABLE");
            }
        } else {
            priceText = FormatNumber(look.price);
            referenceText = FormatNumber(look.reference);
            if (record.GetCurrency() == CMarketPricing::kRubies) {
                look.sprites.push_back(look.active ? L::kRubyIcon : L::kRubyIconInactive);
            } else if (record.GetCurrency() == CMarketPricing::kCoins) {
                look.sprites.push_back(look.active ? L::kCoinIcon : L::kCoinIconInactive);
            }
        }
    }
    // Negative prices, fashion houses and the ticket in reach end here, without a badge either.
    if (look.price < 0.0 || !reachable || fashion) return;
    const auto plainPrice = [&] {
        if (!priceText.empty()) look.texts.push_back({L::kPrice, priceText, L::kGreen, L::kPriceShift});
    };
    const bool storeShown = rubiesTab && context.storeAvailable;
    // Without a badge there is only the plain price. The ruby tab also falls back to it when there
    // is no network, even if a badge was worked out.
    if (!look.hasBadge || (rubiesTab && !context.network)) {
        plainPrice();
        return;
    }
    if (!storeShown) {
        look.sprites.push_back(L::kPercentBadge);
        // Only the plus sign is added by hand, as a negative number brings its own minus.
        look.texts.push_back({L::kBadgeText, (look.badge > 0 ? "+" : "") + std::to_string(look.badge) + "%"});
        // A free entry keeps its badge but has no price to place.
        if (look.price <= 0.0) return;
        // No old price to strike without the store's.
        if (ratioedPrice >= look.reference || unavailable) {
            // A badge can come from a bonus alone. The price is then no lower than the reference
            // and there is nothing to strike out.
            plainPrice();
            return;
        }
        look.sprites.push_back(L::kStrike);
        look.texts.push_back({L::kOldPrice, referenceText});
        const bool tablet = context.tablet;
        float shift = 0.0f;
        // The fewer digits the price has, the further the new price is shifted: 250 gives a dx of
        // -20, or -10 on a tablet, while 1000 and more stay in place.
        if (look.price >= 1000.0) {
            shift = 0.0f;
        } else if (look.price >= 100.0) {
            shift = tablet ? 10.0f : 20.0f;
        } else if (look.price >= 10.0) {
            shift = tablet ? 15.0f : 25.0f;
        } else {
            shift = tablet ? 25.0f : 30.0f;
        }
        look.texts.push_back({L::kNewPrice, priceText, L::kOrangeRed, -shift});
        return;
    }
    // Reached only on the ruby tab with the store available. Here the texts come from the store's
    // product, and its sale flag decides whether an old price stands beside the new one.
    if (context.hasProduct && context.product.onSale) {
        look.texts.push_back({L::kStoreOldPrice, referenceText});
        look.sprites.push_back(L::kSaleMark);
        look.texts.push_back({L::kStoreNewPrice, priceText});
    } else {
        plainPrice();
    }
    look.sprites.push_back(L::kStoreBadge);
    look.texts.push_back({L::kStoreBadgeText, storeBadge});
}

// Runs only for inactive cells, and only after the prices, because the last test looks for the
// price texts they added. A status without a case of its own gets the lock plate and no reason.
void AddLocks(const CTemplateEntity& t, const ShopCellContext& context, ShopCellLook& look) {
    look.sprites.push_back(L::kLockPlate);
    switch (context.status) {
        case CMarketElement::kNotHere:
            look.texts.push_back({L::kLockDetail, GetTextOrKey("STR_UI_MINE_LOCKED")});
            break;
        case CMarketElement::kLevelTooLow:
            look.texts.push_back({L::kLockHeadline, GetTextOrKey("STR_UI_SHOP_REQUIRES")});
            look.texts.push_back(
                {L::kLockDetail, FillNumbers(GetTextOrKey("STR_UI_LEVEL"), {context.statusValue})});
            break;
        case CMarketElement::kPopulationTooLow:
            look.texts.push_back({L::kLockHeadline, GetTextOrKey("STR_UI_SHOP_REQUIRES")});
            look.texts.push_back(
                {L::kLockDetail, FillNumbers(GetTextOrKey("STR_UI_LOCK_POPULATION"), {context.statusValue})});
            look.sprites.push_back(L::kPopulationIcon);
            break;
        case CMarketElement::kLimitReached:
            look.texts.push_back(
                {L::kOwnedLimit,
                 GetTextOrKey(t.IsPetBuilding() ? "STR_PETS_ADOPTED" : "STR_UI_LOCK_INSTANCE_COUNT")});
            break;
        default:
            break;
    }
    // The plate backs the locked price; without one (a fashion house shows
    // none) it would be an empty bar.
    if (look.FindText(L::kPrice) != nullptr || look.FindText(L::kNewPrice) != nullptr ||
        look.FindText(L::kStoreNewPrice) != nullptr)
        look.sprites.push_back(L::kReasonPlate);
}

}  // namespace

bool ShopCellLook::HasSprite(int element) const {
    // Covers the sprites before and after the icon, but not the background, which is kept in its
    // own field.
    return std::find(underIcon.begin(), underIcon.end(), element) != underIcon.end() ||
           std::find(sprites.begin(), sprites.end(), element) != sprites.end();
}

const CellText* ShopCellLook::FindText(int element) const {
    for (const CellText& text : texts) {
        // Returns the first match in the order the texts were added. The pointer leads into the
        // vector, so adding another text may invalidate it.
        if (text.element == element) return &text;
    }
    return nullptr;
}

// The steps depend on their order: amounts come before the percent badge, the badge before details
// and prices, and prices before locks. Entry and context are only read, so the same inputs
// describe the same cell.
ShopCellLook ComputeShopCell(const CMarketElement& entry, const ShopCellContext& context) {
    ShopCellLook look;
    const CTemplateEntity* t = entry.GetTemplate();
    const CMarketPriceEntity* record = entry.GetPriceEntity();
    // An entry without a template or price record gets the default look, which is inactive and has
    // no sprites or texts.
    if (t == nullptr || record == nullptr) return look;
    const int moneyKind = MoneyKindOf(*t);
    const bool locked = context.status != CMarketElement::kAvailable;
    const bool lotteryPrize = entry.IsLottery();
    const bool wonder = IsWonderEntry(*t, *record);

    // 1. Kind. A price in real money is one whatever the item credits: it
    // never shows as a bare count.
    look.realMoney = moneyKind == kMoneyKindRealMoney || record->GetCurrency() == CMarketPricing::kRealMoney;
    look.coinsPack = moneyKind == kMoneyKindCoins;
    look.lotteryInReach =
        t->GetId() == kLotteryTicket && context.playerLevel >= CMarketPricing::GetRequiredLevel(*record);
    // The lottery ticket counts as active once the player's level suffices, even while its status
    // is locked. It then gets a button instead of the cover and lock texts.
    look.active = !locked || look.lotteryInReach;

    // 2. Prices and amounts.
    if (look.realMoney) {
        look.reference = record->GetRegularPriceFloat();
        const double factor =
            context.storeHasItems && context.hasProduct ? 1.0 + context.product.discount * 0.01 : 1.0;
        look.price = look.reference * factor;
    } else {
        look.price = record->GetPrice();
        look.reference = record->GetRegularPrice();
    }
    // Other entries keep the default 1 and 1. Their amount is never below their bonus, so step 6
    // can give them a badge only for a lower price.
    if (look.realMoney || look.coinsPack) GetPackAmounts(entry, look.amount, look.bonus);

    // 3, 4. Background, overlay, icon.
    look.background = look.active ? L::kActive : L::kInactive;
    if (look.price < 0.0 || lotteryPrize) look.underIcon.push_back(L::kPrizeOverlay);
    look.iconDy = look.coinsPack || look.realMoney ? 0.0f : L::kIconRaise;
    if (locked && !look.lotteryInReach) look.iconTint = L::kLockedTint;

    // 5. Name.
    look.texts.push_back({L::kName, look.realMoney && context.storeHasItems && context.hasProduct
                                        ? context.product.title
                                        : EntryName(*t)});

    // 6. Percent badge.
    const double ratioed =
        look.price * game::GetCurrencyRatio(record->GetRegularCurrency(), record->GetCurrency());
    // A percentage is worked out only when both prices are in the same currency. A bonus at an
    // unreduced price counts as a gain: 100 with a total of 150 gives 50. A reduced price counts
    // as a cut: 75 against 100 gives -25. A coin pack with both shows the cut.
    if (record->GetCurrency() == record->GetRegularCurrency() && context.filterValue != kSubcategoryWonders) {
        if (ratioed >= look.reference || look.amount >= look.bonus || look.coinsPack) {
            if (ratioed >= look.reference) {
                if (look.amount < look.bonus && look.amount > 0) {
                    look.hasBadge = true;
                    look.badge = static_cast<int>(
                        std::floor(static_cast<double>(look.bonus - look.amount) / look.amount * 100.0));
                }
            } else if (look.reference > 0.0) {
                look.hasBadge = true;
                // Rounding down moves a cut away from zero: 2 against 3 is -33.3 and becomes -34.
                look.badge =
                    static_cast<int>(std::floor((ratioed - look.reference) / look.reference * 100.0));
            }
        } else if (look.amount > 0 && ratioed > 0.0 && look.reference > 0.0) {
            look.hasBadge = true;
            look.badge = static_cast<int>(std::floor(static_cast<double>(look.bonus) / look.amount /
                                                     (ratioed / look.reference) * 100.0));
        }
    }
    std::string storeBadge;
    // The store's own badge needs a real-money entry, a known product and no request running. A
    // sale wins over a bonus when the product has both. With neither, the text stays empty and
    // hasBadge keeps the answer from above.
    if (look.realMoney && context.storeIdle && context.storeHasItems && context.hasProduct) {
        if (context.product.onSale) {
            storeBadge = "-" + std::to_string(context.product.discount) + "%";
        } else if (context.product.hasBonus) {
            storeBadge = "+" + std::to_string(context.product.bonusPercent) + "%";
        }
        if (!storeBadge.empty()) look.hasBadge = true;
    }

    // 7. Details of the kind.
    AddDetails(entry, *t, moneyKind, context, look);

    // 8. Action button, or the cover of an inactive cell.
    if (look.active) {
        const bool fashion = IsFashionHouseEntry(*t);
        const auto action = [&](const char* key) {
            look.sprites.push_back(context.pressed ? L::kActionPressed : L::kAction);
            look.texts.push_back({L::kActionText, GetTextOrKey(key)});
        };
        // The order of the cases matters. Lottery prizes, fashion houses and wonders get their own
        // button whatever their price, so the buy button is left to unlocked entries with a
        // positive price.
        if (lotteryPrize) {
            action("STR_UI_SHOP_WIN");
        } else if (fashion || wonder) {
            action("STR_UI_LIMITED_GET_IT");
        } else if (look.price > 0.0 && !locked) {
            look.sprites.push_back(context.pressed ? L::kBuyPressed : L::kBuy);
        } else {
            // Left here are prices of zero, which read as free, and negative prices or the locked
            // ticket in reach, which read as something to win.
            action(look.price != 0.0 ? "STR_UI_SHOP_WIN" : "STR_UI_SHOP_FREE");
        }
    } else {
        look.sprites.push_back(L::kCover);
    }

    // 9, 10. Prices.
    AddPrices(*t, *record, context, lotteryPrize, wonder, ratioed, storeBadge, look);

    // 11. Locks.
    if (!look.active) AddLocks(*t, context, look);

    // 13. Limited offers.
    if (entry.IsLimited()) {
        // Added last and whatever the cell's state, so a locked entry can carry the limited badge
        // too.
        look.sprites.push_back(L::kLimitedBadge);
        look.texts.push_back({L::kLimited, GetTextOrKey("STR_UI_LIMITED")});
    }
    return look;
}

// Both outputs are set on every path, and amount never exceeds bonus. With a credited amount of
// 150, a regular amount of 100 gives 100 and 150. If the regular amount is also 150, the item's
// own amount is taken, so an item of 120 gives 120 and 150.
void GetPackAmounts(const CMarketElement& entry, int& amount, int& bonus) {
    const CTemplateEntity* t = entry.GetTemplate();
    const auto* item = t != nullptr && t->IsMoneyItem() ? dynamic_cast<const CMoneyItemEntity*>(t) : nullptr;
    if (item == nullptr) {
        amount = bonus = 1;
        return;
    }
    bonus = entry.GetAmount();
    // A catalogue's bonus lowers the regular amount; else the item's own.
    amount = entry.GetRegularAmount() < bonus ? entry.GetRegularAmount() : std::min(item->GetAmount(), bonus);
}

int GetPackAmount(const CMarketElement& entry) {
    const CTemplateEntity* t = entry.GetTemplate();
    return t != nullptr && t->IsMoneyItem() ? entry.GetAmount() : 0;
}

int CountHiddenPacks(const std::vector<CMarketElement*>& entries, int first, int missing) {
    int hidden = 0;
    // A negative start is treated as 0, and a start past the end counts nothing. The entries are
    // dereferenced, so none may be null.
    for (std::size_t i = static_cast<std::size_t>(std::max(0, first)); i < entries.size(); ++i) {
        // The first pack that covers the shortage ends the count. With packs of 100, 500 and 1000
        // and 600 missing, two are hidden. With 5000 missing the loop runs out and the result is
        // 0.
        if (GetPackAmount(*entries[i]) >= missing) return hidden;
        ++hidden;
    }
    return 0;
}

}  // namespace game
