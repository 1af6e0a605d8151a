// The purchase manager's main-thread work: a catalogue of 50 products parsed
// into shop entries and published, and the frame's Update with nothing
// queued (run by scripts/bench.sh).

#include <benchmark/benchmark.h>

#include <string>

#include "game/online/purchases/fuzz/PurchaseFuzzSupport.h"

namespace {

// Builds valid JSON for the given number of products, with a comma before each item but the first;
// 0 gives an empty items array. Quantities vary with the index: product 0 has 10 against a
// replaced 8, product 49 has 59 against 57.
std::string Catalogue(int products) {
    std::string text = R"({"promotion":{"end_date":"2030-01-01 00:00:00","description":"sale"},"items":[)";
    for (int i = 0; i < products; ++i) {
        if (i > 0) text += ",";
        const std::string n = std::to_string(i);
        text += R"({"entry_id":"pack_)" + n + R"(","item":"rubies","name":"Pack )" + n +
                R"(","description":"d","quantity":)" + std::to_string(10 + i) + R"(,"replaced_quantity":)" +
                std::to_string(8 + i) +
                R"(,"locale":"store=pack","billing_methods":[{"type":"ios","name":"ios","currency":"USD",)"
                R"("currency_symbol":"$","price":1.99,"display_price":"$1.99","replaced_price":2.99,)"
                R"("replaced_display_price":"$2.99","content_id":"pack_)" +
                n + R"("}]})";
    }
    return text + "]}";
}

void BM_ParseAndPublish50(benchmark::State& state) {
    // The manager keeps references to the store and online objects, so it is declared after them
    // and destroyed first. Its worker is not started, so parsing and publishing run on this thread
    // alone.
    game::Session session;
    purchase_fuzz::TextStore store;
    purchase_fuzz::ReadyOnline online;
    game::InAppPurchaseMgr manager(store, online, purchase_fuzz::Host(session));
    // Built before the loop, so generating the text is not timed.
    const std::string text = Catalogue(50);
    for (auto _ : state) {
        benchmark::DoNotOptimize(manager.ParseCatalogue(text));
        manager.PublishCatalogue();
    }
    // Read after timing ends. It shows how many of the 50 products became entries, so a faster run
    // that dropped some can be noticed.
    state.counters["entries"] = static_cast<double>(manager.GetProductEntries().size());
}
BENCHMARK(BM_ParseAndPublish50);

void BM_UpdateWithNothingQueued(benchmark::State& state) {
    game::Session session;
    purchase_fuzz::TextStore store;
    purchase_fuzz::ReadyOnline online;
    game::InAppPurchaseMgr manager(store, online, purchase_fuzz::Host(session));
    // With no worker running to queue tasks, this times the fixed cost a frame pays.
    for (auto _ : state) manager.Update();
}
BENCHMARK(BM_UpdateWithNothingQueued);

}  // namespace
