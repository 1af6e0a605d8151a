#pragma once
// What the store front's tests share: a store of their own over a simulated
// device store and the partner stand-ins, with the creation settings, the
// "iap" configuration and the frames of the game's main loop.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "iap/IOSBillingRecords.h"
#include "iap/Logger.h"
#include "iap/Store.h"
#include "iap/tests/DeviceStoreSupport.h"
#include "iap/tests/PartnerStandIns.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "webtools/JsonReader.h"
#include "webtools/JsonWriter.h"

namespace iap_test {

constexpr const char* kSettings =
    R"({"IGP_shortcode":"LARK","client_id":"1:2:3","access_token":"tok-1","app_version":"1.0",)"
    R"("syndra_credential":"cred-1","device_uuid":"from-the-game"})";

// The store's products, all in one locale as a real storefront has them.
inline std::vector<platform::StoreProduct> FrontProducts() {
    const platform::StoreLocale us{"en_US", "USD", "$"};
    return {
        {"gems_100", "100 gems", "", true, 0.99, us, "$0.99", false},
        {"gems_500", "500 gems", "", true, 4.99, us, "$4.99", false},
        {"castle", "Castle", "", true, 9.99, us, "$9.99", true},
    };
}

// The "iap" configuration: the catalogue's prices of four products, one the
// store does not know; gems_500's is more than 1 % off the store's.
constexpr const char* kIapConfig = R"({"version":4,"prices":[
 {"entry_id":"gems","item":"gems","quantity":100,"billing_methods":[{"type":"ios","name":"ios","currency":"USD",
  "currency_symbol":"$","price":0.99,"display_price":"US$ 0.99","content_id":"gems_100"}]},
 {"entry_id":"pile","item":"gems","quantity":500,"billing_methods":[{"type":"ios","name":"ios","currency":"USD",
  "currency_symbol":"$","price":3.99,"display_price":"US$ 3.99","content_id":"gems_500"}]},
 {"entry_id":"castle","item":"castle","quantity":1,"billing_methods":[{"type":"ios","name":"ios","currency":"USD",
  "currency_symbol":"$","price":9.95,"display_price":"US$ 9.95","content_id":"castle"}]},
 {"entry_id":"gone","item":"gems","quantity":9,"billing_methods":[{"type":"ios","name":"ios","currency":"USD",
  "currency_symbol":"$","price":1.99,"display_price":"US$ 1.99","content_id":"gone"}]}]})";

// The settings object of a JSON text in a writer.
inline void Fill(ovwebtools::JsonWriter& writer, const std::string& json) {
    std::map<std::string, std::string> members;
    ovwebtools::JsonReader(json).read(members);
    writer.MakeObject();
    writer.insertRawList({members.begin(), members.end()});
}

// The catalogue element whose first billing method sells `product`.
inline std::string CatalogueItem(const std::string& catalogue, const std::string& product) {
    const ovwebtools::JsonReader items = ovwebtools::JsonReader(catalogue)["items"];
    for (auto item = items.begin(); item != items.end(); ++item) {
        std::string id;
        (*item)["billing_methods"][0].read("content_id", id);
        if (id == product) return (*item).ToString();
    }
    return std::string();
}

inline iap::ios_billing::TransactionInfo Record(const std::string& text) {
    iap::ios_billing::TransactionInfo record;
    record.read(ovwebtools::JsonReader(text));
    return record;
}

// A store of its own over a store and stand-ins of its own, its cache
// folder a fresh one; the trace's clock at the purchase time; the waits
// before a purchase is reported again at their least.
struct Front {
    Front() {
        installed.store.SetProducts(FrontProducts());
        iap::StoreProviders providers = Providers(script);
        providers.jitter = [] { return 0.0; };
        store.SetProviders(providers);
        store.SetCacheFolder(cache.Path());
        iap::Logger::GetInstance().SetClock([] { return kPurchaseTime * 1000; });
    }
    ~Front() { iap::Logger::GetInstance().SetClock(nullptr); }
    Front(const Front&) = delete;
    Front& operator=(const Front&) = delete;

    iap::Code Init(const std::string& settings = kSettings) {
        ovwebtools::JsonWriter writer;
        Fill(writer, settings);
        return store.Initialize(writer);
    }
    // Frames of 33 ms until `done` holds (checked after each) or `most` ran;
    // the number run.
    int Frames(int most, const std::function<bool()>& done = {}) {
        for (int frame = 1; frame <= most; ++frame) {
            store.Update(33);
            if (done && done()) return frame;
        }
        return most;
    }
    // Refreshes with `config` and runs frames until the callback: what it got.
    std::vector<bool> Refresh(const char* config = kIapConfig) {
        std::vector<bool> got;
        EXPECT_EQ(store.Refresh(config, [&got](bool ok) { got.push_back(ok); }), iap::kOk);
        Frames(10, [&got] { return !got.empty(); });
        Frames(2);  // the limits check's answer
        return got;
    }
    std::string Catalogue() {
        std::string data;
        EXPECT_EQ(store.GetData(data), iap::kOk);
        return data;
    }
    // The next transaction the store queues, within `most` frames ("" without one).
    std::string Next(int most = 40) {
        Frames(most, [this] { return store.HasTransactions(); });
        std::string text;
        store.PopTransaction(text);
        return text;
    }

    Script script;
    InstalledStore installed;
    kesto_test::TempDir cache;
    iap::Store store;
};

}  // namespace iap_test
