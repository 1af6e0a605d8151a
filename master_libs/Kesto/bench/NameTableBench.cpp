// The interned-name table: making and releasing many names, and releasing a
// batch of names while the table holds many others (a big town's teardown).

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/core/String.h"

namespace {

std::vector<std::string> Names(int count, const char* prefix) {
    std::vector<std::string> names;
    names.reserve(count);
    for (int i = 0; i < count; ++i) names.push_back(prefix + std::to_string(i));
    return names;
}

// Interns `count` distinct names, then drops them all: per-name cost should
// not grow with the count.
void BM_NameTableMakeAndRelease(benchmark::State& state) {
    const std::vector<std::string> texts = Names(static_cast<int>(state.range(0)), "bench.name.");
    for (auto _ : state) {
        std::vector<kesto::String> names;
        names.reserve(texts.size());
        for (const std::string& t : texts) names.emplace_back(t);
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_NameTableMakeAndRelease)
    ->RangeMultiplier(4)
    ->Range(4 << 10, 256 << 10)
    ->Unit(benchmark::kMillisecond);

// Releases batches of 5,000 names while `range` other names stay alive.
void BM_NameTableReleaseBesideLiveNames(benchmark::State& state) {
    const std::vector<std::string> liveTexts = Names(static_cast<int>(state.range(0)), "bench.live.");
    std::vector<kesto::String> live(liveTexts.begin(), liveTexts.end());
    const std::vector<std::string> batch = Names(5000, "bench.batch.");
    for (auto _ : state) {
        std::vector<kesto::String> names(batch.begin(), batch.end());
        benchmark::DoNotOptimize(names.data());
    }
    state.SetItemsProcessed(state.iterations() * 5000);
}
BENCHMARK(BM_NameTableReleaseBesideLiveNames)
    ->RangeMultiplier(8)
    ->Range(1 << 10, 512 << 10)
    ->Unit(benchmark::kMicrosecond);

// Looking up names that already exist: copies and fresh spellings.
void BM_NameTableLookup(benchmark::State& state) {
    const std::vector<std::string> texts = Names(10000, "bench.lookup.");
    const std::vector<kesto::String> held(texts.begin(), texts.end());
    std::size_t i = 0;
    for (auto _ : state) {
        kesto::String s(texts[i]);
        benchmark::DoNotOptimize(s.GetKey());
        i = (i + 1) % texts.size();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_NameTableLookup);

}  // namespace
