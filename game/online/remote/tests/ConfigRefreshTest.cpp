// The configuration refresh against a larkserver the test starts, with a
// documents folder of the test's own and the demo tables: the started
// client's refresh downloads the player's configuration, the service applies
// it to an offline catalogue and a purchase store of the test's own, the
// shop is rebuilt, the purchase manager told, and the next synchroniser puts
// the "game" section into the live tables; the next run asks with the tag.
// Then the refresh's own rules: one current refresh, late answers, the
// alive count.

#include <json/reader.h>
#include <json/value.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "game/online/purchases/InAppPurchaseMgr.h"
#include "game/online/session/ConfigRefresh.h"
#include "game/online/session/SyndraManager.h"
#include "game/online/testing/RemoteFeaturesSupport.h"
#include "game/online/testing/SyndraTestSupport.h"
#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::sns::CSyndraManager;
using game::sns::CSYNOperation_RefreshConfig;
using game::sns::ISNSOperation;

// Answers every refresh at once.
class AnsweringStore : public zephra::Zephra_Kelvane::PurchaseStore {
public:
    std::uint32_t Refresh(const std::string&, std::function<void(bool)> done) override {
        // Counted before the answer, which is given inside the call itself, so whatever `done`
        // sets off already sees the new count.
        ++refreshes;
        if (done) done(true);
        return 0;
    }
    void SetSyndraEnabled(bool) override {}
    int refreshes = 0;
};

// The parser's verdict is ignored, so this is for well-formed text written by the tests.
Json::Value Parsed(const std::string& text) {
    Json::Value value;
    std::string error;
    std::unique_ptr<Json::CharReader> reader(Json::CharReaderBuilder().newCharReader());
    reader->parse(text.data(), text.data() + text.size(), &value, &error);
    return value;
}

// One cottage in the catalogue, one feature and one expansion price. The two numbers are what the
// tests look for in the live tables, and the padding only makes the text longer.
std::string RemoteConfig(int cottageCoins, int firstExpansion, const std::string& padding = "") {
    return R"({"expiry": "", "padding": ")" + padding +
           R"(", "offline_store": {"prices": [{"item": "cottage", "quantity": 1, "billing_methods":
             [{"type": "virtual", "name": "shop", "price": [{"currency": "coins", "price": 300}]}]}]},
           "game": {"features": [{"name": "cottage", "harvest": {"interval": 1,
             "result": [{"type": "coins", "value": )" +
           std::to_string(cottageCoins) + R"(}]}}], "expansion_prices": [{"coins": )" +
           std::to_string(firstExpansion) + R"(, "cash": 1}], "level_progression": []}})";
}

class ConfigRefreshTest : public remote_test::DemoTablesTest {
protected:
    void SetUp() override {
        DemoTablesTest::SetUp();
        // A fatal assertion in the base's SetUp returns from that function only, so without this
        // check the server would be started over tables that were not set up.
        if (HasFatalFailure()) return;
        larkserver_test::StartOptions options;
        options.logFile = true;
        ASSERT_TRUE(server.start(options)) << server.lastError();
        syndra_test::UseTestDevice();
    }
    void TearDown() override {
        // The manager holds a raw pointer to the client, so it has to go first; StartRun keeps the
        // same order.
        manager.reset();
        client.reset();
        zephra::SetDeviceProvider({});
        DemoTablesTest::TearDown();
    }
    void PutConfig(const std::string& config) {
        Json::Value body(Json::objectValue);
        body["configs"].append(Parsed(config));
        ASSERT_TRUE(server.control("PUT", "/configs", body)) << server.lastError();
    }
    // A client over the test's documents folder and a manager over it, as a run starts.
    void StartRun() {
        manager.reset();
        client.reset();
        client = syndra_test::MakeTestClient(server, documents.Path());
        game::sns::SyndraHost host;
        // The manager reads the test's own clock, so a timeout is reached by moving `now` and not
        // by waiting.
        host.now = [this] { return now.load(); };
        host.reachable = [] { return true; };
        host.clientId = [] { return std::string("larkhollow"); };
        host.onlineParams = [] { return true; };
        host.features.player = [](std::uint32_t& level, std::uint32_t& xp) { level = xp = 0; };
        host.rebuildShop = [this] { ++rebuilds; };
        host.log = [this](const std::string& line) { logged.push_back(line); };
        host.reloadStore = [this] { ++reloads; };
        // Copied here, so a test that wants an initial configuration sets it before it calls
        // StartRun.
        host.initialConfig = initialConfig;
        // The store handed in is left aside; the service is wired to the fixture's catalogue and
        // purchase store, which the tests can inspect and which outlast a restart of the client.
        host.configConsumers = [this](zephra::Zephra_Kelvane& facade, oi::OfflineStore*) {
            zephra::Zephra_Kelvane::Consumers consumers;
            consumers.offlineStore = &offline;
            consumers.store = &store;
            facade.SetConsumers(consumers);
        };
        manager = std::make_unique<CSyndraManager>(client.get(), host);
    }
    // Frames (10 s at most) until `done`.
    bool FramesUntil(const std::function<bool()>& done) {
        // Real time, independent of `now`, so moving the test's clock cannot cut the wait short.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            // A frame always runs before the condition is looked at, even if it already holds. The
            // short sleep leaves time for the server and the background threads.
            manager->Update(true);
            if (done()) return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return false;
    }
    // Both counts are needed: the refresh can have left the queue while the synchroniser that
    // writes its values is still at work.
    bool RefreshEnded() { return manager->ConfigQueueSize() == 0 && manager->SynchronizerCount() == 0; }
    int CottageCoins() const { return Production("cottage").GetProductAmount(); }
    std::size_t ConfigRequests(std::uint64_t since, bool tagged) {
        std::size_t count = 0;
        // With `tagged` true a request counts when it carries the tag header, with false when it
        // does not. `since` limits the count to requests after that sequence number.
        for (const auto& request : server.requests(since))
            if (request.path == "/configs/users/me" && request.header("If-None-Match").empty() != tagged)
                ++count;
        return count;
    }

    larkserver_test::ServerFixture server;
    kesto_test::TempDir documents;
    oi::OfflineStore offline;
    AnsweringStore store;
    std::unique_ptr<zephra::Zephra> client;
    std::unique_ptr<CSyndraManager> manager;
    std::atomic<std::uint32_t> now{100000};
    int rebuilds = 0;
    int reloads = 0;
    std::vector<std::string> logged;
    std::function<game::sns::InitialConfig()> initialConfig;
};

TEST_F(ConfigRefreshTest, ARefreshPutsTheDownloadedGameSectionIntoTheLiveTables) {
    PutConfig(RemoteConfig(60, 200));
    StartRun();
    // Waited for first, because before the refresh is queued RefreshEnded could already be true
    // and the next wait would prove less.
    ASSERT_TRUE(FramesUntil([this] { return manager->ConfigQueueSize() > 0; })) << "queued once started";
    EXPECT_TRUE(CSYNOperation_RefreshConfig::IsAlive());
    ASSERT_TRUE(FramesUntil([this] { return RefreshEnded() && CottageCoins() == 60; }));
    EXPECT_EQ(CottageCoins(), 60);
    EXPECT_EQ(Step(0).GetCoins(), 200);
    // The configuration has a single expansion price, yet the third step takes it as well.
    EXPECT_EQ(Step(2).GetCoins(), 200);
    EXPECT_EQ(rebuilds, 1) << "the shop rebuilt from the renewed catalogue";
    EXPECT_EQ(reloads, 1) << "the purchase manager told";
    ASSERT_NE(offline.GetItems(), nullptr);
    EXPECT_EQ(offline.GetItems()->GetCount(), 1u);
    EXPECT_FALSE(CSYNOperation_RefreshConfig::IsAlive());
    // Nothing was cached in this run, so there was no tag to send.
    EXPECT_EQ(ConfigRequests(0, true), 0u);

    // The next run: the cache answers the start, the download asks with its tag.
    manager.reset();
    client.reset();
    // Only the base's tables are rebuilt, which brings back the demo values; the server and the
    // documents folder stay. A cottage at 60 afterwards must therefore come from the new run.
    DemoTablesTest::TearDown();
    DemoTablesTest::SetUp();
    // Taken before the new client exists, so that none of its requests is missed and none of the
    // first run's is counted.
    const std::uint64_t since = server.lastSeq();
    StartRun();
    ASSERT_TRUE(FramesUntil([this] { return CottageCoins() == 60; }))
        << "from the cache, before any download";
    ASSERT_TRUE(FramesUntil([this, since] { return ConfigRequests(since, true) > 0 && RefreshEnded(); }));
    EXPECT_EQ(CottageCoins(), 60);
}

TEST_F(ConfigRefreshTest, AConfigurationOverFourMebibytesIsRefusedWhole) {
    // The padding alone is 5,242,880 characters, more than the 4,194,304 bytes of four mebibytes.
    PutConfig(RemoteConfig(60, 200, std::string(5u << 20, 'x')));
    StartRun();
    // Asked for and refused by the client's answer limit: nothing cached, the refresh fails.
    ASSERT_TRUE(
        FramesUntil([this] { return ConfigRequests(0, false) > 0 && manager->ConfigQueueSize() > 0; }));
    // Meaningful only after the wait above has seen the queue filled; an empty queue at the start
    // would pass at once.
    ASSERT_TRUE(FramesUntil([this] { return manager->ConfigQueueSize() == 0; }));
    EXPECT_EQ(client->GetZephraKelvane().GetCachedConfigCount(), 0);
    EXPECT_EQ(rebuilds, 0);
    // 40 and 2000 are the demo tables' own values, so nothing of the refused configuration got
    // through.
    EXPECT_EQ(CottageCoins(), 40);
    EXPECT_EQ(Step(0).GetCoins(), 2000);
}

TEST_F(ConfigRefreshTest, OneRefreshAtATimeAndLateAnswersChangeNothing) {
    StartRun();
    ASSERT_EQ(client->Init("larkhollow"), 0);
    // Held: the download's answer comes only when the test lets it.
    ASSERT_GT(server.addScript(R"({"path": "/configs/users/me", "hold": true, "times": 1})"), 0);
    // The start's synchroniser first: no refresh starts while one reads the service's cache.
    std::shared_ptr<ISNSOperation> first = manager->RefreshConfig();
    manager->Update(true);
    EXPECT_EQ(first->GetState(), ISNSOperation::kCreated);
    ASSERT_TRUE(FramesUntil([this] { return manager->SynchronizerCount() == 0; }));
    // Built directly and never queued, so the manager does not update it; the test drives it by
    // hand.
    std::shared_ptr<ISNSOperation> second = std::make_shared<CSYNOperation_RefreshConfig>(*manager);
    manager->Update(true);
    EXPECT_EQ(first->GetState(), ISNSOperation::kStarted);
    second->Update();
    EXPECT_EQ(second->GetState(), ISNSOperation::kFailed) << "a second refresh while one is current";

    // The first times out and is removed; the second, still alive, keeps the manager busy.
    const auto generation = static_cast<CSYNOperation_RefreshConfig&>(*first).GetGeneration();
    // One second past the limit, so the next frame ends the held refresh.
    now += ISNSOperation::kTimeoutSeconds + 1;
    manager->Update(true);
    EXPECT_EQ(manager->ConfigQueueSize(), 0u);
    first.reset();
    EXPECT_TRUE(CSYNOperation_RefreshConfig::IsAlive()) << "another refresh still exists";
    EXPECT_FALSE(CSYNOperation_RefreshConfig::HasCurrent());
    // Its answers after its end reach nobody.
    CSYNOperation_RefreshConfig::OnDownloaded(6502, "", 0, reinterpret_cast<void*>(generation));
    CSYNOperation_RefreshConfig::OnRefreshed(generation, {"late", false, true, true, true});
    EXPECT_EQ(rebuilds, 0);
    // The alive state follows the objects that exist, not the queue: the queue was already empty,
    // and only releasing the last refresh turns it false.
    second.reset();
    EXPECT_FALSE(CSYNOperation_RefreshConfig::IsAlive());
    server.release();
}

// The outcome depends on what the cache holds at the end, not on the download alone: with a cached
// configuration a failed download still succeeds, with an empty cache it fails. The shop is
// rebuilt only when the configuration has a catalogue section.
TEST_F(ConfigRefreshTest, ARefreshEndsByTheCacheAndTellsWhatWasRenewed) {
    const struct Case {
        const char* name;
        bool cached;          // a configuration downloaded before
        bool downloadFails;   // the refresh's own download answers 503
        bool offlineSection;  // the configuration has an "offline_store"
        int state;
        int rebuilds;
        int reloads;
    } cases[] = {
        {"a failed download over a cached configuration", true, true, true, ISNSOperation::kSucceeded, 1, 1},
        {"an empty cache", false, true, true, ISNSOperation::kFailed, 0, 0},
        {"only the purchase store renewed", false, false, false, ISNSOperation::kSucceeded, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string config = RemoteConfig(60, 200);
        // Both quoted names are 15 characters long. Renaming the key hides the section from the
        // service and leaves the text valid JSON.
        if (!c.offlineSection) config.replace(config.find("\"offline_store\""), 15, "\"other_section\"");
        PutConfig(config);
        // The folder is shared by all the cases, so a configuration cached by one would otherwise
        // stand in for the empty cache of the next.
        for (const auto& file : std::filesystem::directory_iterator(documents.Path()))
            std::filesystem::remove_all(file.path());
        StartRun();
        ASSERT_EQ(client->Init("larkhollow"), 0);
        if (c.cached) {
            // Has to come before the 503 script below, which would otherwise answer this download
            // and leave the cache empty.
            client->GetZephraKelvane().DownloadConfig(
                1, [](const zephra::Zephra_Kelvane::DownloadReport&) {}, false, nullptr, nullptr);
        }
        if (c.downloadFails) {
            ASSERT_GT(server.addScript(R"({"path": "/configs/users/me", "status": 503, "times": 3})"), 0);
        }
        // Reset after the preparation, so that only what the refresh itself causes is counted.
        rebuilds = reloads = 0;
        const std::shared_ptr<ISNSOperation> refresh = manager->RefreshConfig();
        EXPECT_TRUE(CSYNOperation_RefreshConfig::IsAlive()) << "queued, before its start";
        ASSERT_TRUE(FramesUntil([this] { return manager->ConfigQueueSize() == 0; }));
        EXPECT_EQ(refresh->GetState(), c.state);
        EXPECT_EQ(rebuilds, c.rebuilds);
        EXPECT_EQ(reloads, c.reloads);
        // Answers of the 503 script that were not used up must not reach the next case.
        server.clearScripts();
    }
}

TEST_F(ConfigRefreshTest, TheServiceStartsFromTheSealedDefaultOrFromItsCache) {
    // The server offers 75 and 300 while the sealed default holds 60 and 200, so the two can be
    // told apart.
    PutConfig(RemoteConfig(75, 300));
    std::string sealed;
    oi::OfflineStore game;
    // Sealed as larktool's envelope seal does, with the client's key.
    initialConfig = [&] {
        EXPECT_EQ(iap::SealEnvelope(RemoteConfig(60, 200), client->GetConfigKey(), sealed), 0);
        return game::sns::InitialConfig{RemoteConfig(60, 200), sealed, &game};
    };
    StartRun();
    EXPECT_TRUE(game.IsInitialized()) << "seeded from the text the game deciphered";
    EXPECT_NE(client->GetZephraKelvane().GetDefaultConfig().offlineStore.find("cottage"), std::string::npos)
        << "an empty cache: initialised with the sealed default";
    EXPECT_EQ(manager->GetInitialConfig().sealed, sealed);

    // With a cached configuration the next start refreshes from it instead.
    ASSERT_EQ(client->Init("larkhollow"), 0);
    // Fills the cache in the shared documents folder, where the client of the next StartRun finds
    // it.
    client->GetZephraKelvane().DownloadConfig(
        1, [](const zephra::Zephra_Kelvane::DownloadReport&) {}, false, nullptr, nullptr);
    ASSERT_GT(client->GetZephraKelvane().GetCachedConfigCount(), 0);
    // Read after the download, so the difference checked below belongs to the second start alone.
    const int refreshes = store.refreshes;
    StartRun();
    EXPECT_TRUE(client->GetZephraKelvane().GetDefaultConfig().offlineStore.empty()) << "no default opened";
    EXPECT_EQ(store.refreshes, refreshes + 1) << "refreshed from the cache";
}

}  // namespace
