// The small notices' work: ReportFired over a log of 1,000 entries (each
// fired and repeating, saved after every entry to a store in memory, the
// events counted), and one story's object address built with an encoded
// name (run by scripts/bench.sh).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "game/online/social/OpenGraphStories.h"
#include "game/onlinecore/LocalPNManager.h"

namespace {

void BM_ReportFired1000Entries(benchmark::State& state) {
    CLocalPNManager::Log entries;
    for (std::uint32_t i = 0; i < 1000; ++i) entries.push_back({static_cast<int>(i % 4), 1000 + i, 3600});
    const std::vector<std::uint8_t> blob = CLocalPNManager::Encode(entries);
    std::vector<std::uint8_t> stored;
    std::int64_t events = 0;
    CLocalPNManager log;
    log.SetStore({[&](std::vector<std::uint8_t>& out) {
                      out = blob;
                      return true;
                  },
                  [&](const std::vector<std::uint8_t>& written) { stored = written; }});
    const CLocalPNManager::Reporter reporter{[](int) { return true; }, [&](std::int32_t) { ++events; }};
    for (auto _ : state) {
        log.OnResume(1000 + 5 * 3600, reporter);
        benchmark::DoNotOptimize(stored.data());
    }
    state.counters["events"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_ReportFired1000Entries);

void BM_StoryAddress(benchmark::State& state) {
    const std::string base = "https://portal.example/ios/1242/public/fb_og";
    game::sns::OpenGraphStory story;
    for (auto _ : state) {
        game::sns::BuildOpenGraphObjectUrl(base, 2, 2, "EN", {{"name", "A Basket of Sweet Apples & Pears"}},
                                           story);
        benchmark::DoNotOptimize(story.objectUrl.data());
    }
}
BENCHMARK(BM_StoryAddress);

}  // namespace
