// Time to initialise and post-initialise one long attachment chain of scene
// entities, the worst shape for the loop check and the transform update.
// Run on a Release build: build-release/datarecords/tamsa/tests/tamsa_bench

#include <benchmark/benchmark.h>

#include <cstdint>

#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"

namespace {

class ChainEntity : public tamsa::Entity {
public:
    ChainEntity(std::uint32_t id, std::uint32_t parentId) : Entity(nullptr) {
        m_id = id;
        if (parentId != 0) {
            m_attached = std::make_unique<AttachedData>();
            m_attached->parentId = parentId;
            m_attached->flags = ATTACH_OFFSET;
        }
    }
};

// Entity i hangs below entity i - 1 (parents first) or i + 1 (children first).
void Chain(benchmark::State& state, bool parentsFirst) {
    const auto count = static_cast<std::uint32_t>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto file = std::make_unique<tamsa::TamsaFile>();
        tamsa::NameSpace& space = *file->GetNameSpace();
        for (std::uint32_t id = 1; id <= count; ++id) {
            const std::uint32_t parent = parentsFirst ? id - 1 : (id < count ? id + 1 : 0);
            space.entities.Add(new ChainEntity(id, parent));
        }
        state.ResumeTiming();
        benchmark::DoNotOptimize(file->InitAllEntities());
        benchmark::DoNotOptimize(file->PostInitAllEntities());
        state.PauseTiming();
        file.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}

void ChainParentsFirst(benchmark::State& state) {
    Chain(state, true);
}
void ChainChildrenFirst(benchmark::State& state) {
    Chain(state, false);
}

BENCHMARK(ChainParentsFirst)->Arg(65000)->Unit(benchmark::kMillisecond);
BENCHMARK(ChainChildrenFirst)->Arg(65000)->Unit(benchmark::kMillisecond);

}  // namespace
