// The pack download's costs, against a loopback larkserver:
//   BM_Download20MiB  a 20 MiB pack's list and its ten 2 MiB chunks written,
//                     synced and checked: download_mb_per_s;
//   BM_WorkerCpu      the pack worker's loop on its own thread for 3 s, idle
//                     (nothing listed) or downloading (a 20 MiB pack, its
//                     time only): worker_cpu_ms_per_s of the process (the
//                     server is another process).
//
//   ./game_online_pack_download_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "game/onlinecore/DLCThreadManager.h"
#include "game/onlinecore/PackCache.h"
#include "game/onlinecore/PackDownload.h"
#include "game/onlinecore/PackManager.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "server/testing/ServerFixture.h"
#include "webtools/VonderFileDownload.h"

namespace {

using game::DLC::Pack;
using Clock = std::chrono::steady_clock;

// Equals 20,971,520 bytes, ten chunks of 2 MiB. BM_Download20MiB computes its rate from a literal
// 20.0, so the two must change together.
constexpr uint32_t kSize = 20u << 20;

// The server and its content are set up once, on the first call, because both are function
// statics. Later calls skip the lambda and only install the download settings again before they
// return the same server.
larkserver_test::ServerFixture& Server() {
    static larkserver_test::ServerFixture server;
    static const bool started = [] {
        if (!server.start()) {
            std::fprintf(stderr, "larkserver: %s\n", server.lastError().c_str());
            return false;
        }
        game::DLC::PackContent pack;
        pack.name = "big";
        pack.state.info = game::DLC::PackInfo{};
        pack.state.info.id = 4;
        pack.state.info.version = 1;
        pack.state.info.kind = Pack::kLive;
        pack.state.info.endDate = game::DLC::PackDate{2100, 1, 1};
        // The one entry holds just 6 bytes of text; the size of the pack comes from downloadSize.
        pack.entries.push_back({"note.txt", "a pack", false});
        pack.downloadSize = kSize;
        std::vector<game::DLC::PackContent> packs = {pack};
        std::string content, error;
        if (!game::DLC::WriteContentFile(packs, content, error)) return false;
        // An empty list for the idle worker: 0 entries.
        return server.putFile("content.dat", content) && server.putFile("empty.dat", std::string(4, '\0'));
    }();
    (void)started;
    // The CA file is read from the running server, so this has to follow the start above. Without
    // it the downloader would not have this server's certificate authority to check against.
    ovwebtools::VonderDownloadSettings settings;
    settings.caFile = server.caFile();
    OVVonderFileDownloadMgr::GetInstance()->SetDownload(std::make_shared<OVVonderFileDownload>(settings));
    return server;
}

// User plus system time of the whole process, all threads together, so only the difference of two
// readings is useful. For example, 1 s 250000 us of user and 50000 us of system time give 1300000.
double CpuMicros() {
    rusage r{};
    getrusage(RUSAGE_SELF, &r);
    return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
}

// A pack manager over an empty cache folder in `dir`.
void StartPacks(const kesto_test::TempDir& dir) {
    // The path ends in a slash, as in the other places that make a PackManager.
    const std::string cache = dir / "cache/";
    std::filesystem::create_directories(cache);
    kesto::stream::StreamManager::ResetForTests();
    // No pointer is kept: the callers reach the manager through GetInstance() and must end it with
    // DestroyInstance() before the next StartPacks().
    new game::DLC::PackManager(cache);
}

// Steps the DownloadManager by hand on the benchmark's own thread; the worker is only passed to it
// and its Run() is never called. The list is fetched first, then the pack named "big", which must
// match the name set in Server().
void BM_Download20MiB(benchmark::State& state) {
    const std::string url = Server().servicesUrl() + "/files/content.dat";
    // Sums only the spans between the clock readings below, so the counter leaves out the setup
    // that the framework's own time includes.
    double seconds = 0;
    for (auto _ : state) {
        const kesto_test::TempDir dir;
        StartPacks(dir);
        {
            // The inner block ends the download and then the worker before DestroyInstance() takes
            // the pack manager away.
            game::DLC::DLCThreadManager worker;
            game::DLC::DownloadManager download(worker, url);
            const auto start = Clock::now();
            // A request only begins the work; the Update() calls carry it on, without a sleep,
            // until nothing is busy.
            download.RequestListHeader();
            while (download.IsBusy()) download.Update();
            download.RequestPackChunk("big");
            while (download.IsBusy()) download.Update();
            seconds += std::chrono::duration<double>(Clock::now() - start).count();
            game::DLC::Pack pack;
            if (!game::DLC::PackManager::GetInstance()->FindPack("big", pack) || pack.installed == 0)
                state.SkipWithError("the pack was not installed");
        }
        game::DLC::PackManager::DestroyInstance();
    }
    // Every iteration moves 20 MiB, so 3 iterations in 1.5 s in total give 40.
    state.counters["download_mb_per_s"] = 20.0 * static_cast<double>(state.iterations()) / seconds;
}
BENCHMARK(BM_Download20MiB)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_WorkerCpu(benchmark::State& state) {
    const bool downloading = state.range(0) != 0;
    const std::string url =
        Server().servicesUrl() + (downloading ? "/files/content.dat" : "/files/empty.dat");
    for (auto _ : state) {
        const kesto_test::TempDir dir;
        StartPacks(dir);
        game::DLC::PackWorkerHooks hooks;
        hooks.contentUrl = url;
        // Shared with the thread's lambda, which holds its own reference while Run() is going.
        auto worker = std::make_shared<game::DLC::DLCThreadManager>(hooks);
        // Read before the thread is made, so its creation counts as worker cost.
        const double cpu = CpuMicros();
        const auto start = Clock::now();
        std::thread job([worker] { worker->Run(); });
        double wall = 0;
        if (downloading) {
            // Until the pack is installed.
            game::DLC::Pack pack;
            // Looks every 5 ms and gives up after 60 s, so a download that stalls cannot hang the
            // run. These wake-ups are part of the measured CPU time too.
            while (!(game::DLC::PackManager::GetInstance()->FindPack("big", pack) && pack.installed != 0) &&
                   Clock::now() - start < std::chrono::seconds(60))
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        } else {
            std::this_thread::sleep_for(std::chrono::seconds(3));
        }
        // Both readings are taken before the stop, which keeps the shutdown out of the result.
        wall = std::chrono::duration<double>(Clock::now() - start).count();
        const double used = CpuMicros() - cpu;
        // The thread has to be joined before the manager is destroyed, since the loop installs
        // packs into it.
        worker->RequestStop();
        job.join();
        game::DLC::PackManager::DestroyInstance();
        // Microseconds become milliseconds, then are divided by the wall seconds: 6000 us over 3 s
        // gives 2. The value is set, not summed, so it describes one iteration.
        state.counters["worker_cpu_ms_per_s"] = used / 1000.0 / wall;
    }
}
BENCHMARK(BM_WorkerCpu)->Arg(0)->Arg(1)->ArgName("downloading")->Iterations(1)->UseRealTime();

}  // namespace
