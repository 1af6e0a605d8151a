// Fifty walkers on the largest town (40 x 40 tiles, all of it owned land):
// 20 citizens, 15 dwarfs and 15 fairies living in 25 homes, going to 10
// workplaces, 10 decorations, 4 mines and 10 plots, every resident called
// out whenever it may go. One iteration is one frame of 16 ms: every walker's
// update, with the path searches the frame asks for: its CPU time is the
// iteration's; "walking" counts the walkers on their way, on average.
//
//   ./game_actors_bench   (or scripts/bench.sh --benchmark_filter=Walkers)

#include <benchmark/benchmark.h>

#include <memory>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CDecorationTemplateEntity.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "game/actors/Residents.h"
#include "game/contracts/Session.h"
#include "game/map/GameMap.h"
#include "game/map/GroundMap.h"
#include "game/map/MapElement.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

constexpr int kTemplate = 1;
constexpr int kFrameMs = 16;

// An element every walker may visit; plots take a fairy while they grow.
class Place : public game::CMapElement {
public:
    using CMapElement::CMapElement;
    bool CanReceiveWorker() const override { return true; }
    bool IsGrowing() const override { return growing; }
    void OnWorkerVisit(unsigned) override { growing = !growing; }
    bool growing = false;
};

class Town {
public:
    Town() : m_map(m_session, 1024.0f, 768.0f) {
        kesto::core::RandomSeedWith(3);
        auto* templates = CTemplateManager::CreateInstance();
        auto spot = std::make_shared<CDecorationTemplateEntity>();
        spot->SetId(kTemplate);
        spot->SetSizeX(1);
        spot->SetSizeY(1);
        templates->Insert(kTemplate, spot);
        CMapStateEntity town;
        town.SetMapWidth(game::CGameMap::kTownSize);
        town.SetMapHeight(game::CGameMap::kTownSize);
        m_map.CreateMapObjects(town, nullptr, true);
        int id = 1;
        const auto add = [&](const char(&code)[5], int count) {
            std::vector<game::CMapElement*> added;
            for (int i = 0; i < count; ++i, ++id) {
                // Spread over the town on a coarse grid, one element a cell.
                const int column = 2 + (id * 7) % 36;
                const int row = 2 + ((id * 7) / 36) * 3 % 36;
                std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag(code));
                auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
                record->SetTemplateId(kTemplate);
                record->SetTileX(column);
                record->SetTileY(row);
                record->SetElementId(id);
                added.push_back(m_map.AddElement(std::make_unique<Place>(*record, &m_map), false));
            }
            return added;
        };
        const std::vector<game::CMapElement*> homes = add("HOUS", 25);
        add("WORK", 10);
        add("DECO", 10);
        add("MINE", 4);
        add("PLAN", 10);
        for (int i = 0; i < 50; ++i) {
            const int type = i < 20 ? 6 : i < 35 ? 0 : 2;
            m_map.AddWorker(game::CreateForHome(m_map, *homes[static_cast<std::size_t>(i % 25)], type));
        }
    }
    ~Town() { CTemplateManager::DestroyInstance(); }

    // One frame; the walkers on their way.
    int Frame() {
        int walking = 0;
        for (const auto& worker : m_map.GetWorkers()) {
            m_map.CallOutResident(worker->GetHomeId());
            worker->Update(kFrameMs);
            const auto* walker = static_cast<const game::CWalkingWorker*>(worker.get());
            walking += walker->GetState() == game::CWalkingWorker::kWalking ? 1 : 0;
        }
        return walking;
    }

private:
    game::Session m_session;
    game::CGameMap m_map;
};

void BM_FiftyWalkers(benchmark::State& state) {
    Town town;
    // Ten seconds in, so the residents are out and about.
    for (int i = 0; i < 10000 / kFrameMs; ++i) town.Frame();
    long long walking = 0;
    long long frames = 0;
    for (auto _ : state) {
        walking += town.Frame();
        ++frames;
    }
    state.counters["walking"] = static_cast<double>(walking) / static_cast<double>(frames > 0 ? frames : 1);
}
BENCHMARK(BM_FiftyWalkers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
