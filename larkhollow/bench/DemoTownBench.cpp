// The program's own frames over the demo town: the whole program run in this
// process on the headless host and the generated data, the intro story told,
// with the GL draws counted and not passed on (the software rasterizer's
// work left out). Once the player's own town has shown for a second, it
// reports over the next 120 frames:
//   draws            GL draw calls per frame;
//   frame_cpu_us     the main thread's CPU per frame (the whole frame of the
//                    program: the game's update and drawing, the host's).
//
//   EGL_PLATFORM=surfaceless ./larkhollow_demo_town_bench   (or scripts/bench.sh)

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "game/application/Game.h"
#include "game/map/GameMap.h"
#include "game/states/GS_Shire.h"
#include "larkhollow/bench/DemoTownRun.h"
#include "renderer/testing/FrameFigures.h"

namespace {

namespace gl = kesto::video::gl;

constexpr int kSettleFrames = 60;
constexpr int kMeasuredFrames = 120;

using kesto::video::test::DrawCounter;
using kesto::video::test::ThreadCpuMicros;

struct Figures {
    int frames = 0;
    long long draws = 0;
    double cpuUs = 0.0;
};

// The game, counting from the frame after the own town has settled.
class CountingGame : public Game {
public:
    CountingGame(Figures& figures, DrawCounter& draws) : m_figures(figures), m_draws(draws) {}

    void Frame() override {
        const double now = ThreadCpuMicros();
        if (m_counting && m_figures.frames < kMeasuredFrames) {
            m_figures.draws += m_draws.Draws();
            m_figures.cpuUs += now - m_last;
            ++m_figures.frames;
        }
        // The host may have set the table again.
        DrawCounter::Install();
        const auto* town = dynamic_cast<const game::GS_Shire*>(GetCurrentState());
        const game::CGameMap* map = game::CGameMap::GetInstance();
        const bool own = town != nullptr && !town->IsIntroMode() && map != nullptr && map->IsLoaded();
        m_shown = own ? m_shown + 1 : 0;
        m_counting = m_shown > kSettleFrames;
        m_draws.Reset();
        m_last = ThreadCpuMicros();
        Game::Frame();
    }

private:
    Figures& m_figures;
    DrawCounter& m_draws;
    int m_shown = 0;
    bool m_counting = false;
    double m_last = 0.0;
};

void BM_DemoTown(benchmark::State& state) {
    Figures figures;
    DrawCounter draws(false);
    for (auto _ : state) {
        const int result = larkbench::RunDemoTown(
            900, [&figures, &draws] { return std::make_unique<CountingGame>(figures, draws); });
        if (result != 0 || figures.frames < kMeasuredFrames) {
            state.SkipWithError("the own town did not show for long enough");
            return;
        }
    }
    const double n = static_cast<double>(figures.frames);
    state.counters["draws"] = static_cast<double>(figures.draws) / n;
    state.counters["frame_cpu_us"] = figures.cpuUs / n;
}
BENCHMARK(BM_DemoTown)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
