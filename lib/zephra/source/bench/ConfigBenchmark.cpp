// The configuration facade's start from a default configuration of the
// shipped size (a catalogue of 21 items, the "iap" entries of two languages,
// one marketing action): the time of one Initialize that deciphers and
// parses it and applies it to the offline catalogue and the purchase store
// (which answers at once), and of one that applies a cached copy to all
// three consumers instead. The client is not initialised: the profile step
// fails at once and nothing is sent.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "iap/oi/ConfigEnvelope.h"
#include "iap/oi/OfflineStore.h"
#include "lib/zephra/source/BaseJSONServiceResponse.h"
#include "lib/zephra/source/CrmManager.h"
#include "lib/zephra/source/JsonAnswer.h"
#include "lib/zephra/source/Zephra.h"
#include "lib/zephra/source/ZephraImplementation/Zephra_Kelvane.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using zephra::Zephra_Kelvane;

std::string Configuration() {
    std::string items;
    for (int i = 0; i < 21; ++i)
        items +=
            std::string(i == 0 ? "" : ",") + R"({"item": "decor)" + std::to_string(i) +
            R"(", "quantity": 1, "category": ["new"], "billing_methods": [{"type": "virtual", "name": "shop",
                    "price": [{"currency": ")" +
            (i % 3 == 0 ? "rubies" : "coins") + R"(", "price": )" + std::to_string(10 + i * 15) + "}]}]}";
    const std::string prices =
        R"({"version": 4, "prices": [{"entry_id": "ruby_handful", "item": "rubies", "quantity": 10,
           "billing_methods": [{"type": "ios", "name": "ios", "currency": "USD", "currency_symbol": "$",
           "price": 0.99, "display_price": "US$ 0.99", "content_id": "ruby_handful"}]}]})";
    return R"({"expiry": "2030-01-01 00:00:00Z", "offline_store": {"prices": [)" + items +
           R"(]}, "iap": {"en": )" + prices + R"(, "fr": )" + prices +
           R"(}, "tags": ["spring"], "pointcut_actions": [{"id": "welcome_shop", "type": "popup", "frequency": 1.0,
           "popup_id": "shop_welcome", "pointcuts": [{"name": "shop_opened"}]}]})";
}

struct AnsweringStore : Zephra_Kelvane::PurchaseStore {
    std::uint32_t Refresh(const std::string&, std::function<void(bool)> done) override {
        done(true);
        return 0;
    }
    void SetSyndraEnabled(bool) override {}
};

struct Start {
    explicit Start(bool cached) {
        zephra::ClientSettings settings;
        settings.documentsFolder = documents.Path();
        settings.clockSeconds = [] { return std::int64_t{1000000}; };
        client = std::make_unique<zephra::Zephra>(settings);
        const std::string text = Configuration();
        if (iap::SealEnvelope(text, client->GetConfigKey(), sealed) != 0)
            throw std::runtime_error("not sealed");
        facade().SetConsumers({&offline, &crm, &store});
        parameters.defaultConfig = sealed.data();
        parameters.defaultConfigLength = static_cast<std::int32_t>(sealed.size());
        if (cached) {
            Json::Value config;
            zephra::ReadJsonAnswer(text.data(), text.size(), zephra::JsonStrictness::kStrict, config);
            const std::vector<zephra::BaseJSONServiceResponse> items{zephra::BaseJSONServiceResponse(config)};
            if (facade().StoreDownloadedConfig(items, "tag") != 0) throw std::runtime_error("not cached");
        }
    }
    Zephra_Kelvane& facade() { return client->GetZephraKelvane(); }
    // One start; whether the report came and said what was applied.
    bool Run(bool cached) {
        offline.Reset();
        bool applied = false;
        facade().Initialize(
            parameters,
            [&applied, cached](const Zephra_Kelvane::InitReport& report) {
                applied = report.offlineStoreReady && report.storeReady && report.crmReady == cached;
            },
            false, nullptr, nullptr);
        return applied && offline.GetItems() != nullptr && offline.GetItems()->GetCount() == 21;
    }

    kesto_test::TempDir documents;
    std::unique_ptr<zephra::Zephra> client;
    oi::OfflineStore offline;
    zephra::CrmManager crm;
    AnsweringStore store;
    std::string sealed;
    Zephra_Kelvane::InitParameters parameters;
};

void Run(benchmark::State& state, bool cached) {
    Start start(cached);
    for (auto _ : state) {
        if (!start.Run(cached)) {
            state.SkipWithError("the start did not apply the configuration");
            return;
        }
    }
    state.counters["sealed_bytes"] = static_cast<double>(start.sealed.size());
}

void BM_InitializeFromTheDefault(benchmark::State& state) {
    Run(state, false);
}
BENCHMARK(BM_InitializeFromTheDefault)->Unit(benchmark::kMicrosecond);

void BM_InitializeFromTheCache(benchmark::State& state) {
    Run(state, true);
}
BENCHMARK(BM_InitializeFromTheCache)->Unit(benchmark::kMicrosecond);

}  // namespace
