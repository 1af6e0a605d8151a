// The purchase manager over the real store: the purchase library's store
// front with its built-in rule set, the simulated device store signing with
// the server's key, the online client's token and a larkserver the test
// starts as the purchase partner. A pack bought is verified by the server,
// credited once and finished; the same receipt from another install (the
// device store's state copied before the purchase was finished) is refused
// by the server, credits nothing and is finished.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "game/online/layer/tests/PurchaseTestSupport.h"
#include "iap/OVEcommCRMService.h"
#include "iap/PartnerServiceCore.h"
#include "iap/Store.h"
#include "lib/zephra/source/DeviceStores.h"
#include "lib/zephra/source/OrvelleID.h"
#include "lib/zephra/source/Zephra.h"
#include "platform/devicestore/DeviceStore.h"
#include "server/testing/ServerFixture.h"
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

}  // namespace
