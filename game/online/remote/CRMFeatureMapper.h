#pragma once
// The remote configuration's "game" section turned into changes of the live
// shop, expansion-price and level tables. MapGameFeatures reads only a
// configuration text and a plain view of the tables (names and kinds, taken
// on the main thread), so it may run on any thread; ApplyFeatureChanges
// writes the whole list into the tables in one step on the main thread, so
// no reader ever sees a table half-changed.
//
// "features" match shop entries by their price record's name (the first in
// list order); "expansion_prices" price the expansion steps in id order (the
// entries past the array take the last element's prices); "level_progression"
// is sorted by "xp" and rewrites the levels the player has not reached yet.
// Every value is bounded before it becomes a change: an element outside its
// bounds is skipped with a log line, and a section that cannot be read (no
// "game", a member missing or of the wrong kind, no expansion price, a text
// over kMaxConfigText) fails the whole mapping, so nothing changes.

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class CExpansionPriceEntity;
class CLevelUpInfoEntity;
class CMarketElement;

namespace game::sns {

// The live tables the changes go into; they are the game's, referenced.
struct FeatureTables {
    const std::vector<CMarketElement*>* marketElements = nullptr;
    std::map<int, std::shared_ptr<CExpansionPriceEntity>>* expansionPrices = nullptr;
    std::map<int, std::shared_ptr<CLevelUpInfoEntity>>* levelProgression = nullptr;
};

// What the mapping reads of one shop entry.
struct FeatureEntryView {
    bool hasPrice = false;
    std::string name;
    bool mapTemplate = false;
    bool productionBuilding = false;  // and not of category 1272
    bool resourceBuilding = false;    // type tag "REST"
    bool hasRequiredPopulation = false;
};

// The tables as the mapping sees them; taken on the main thread.
struct FeatureTablesView {
    std::vector<FeatureEntryView> entries;
    std::size_t expansionCount = 0;
    std::size_t levelCount = 0;
    // Each table's identity at the time of the view: the changes apply only
    // to tables that are still these.
    std::vector<const CMarketElement*> entryIdentity;
    std::vector<int> expansionIds;
    std::vector<int> levelIds;
};

FeatureTablesView ViewFeatureTables(const FeatureTables& tables);

struct FeatureChange {
    enum Table : std::uint8_t { kMarket, kExpansion, kLevel };
    enum Field : std::uint8_t {
        // Shop entries (their template, or their price record).
        kCollectibleChance,
        kCollectibleCategory,
        kPopulation,
        kInterval,
        kProductCurrency,  // 0 coins, 1 cash
        kProductAmount,
        kCollectXp,
        kRequiredLevel,
        kRequiredPopulation,
        // Expansion steps.
        kStepIndex,
        kStepCoins,
        kStepCash,
        // Levels.
        kLevelNumber,
        kLevelXp,
        kLevelCoins,
        kLevelCash,
        kLevelEnergy,
        kLevelItem,
    };
    Table table;
    Field field;
    std::uint32_t position;  // in the table's order of the view
    double value;
};

// Bounds of the values a configuration may set.
struct FeatureBounds {
    static constexpr std::int64_t kMaxAmount = 1000000000;  // prices and rewards
    // The production interval is kept in minutes: one minute to 30 days.
    static constexpr std::int64_t kMinIntervalMinutes = 1;
    static constexpr std::int64_t kMaxIntervalMinutes = 30 * 24 * 60;
    static constexpr std::int64_t kMaxCount = 100000;  // populations and levels
    static constexpr std::size_t kMaxElements = 10000;
    static constexpr std::size_t kMaxConfigText = 4u << 20;
    static constexpr int kUnproductiveCategory = 1272;
};

struct FeatureMapping {
    bool ok = false;
    std::vector<FeatureChange> changes;
    std::vector<std::string> log;
};

FeatureMapping MapGameFeatures(const std::string& configText, const FeatureTablesView& view,
                               std::uint32_t playerLevel, std::uint32_t playerXp);

// Writes the changes; false (nothing written) when a table is no longer the
// one of `view`.
bool ApplyFeatureChanges(const FeatureTables& tables, const FeatureTablesView& view,
                         const std::vector<FeatureChange>& changes);

}  // namespace game::sns
