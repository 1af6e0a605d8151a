// The content packs' costs:
//   BM_Unpack      a 20 MiB pack's checked download unpacked into its library
//                  (the streaming decoder, the temporary file, sync and
//                  rename): unpack_mb_per_s of the library's bytes;
//   BM_Start50     the pack manager's start over a cache of 50 complete packs
//                  (list, states, verification, index checks, mounting):
//                  start_us per start.
//
//   ./game_online_pack_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>

#include "game/onlinecore/InstallManager.h"
#include "game/onlinecore/PackCache.h"
#include "game/onlinecore/PackManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using game::DLC::Pack;
using game::DLC::PackContent;

// Builds a pack with one entry, content.bin, marked both downloaded and installed, with an end
// date in 2100.
PackContent MakePack(const std::string& name, uint32_t id, std::string bytes) {
    PackContent pack;
    pack.name = name;
    pack.state.info.id = id;
    pack.state.info.version = 1;
    pack.state.info.kind = Pack::kLive;
    pack.state.info.packed = 1;
    pack.state.info.endDate = game::DLC::PackDate{2100, 1, 1};
    pack.state.downloaded = pack.state.installed = 1;
    pack.entries.push_back({"content.bin", std::move(bytes), false});
    return pack;
}

void BM_Unpack(benchmark::State& state) {
    const kesto_test::TempDir dir;
    const std::string cache = dir.Path() + "/";
    // The fixed seed gives the same bytes on every run, so results can be compared.
    std::mt19937 random(3);
    std::string bytes(20u << 20, '\0');
    // Four random bits choose one of 16 letters, 'a' to 'p', so the data can be compressed, but
    // only to about half its size.
    for (char& byte : bytes) byte = static_cast<char>('a' + (random() & 15));
    std::vector<PackContent> packs = {MakePack("big", 1, bytes)};
    std::string error;
    // The cache is written once, before the loop, so its cost stays out of the measured time.
    if (!game::DLC::WritePackCache(cache, packs, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    Pack pack;
    pack.name = "big";
    // Assigns only the PackInfo part of the pack; the name lies outside it and is set separately
    // above.
    static_cast<game::DLC::PackInfo&>(pack) = packs[0].state.info;
    const game::DLC::PackInstaller installer(cache);
    const double libraryBytes = static_cast<double>(std::filesystem::file_size(cache + "big.1.pak"));
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        if (!installer.Unpack(pack, nullptr)) state.SkipWithError("the unpack failed");
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    // Total bytes over total seconds, in units of 1024 * 1024: five passes over a 20 MiB library
    // in 2 seconds give 50.
    state.counters["unpack_mb_per_s"] =
        libraryBytes * static_cast<double>(state.iterations()) / seconds / (1024.0 * 1024.0);
}
BENCHMARK(BM_Unpack)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_Start50(benchmark::State& state) {
    const kesto_test::TempDir dir;
    const std::string cache = dir.Path() + "/";
    std::vector<PackContent> packs;
    // Ids run from 0 to 49 and each content is only 4096 equal bytes, so the number of packs
    // weighs more than their size.
    for (uint32_t i = 0; i < 50; ++i)
        packs.push_back(MakePack("pack" + std::to_string(i), i, std::string(4096, 'x')));
    std::string error;
    if (!game::DLC::WritePackCache(cache, packs, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    double micros = 0;
    for (auto _ : state) {
        // Each pass resets the stream manager before the clock starts, so a start does not build
        // on the previous pass and the reset is not counted.
        kesto::stream::StreamManager::ResetForTests();
        const auto start = std::chrono::steady_clock::now();
        auto* manager = new game::DLC::PackManager(cache);
        micros += std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
        // 49 is the last id written above; change it together with the pack count. The check and
        // DestroyInstance come after the clock is read, so neither adds to the result.
        if (!manager->IsPackMounted(49)) state.SkipWithError("a pack was not mounted");
        game::DLC::PackManager::DestroyInstance();
    }
    kesto::stream::StreamManager::ResetForTests();
    // The mean over all passes: 20 starts taking 30000 microseconds together give 1500.
    state.counters["start_us"] = micros / static_cast<double>(state.iterations());
}
BENCHMARK(BM_Start50)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
