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
//
// HostileOperator: the same for the VM's own string operators, which the
// budget charges only as the one instruction each is (their work in C, a
// copy or a comparison of every byte, goes by no hook and, for a join that
// is interned already, allocates nothing): the time per instruction grows
// with the strings.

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

// A join whose result is interned already, and the two orderings, of texts
// of a MiB.
const struct {
    const char* setup;
    const char* operation;
} kOperators[] = {
    {"A = string.rep('x', 2^19) B = string.rep('x', 2^19) K = A .. B", "local c = A .. B"},
    {"A = string.rep('x', 2^20) B = string.rep('x', 2^20)", "local c = A < B"},
    {"A = string.rep('x', 2^20) B = string.rep('x', 2^20)", "local c = A <= B"},
};

void BM_HostileOperator(benchmark::State& state) {
    const auto& o = kOperators[state.range(0)];
    state.SetLabel(o.operation);
    tamsa::ScriptHost host;
    host.SetLogSink(KeepLast);
    host.RegisterFunction("ReadCount", ReadCount);
    double runs = 0;
    double charged = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (host.Execute(o.setup) != 0) {
            state.SkipWithError(("the setup failed: " + g_last).c_str());
            return;
        }
        state.ResumeTiming();
        const int status = host.Execute(std::string("N = 0 while true do ") + o.operation + " N = N + 1 end");
        state.PauseTiming();
        charged = static_cast<double>(host.GetRunCost());
        host.Execute("ReadCount(N)");
        runs = static_cast<double>(std::stoull(g_last));
        state.ResumeTiming();
        if (status == 0) {
            state.SkipWithError("the loop ended without the budget's stop");
            return;
        }
    }
    state.counters["runs"] = runs;
    state.counters["charged"] = charged;
}

BENCHMARK(BM_HostileOperator)
    ->DenseRange(0, static_cast<int>(std::size(kOperators)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

BENCHMARK(BM_HostileLoop)
    ->DenseRange(0, static_cast<int>(std::size(tamsa_test::kWalkingCalls)) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace
