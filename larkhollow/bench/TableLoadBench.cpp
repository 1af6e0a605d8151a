// The game's table load against a plain read of the same files: the 73 loads
// of the table catalogue from the generated data's base tables into their
// managers (as the data load runs them, logging to the default log at its
// default level, which shows none of their lines), and each of
// those files opened, read whole with read() and closed. The two alternate,
// one pass each per round, so both see the same machine. It reports, per pass:
//   load_us          the catalogue's loads;
//   raw_read_us      the plain reads;
//   load_vs_read     load_us / raw_read_us (medians over the rounds);
//   bytes            the bytes of the files the catalogue reads;
//   packs            the valid packs mounted (0, or 10 each holding five of
//                    the base tables, whose records stand in for the base's).
//
//   ./larkhollow_tables_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "datarecords/entities/DataEntityLoader.h"
#include "datarecords/entities/rw/EntityRWSelector.h"
#include "game/application/Game.h"
#include "game/features/FeatureServices.h"
#include "game/input/SoundServices.h"
#include "game/onlinecore/OnlineServices.h"
#include "game/onlinecore/PackCache.h"
#include "game/onlinecore/PackManager.h"
#include "game/player/ShopServices.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

constexpr int kRounds = 200;
const std::string kTables = std::string(LARK_DATA_DIR) + "/entities/";

double MicrosSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start).count();
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// Every catalogue file opened, read whole and closed; the bytes read, or -1.
long long ReadCatalogueFiles(std::vector<char>& buffer) {
    long long total = 0;
    for (const Game::TableLoad& row : Game::GetTableCatalogue()) {
        const int fd = ::open((kTables + row.file).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return -1;
        ssize_t n = 0;
        while ((n = ::read(fd, buffer.data(), buffer.size())) > 0) total += n;
        ::close(fd);
        if (n < 0) return -1;
    }
    return total;
}

void BM_TableLoad(benchmark::State& state) {
    const kesto_test::TempDir dir;
    kesto_test::UserFolderShell shell(dir / "user/");
    kesto::System::SetShell(&shell);
    kesto::stream::StreamManager::ResetForTests();
    RegisterGameEntityReaders();
    DataEntityLoader::SetLogSink(nullptr);
    const kesto::LogLevel threshold = kesto::GetLogThreshold();
    kesto::SetLogThreshold(kesto::LogLevel::kWarning);
    if (!kesto::stream::StreamManager::GetInstance().AddFolder(kesto::stream::StreamManager::GetMainGroup(),
                                                               kTables, "")) {
        state.SkipWithError("no generated tables");
        return;
    }
    // The managers as the data load makes them, its neighbours in their null
    // forms (nothing beyond the tables is set up or started).
    game::NullFeatureServices features;
    game::NullOnlineServices online;
    game::NullShopServices shop;
    game::NullSoundServices sound;
    // The packs, in the cache folder as the pack manager reads it at start.
    std::vector<game::DLC::PackContent> cache;
    for (int64_t i = 0; i < state.range(0); ++i) {
        game::DLC::PackContent pack;
        pack.name = "pack" + std::to_string(i);
        pack.state.info.id = static_cast<uint32_t>(i + 1);
        pack.state.info.version = 1;
        pack.state.info.kind = 2;
        pack.state.info.packed = 1;
        pack.state.info.endDate = game::DLC::PackDate{2100, 1, 1};
        pack.state.downloaded = pack.state.installed = 1;
        for (const char* table : {"questtemplate.data", "decorationtemplate.data", "marketprice.data",
                                  "dlcpopup.data", "levelupinfo.data"}) {
            std::vector<char> file(1 << 20);
            const int fd = ::open((kTables + table).c_str(), O_RDONLY | O_CLOEXEC);
            const ssize_t n = fd < 0 ? -1 : ::read(fd, file.data(), file.size());
            if (fd >= 0) ::close(fd);
            if (n < 0) {
                state.SkipWithError("a base table could not be read");
                return;
            }
            pack.entries.push_back({table, std::string(file.data(), static_cast<std::size_t>(n)), false});
        }
        cache.push_back(std::move(pack));
    }
    std::filesystem::create_directories(dir / "packs");
    std::string error;
    if (!game::DLC::WritePackCache(dir / "packs/", cache, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    new game::DLC::PackManager(dir / "packs/");
    Game* game = new Game();
    Game::Services services;
    services.features = &features;
    services.online = &online;
    services.shop = &shop;
    services.sound = &sound;
    game->SetServices(services);
    game->LoadGameData();

    std::vector<char> buffer(1 << 16);
    std::vector<double> loads, reads, ratios;
    long long bytes = 0;
    for (auto _ : state) {
        for (int round = 0; round < kRounds; ++round) {
            auto start = std::chrono::steady_clock::now();
            game::DLC::PackManager& packs = *game::DLC::PackManager::GetInstance();
            for (const Game::TableLoad& row : Game::GetTableCatalogue()) row.load(packs, row.file);
            loads.push_back(MicrosSince(start));
            start = std::chrono::steady_clock::now();
            bytes = ReadCatalogueFiles(buffer);
            reads.push_back(MicrosSince(start));
            ratios.push_back(loads.back() / reads.back());
        }
    }
    Game::DestroyInstance();
    kesto::SetLogThreshold(threshold);
    kesto::stream::StreamManager::ResetForTests();
    kesto::System::SetShell(nullptr);
    if (bytes <= 0) {
        state.SkipWithError("the catalogue's files could not be read");
        return;
    }
    state.counters["load_us"] = Median(loads);
    state.counters["raw_read_us"] = Median(reads);
    state.counters["load_vs_read"] = Median(ratios);
    state.counters["bytes"] = static_cast<double>(bytes);
    state.counters["packs"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_TableLoad)->Arg(0)->Arg(10)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
