// The session manager's game-feature synchronisers over the demo tables,
// without an online client: the first one queued at its start (only with
// "onlineParams"), each run's steps to the live tables, a failed run, a run
// queued behind a finished one; and the initial configuration's seeding of
// the offline catalogue.

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "game/online/session/ConfigRefresh.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/testing/RemoteFeaturesSupport.h"
#include "iap/oi/OfflineStore.h"

namespace {

using game::sns::CRMGameFeatureSynchronizer;
using game::sns::CSyndraManager;
using remote_test::GameConfig;

// The harvest value lands in the cottage's product amount and the second number in the first
// expansion's coin price, so CottageConfig(60, 200) is read back as 60 by CottageCoins() and as
// 200 by Step(0).GetCoins(). The level list stays an empty array.
std::string CottageConfig(int coins, int firstExpansion) {
    return GameConfig(
        R"([{"name": "cottage", "harvest": {"interval": 1, "result": [{"type": "coins", "value": )" +
            std::to_string(coins) + "}]}}]",
        R"([{"coins": )" + std::to_string(firstExpansion) + R"(, "cash": 1}])", "[]");
}

// The text ends in "]}}": the end of the price list, of the store section and of the whole object.
// The catalogue test relies on those three characters to add a second item.
std::string Catalogue(const std::string& item) {
    return R"({"offline_store": {"prices": [{"item": ")" + item +
           R"(", "quantity": 1, "billing_methods": [{"type": "virtual", "name": "shop",
             "price": [{"currency": "coins", "price": 5}]}]}]}})";
}

class FeatureSynchronizerTest : public remote_test::DemoTablesTest {
protected:
    // The callbacks hold the fixture, not copies of its fields, so a test may change onlineParams,
    // configs or initial after this call and a manager sees the new values when it next asks. The
    // fixture has to outlive the host.
    game::sns::SyndraHost Host() {
        game::sns::SyndraHost host;
        host.now = [] { return 1000u; };
        host.onlineParams = [this] { return onlineParams; };
        // An empty list answers false and leaves the text alone, which is how a test makes a run
        // fail.
        host.features.currentConfig = [this](std::string& text) {
            if (configs.empty()) return false;
            text += configs.front();
            // Configurations are served in order and the last one stays. With 60 and 75 queued,
            // the first call gets 60, the second 75, and so does any later call.
            if (configs.size() > 1) configs.erase(configs.begin());
            return true;
        };
        host.features.player = [](std::uint32_t& level, std::uint32_t& xp) { level = xp = 0; };
        host.initialConfig = [this] { return initial; };
        host.log = [this](const std::string& line) { log.push_back(line); };
        return host;
    }
    // Frames until no synchroniser is left (the mapper's thread runs meanwhile).
    void RunSynchronizers(CSyndraManager& manager) {
        // The deadline turns a run that hangs into a failed expectation below instead of an
        // endless loop.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (manager.SynchronizerCount() > 0 && std::chrono::steady_clock::now() < until) {
            manager.Update(true);
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        EXPECT_EQ(manager.SynchronizerCount(), 0u);
    }
    int CottageCoins() const { return Production("cottage").GetProductAmount(); }

    bool onlineParams = true;
    std::vector<std::string> configs;
    game::sns::InitialConfig initial;
    std::vector<std::string> log;
};

TEST_F(FeatureSynchronizerTest, TheFirstSynchronizerRunsOnlyWithOnlineParams) {
    configs = {CottageConfig(60, 200)};
    // A configuration is at hand all the same, so a cottage still at 40 shows that the switch held
    // the run back, not a lack of data.
    onlineParams = false;
    {
        CSyndraManager manager(nullptr, Host());
        EXPECT_EQ(manager.SynchronizerCount(), 0u) << "onlineParams off: none queued";
        RunSynchronizers(manager);
        EXPECT_EQ(CottageCoins(), 40);
    }
    onlineParams = true;
    CSyndraManager manager(nullptr, Host());
    EXPECT_EQ(manager.SynchronizerCount(), 1u);
    // One step per call: the tables hold the shipped values until the mapper's end is applied.
    manager.Update(true);
    EXPECT_EQ(CottageCoins(), 40);
    RunSynchronizers(manager);
    EXPECT_EQ(CottageCoins(), 60);
    EXPECT_EQ(Step(0).GetCoins(), 200);
    EXPECT_EQ(Step(0).GetIndex(), 0);
}

TEST_F(FeatureSynchronizerTest, AFailedRunChangesNothingAndTheNextQueuedRuns) {
    const struct Case {
        const char* name;
        std::vector<std::string> configs;
        int coins;
    } cases[] = {
        {"no configuration", {}, 40},
        {"no game section", {R"({"expiry": ""})"}, 40},
        {"two runs: the second's values", {CottageConfig(60, 200), CottageConfig(75, 300)}, 75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one fixture object, so the tables are rebuilt by hand to start each case
        // from the shipped 40. The framework's own closing TearDown then matches the last SetUp
        // here.
        TearDown();
        SetUp();
        configs = c.configs;
        CSyndraManager manager(nullptr, Host());
        // The manager has queued one run itself because onlineParams is on, so this one makes two.
        manager.QueueFeatureSynchronizer(
            std::make_shared<CRMGameFeatureSynchronizer>(manager.RemoteConfig()));
        EXPECT_EQ(manager.SynchronizerCount(), 2u);
        RunSynchronizers(manager);
        // In the first two cases both runs end without a change and the queue still empties. In
        // the third the first run reads 60 and the second 75, so 75 is what remains.
        EXPECT_EQ(CottageCoins(), c.coins);
    }
}

TEST_F(FeatureSynchronizerTest, SynchronizerStepsThroughItsOperations) {
    configs = {CottageConfig(60, 200)};
    const game::sns::RemoteConfigHost features = Host().features;
    CRMGameFeatureSynchronizer run(features);
    run.Start();
    EXPECT_EQ(run.GetState(), CRMGameFeatureSynchronizer::kRunning);
    EXPECT_EQ(run.OperationCount(), 3u);
    run.Start();
    EXPECT_EQ(run.OperationCount(), 3u) << "a running one does not start again";
    run.Update();  // the cloner starts and is done at once
    EXPECT_EQ(run.GetTables(), nullptr);
    run.Update();  // its tables are taken
    ASSERT_NE(run.GetTables(), nullptr);
    // The cloned tables point at the live market's own element list; the addresses are compared,
    // not the contents.
    EXPECT_EQ(run.GetTables()->GetMarketElements(), &market->GetActiveElements());
    EXPECT_EQ(run.OperationCount(), 2u);
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // Leaving the running state ends the loop whatever the outcome, so the state is checked
    // afterwards to tell a finished run from a failed or a timed-out one.
    while (run.GetState() == CRMGameFeatureSynchronizer::kRunning &&
           std::chrono::steady_clock::now() < until) {
        run.Update();
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    EXPECT_EQ(run.GetState(), CRMGameFeatureSynchronizer::kFinished) << "the merger reports done";
    EXPECT_EQ(run.OperationCount(), 0u);
}

TEST_F(FeatureSynchronizerTest, TheInitialConfigurationSeedsTheOfflineCatalogueOnce) {
    oi::OfflineStore store;
    initial.offlineStore = &store;
    initial.text = Catalogue("cottage");
    {
        CSyndraManager manager(nullptr, Host());
        ASSERT_TRUE(store.IsInitialized());
        ASSERT_NE(store.GetItems(), nullptr);
        EXPECT_EQ(manager.GetInitialConfig().text, initial.text) << "the text the game handed over";
    }
    const std::size_t items = store.GetItems()->GetCount();
    // This text lists two items where the first listed one, so the count can show a second
    // seeding.
    initial.text = Catalogue("lantern");
    // Three characters from the end is just before the "]" of the price list, so the new object
    // becomes its second entry and the JSON stays well formed.
    initial.text.insert(initial.text.size() - 3,
                        R"(, {"item": "pie_shop", "quantity": 1, "billing_methods": []})");
    CSyndraManager again(nullptr, Host());
    EXPECT_EQ(store.GetItems()->GetCount(), items) << "seeded once";

    oi::OfflineStore fresh;
    // Clears the text as well as the store pointer; with the store alone set again, the manager
    // has a catalogue to fill but nothing to fill it from.
    initial = {};
    initial.offlineStore = &fresh;
    configs = {CottageConfig(60, 200)};
    CSyndraManager without(nullptr, Host());
    EXPECT_FALSE(fresh.IsInitialized()) << "no default";
    RunSynchronizers(without);
    EXPECT_EQ(CottageCoins(), 60) << "the game plays on";
}

}  // namespace
