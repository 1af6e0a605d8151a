// A town of thousands of elements: towns of 750, 3,000, 6,000, 10,000 and 12,000
// elements, two thirds 1 x 1 paths and the rest decorations (+10 % within 2
// tiles) and 1 x 1 houses in between, laid row by row over a square of
// tiles, written with larktool's town writer and loaded by the town map as
// the player's own town. Per size it reports, in milliseconds:
//   load_ms          CGameMap::LoadTown (every element made and added);
//   load_cpu_ms      the main thread's CPU in it (a loaded machine's waits
//                    left out);
//   first_update_ms  the first CGameMap::Update after the load (each path
//                    looks up its four neighbours once);
//   frame_ms         a steady frame: Update and Draw, nothing moved;
//   moved_frame_ms   the same with the draw order to sort again, as after
//                    anything moved.
// and for the own town of 1,000 and 5,000 elements (BM_TownSave), medians of
// kSaves runs:
//   load_ms          CGameMap::LoadTown, as above;
//   serialise_ms     CGameMap::MakeSaveFile: the town file's bytes made
//                    (the main thread's CPU: a loaded machine's waits left out);
//   save_ms          CGameMap::SaveMap: the bytes, the check file and both
//                    written durably (the disk's syncs included);
//   save_cpu_ms      the main thread's CPU in that save.
// Drawing goes to a backend that paints nothing, so the figures are the
// main thread's own work.
//
//   ./game_map_town_bench   (or scripts/bench.sh --benchmark_filter=Town)

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CPathTemplateEntity.h"
#include "datarecords/entities/gen/CProductionBuildingTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/map/Decoration.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"
#include "game/map/House.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"
#include "game/map/PathElement.h"
#include "game/map/bench/BenchTown.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

constexpr int kPath = 500;
constexpr int kDecoration = 600;
constexpr int kHouse = 700;
constexpr int kFrames = 30;

class NoDrawing : public game::IIsoDrawBackend {
public:
    void DrawSprite(game::SpritePlayer&) override { ++sprites; }
    void DrawShade(const game::BatchQuad&, float, float, float) override {}
    void DrawHighlight(float, float) override {}
    void AddQuad(const game::BatchQuad&, float, float, float, const kesto::core::Vector2f[4], int) override {}
    void Flush() override {}
    void DrawSolidQuad(const kesto::core::Vector2f[4], std::uint32_t) override {}
    void DrawText(const std::string&, float, float, std::uint32_t, std::uint32_t) override {}
    long long sprites = 0;
};

double MsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

double ThreadCpuMs() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) * 1e3 + static_cast<double>(now.tv_nsec) / 1e6;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The shipped side of the town: templates, element kinds and the sprite.
class Content {
public:
    Content() {
        kesto::System::SetShell(&m_shell);
        kesto::stream::StreamManager::ResetForTests();
        larktool::WriteFileBytes(m_data.Path() + "/element.json", benchtown::kElementSprite);
        larktool::RunSprite({"build", m_data.Path() + "/element.json", m_data.Path() + "/element.bsprite"});
        kesto::stream::StreamManager::GetInstance().AddFolder(kesto::stream::StreamManager::GetMainGroup(),
                                                              m_data.Path(), "");
        auto* templates = CTemplateManager::CreateInstance();
        auto path = std::make_shared<CPathTemplateEntity>();
        path->SetId(kPath);
        path->SetPathType(1);
        path->SetSizeX(1);
        path->SetSizeY(1);
        path->SetMapSprite("sprites/element.sprite");
        templates->Insert(kPath, path);
        auto decoration = std::make_shared<CDecorationTemplateEntity>();
        decoration->SetId(kDecoration);
        decoration->SetSizeX(1);
        decoration->SetSizeY(1);
        decoration->SetBonusRadius(2);
        decoration->SetBonusPercent(10);
        decoration->SetMapSprite("sprites/element.sprite");
        templates->Insert(kDecoration, decoration);
        auto house = std::make_shared<CProductionBuildingTemplateEntity>();
        house->SetId(kHouse);
        house->SetSizeX(1);
        house->SetSizeY(1);
        house->SetBuildSteps(1);
        house->SetProductionMinutes(30);
        house->SetPopulation(4);
        house->SetMapSprite("sprites/element.sprite");
        templates->Insert(kHouse, house);
        game::CPathElement::Register();
        game::CDecoration::Register();
        game::CHouse::Register();
    }
    ~Content() {
        game::CElementFactory::ResetForTests();
        CTemplateManager::DestroyInstance();
        game::SpriteCache::ResetForTests();
        kesto::stream::StreamManager::ResetForTests();
        kesto::System::SetShell(nullptr);
    }

    // The own town of `count` elements from tile (0, 0).
    void WriteTown(int count) const {
        benchtown::WriteTown("Scale", count, 0, [](int i) -> benchtown::Kind {
            if (i % 3 != 2) return {"PATH", kPath};
            return i % 6 == 2 ? benchtown::Kind{"DECO", kDecoration} : benchtown::Kind{"HOUS", kHouse};
        });
    }

private:
    kesto_test::TempDir m_data;
    kesto_test::TempDir m_user;
    kesto_test::UserFolderShell m_shell{m_user.Path() + "/"};
};

void BM_TownScale(benchmark::State& state) {
    Content content;
    const int count = static_cast<int>(state.range(0));
    content.WriteTown(count);
    double load = 0.0;
    double loadCpu = 0.0;
    double firstUpdate = 0.0;
    double frame = 0.0;
    double movedFrame = 0.0;
    for (auto _ : state) {
        NoDrawing backend;
        auto start = std::chrono::steady_clock::now();
        const double cpu = ThreadCpuMs();
        game::CGameMap map(game::NullSession(), 1024.0f, 768.0f);
        map.SetTownFile(game::CGameMap::GetGameMapName(1), false);
        map.SetIsland(1, 3);
        map.LoadTown();
        load += MsSince(start);
        loadCpu += ThreadCpuMs() - cpu;
        if (map.GetElements().size() != static_cast<std::size_t>(count)) std::abort();
        game::CIsoRenderer& iso = *map.GetIsoRenderer();
        iso.SetDrawBackend(&backend);

        start = std::chrono::steady_clock::now();
        map.Update(17);
        firstUpdate += MsSince(start);

        map.Draw();
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            map.Update(17);
            map.Draw();
        }
        frame += MsSince(start) / kFrames;
        start = std::chrono::steady_clock::now();
        for (int i = 0; i < kFrames; ++i) {
            map.Update(17);
            iso.MarkUnsorted();
            map.Draw();
        }
        movedFrame += MsSince(start) / kFrames;
        benchmark::DoNotOptimize(backend.sprites);
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["load_ms"] = load / n;
    state.counters["load_cpu_ms"] = loadCpu / n;
    state.counters["first_update_ms"] = firstUpdate / n;
    state.counters["frame_ms"] = frame / n;
    state.counters["moved_frame_ms"] = movedFrame / n;
}

constexpr int kSaves = 15;

void BM_TownSave(benchmark::State& state) {
    Content content;
    const int count = static_cast<int>(state.range(0));
    content.WriteTown(count);
    std::vector<double> load;
    std::vector<double> serialise;
    std::vector<double> save;
    std::vector<double> saveCpu;
    for (auto _ : state) {
        for (int i = 0; i < kSaves; ++i) {
            auto start = std::chrono::steady_clock::now();
            game::CGameMap map(game::NullSession(), 1024.0f, 768.0f);
            map.SetTownFile(game::CGameMap::GetGameMapName(1), false);
            map.SetIsland(1, 3);
            map.LoadTown();
            load.push_back(MsSince(start));
            if (map.GetElements().size() != static_cast<std::size_t>(count) || !map.IsSavedTown()) {
                state.SkipWithError("the town did not load as the player's own");
                return;
            }
            kesto::stream::FileContent file;
            double cpu = ThreadCpuMs();
            const bool made = map.MakeSaveFile(file);
            serialise.push_back(ThreadCpuMs() - cpu);
            cpu = ThreadCpuMs();
            start = std::chrono::steady_clock::now();
            const bool saved = map.SaveMap();
            save.push_back(MsSince(start));
            saveCpu.push_back(ThreadCpuMs() - cpu);
            if (!made || !saved) {
                state.SkipWithError("the town was not saved");
                return;
            }
        }
    }
    state.counters["load_ms"] = Median(load);
    state.counters["serialise_ms"] = Median(serialise);
    state.counters["save_ms"] = Median(save);
    state.counters["save_cpu_ms"] = Median(saveCpu);
}

BENCHMARK(BM_TownSave)->Arg(1000)->Arg(5000)->Iterations(1)->Unit(benchmark::kMillisecond);

BENCHMARK(BM_TownScale)
    ->Arg(750)
    ->Arg(3000)
    ->Arg(6000)
    ->Arg(10000)
    ->Arg(12000)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
