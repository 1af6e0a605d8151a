// The whole save of the game (Game::SaveGame: the player's blocks and the
// town in one journalled set, then the quests, the sessions and the world)
// in the program run in this process on the headless host and the generated
// data, over the demo town. Once the player's own town has shown for a
// second, the game is saved kSaves times, one save a frame; it reports the
// medians of:
//   save_ms      wall time of one save (the disk's syncs included);
//   save_cpu_ms  the main thread's CPU in it;
//   syncs        fsync and fdatasync calls in it;
//   steps        its durable steps (the kill tests' numbering);
// and town_elements, the elements of the town saved.
//
//   EGL_PLATFORM=surfaceless ./larkhollow_save_bench   (or scripts/bench.sh --benchmark_filter=Save)

#include <benchmark/benchmark.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/map/GameMap.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/bench/DemoTownRun.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "renderer/testing/FrameFigures.h"

namespace {

std::atomic<long long> g_syncs{0};
std::atomic<long long> g_steps{0};

}  // namespace

// The program's syncs, counted: these take the C library's place in this
// program and make the same system calls.
extern "C" int fsync(int fd) {
    ++g_syncs;
    return static_cast<int>(::syscall(SYS_fsync, fd));
}
extern "C" int fdatasync(int fd) {
    ++g_syncs;
    return static_cast<int>(::syscall(SYS_fdatasync, fd));
}

namespace {

namespace gl = kesto::video::gl;

constexpr int kSettleFrames = 60;
constexpr int kSaves = 21;

using kesto::video::test::ThreadCpuMicros;

struct Figures {
    std::vector<double> ms;
    std::vector<double> cpuMs;
    std::vector<double> syncs;
    std::vector<double> steps;
    std::size_t elements = 0;
};

void CountStep(kesto::stream::SaveStep, const std::string&) {
    ++g_steps;
}

// The game, saving once a frame from the frame after the own town has settled.
class SavingGame : public Game {
public:
    explicit SavingGame(Figures& figures) : m_figures(figures) {}

    void Frame() override {
        const auto* town = dynamic_cast<const game::GS_Shire*>(GetCurrentState());
        const game::CGameMap* map = game::CGameMap::GetInstance();
        const bool own = town != nullptr && !town->IsIntroMode() && map != nullptr && map->IsLoaded();
        m_shown = own ? m_shown + 1 : 0;
        if (m_shown > kSettleFrames && m_figures.ms.size() < static_cast<std::size_t>(kSaves)) {
            m_figures.elements = map->GetElements().size();
            const long long syncs = g_syncs.load();
            const long long steps = g_steps.load();
            const double cpu = ThreadCpuMicros();
            const auto start = std::chrono::steady_clock::now();
            SaveGame();
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
            m_figures.cpuMs.push_back((ThreadCpuMicros() - cpu) / 1000.0);
            m_figures.ms.push_back(ms);
            m_figures.syncs.push_back(static_cast<double>(g_syncs.load() - syncs));
            m_figures.steps.push_back(static_cast<double>(g_steps.load() - steps));
        }
        Game::Frame();
    }

private:
    Figures& m_figures;
    int m_shown = 0;
};

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void BM_FullSave(benchmark::State& state) {
    Figures figures;
    kesto::video::test::DrawCounter draws(false);
    kesto::stream::SetSaveStepHook(CountStep);
    for (auto _ : state) {
        const int result =
            larkbench::RunDemoTown(900, [&figures] { return std::make_unique<SavingGame>(figures); });
        if (result != 0 || figures.ms.size() < static_cast<std::size_t>(kSaves) ||
            Median(figures.steps) == 0) {
            state.SkipWithError("the own town did not show for long enough, or nothing was saved");
            kesto::stream::SetSaveStepHook(nullptr);
            return;
        }
    }
    kesto::stream::SetSaveStepHook(nullptr);
    state.counters["save_ms"] = Median(figures.ms);
    state.counters["save_cpu_ms"] = Median(figures.cpuMs);
    state.counters["syncs"] = Median(figures.syncs);
    state.counters["steps"] = Median(figures.steps);
    state.counters["town_elements"] = static_cast<double>(figures.elements);
}
BENCHMARK(BM_FullSave)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
