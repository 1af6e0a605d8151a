// The online client against its own larkserver on 127.0.0.1, ticking every
// 100 ms as in the game: REST calls per second through one service and
// through five services at once (each a manager of its own, called from its
// own thread), and the median time a call waits in its manager's queue for
// the tick that starts it, beside the median of the whole call.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <future>
#include <memory>
#include <string>
#include <vector>

#include "lib/zephra/source/BaseServiceManager.h"
#include "lib/zephra/source/Zephra.h"
#include "server/testing/ServerFixture.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kServices[] = {1, 2, 3, 5, 6};

struct Bench {
    larkserver_test::ServerFixture server;
    std::unique_ptr<zephra::Zephra> client;
    bool ready = false;
};

Bench& Setup() {
    static Bench bench;
    static const bool started = [] {
        if (!bench.server.start()) {
            std::fprintf(stderr, "larkserver: %s\n", bench.server.lastError().c_str());
            return false;
        }
        bench.server.addScript(R"({"path": "/bench", "status": 200, "body": "{\"items\":[1,2,3]}"})");
        zephra::ClientSettings settings;
        settings.serverAddress = bench.server.bootstrapUrl();
        settings.caFile = bench.server.caFile();
        auto identity = std::make_shared<zephra::SettableDeviceIdentity>();
        identity->Set(zephra::DeviceIdBytes{}, "bench");
        settings.identity = identity;
        bench.client = std::make_unique<zephra::Zephra>(settings);
        if (bench.client->Init("larkhollow-bench") != 0) {
            std::fprintf(stderr, "the client did not initialise\n");
            return false;
        }
        for (int index : kServices) {
            auto manager = std::make_unique<zephra::BaseServiceManager>("larkhollow-bench", 1,
                                                                        bench.client->GetEnvironment());
            manager->SetServiceUrl(bench.server.servicesAddress());
            bench.client->SetServiceManager(index, std::move(manager));
        }
        return true;
    }();
    bench.ready = started;
    return bench;
}

struct CallTimes {
    double queuedMs = 0;  // queued until a tick started it
    double wholeMs = 0;
};

// One GET through the manager of `index`; false when it failed.
bool Call(int index, CallTimes& times) {
    Bench& bench = Setup();
    zephra::BaseServiceManager* manager = bench.client->GetServiceManager(index);
    auto* request = new zephra::ServiceRequest(nullptr);
    request->url = "https://" + manager->GetHost() + "/bench";
    request->AddRef();  // kept to read its times
    std::string text;
    const Clock::time_point begin = Clock::now();
    const int status = manager->SendRequestText(request, text);
    const Clock::time_point end = Clock::now();
    times.queuedMs =
        std::chrono::duration<double, std::milli>(request->startedAt - request->queuedAt).count();
    times.wholeMs = std::chrono::duration<double, std::milli>(end - begin).count();
    request->Release();
    return status == 0;
}

double Median(std::vector<double> values) {
    if (values.empty()) return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

void Report(benchmark::State& state, const std::vector<CallTimes>& calls) {
    std::vector<double> queued, whole;
    for (const CallTimes& call : calls) {
        queued.push_back(call.queuedMs);
        whole.push_back(call.wholeMs);
    }
    state.SetItemsProcessed(static_cast<int64_t>(calls.size()));
    state.counters["calls_per_s"] =
        benchmark::Counter(static_cast<double>(calls.size()), benchmark::Counter::kIsRate);
    state.counters["median_tick_wait_ms"] = Median(queued);
    state.counters["median_call_ms"] = Median(whole);
}

void BM_OneService(benchmark::State& state) {
    if (!Setup().ready) return state.SkipWithError("no server or client");
    std::vector<CallTimes> calls;
    for (auto _ : state) {
        CallTimes times;
        if (!Call(kServices[0], times)) return state.SkipWithError("a call failed");
        calls.push_back(times);
    }
    Report(state, calls);
}
BENCHMARK(BM_OneService)->Iterations(30)->UseRealTime()->Unit(benchmark::kMillisecond);

void BM_FiveServices(benchmark::State& state) {
    if (!Setup().ready) return state.SkipWithError("no server or client");
    std::vector<CallTimes> calls;
    for (auto _ : state) {
        std::vector<std::future<std::pair<bool, CallTimes>>> running;
        for (int index : kServices) {
            running.push_back(std::async(std::launch::async, [index] {
                CallTimes times;
                const bool ok = Call(index, times);
                return std::make_pair(ok, times);
            }));
        }
        for (auto& call : running) {
            const auto [ok, times] = call.get();
            if (!ok) return state.SkipWithError("a call failed");
            calls.push_back(times);
        }
    }
    Report(state, calls);
}
BENCHMARK(BM_FiveServices)->Iterations(20)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
