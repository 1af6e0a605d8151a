// The remote configuration's mapper: the parse of a configuration with 1,000
// features, 10 expansion prices and 200 levels and the changes it computes
// (off the main thread in the game), then the main-thread application of
// that list to a shop of 1,000 production buildings, 10 expansion steps and
// 200 levels; the list's length as a counter.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/ExpansionPriceManager.h"
#include "datarecords/entities/LevelUpEntityManager.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/market/MarketElement.h"
#include "game/online/remote/CRMFeatureMapper.h"

namespace {

constexpr int kFeatures = 1000;
constexpr int kSteps = 10;
constexpr int kLevels = 200;

// Owns all that the mapper and the application work on. The tables point at the elements member
// and into the two managers, so a Shop has to stay where it was built, and since the managers are
// single instances only one Shop may exist at a time.
struct Shop {
    Shop() {
        for (int i = 0; i < kFeatures; ++i) {
            auto tmpl = std::make_shared<CProductionBuildingTemplateEntity>();
            tmpl->SetId(5000 + i);
            // The entry below receives only a raw pointer, so this vector is what keeps each
            // template alive.
            templates.push_back(tmpl);
            entries.push_back(std::make_unique<CMarketElement>(session, tmpl.get()));
            elements.push_back(entries.back().get());
        }
        auto* steps = CExpansionPriceEntityManager::CreateInstance();
        // Both tables are keyed from 1, so the expansion steps are 1 to 10 and the levels 1 to
        // 200.
        for (int i = 1; i <= kSteps; ++i) steps->Insert(i, std::make_shared<CExpansionPriceEntity>());
        auto* levels = CLevelUpEntityManager::CreateInstance();
        for (int i = 1; i <= kLevels; ++i) levels->Insert(i, std::make_shared<CLevelUpInfoEntity>());
        tables.marketElements = &elements;
        tables.expansionPrices = &steps->GetTable();
        tables.levelProgression = &levels->GetTable();
        // Taken once all three tables are filled, as the view describes their content; the loop
        // below then edits the view alone and leaves the tables as they are.
        view = game::sns::ViewFeatureTables(tables);
        // The entries carry no price record here: name them as the configuration does.
        for (int i = 0; i < kFeatures; ++i) {
            game::sns::FeatureEntryView& entry = view.entries[static_cast<std::size_t>(i)];
            entry.hasPrice = entry.mapTemplate = entry.productionBuilding = true;
            entry.name = "feature" + std::to_string(i);
        }
        config = R"({"game": {"features": [)";
        // Each feature gives a different coin amount, 40 for the first and 1039 for the last, and
        // its name matches the view's entry with the same index.
        for (int i = 0; i < kFeatures; ++i)
            config += std::string(i > 0 ? "," : "") + R"({"name": "feature)" + std::to_string(i) +
                      R"(", "attributes": {"population": 5, "collectible": {"chance": 0.25, "category": 3}},
                      "harvest": {"interval": 30, "result": [{"type": "coins", "value": )" +
                      std::to_string(40 + i) + R"(}, {"type": "xp", "value": 2}]},
                      "requirements": [["level", 0, "4"]]})";
        config += R"(], "expansion_prices": [)";
        for (int i = 0; i < kSteps; ++i)
            config += std::string(i > 0 ? "," : "") + R"({"coins": )" + std::to_string(1000 * (i + 1)) +
                      R"(, "cash": 2})";
        config += R"(], "level_progression": [)";
        // The experience grows with the square of the index: 0, 50, 200 and so on up to 1,980,050
        // for the last level, so it rises throughout and stays within an int.
        for (int i = 0; i < kLevels; ++i)
            config += std::string(i > 0 ? "," : "") + R"({"xp": )" + std::to_string(50 * i * i) +
                      R"(, "rewards": [{"type": "coins", "value": 100}, {"type": "energy", "value": 12}]})";
        config += "]}}";
    }
    ~Shop() {
        // The market entries go before the managers. The templates and the session are declared
        // ahead of the entries, so they are destroyed after this body and outlive them.
        entries.clear();
        CExpansionPriceEntityManager::DestroyInstance();
        CLevelUpEntityManager::DestroyInstance();
    }
    game::Session session;
    std::vector<std::shared_ptr<CProductionBuildingTemplateEntity>> templates;
    std::vector<std::unique_ptr<CMarketElement>> entries;
    std::vector<CMarketElement*> elements;
    game::sns::FeatureTables tables;
    game::sns::FeatureTablesView view;
    std::string config;
};

void BM_MapFeatures(benchmark::State& state) {
    Shop shop;
    std::size_t changes = 0;
    for (auto _ : state) {
        // Only the mapping is timed; the shop and its text are built once outside the loop. Level
        // and experience are both 0, as without a player.
        const game::sns::FeatureMapping mapping = game::sns::MapGameFeatures(shop.config, shop.view, 0, 0);
        changes = mapping.changes.size();
        benchmark::DoNotOptimize(changes);
    }
    // The counters show how much work a round did; a changes count of 0 would mean that nothing
    // was mapped and the time says little.
    state.counters["changes"] = static_cast<double>(changes);
    state.counters["config_bytes"] = static_cast<double>(shop.config.size());
}
BENCHMARK(BM_MapFeatures)->Unit(benchmark::kMillisecond);

void BM_ApplyFeatureChanges(benchmark::State& state) {
    Shop shop;
    // Mapped once, outside the timing. Each round applies the same list, so from the second round
    // on the tables have already taken these values.
    const game::sns::FeatureMapping mapping = game::sns::MapGameFeatures(shop.config, shop.view, 0, 0);
    for (auto _ : state) {
        const bool applied = game::sns::ApplyFeatureChanges(shop.tables, shop.view, mapping.changes);
        benchmark::DoNotOptimize(applied);
    }
    state.counters["changes"] = static_cast<double>(mapping.changes.size());
}
BENCHMARK(BM_ApplyFeatureChanges)->Unit(benchmark::kMicrosecond);

}  // namespace
