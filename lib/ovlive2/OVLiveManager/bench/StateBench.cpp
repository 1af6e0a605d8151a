// What the state object's worker costs while the community screen is open
// and nothing is asked: its loop passes per second, and the CPU time the
// process spends meanwhile.
#include <benchmark/benchmark.h>
#include <time.h>

#include <chrono>
#include <thread>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/client/Utility.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

void Quiet(const char*) {}

double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) / 1e9;
}

void IdleWakeUps(benchmark::State& state) {
    ovlive::SetLogSink(&Quiet);
    kesto_test::TempDir dir;
    ovlive::SetPlatformFolders((dir / "bundle").c_str(), dir.Path().c_str());
    ovlive::OVLiveStateOVLIVE live;
    live.StartWorker();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    const uint64_t passes = live.WorkerPasses();
    const double cpu = CpuSeconds();
    double seconds = 0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["wakeups_per_s"] = static_cast<double>(live.WorkerPasses() - passes) / seconds;
    state.counters["cpu_share"] = (CpuSeconds() - cpu) / seconds;
    live.StopWorker();
    ovlive::SetLogSink(nullptr);
}
BENCHMARK(IdleWakeUps)->UseRealTime()->Iterations(4);

}  // namespace
