// Entity records: writing and reading files of small template records
// through the registry, as the content tool and the loaders do.

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/rw/EntityRWSelector.h"

namespace {

constexpr uint8_t kHead = 4;

void Register() {
    // The static initializer runs once, so the readers are registered on the first call only and
    // each benchmark can call this without depending on the other.
    static const bool registered = (RegisterGameEntityReaders(), true);
    (void)registered;
}

std::vector<uint8_t> WriteLevels(int count) {
    CRecordBufferOutput out;
    for (int i = 0; i < count; ++i) {
        CWormLevelEntity level;
        level.SetId(i);
        level.SetThreshold(i % 1000);
        // The remainders vary the content from record to record while the list length stays at
        // six: i = 1234 gives threshold 234 and waves 2, 2, 12, 3, 1, 2.
        level.m_waveIds = {i % 7, i % 11, i % 13, 3, 1, 2};
        CEntityRWRegistry::GetInstance().Write(out, level, kHead);
    }
    return out.Bytes();
}

void BM_EntityRecordsWrite(benchmark::State& state) {
    Register();
    for (auto _ : state) benchmark::DoNotOptimize(WriteLevels(static_cast<int>(state.range(0))).data());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EntityRecordsWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_EntityRecordsRead(benchmark::State& state) {
    Register();
    // Built before the timed loop, so the read figures leave out the cost of writing.
    const std::vector<uint8_t> bytes = WriteLevels(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CRecordBufferInput in(bytes);
        int read = 0;
        // Records lie back to back with no count in front, so the end of the bytes ends the pass.
        // A null entity must end it too, since the position may then not have moved.
        while (in.Tell() < in.Size()) {
            std::unique_ptr<CEntity> entity = CEntityRWRegistry::GetInstance().ReadEntity(in);
            if (!entity) break;
            ++read;
        }
        benchmark::DoNotOptimize(read);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_EntityRecordsRead)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
