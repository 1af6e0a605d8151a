// The HTTP layer against its own larkserver on 127.0.0.1: requests per
// second through one instance (1, 8 and 100 connections, plain and TLS, kept
// alive) beside a plain libcurl easy loop in the same program; the time from
// the server's answer to IsRunning turning false, with and without an update
// thread; memory per queued request; the CPU time of an idle instance.
// Run with --benchmark_enable_random_interleaving=true to interleave the runs.

#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <malloc.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "server/testing/ServerFixture.h"
#include "webtools/OvWebTools.h"

namespace {

using namespace ovwebtools;
using Clock = std::chrono::steady_clock;

larkserver_test::ServerFixture& Server() {
    static larkserver_test::ServerFixture server;
    static const bool started = [] {
        if (!server.start()) {
            std::fprintf(stderr, "larkserver: %s\n", server.lastError().c_str());
            return false;
        }
        server.addScript(
            R"({"path": "/bench/*", "status": 200, "body": "a small answer of forty-two bytes, or so."})");
        server.addScript(R"({"path": "/hold/*", "hold": true, "status": 200, "body": "held"})");
        return true;
    }();
    (void)started;
    return server;
}

std::string Url(bool tls, const std::string& path) {
    return (tls ? Server().servicesUrl() : Server().bootstrapUrl()) + path;
}

void WaitDone(const UrlConnection& connection) {
    while (connection.IsRunning()) std::this_thread::yield();
}

// Requests per second through one instance over `connections` kept-alive connections.
void BM_Instance(benchmark::State& state) {
    const bool tls = state.range(1) != 0;
    const int count = static_cast<int>(state.range(0));
    OvWebTools tools;
    tools.Initialize(OvWebTools::CreationSettings());
    UrlConnection::CreationSettings settings;
    settings.caFile = Server().caFile();
    std::vector<UrlConnection> connections;
    for (int i = 0; i < count; ++i) connections.push_back(tools.CreateUrlConnection(settings));
    const std::string url = Url(tls, "/bench/x");
    std::int64_t failed = 0;
    const auto round = [&] {
        for (UrlConnection& connection : connections) {
            UrlRequest request = tools.CreateUrlRequest();
            request.SetUrl(url.c_str(), 0);
            connection.StartRequest(request);
        }
        for (UrlConnection& connection : connections) {
            WaitDone(connection);
            if (!connection.IsReady()) ++failed;
        }
    };
    // Untimed: the workers start and every connection is made and kept alive.
    round();
    for (auto _ : state) round();
    state.SetItemsProcessed(state.iterations() * count);
    state.counters["failed"] = static_cast<double>(failed);
    tools.Shutdown();
}
BENCHMARK(BM_Instance)->ArgsProduct({{1, 8, 100}, {0, 1}})->ArgNames({"connections", "tls"})->UseRealTime();

std::size_t Discard(char*, std::size_t size, std::size_t count, void*) {
    return size * count;
}

// The same requests on one libcurl easy handle, one after the other.
void BM_PlainCurlLoop(benchmark::State& state) {
    const bool tls = state.range(0) != 0;
    curl_global_init(CURL_GLOBAL_DEFAULT);
    CURL* easy = curl_easy_init();
    const std::string url = Url(tls, "/bench/x");
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_CAINFO, Server().caFile().c_str());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Discard);
    std::int64_t failed = 0;
    for (auto _ : state)
        if (curl_easy_perform(easy) != CURLE_OK) ++failed;
    curl_easy_cleanup(easy);
    state.SetItemsProcessed(state.iterations());
    state.counters["failed"] = static_cast<double>(failed);
}
BENCHMARK(BM_PlainCurlLoop)->Arg(0)->Arg(1)->ArgName("tls")->UseRealTime();

// From the server's answer (its release) to IsRunning turning false: the
// median and the 99th percentile, with the update thread or an owner that
// pumps as fast as it can.
void BM_AnswerToNotRunning(benchmark::State& state) {
    const bool ownThread = state.range(0) != 0;
    OvWebTools::CreationSettings instance;
    instance.ownUpdateThread = ownThread;
    OvWebTools tools;
    tools.Initialize(instance);
    UrlConnection connection = tools.CreateUrlConnection();
    std::vector<double> micros;
    for (auto _ : state) {
        UrlRequest request = tools.CreateUrlRequest();
        request.SetUrl(Url(false, "/hold/x").c_str(), 0);
        connection.StartRequest(request);
        Server().waitHeld(1);
        const auto released = Clock::now();
        Server().release();
        while (connection.IsRunning())
            if (!ownThread) tools.Update();
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - released).count());
    }
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    tools.Shutdown();
}
BENCHMARK(BM_AnswerToNotRunning)->Arg(1)->Arg(0)->ArgName("update_thread")->Iterations(200)->UseRealTime();

// Heap bytes per request queued behind a held one in a one-worker group.
void BM_QueuedRequestMemory(benchmark::State& state) {
    constexpr int kQueued = 10000;
    for (auto _ : state) {
        OvWebTools::CreationSettings instance;
        instance.defaultTaskGroup.maxWorkers = 1;
        instance.defaultTaskGroup.queueCapacity = kQueued + 1;
        OvWebTools tools;
        tools.Initialize(instance);
        UrlConnection held = tools.CreateUrlConnection();
        UrlRequest first = tools.CreateUrlRequest();
        first.SetUrl(Url(false, "/hold/q").c_str(), 0);
        held.StartRequest(first);
        Server().waitHeld(1);
        const std::size_t before = mallinfo2().uordblks;
        std::vector<UrlConnection> queued;
        queued.reserve(kQueued);
        const std::size_t reserved = mallinfo2().uordblks;
        for (int i = 0; i < kQueued; ++i) {
            queued.push_back(tools.CreateUrlConnection());
            UrlRequest request = tools.CreateUrlRequest();
            request.SetUrl(Url(false, "/bench/queued").c_str(), 0);
            queued.back().StartRequest(request);
        }
        const std::size_t after = mallinfo2().uordblks;
        // The test's own vector of handles is not the library's cost.
        state.counters["bytes_per_queued"] = static_cast<double>(after - reserved) / kQueued;
        benchmark::DoNotOptimize(before);
        tools.CancelAll();
        Server().release();
        tools.Shutdown();
    }
}
BENCHMARK(BM_QueuedRequestMemory)->Iterations(1)->UseRealTime();

// The CPU time an idle instance with its update thread costs, per minute.
void BM_IdleInstanceCpu(benchmark::State& state) {
    for (auto _ : state) {
        OvWebTools tools;
        tools.Initialize(OvWebTools::CreationSettings());
        rusage before{};
        getrusage(RUSAGE_SELF, &before);
        std::this_thread::sleep_for(std::chrono::seconds(3));
        rusage after{};
        getrusage(RUSAGE_SELF, &after);
        const auto micros = [](const rusage& r) {
            return (r.ru_utime.tv_sec + r.ru_stime.tv_sec) * 1e6 + r.ru_utime.tv_usec + r.ru_stime.tv_usec;
        };
        state.counters["cpu_ms_per_minute"] = (micros(after) - micros(before)) / 1000.0 * 20.0;
        tools.Shutdown();
    }
}
BENCHMARK(BM_IdleInstanceCpu)->Iterations(1)->UseRealTime();

}  // namespace
