// The script budget against library calls whose work in C grows with their
// input: each call of the budget test's table in an endless loop, run on the
// default budget until the budget stops it. Reports per call (the benchmark's
// argument is its row):
//   time      wall time from the run's start to its stop (the goal: well
//             under a second);
//   calls     the calls the loop completed;
//   charged   the run's charge in steps (the budget is 10^6).
//
//   ./tamsa_bench --benchmark_filter=HostileLoop   (or scripts/bench.sh --benchmark_filter=HostileLoop)

#include <benchmark/benchmark.h>

#include <iterator>
#include <lua.hpp>
#include <string>

#include "datarecords/tamsa/ScriptHost.h"
#include "datarecords/tamsa/testing/WalkingCalls.h"

namespace {

std::string g_last;

void KeepLast(const char* message) {
    g_last = message;
}

// The script's count, as its text.
int ReadCount(lua_State* state) {
    g_last = lua_tostring(state, 1);
    return 0;
}

void BM_HostileLoop(benchmark::State& state) {
    const tamsa_test::WalkingCall& c = tamsa_test::kWalkingCalls[state.range(0)];
    state.SetLabel(c.call);
    tamsa::ScriptHost host;
    host.SetLogSink(KeepLast);
    double calls = 0;
    double charged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (host.Execute(c.setup) != 0) {
            state.SkipWithError(("the setup failed: " + g_last).c_str());
            return;
        }
        state.ResumeTiming();
        const int status = host.Execute(std::string("N = 0 while true do ") + c.call + " N = N + 1 end");
        state.PauseTiming();
        charged = static_cast<double>(host.GetRunCost());
        host.RegisterFunction("ReadCount", ReadCount);
        host.Execute("ReadCount(N)");
        calls = static_cast<double>(std::stoull(g_last));
        host.Execute(tamsa_test::kClearWalkingGlobals);
        state.ResumeTiming();
        if (status == 0) {
            state.SkipWithError("the loop ended without the budget's stop");
            return;
        }
    }
    state.counters["calls"] = calls;
    state.counters["charged"] = charged;
}

BENCHMARK(BM_HostileLoop)
    ->DenseRange(0, static_cast<int>(std::size(tamsa_test::kWalkingCalls)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
