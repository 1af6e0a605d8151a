// What larkserver costs: locate answers per second over HTTPS kept alive
// (1 and 16 clients, each on its own connection), and the memory the request
// log holds per logged request (100,000 requests). The server is the built
// program, started once by the test fixture.
#include <benchmark/benchmark.h>
#include <httplib.h>

#include <atomic>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "server/testing/ServerFixture.h"

namespace {

larkserver_test::ServerFixture* g_server = nullptr;

// The server process's resident memory in bytes.
long long ServerResidentBytes() {
    std::ifstream status("/proc/" + std::to_string(g_server->pid()) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmRSS:", 0) == 0) return std::atoll(line.c_str() + 6) * 1024;
    return -1;
}

void LocateKeptAlive(benchmark::State& state) {
    httplib::Client client(g_server->servicesUrl());
    client.set_ca_cert_path(g_server->caFile());
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    for (auto _ : state) {
        const auto answer = client.Get("/locate/auth");
        if (!answer || answer->status != 200) {
            state.SkipWithError("locate failed");
            break;
        }
        benchmark::DoNotOptimize(answer->body.data());
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(LocateKeptAlive)->Threads(1)->Threads(16)->UseRealTime()->MinTime(2.0);

void MemoryPerLoggedRequest(benchmark::State& state) {
    constexpr int kRequests = 100000;
    constexpr int kClients = 8;
    for (auto _ : state) {
        g_server->clearLog();
        const long long before = ServerResidentBytes();
        std::atomic<int> failed{0};
        std::vector<std::thread> clients;
        for (int c = 0; c < kClients; ++c) {
            clients.emplace_back([&failed] {
                httplib::Client client(g_server->bootstrapUrl());
                client.set_keep_alive(true);
                client.set_tcp_nodelay(true);  // else each small request waits on a delayed ACK
                httplib::Headers headers = {{"X-Client", "bench"}};
                for (int i = 0; i < kRequests / kClients; ++i)
                    if (!client.Get("/locate?service=auth&client_id=1234%3Agame", headers)) ++failed;
            });
        }
        for (std::thread& client : clients) client.join();
        const long long after = ServerResidentBytes();
        if (failed > 0 || before < 0 || after < 0) {
            state.SkipWithError("requests failed");
            break;
        }
        state.counters["bytes_per_logged_request"] = static_cast<double>(after - before) / kRequests;
        // The log's own read is logged too: the oldest entry makes room for it.
        state.counters["logged"] = static_cast<double>(g_server->requests().size());
    }
}
BENCHMARK(MemoryPerLoggedRequest)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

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
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_server = nullptr;
    return server.stop() ? 0 : 1;
}
