// What the older community client costs on loopback: whole GET exchanges per
// second through its own socket (lookup from the cache, connect, send,
// receive, close), against a larkserver the fixture starts. The state
// object's idle wake-ups are lib/ovlive2/OVLiveManager/bench's.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

#include "lib/ovlive2/client/Blob.h"
#include "lib/ovlive2/client/Utility.h"
#include "lib/ovlive2/client/VonderHttp.h"
#include "server/testing/ServerFixture.h"

namespace {

larkserver_test::ServerFixture* g_server = nullptr;

void Quiet(const char*) {}

void GetExchanges(benchmark::State& state) {
    ovlive::SetLogSink(&Quiet);
    const std::string url = g_server->bootstrapUrl() + "/ope/ovlive";
    const std::string query = "b=" + ovlive::EncodeBlob("f|86|i|41527|u|u1|");
    ovlive::OVVonderHttp http("127.0.0.1", "1", "/ope/ovlive");
    for (auto _ : state) {
        http.sendByGet(url.c_str(), query.c_str());
        while (http.IsBusy()) {
            http.Run();
            if (http.IsBusy()) std::this_thread::yield();
        }
        if (http.IsFailed() || http.GetResponse() == nullptr) {
            state.SkipWithError("exchange failed");
            break;
        }
    }
    state.SetItemsProcessed(state.iterations());
    ovlive::SetLogSink(nullptr);
}
BENCHMARK(GetExchanges)->UseRealTime()->MinTime(2.0);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    larkserver_test::ServerFixture server;
    if (!server.start()) {
        std::fprintf(stderr, "larkserver did not start: %s\n", server.lastError().c_str());
        return 1;
    }
    g_server = &server;
    ovlive::InitSockets();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    return server.stop() ? 0 : 1;
}
