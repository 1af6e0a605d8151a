// larktool's JSON paths for record databases: description to database
// (db build) and database to printed JSON (db dump), 25k to 200k records.
// Time per record should not grow with the count.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <cstdint>
#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "tools/larktool/DbVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

// Builds the input for the benchmarks below. The record type cycles with i % 4, so int, float,
// string and blob get equal shares when count is a multiple of 4, and the index in the key keeps
// keys distinct. Record 5, for example, is "record.5.Key", a float of 2.5.
Json::Value Description(int count) {
    Json::Value json(Json::objectValue);
    Json::Value& records = json["records"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        Json::Value r(Json::objectValue);
        r["key"] = "record." + std::to_string(i) + ".Key";
        switch (i % 4) {
            case 0:
                r["type"] = "int";
                r["value"] = i;
                break;
            case 1:
                r["type"] = "float";
                r["value"] = i * 0.5;
                break;
            case 2:
                r["type"] = "string";
                r["value"] = "text of record " + std::to_string(i);
                break;
            default:
                r["type"] = "blob";
                r["hex"] = "00112233445566778899aabbccddeeff";
        }
        records.append(r);
    }
    return json;
}

// The description is made once, outside the timed loop. The database and error string are made and
// destroyed inside it, so each pass fills an empty database and the cost of freeing it is timed
// too.
void BM_DbFromJson(benchmark::State& state) {
    const Json::Value json = Description(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        tamsa::RecordDB db;
        std::string error;
        benchmark::DoNotOptimize(larktool::DbFromJson(json, db, error));
    }
    // Counting records instead of passes makes items per second comparable between the sizes: a
    // steady rate means linear time.
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
// Each size doubles the one before, so linear code shows the time doubling as well.
BENCHMARK(BM_DbFromJson)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

void BM_DbToJsonText(benchmark::State& state) {
    tamsa::RecordDB db;
    std::string error;
    larktool::DbFromJson(Description(static_cast<int>(state.range(0))), db, error);
    // Times both steps together, building the JSON tree and printing it; using the size of the
    // text keeps the work from being optimized away.
    for (auto _ : state) benchmark::DoNotOptimize(larktool::WriteJson(larktool::DbToJson(db)).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DbToJsonText)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// What `larktool db dump` writes: the same text, record by record.
void BM_DbDumpText(benchmark::State& state) {
    tamsa::RecordDB db;
    std::string error;
    larktool::DbFromJson(Description(static_cast<int>(state.range(0))), db, error);
    // Compare with BM_DbToJsonText at the same size to see what the whole-document tree costs.
    for (auto _ : state) benchmark::DoNotOptimize(larktool::DbToJsonText(db).size());
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DbDumpText)->Arg(25000)->Arg(50000)->Arg(100000)->Arg(200000)->Unit(benchmark::kMillisecond);

// What `larktool db build` does after parsing: the file's bytes from the description.
void BM_DbBytesFromJson(benchmark::State& state) {
    const Json::Value json = Description(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Fresh strings in every pass keep output of an earlier pass out of the measurement.
        std::string bytes, error;
        benchmark::DoNotOptimize(larktool::DbBytesFromJson(json, bytes, error));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DbBytesFromJson)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// What `larktool db dump` does after reading the file: the text from its bytes.
void BM_DbBytesToJsonText(benchmark::State& state) {
    std::string bytes, error, text;
    larktool::DbBytesFromJson(Description(static_cast<int>(state.range(0))), bytes, error);
    // The file bytes are prepared once, and the same text string is handed to every pass.
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            larktool::DbBytesToJsonText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text));
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DbBytesToJsonText)
    ->Arg(25000)
    ->Arg(50000)
    ->Arg(100000)
    ->Arg(200000)
    ->Unit(benchmark::kMillisecond);

// Measures the parser alone, on text that WriteJson printed from the same description. The rate is
// given in bytes, because parsing work follows the length of the text more than the number of
// records.
void BM_ParseJson(benchmark::State& state) {
    const std::string text = larktool::WriteJson(Description(static_cast<int>(state.range(0))));
    for (auto _ : state) {
        Json::Value json;
        std::string error;
        benchmark::DoNotOptimize(larktool::ParseJson(text, json, error));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_ParseJson)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
