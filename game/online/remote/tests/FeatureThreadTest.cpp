// The game-feature synchronisers against a main-thread reader: while 1,000
// runs map alternating configurations on their threads, the reader walks the
// shop's templates and price records, the expansion prices and the level
// table after every step; each table is seen wholly before or wholly after
// a run's changes (a checksum per table; the configurations change every
// table, so the three change together or not at all). Also under
// ThreadSanitizer.

#include <array>
#include <chrono>
#include <cstdint>
#include <set>
#include <string>
#include <thread>

#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/testing/RemoteFeaturesSupport.h"

namespace {

using remote_test::GameConfig;

// The four numbers are spread over all three tables: minutes sets population, interval and a level
// requirement of the cottage, coins its harvest and a level's reward. Two configurations that
// differ in all four numbers therefore differ in each table.
std::string Config(int coins, int minutes, int stepCoins, int xp) {
    return GameConfig(R"([{"name": "cottage", "attributes": {"population": )" + std::to_string(minutes) +
                          R"(}, "harvest": {"interval": )" + std::to_string(minutes) +
                          R"(, "result": [{"type": "coins", "value": )" + std::to_string(coins) +
                          R"(}]}, "requirements": [["level", 0, )" + std::to_string(minutes) + "]]}]",
                      R"([{"coins": )" + std::to_string(stepCoins) + R"(, "cash": 2}])",
                      R"([{"xp": 0}, {"xp": )" + std::to_string(xp) +
                          R"(, "rewards": [{"type": "coins", "value": )" + std::to_string(coins) + "}]}]");
}

class FeatureThreadTest : public remote_test::DemoTablesTest {
protected:
    // Shop, expansion prices, levels.
    std::array<std::uint64_t, 3> Checksums() const {
        std::array<std::uint64_t, 3> sums{};
        // Multiplying before adding makes the sum depend on order as well as on values: from zero,
        // 1 then 2 gives the factor plus 2, while 2 then 1 gives twice the factor plus 1. Unsigned
        // overflow wraps, which is well defined.
        const auto mix = [](std::uint64_t& sum, std::int64_t value) {
            sum = sum * 1099511628211ull + static_cast<std::uint64_t>(value);
        };
        for (const CMarketElement* entry : market->GetActiveElements()) {
            if (const CMarketPriceEntity* price = entry->GetPriceEntity())
                mix(sums[0], price->GetSortIndex());
            // Other kinds of template fail the cast and add no production values; their price
            // record's sort index, if there is one, is already mixed in.
            if (const auto* production =
                    dynamic_cast<const CProductionBuildingTemplateEntity*>(entry->GetTemplate())) {
                mix(sums[0], production->GetProductAmount());
                mix(sums[0], production->GetProductionMinutes());
                mix(sums[0], production->GetPopulation());
            }
        }
        for (const auto& [id, step] : CExpansionPriceEntityManager::GetInstance()->GetItems()) {
            mix(sums[1], step->GetIndex());
            mix(sums[1], step->GetCoins());
            mix(sums[1], step->GetCash());
        }
        for (const auto& [id, level] : CLevelUpEntityManager::GetInstance()->GetItems()) {
            mix(sums[2], level->GetLevel());
            mix(sums[2], level->GetXpRequired());
            mix(sums[2], level->GetInt1());
            mix(sums[2], level->GetMaxEnergy());
        }
        return sums;
    }
};

TEST_F(FeatureThreadTest, AReaderSeesEachTableWhollyBeforeOrAfterARun) {
    constexpr int kRuns = 1000;
    // The texts and the counter are captured by reference below, so they are declared before the
    // manager and outlive it.
    const std::string configs[2] = {Config(60, 2, 200, 30), Config(75, 3, 300, 45)};
    int served = 0;
    game::sns::SyndraHost host;
    host.now = [] { return 1000u; };
    host.onlineParams = [] { return true; };
    host.features.currentConfig = [&](std::string& text) {
        // Calls 0, 2, 4 and so on get the first configuration and the odd ones the second.
        // Neighbouring runs thus differ, and none can pass without moving the checksums.
        text += configs[served++ % 2];
        return true;
    };
    host.features.player = [](std::uint32_t& level, std::uint32_t& xp) { level = xp = 0; };
    game::sns::CSyndraManager manager(nullptr, host);
    // Starts at 1 because the manager queued the first run when it was built: 999 here and that
    // one make 1,000.
    for (int run = 1; run < kRuns; ++run)
        manager.QueueFeatureSynchronizer(
            std::make_shared<game::sns::CRMGameFeatureSynchronizer>(manager.RemoteConfig()));
    ASSERT_EQ(manager.SynchronizerCount(), static_cast<std::size_t>(kRuns));

    // Taken before the first update, so the shipped tables count as one of the three expected
    // states.
    std::array<std::uint64_t, 3> seen = Checksums();
    std::set<std::array<std::uint64_t, 3>> states{seen};
    int changes = 0;
    // A guard against a hang, not a measurement.
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(5);
    for (long step = 0; manager.SynchronizerCount() > 0 && std::chrono::steady_clock::now() < until; ++step) {
        manager.Update(true);
        const std::array<std::uint64_t, 3> now = Checksums();
        // Counts the tables that moved in this step. A result of 1 or 2 would mean the reader met
        // some tables from before a run and others from after it.
        const int changed = (now[0] != seen[0]) + (now[1] != seen[1]) + (now[2] != seen[2]);
        ASSERT_TRUE(changed == 0 || changed == 3) << "a table changed apart from the others at step " << step;
        changes += changed == 3;
        states.insert(now);
        seen = now;
        // A step without a change may be waiting for the mapping thread, so the reader gives up
        // its time slice.
        if (changed == 0) std::this_thread::yield();
    }
    EXPECT_EQ(manager.SynchronizerCount(), 0u);
    // One configuration read for each run, neither repeated nor skipped.
    EXPECT_EQ(served, kRuns);
    EXPECT_EQ(changes, kRuns) << "every run applied once";
    // A fourth state would be a mixture, or values left behind by an earlier run.
    EXPECT_EQ(states.size(), 3u) << "the shipped tables and the two configurations' only";
}

}  // namespace
