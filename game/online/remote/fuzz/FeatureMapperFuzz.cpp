// libFuzzer target: the remote configuration's mapper over arbitrary text and
// a view of a shop of every kind of entry, 3 expansion steps and 12 levels;
// every change it emits lies inside its table and its field's bounds.

#include <cstddef>
#include <cstdint>
#include <string>

#include "game/online/remote/CRMFeatureMapper.h"

namespace {

using game::sns::FeatureBounds;
using game::sns::FeatureChange;

// Both ends are inclusive. A NaN fails both comparisons and so counts as out of range.
bool Within(double value, double low, double high) {
    return value >= low && value <= high;
}

// States the range of each field independently of the mapper, so a bound changed in one place has
// to be changed in the other unless it comes from FeatureBounds.
bool Bounded(const FeatureChange& change) {
    constexpr double kAmount = static_cast<double>(FeatureBounds::kMaxAmount);
    constexpr double kCount = static_cast<double>(FeatureBounds::kMaxCount);
    switch (change.field) {
        case FeatureChange::kCollectibleChance:
            return Within(change.value, 0.0, 1.0);
        case FeatureChange::kCollectibleCategory:
            return Within(change.value, -2147483648.0, 2147483647.0);
        case FeatureChange::kPopulation:
        case FeatureChange::kRequiredPopulation:
            return Within(change.value, 0.0, kCount);
        case FeatureChange::kInterval:
            return Within(change.value, static_cast<double>(FeatureBounds::kMinIntervalMinutes),
                          static_cast<double>(FeatureBounds::kMaxIntervalMinutes));
        // A choice between two currencies, so a fraction such as 0.5 is a failure although it lies
        // between them.
        case FeatureChange::kProductCurrency:
            return change.value == 0.0 || change.value == 1.0;
        case FeatureChange::kRequiredLevel:
            return Within(change.value, 0.0, 32767.0);
        case FeatureChange::kCollectXp:
        case FeatureChange::kLevelXp:
            return Within(change.value, 0.0, 2147483647.0);
        case FeatureChange::kStepIndex:
        case FeatureChange::kLevelNumber:
            return Within(change.value, 0.0, kCount);
        // Fields not listed above are taken as amounts; a new field with a narrower range needs a
        // case of its own, or this wider bound hides its errors.
        default:
            return Within(change.value, 0.0, kAmount);
    }
}

game::sns::FeatureTablesView MakeView() {
    game::sns::FeatureTablesView view;
    // "cottage" appears twice to try a duplicate name, and the empty name belongs to the entry
    // without a price.
    const char* names[] = {"cottage", "rose_arch", "mana_well", "lemonade_stand", "cottage", ""};
    for (int i = 0; i < 6; ++i) {
        game::sns::FeatureEntryView entry;
        entry.hasPrice = i != 5;
        entry.name = names[i];
        entry.mapTemplate = i != 3;
        entry.productionBuilding = i == 0 || i == 4;
        entry.resourceBuilding = i == 2;
        entry.hasRequiredPopulation = i == 2;
        view.entries.push_back(entry);
    }
    view.expansionCount = 3;
    view.levelCount = 12;
    return view;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Built on the first input and shared by the later ones, which is possible because it is
    // const.
    static const game::sns::FeatureTablesView view = MakeView();
    if (size < 2) return 0;
    // The player's level and experience from the input's first two bytes, the text after them.
    const std::uint32_t level = data[0] % 16u;
    const std::uint32_t xp = data[1] * 100u;
    const std::string text(reinterpret_cast<const char*>(data) + 2, size - 2);
    const game::sns::FeatureMapping mapping = game::sns::MapGameFeatures(text, view, level, xp);
    // A failed mapping must leave no partial list behind.
    if (!mapping.ok && !mapping.changes.empty()) __builtin_trap();
    for (const FeatureChange& change : mapping.changes) {
        const std::size_t count = change.table == FeatureChange::kMarket      ? view.entries.size()
                                  : change.table == FeatureChange::kExpansion ? view.expansionCount
                                                                              : view.levelCount;
        if (change.position >= count || !Bounded(change)) __builtin_trap();
        // Levels already reached must stay untouched: at level 4 the positions 0 to 3 are off
        // limits. From level 12 on, no change to this table can pass.
        if (change.table == FeatureChange::kLevel && change.position < level) __builtin_trap();
    }
    return 0;
}
