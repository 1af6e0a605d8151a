// A purchase end to end: the store front with the built-in rule set, the
// real device-store billing and e-commerce services, the simulated device
// store signing with larkserver's store key, and a larkserver the test
// starts as the partner. What the server received and kept is checked
// against what the store signed.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "iap/OVEcommCRMService.h"
#include "iap/Store.h"
#include "iap/tests/PartnerSupport.h"
#include "iap/tests/StoreSupport.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "webtools/JsonReader.h"

namespace {

using iap_test::CatalogueItem;
using iap_test::Record;

constexpr const char* kUserData = R"({"location":"iap_menu"})";

// A store front over the real services, its partner the rig's server.
struct RealFront {
    // Its credited-once guard in `cacheFolder` (none when empty).
    RealFront(iap_test::PartnerRig& rig, const std::string& vendor, const std::string& cacheFolder = {}) {
        iap::StoreProviders providers;
        const iap::PartnerSetup setup{rig.server.servicesUrl(), {}};
        providers.factories["OVEcommCRMService"] = [setup] {
            return new iap::PartnerServiceFactory<iap::OVEcommCRMService>(setup);
        };
        providers.vendorIdentifier = [vendor] { return vendor; };
        // The waits before a report is tried again at their least: 2.5, 5, 10 s...
        providers.jitter = [] { return 0.0; };
        store.SetProviders(providers);
        ovwebtools::JsonWriter writer;
        iap_test::Fill(writer, R"({"IGP_shortcode":"LARK","client_id":"larkhollow","access_token":")" +
                                   rig.token + R"(","app_version":"1.0"})");
        initialized = store.Initialize(writer);
        if (!cacheFolder.empty()) store.SetCacheFolder(cacheFolder);
    }
    void Step() { store.Update(33); }
    bool Until(const std::function<bool()>& done) {
        return iap_test::StepUntil([this] { Step(); }, done);
    }
    // The next transaction the store queues ("" without one in 20 s).
    std::string Next() {
        std::string text;
        if (Until([this] { return store.HasTransactions(); })) store.PopTransaction(text);
        return text;
    }
    // Reprocessed: the settled record's transaction_state.
    int Verify(const std::string& transaction) {
        EXPECT_EQ(store.ReprocessTransaction(transaction.c_str()), iap::kOk);
        const std::string settled = Next();
        EXPECT_FALSE(settled.empty());
        return Record(settled).transaction_state;
    }

    iap::Store store;
    iap::Code initialized = iap::kFailed;
};

// The simulated device store with the front's products, signing with the
// server's key, its state in `state`.
bool Open(iap_test::InstalledStore& installed, larkserver_test::ServerFixture& server,
          const std::string& state, std::string& error) {
    installed.store.SetProducts(iap_test::FrontProducts());
    return installed.store.LoadKey(server.storeKeyFile(), error) && installed.store.OpenState(state, error);
}

std::string ReceiptOf(const std::string& transaction) {
    return Record(transaction).transaction_receipt;
}

TEST(StorePurchase, BoughtVerifiedFinishedAndCreditedOnce) {
    iap_test::PartnerRig rig;
    ASSERT_TRUE(rig.started) << rig.server.lastError();
    larkserver_test::ServerFixture& server = rig.server;
    Json::Value limits;
    limits["credential"] = "iphone:ABEiM0RV";
    limits["enabled"] = true;
    ASSERT_TRUE(server.control("PUT", "/partners/limits", limits));

    kesto_test::TempDir folder;
    const std::string state = folder.Path() + "/store-state";
    const std::string copy = folder.Path() + "/store-state-copy";
    iap_test::InstalledStore installed;
    std::string error;
    ASSERT_TRUE(Open(installed, server, state, error)) << error;
    RealFront front(rig, "vendor-1", folder.Path());
    ASSERT_EQ(front.initialized, iap::kOk);

    // The refresh confirms the catalogue; the partner's limits flag arrives.
    std::vector<bool> refreshed;
    ASSERT_EQ(front.store.Refresh(iap_test::kIapConfig, [&refreshed](bool ok) { refreshed.push_back(ok); }),
              iap::kOk);
    ASSERT_TRUE(front.Until([&front] { return front.store.IsLimitationEnabled(); }));
    EXPECT_EQ(refreshed, (std::vector<bool>{true}));
    std::string catalogue;
    ASSERT_EQ(front.store.GetData(catalogue), iap::kOk);

    // The buy registers with the partner, the device store takes the
    // payment, the poll finds it unverified.
    ASSERT_EQ(front.store.BuyProduct(CatalogueItem(catalogue, "gems_100").c_str(), kUserData), iap::kOk);
    const std::string bought = front.Next();
    ASSERT_FALSE(bought.empty());
    EXPECT_EQ(Record(bought).transaction_state, -1);
    std::filesystem::copy_file(state, copy);

    EXPECT_EQ(front.Verify(bought), 1);
    ASSERT_EQ(front.store.CompleteTransaction(bought.c_str()), iap::kOk);
    ASSERT_TRUE(front.Until([&installed] { return installed.store.UnfinishedTransactions().empty(); }));

    // The same receipt again, from a store restarted from the copy on
    // another install: refused.
    {
        platform::DeviceStore replay;
        replay.SetProducts(iap_test::FrontProducts());
        ASSERT_TRUE(replay.LoadKey(server.storeKeyFile(), error)) << error;
        ASSERT_TRUE(replay.OpenState(copy, error)) << error;
        ASSERT_EQ(replay.UnfinishedTransactions().size(), 1u);
        platform::DeviceStore::SetDefault(&replay);
        const kesto_test::TempDir otherFolder;
        RealFront other(rig, "vendor-2", otherFolder.Path());
        ASSERT_EQ(other.initialized, iap::kOk);
        other.store.Update(30000);  // the poll at rest
        const std::string again = other.Next();
        ASSERT_FALSE(again.empty());
        EXPECT_EQ(ReceiptOf(again), ReceiptOf(bought));
        EXPECT_EQ(other.Verify(again), -3);
        platform::DeviceStore::SetDefault(&installed.store);
    }

    // A report whose answer is cut after the partner took it: the player
    // sees a failure, reports again and is accepted once, as a repeat.
    Json::Value cut;
    cut["cut_report"] = 1;
    ASSERT_TRUE(server.control("PUT", "/partners/faults", cut));
    ASSERT_EQ(front.store.BuyProduct(CatalogueItem(catalogue, "gems_500").c_str(), kUserData), iap::kOk);
    const std::string second = front.Next();
    ASSERT_FALSE(second.empty());
    EXPECT_EQ(front.Verify(second), -1) << "the answer was lost";
    EXPECT_EQ(front.Verify(second), 1);
    // Restarted before the game completed it (a kill after the store queued
    // it): found again, accepted again as a repeat, and handed out verified
    // again, since the game may not have credited it; completed, it is
    // nothing to credit from then on.
    {
        RealFront restarted(rig, "vendor-1", folder.Path());
        ASSERT_EQ(restarted.initialized, iap::kOk);
        restarted.store.Update(30000);
        const std::string again = restarted.Next();
        ASSERT_EQ(Record(again).transaction_identifier, Record(second).transaction_identifier);
        EXPECT_EQ(restarted.Verify(again), 1);
        ASSERT_EQ(restarted.store.CompleteTransaction(again.c_str()), iap::kOk);
        ASSERT_TRUE(
            restarted.Until([&installed] { return installed.store.UnfinishedTransactions().empty(); }));
        EXPECT_EQ(restarted.Verify(again), 2);
    }

    // A forged receipt and one whose product was changed.
    installed.store.SetKey(std::string(32, 'o'));
    ASSERT_EQ(front.store.BuyProduct(CatalogueItem(catalogue, "gems_100").c_str(), kUserData), iap::kOk);
    const std::string forged = front.Next();
    EXPECT_EQ(front.Verify(forged), -3);
    std::string changed = second;
    changed.replace(changed.find("\"gems_500\""), 10, "\"gems_100\"");
    EXPECT_EQ(front.Verify(changed), -3);

    // What the partner received is what the store signed, byte for byte.
    std::vector<std::string> reported;
    for (const larkserver_test::LoggedRequest& request : server.requests())
        for (const auto& [name, value] : request.formFields)
            if (name == "rdata") reported.push_back(value);
    for (const std::string* transaction : {&bought, &second, &forged}) {
        const std::string receipt = ReceiptOf(*transaction);
        EXPECT_NE(std::find(reported.begin(), reported.end(), receipt), reported.end()) << receipt;
    }
    Json::Value reports;
    ASSERT_TRUE(server.control("GET", "/partners/reports", Json::Value(), &reports));
    ASSERT_EQ(reports["accepted"].size(), 2u);
    EXPECT_EQ(reports["accepted"][0]["receipt"].asString(), ReceiptOf(bought));
    // Reported after the lost answer, after the restart and once completed.
    EXPECT_EQ(reports["accepted"][1]["repeats"].asInt(), 3);
    std::vector<std::string> refused;
    for (const Json::Value& refusal : reports["refused"]) refused.push_back(refusal["code_str"].asString());
    EXPECT_EQ(refused, (std::vector<std::string>{"receipt_used", "receipt_invalid", "receipt_invalid"}));
    EXPECT_EQ(reports["registrations"].size(), 3u);
}

// The purchase probe. A forged receipt whose report the server does not
// take comes back "try later" each time, never verified, each report after
// a longer wait; refused once the server answers. A genuine one whose first
// report fails is verified when it is reported again, and handed out
// verified until it is completed (a store restarted between the hand-out
// and the finishing too), nothing to credit after; a store without a folder
// for that guard verifies nothing.
TEST(StorePurchase, AReportTheServerDidNotTakeIsTriedLaterAndNothingIsCreditedTwice) {
    iap_test::PartnerRig rig;
    ASSERT_TRUE(rig.started) << rig.server.lastError();
    larkserver_test::ServerFixture& server = rig.server;
    kesto_test::TempDir folder;
    iap_test::InstalledStore installed;
    std::string error;
    ASSERT_TRUE(Open(installed, server, folder / "store-state", error)) << error;
    RealFront front(rig, "vendor-1", folder.Path());
    ASSERT_EQ(front.initialized, iap::kOk);
    std::vector<bool> refreshed;
    ASSERT_EQ(front.store.Refresh(iap_test::kIapConfig, [&refreshed](bool ok) { refreshed.push_back(ok); }),
              iap::kOk);
    ASSERT_TRUE(front.Until([&refreshed] { return !refreshed.empty(); }));
    std::string catalogue;
    ASSERT_EQ(front.store.GetData(catalogue), iap::kOk);
    const std::string item = CatalogueItem(catalogue, "gems_100");

    // Every state each transaction was handed out with.
    std::map<std::string, std::vector<int>> handedOut;
    const auto verify = [&handedOut](RealFront& store, const std::string& transaction) {
        const int state = store.Verify(transaction);
        handedOut[Record(transaction).transaction_identifier].push_back(state);
        return state;
    };
    const auto reports = [&server] {
        std::size_t count = 0;
        for (const larkserver_test::LoggedRequest& request : server.requests())
            count += request.formField("action") == "end_transaction";
        return count;
    };
    const auto fault = [&server](const std::string& answer) {
        return server.addScript(R"({"path": "/partners/inapp_crm/", "match": {"action": "end_transaction"},)"
                                R"( "times": 1, )" +
                                answer + "}");
    };

    installed.store.SetKey(std::string(32, 'o'));  // a forger's key
    ASSERT_EQ(front.store.BuyProduct(item.c_str(), kUserData), iap::kOk);
    const std::string forged = front.Next();
    ASSERT_EQ(Record(forged).transaction_state, -1);
    struct Fault {
        const char* what;
        const char* answer;
    };
    const Fault faults[] = {
        {"500", R"("status": 500, "body": "down")"},
        {"502", R"("status": 502, "body": "<html>bad gateway</html>")"},
        {"503 with details",
         R"("status": 503, "body": "{\"code\":1,\"code_str\":\"busy\",\"message\":\"later\"}")"},
        {"the connection closed", R"("close": true)"},
        {"a garbage 200", R"("status": 200, "body": "<html>")"},
        {"a 200 cut short", R"("status": 200, "body": "{\"status\":\"1\"}", "cut_after": 4)"},
    };
    int wait = 0;
    for (const Fault& f : faults) {
        SCOPED_TRACE(f.what);
        ASSERT_GT(fault(f.answer), 0) << server.lastError();
        const std::size_t before = reports();
        if (wait > 0) {
            // Asked at once after the last failure: reported when its wait is over.
            ASSERT_EQ(front.store.ReprocessTransaction(forged.c_str()), iap::kOk);
            front.store.Update(wait - 100);
            EXPECT_EQ(reports(), before);
            const iap::ios_billing::TransactionInfo settled = Record(front.Next());
            EXPECT_EQ(settled.transaction_state, -1);
            handedOut[settled.transaction_identifier].push_back(settled.transaction_state);
        } else {
            EXPECT_EQ(verify(front, forged), -1);
        }
        EXPECT_EQ(reports(), before + 1);
        wait = wait == 0 ? 2500 : wait * 2;
    }
    // Answered by the server at last: refused, the wait behind it.
    ASSERT_EQ(front.store.ReprocessTransaction(forged.c_str()), iap::kOk);
    front.store.Update(wait);
    const iap::ios_billing::TransactionInfo refused = Record(front.Next());
    EXPECT_EQ(refused.transaction_state, -3);
    handedOut[refused.transaction_identifier].push_back(refused.transaction_state);
    // Finished, as the game finishes a refused purchase after its error.
    ASSERT_EQ(front.store.CompleteTransaction(forged.c_str()), iap::kOk);
    ASSERT_TRUE(front.Until([&installed] { return installed.store.UnfinishedTransactions().empty(); }));

    // A genuine one: its first report fails, the next one verifies it, once.
    ASSERT_TRUE(installed.store.LoadKey(server.storeKeyFile(), error)) << error;
    ASSERT_EQ(front.store.BuyProduct(item.c_str(), kUserData), iap::kOk);
    const std::string genuine = front.Next();
    ASSERT_GT(fault(R"("status": 500, "body": "down")"), 0);
    EXPECT_EQ(verify(front, genuine), -1);
    EXPECT_EQ(verify(front, genuine), 1);
    EXPECT_EQ(verify(front, genuine), 1) << "verified until the game completes it";

    // Restarted before it was finished: found again, verified again; once
    // the game completed it, nothing to credit.
    {
        RealFront restarted(rig, "vendor-1", folder.Path());
        ASSERT_EQ(restarted.initialized, iap::kOk);
        restarted.store.Update(30000);  // the poll at rest
        const std::string again = restarted.Next();
        ASSERT_EQ(Record(again).transaction_identifier, Record(genuine).transaction_identifier);
        EXPECT_EQ(verify(restarted, again), 1);
        // Without a folder for the guard a store verifies nothing.
        RealFront bare(rig, "vendor-1");
        ASSERT_EQ(bare.initialized, iap::kOk);
        EXPECT_EQ(bare.store.ReprocessTransaction(again.c_str()), iap::kUnavailable);
        ASSERT_EQ(restarted.store.CompleteTransaction(again.c_str()), iap::kOk);
        ASSERT_TRUE(
            restarted.Until([&installed] { return installed.store.UnfinishedTransactions().empty(); }));
        EXPECT_EQ(verify(restarted, again), 2);
    }
    const std::vector<int>& forgedStates = handedOut[Record(forged).transaction_identifier];
    EXPECT_EQ(std::count(forgedStates.begin(), forgedStates.end(), 1), 0);
    EXPECT_EQ(forgedStates.size(), 7u);
    const std::vector<int>& genuineStates = handedOut[Record(genuine).transaction_identifier];
    // Handed out verified only until it was completed, never after.
    EXPECT_EQ(genuineStates, (std::vector<int>{-1, 1, 1, 1, 2}));
}

}  // namespace
