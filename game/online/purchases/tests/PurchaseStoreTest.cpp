// The purchase manager over the real store: the purchase library's store
// front with its built-in rule set, the simulated device store signing with
// the server's key, the online client's token and a larkserver the test
// starts as the purchase partner. A pack bought is verified by the server,
// credited once and finished; the same receipt from another install (the
// device store's state copied before the purchase was finished) is refused
// by the server, credits nothing and is finished.

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "game/online/purchases/tests/PurchaseTestSupport.h"
#include "iap/OVEcommCRMService.h"
#include "iap/PartnerServiceCore.h"
#include "iap/Store.h"
#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/OrvelleID.h"
#include "lib/zephra/source/Zephra.h"
#include "platform/devicestore/DeviceStore.h"
#include "server/testing/ServerFixture.h"
#include "webtools/DurableFile.h"
#include "webtools/OvWebTools.h"

namespace {

using purchase_test::Rig;

// The "iap" configuration the store confirms: one pack the device store sells.
constexpr const char* kConfiguration =
    R"({"version":4,"prices":[{"entry_id":"gems","item":"rubies","name":"Gem bag","description":"100 gems",)"
    R"("quantity":100,"billing_methods":[{"type":"ios","name":"ios","currency":"USD","currency_symbol":"$",)"
    R"("price":0.99,"display_price":"US$ 0.99","content_id":"gems_100"}]}]})";

// A store front of its own over the server as its partner.
std::unique_ptr<iap::Store> Front(const larkserver_test::ServerFixture& server, const std::string& vendor) {
    auto store = std::make_unique<iap::Store>();
    iap::StoreProviders providers;
    const iap::PartnerSetup setup{server.servicesUrl(), {}};
    providers.factories["OVEcommCRMService"] = [setup] {
        return new iap::PartnerServiceFactory<iap::OVEcommCRMService>(setup);
    };
    providers.vendorIdentifier = [vendor] { return vendor; };
    providers.jitter = [] { return 0.0; };
    store->SetProviders(std::move(providers));
    return store;
}

bool OpenDeviceStore(platform::DeviceStore& device, larkserver_test::ServerFixture& server,
                     const std::string& state, std::string& error) {
    device.SetProducts({{"gems_100", "100 gems", "", true, 0.99, {"en_US", "USD", "$"}, "$0.99", false}});
    return device.LoadKey(server.storeKeyFile(), error) && device.OpenState(state, error);
}

void Prepare(Rig& rig) {
    rig.host.storeConfiguration = [] { return std::string(kConfiguration); };
    rig.host.storeSettings = [] {
        return std::map<std::string, std::string>{
            {"IGP_shortcode", "LARK"}, {"client_id", "larkhollow"}, {"app_version", "1.0"}};
    };
}

// A larkserver, trusted, and the online client of a folder of its own, started.
class PurchaseStore : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.start()) << server.lastError();
        ovwebtools::SetCAFile(server.caFile());
        zephra::SetDeviceStoreFolder(folder.Path() + "/");
        zephra::ClientSettings settings;
        settings.serverAddress = server.servicesUrl();
        settings.identity = std::make_shared<zephra::StoredDeviceIdentity>();
        settings.documentsFolder = folder.Path() + "/";
        zephra::Zephra::SetInstanceSettings(std::move(settings));
        zephra::Zephra* client = zephra::Zephra::GetInstance();
        ASSERT_EQ(client->Initialize("larkhollow", 1, nullptr, nullptr), 0);
        ASSERT_TRUE(kesto_test::StepUntil([] {}, [client] { return client->IsInitialized(); }));
        online = std::make_unique<game::ZephraPurchaseOnline>(*client);
    }
    void TearDown() override {
        platform::DeviceStore::SetDefault(nullptr);
        online.reset();
        zephra::Zephra::DestroyInstance();
        ovwebtools::SetCAFile("");
        EXPECT_TRUE(server.stop()) << server.errorOutput();
    }

    larkserver_test::ServerFixture server;
    kesto_test::TempDir folder;
    std::unique_ptr<game::ZephraPurchaseOnline> online;
};

TEST_F(PurchaseStore, APackIsVerifiedCreditedOnceAndAReplayedReceiptCreditsNothing) {
    const std::string state = folder.Path() + "/store-state";
    const std::string copy = folder.Path() + "/store-state-copy";
    platform::DeviceStore device;
    std::string error;
    ASSERT_TRUE(OpenDeviceStore(device, server, state, error)) << error;
    platform::DeviceStore::SetDefault(&device);
    {
        Rig rig;
        Prepare(rig);
        // The device store's state as the payment left it, before it was finished.
        const auto credit = rig.host.credit;
        rig.host.credit = [credit, &state, &copy](int rubies, const std::string& id) {
            std::filesystem::copy_file(state, copy, std::filesystem::copy_options::overwrite_existing);
            return credit(rubies, id);
        };
        auto front = Front(server, "vendor-1");
        game::LibraryPurchaseStore store(*front);
        game::InAppPurchaseMgr& manager = rig.Start(&store, online.get());
        ASSERT_TRUE(rig.UntilPublished());
        ASSERT_EQ(manager.GetProductCount(), 1u);
        EXPECT_STREQ(manager.GetDisplayPrice(0), "US$ 0.99");
        ASSERT_TRUE(manager.Buy(0));
        ASSERT_TRUE(rig.Until([&rig, &device] {
            return rig.journal.Find("credit") >= 0 && device.UnfinishedTransactions().empty();
        }));
        EXPECT_EQ(rig.balance, 140);
        EXPECT_EQ(rig.credited.size(), 1u);
        EXPECT_TRUE(rig.journal.Has("alert You bought Gem bag!"));
        ASSERT_TRUE(rig.Until([&manager] { return !manager.IsPurchaseInProgress(); }));
    }
    // Another install with the copy: the same receipt, refused.
    platform::DeviceStore replay;
    ASSERT_TRUE(OpenDeviceStore(replay, server, copy, error)) << error;
    ASSERT_EQ(replay.UnfinishedTransactions().size(), 1u);
    platform::DeviceStore::SetDefault(&replay);
    {
        Rig rig;
        Prepare(rig);
        auto front = Front(server, "vendor-2");
        game::LibraryPurchaseStore store(*front);
        rig.Start(&store, online.get());
        ASSERT_TRUE(rig.Until([&replay] { return replay.UnfinishedTransactions().empty(); }))
            << "the refused purchase is finished";
        EXPECT_EQ(rig.balance, 40) << "nothing credited";
        EXPECT_TRUE(rig.credited.empty());
        // The partner's message reaches the game, which shows it.
        EXPECT_TRUE(rig.Until([&rig] { return rig.journal.Find("alert") >= 0; }));
        EXPECT_TRUE(rig.journal.Has("alert the receipt was reported before"));
    }
    Json::Value reports;
    ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &reports));
    EXPECT_EQ(reports["accepted"].size(), 1u);
    ASSERT_EQ(reports["refused"].size(), 1u);
    EXPECT_EQ(reports["refused"][0]["code_str"].asString(), "receipt_used");
}

// Killed after the store queued the verified purchase and before the game
// saved its credit: the restart's store hands it out verified again, and it
// is credited then, once.
TEST_F(PurchaseStore, APurchaseKilledBeforeItsCreditWasSavedIsCreditedAfterTheRestart) {
    const std::string state = folder.Path() + "/store-state";
    const std::string cache = folder.Path() + "/cache/";
    std::filesystem::create_directories(cache);
    std::string error;
    {
        platform::DeviceStore device;
        ASSERT_TRUE(OpenDeviceStore(device, server, state, error)) << error;
        platform::DeviceStore::SetDefault(&device);
        Rig rig;
        Prepare(rig);
        rig.host.cacheFolder = cache;
        // The process ends here: nothing of the credit reaches a save.
        bool ended = false;
        rig.host.credit = [&ended](int, const std::string&) {
            ended = true;
            return false;
        };
        auto front = Front(server, "vendor-1");
        game::LibraryPurchaseStore store(*front);
        game::InAppPurchaseMgr& manager = rig.Start(&store, online.get());
        ASSERT_TRUE(rig.UntilPublished());
        ASSERT_TRUE(manager.Buy(0));
        ASSERT_TRUE(rig.Until([&ended] { return ended; }));
        EXPECT_EQ(device.UnfinishedTransactions().size(), 1u) << "paid, not finished";
        platform::DeviceStore::SetDefault(nullptr);
    }
    platform::DeviceStore device;
    ASSERT_TRUE(OpenDeviceStore(device, server, state, error)) << error;
    ASSERT_EQ(device.UnfinishedTransactions().size(), 1u);
    platform::DeviceStore::SetDefault(&device);
    Rig rig;
    Prepare(rig);
    rig.host.cacheFolder = cache;
    auto front = Front(server, "vendor-1");
    game::LibraryPurchaseStore store(*front);
    rig.Start(&store, online.get());
    ASSERT_TRUE(rig.Until([&rig, &device] {
        return rig.journal.Find("credit") >= 0 && device.UnfinishedTransactions().empty();
    })) << "never credited";
    EXPECT_EQ(rig.balance, 140);
    EXPECT_EQ(rig.credited.size(), 1u);
}

// ---------------------------------------------------------------- killed purchases
//
// A child process of this test binary (PurchaseKillChild, told what to do by
// LARK_KILL_CHILD) buys the pack with the real store front, the simulated
// device store and the server, and is killed with SIGKILL at a step of the
// purchase flow or after a random delay; its purse is a file written
// durably, the credit and the transaction's record together, as the game's
// save writes them. A second child starts on what the kill left. The purse
// then holds the start plus one pack whenever the store recorded the
// payment, the start otherwise: never paid and uncredited, never credited
// twice.

constexpr int kKillStart = 40;
constexpr int kPackRubies = 100;

// The steps of the flow a child dies at.
enum KillStep {
    kAfterPayment = 1,       // the device store recorded the payment
    kAfterQueue = 2,         // the store front queued the verified purchase
    kAfterCreditQueued = 3,  // the credit reached the main thread, not yet saved
    kAfterSave = 4,          // the credit and its record saved
    kAfterCompletion = 5,    // the purchase completed with the store
};

[[noreturn]] void KillSelf() {
    ::kill(::getpid(), SIGKILL);
    std::abort();
}

// The purse's file: the rubies, then one credited transaction per line.
struct KillPurse {
    int rubies = kKillStart;
    std::vector<std::string> credited;
    static KillPurse Read(const std::string& path) {
        KillPurse purse;
        std::ifstream in(path);
        if (!(in >> purse.rubies)) return KillPurse{};
        for (std::string id; in >> id;) purse.credited.push_back(id);
        return purse;
    }
    bool Write(const std::string& path) const {
        std::string text = std::to_string(rubies) + "\n";
        for (const std::string& id : credited) text += id + "\n";
        return ovwebtools::WriteFileDurably(path, text);
    }
};

// The store front with a kill at a step.
class KillingStore : public game::IPurchaseStore {
public:
    KillingStore(game::IPurchaseStore& store, int step) : m_store(store), m_step(step) {}
    bool IsInitialized() const override { return m_store.IsInitialized(); }
    int Initialize(const std::map<std::string, std::string>& settings) override {
        return m_store.Initialize(settings);
    }
    int UpdateSetting(const std::string& name, const std::string& value) override {
        return m_store.UpdateSetting(name, value);
    }
    void SetCacheFolder(const std::string& folder) override { m_store.SetCacheFolder(folder); }
    void Update(int elapsedMs) override { m_store.Update(elapsedMs); }
    int Refresh(const std::string& configuration, RefreshDone done) override {
        return m_store.Refresh(configuration, std::move(done));
    }
    int GetData(std::string& out) const override { return m_store.GetData(out); }
    int BuyProduct(const std::string& product, const std::string& userData) override {
        return m_store.BuyProduct(product, userData);
    }
    bool HasPendingTransaction() const override { return m_store.HasPendingTransaction(); }
    // The verified purchase (state 1), handed out by the store's queue.
    int PopTransaction(std::string& out) override {
        const int result = m_store.PopTransaction(out);
        if (result == 0 && m_step == kAfterQueue && out.find("\"transaction_state\":1,") != std::string::npos)
            KillSelf();
        return result;
    }
    int CompleteTransaction(const std::string& transaction) override {
        const int result = m_store.CompleteTransaction(transaction);
        if (m_step == kAfterCompletion) KillSelf();
        return result;
    }
    int ReprocessTransaction(const std::string& transaction) override {
        return m_store.ReprocessTransaction(transaction);
    }
    bool IsLimitationEnabled() const override { return m_store.IsLimitationEnabled(); }

private:
    game::IPurchaseStore& m_store;
    int m_step;
};

std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

// The child's side; without LARK_KILL_CHILD ("buy STEP", "random MS" or
// "restart") there is nothing to do.
TEST(PurchaseKillChild, BuysThePackUntilItsKill) {
    const std::string mode = Env("LARK_KILL_CHILD");
    if (mode.empty()) GTEST_SKIP() << "run by PurchaseStore.AKilledPurchaseIsCreditedOnceOrNotPaid";
    std::istringstream words(mode);
    std::string what;
    int value = 0;
    words >> what >> value;
    const std::string dir = Env("LARK_KILL_DIR");
    const std::string purseFile = dir + "/purse";
    // A random instant from the start: the login, the catalogue, the payment,
    // its verification, the credit or the completion.
    if (what == "random") {
        std::thread([value] {
            std::this_thread::sleep_for(std::chrono::milliseconds(value));
            KillSelf();
        }).detach();
    }

    ovwebtools::SetCAFile(Env("LARK_KILL_CA"));
    zephra::SetDeviceStoreFolder(dir + "/client/");
    zephra::ClientSettings settings;
    settings.serverAddress = Env("LARK_KILL_URL");
    settings.identity = std::make_shared<zephra::StoredDeviceIdentity>();
    settings.documentsFolder = dir + "/client/";
    zephra::Zephra::SetInstanceSettings(std::move(settings));
    zephra::Zephra* client = zephra::Zephra::GetInstance();
    ASSERT_EQ(client->Initialize("larkhollow", 1, nullptr, nullptr), 0);
    ASSERT_TRUE(kesto_test::StepUntil([] {}, [client] { return client->IsInitialized(); }));
    game::ZephraPurchaseOnline online(*client);

    platform::DeviceStore device;
    std::string error;
    device.SetProducts({{"gems_100", "100 gems", "", true, 0.99, {"en_US", "USD", "$"}, "$0.99", false}});
    ASSERT_TRUE(device.LoadKey(Env("LARK_KILL_KEY"), error)) << error;
    ASSERT_TRUE(device.OpenState(dir + "/store-state", error)) << error;
    platform::DeviceStore::SetDefault(&device);

    const int step = what == "buy" ? value : 0;
    KillPurse purse = KillPurse::Read(purseFile);
    Rig rig;
    Prepare(rig);
    rig.host.cacheFolder = dir + "/cache/";
    rig.host.isCredited = [&purse](const std::string& id) {
        return std::find(purse.credited.begin(), purse.credited.end(), id) != purse.credited.end();
    };
    rig.host.credit = [&purse, &purseFile, step](int rubies, const std::string& id) {
        if (step == kAfterCreditQueued) KillSelf();
        KillPurse next = purse;
        next.rubies += rubies;
        next.credited.push_back(id);
        if (!next.Write(purseFile)) return false;
        purse = next;
        if (step == kAfterSave) KillSelf();
        return true;
    };
    iap::Store front;
    {
        iap::StoreProviders providers;
        const iap::PartnerSetup setup{Env("LARK_KILL_URL"), {}};
        providers.factories["OVEcommCRMService"] = [setup] {
            return new iap::PartnerServiceFactory<iap::OVEcommCRMService>(setup);
        };
        providers.vendorIdentifier = [] { return std::string("vendor-1"); };
        providers.jitter = [] { return 0.0; };
        front.SetProviders(std::move(providers));
    }
    game::LibraryPurchaseStore library(front);
    KillingStore store(library, step);
    game::InAppPurchaseMgr& manager = rig.Start(&store, &online);
    ASSERT_TRUE(rig.UntilPublished());
    if (what == "restart") {
        // What the kill left is delivered again and completed, or there was nothing.
        ASSERT_TRUE(rig.Until([&device] { return device.UnfinishedTransactions().empty(); }));
        ASSERT_TRUE(rig.Until([&manager] { return !manager.IsPurchaseInProgress(); }));
        platform::DeviceStore::SetDefault(nullptr);
        return;
    }
    ASSERT_TRUE(manager.Buy(0));
    rig.Until([&device, step] {
        if (step == kAfterPayment && !device.UnfinishedTransactions().empty()) KillSelf();
        return false;
    });
    ADD_FAILURE() << "never killed";
}

// Runs this binary's child test with LARK_KILL_CHILD = `mode`; its wait status.
int RunChild(const std::string& mode, const std::string& dir, larkserver_test::ServerFixture& server) {
    const std::string filter = "--gtest_filter=PurchaseKillChild.*";
    const std::string key = server.storeKeyFile();
    std::vector<std::string> env = {"LARK_KILL_CHILD=" + mode, "LARK_KILL_DIR=" + dir,
                                    "LARK_KILL_URL=" + server.servicesUrl(),
                                    "LARK_KILL_CA=" + server.caFile(), "LARK_KILL_KEY=" + key};
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    std::string quiet = "--gtest_brief=1";
    char* argv[] = {self.data(), const_cast<char*>(filter.c_str()), quiet.data(), nullptr};
    pid_t pid = 0;
    if (::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) != 0) return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return status;
}

TEST_F(PurchaseStore, AKilledPurchaseIsCreditedOnceOrNotPaid) {
    struct Kill {
        std::string name;
        std::string mode;
    };
    std::vector<Kill> kills = {{"after the payment", "buy 1"},
                               {"after the store queued it", "buy 2"},
                               {"after the credit was queued", "buy 3"},
                               {"after the save", "buy 4"},
                               {"after the completion", "buy 5"}};
    // Random instants of a child's life (its purchase ends about 2.5 s after its start).
    const unsigned seed = static_cast<unsigned>(std::random_device{}());
    std::printf("random kills: seed %u\n", seed);
    std::mt19937 draw(seed);
    constexpr int kRandomKills = 6;
    for (int i = 0; i < kRandomKills; ++i) {
        const int ms = std::uniform_int_distribution<int>(0, 3000)(draw);
        kills.push_back({"at " + std::to_string(ms) + " ms", "random " + std::to_string(ms)});
    }
    int tried = 0, paid = 0, mismatches = 0;
    for (const Kill& kill : kills) {
        SCOPED_TRACE(kill.name);
        const kesto_test::TempDir dir;
        std::filesystem::create_directories(dir.Path() + "/cache");
        std::filesystem::create_directories(dir.Path() + "/client");
        Json::Value before;
        ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &before));
        const int status = RunChild(kill.mode, dir.Path(), server);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "status " << status;
        // Recorded: unfinished with the device store, or finished (only ever
        // after the server verified it).
        bool recorded = false;
        {
            platform::DeviceStore left;
            std::string error;
            ASSERT_TRUE(OpenDeviceStore(left, server, dir.Path() + "/store-state", error)) << error;
            Json::Value after;
            ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &after));
            recorded = !left.UnfinishedTransactions().empty() ||
                       after["accepted"].size() > before["accepted"].size();
        }
        ASSERT_EQ(RunChild("restart", dir.Path(), server), 0) << "the restart";
        ++tried;
        const KillPurse purse = KillPurse::Read(dir.Path() + "/purse");
        const bool ok = purse.rubies == kKillStart + (recorded ? kPackRubies : 0) &&
                        purse.credited.size() == (recorded ? 1u : 0u);
        EXPECT_TRUE(ok) << "rubies " << purse.rubies << ", credited " << purse.credited.size()
                        << ", payment recorded " << recorded;
        paid += recorded ? 1 : 0;
        mismatches += ok ? 0 : 1;
        platform::DeviceStore after;
        std::string error;
        ASSERT_TRUE(OpenDeviceStore(after, server, dir.Path() + "/store-state", error)) << error;
        EXPECT_TRUE(after.UnfinishedTransactions().empty()) << "the restart finished the purchase";
    }
    std::printf("purchase kills tried: %d, with the payment recorded: %d, mismatches: %d\n", tried, paid,
                mismatches);
}

}  // namespace
