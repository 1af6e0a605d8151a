#pragma once
// CMarketPricing: the shop's price arithmetic (money kinds, the exchange
// ratio, the ruby cost of skipping a wait) and the lookups in the loaded
// price table. The market offers all of it as its own statics; code below
// the market (the town's buildings, the player profile, the quests) calls it
// here. The loaded table is never changed through these lookups.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class CMarketPriceEntity;

class CMarketPricing {
public:
    // Money kinds of a price.
    static constexpr int kCoins = 0;
    static constexpr int kRubies = 1;
    static constexpr int kRealMoney = 5;
    static constexpr int kNoCurrency = -1;

    // 1 when the name contains "rubies", else 0 when it contains "coin", else
    // -1 (case-sensitive substring tests; a null name is -1).
    static int CurrencyFromName(const char* name);
    // How many units of kind `from` make one unit of `to`: 100 for coins to
    // rubies, 0.01 for rubies to coins, 1 for every other pair.
    static float GetCurrencyRatio(int from, int to);
    // Rubies to skip a remaining wait: one per started ten minutes, 0 for no
    // wait (0 or fewer seconds); at most the largest int.
    static int GetSkipCost(std::int64_t seconds);

    // The record of the lowest id that sells `templateId`; empty when none
    // (or no table is loaded).
    static std::shared_ptr<CMarketPriceEntity> FindPriceEntity(int templateId);
    // The record whose own id is `id`; empty when none.
    static std::shared_ptr<CMarketPriceEntity> FindPriceEntityById(int id);
    // Appends, in record id order, every record of `templateId` whose season is active.
    static void CollectPriceEntities(int templateId, std::vector<std::shared_ptr<CMarketPriceEntity>>& out);
    // Appends, in record id order, the template id of every record of the
    // subcategory whose season is active.
    static void CollectTemplateIdsOfSubcategory(int code, std::vector<int>& out);

    // A condition text counts as set unless it is empty, "''" or one double quote.
    static bool IsConditionTextSet(const std::string& text);
    // Both condition texts of the record are set: a conditional entry.
    static bool IsConditional(const CMarketPriceEntity& record);
    // The lowest player level that may buy.
    static int GetRequiredLevel(const CMarketPriceEntity& record);
};
