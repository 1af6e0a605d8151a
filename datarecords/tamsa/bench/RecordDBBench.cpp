// The record database: writing, loading and dropping databases of 25k to
// 200k records. Time per record should not grow with the count.

#include <benchmark/benchmark.h>

#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

namespace {

// The kinds take turns by i % 4, so record 5 is the float 2.5 under "record.5.Key". The index is
// part of the key, which keeps the keys distinct: no Set replaces an earlier record, and count is
// also the number of records stored.
void Fill(tamsa::RecordDB& db, int count) {
    for (int i = 0; i < count; ++i) {
        tamsa::Record r;
        switch (i % 4) {
            case 0:
                r.SetInt(i);
                break;
            case 1:
                r.SetFloat(i * 0.5f);
                break;
            case 2:
                r.SetText("text of record " + std::to_string(i));
                break;
            default: {
                // Only the first byte carries the index, cut to eight bits (record 259 gives 3);
                // the language sets the other 23 to zero.
                const unsigned char bytes[24] = {static_cast<unsigned char>(i)};
                r.SetBlob(bytes, sizeof bytes);
            }
        }
        db.Set(kesto::String(("record." + std::to_string(i) + ".Key").c_str()), r);
    }
}

void BM_RecordDBWrite(benchmark::State& state) {
    tamsa::RecordDB db;
    Fill(db, static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // A fresh stream each round keeps the output from piling up; making and freeing it is
        // timed too.
        kesto::stream::MemoryStream out;
        db.Write(out);
        benchmark::DoNotOptimize(out.GetData());
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordDBWrite)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// Load replaces the content, so every round also drops the previous records.
void BM_RecordDBLoad(benchmark::State& state) {
    tamsa::RecordDB source;
    Fill(source, static_cast<int>(state.range(0)));
    kesto::stream::MemoryStream bytes;
    source.Write(bytes);
    // From here on only the written bytes are needed, so the source's records are dropped before
    // the timing starts.
    source.Clear();
    for (auto _ : state) {
        tamsa::RecordDB db;
        kesto::stream::MemLinkStream in(bytes.GetData(), bytes.Size(), "bench");
        benchmark::DoNotOptimize(db.Load(in));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_RecordDBLoad)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

}  // namespace
