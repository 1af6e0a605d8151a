// The main thread's frames while the simulated networks answer huge bodies,
// against a larkserver of its own: every answer 50 MB (the client's cap
// refuses it as it arrives), then every answer exactly the cap's size (8 MiB
// of valid JSON, which the clients read). Two ad networks ask for ads and
// balances and the game kit asks for its friends, all
// the time; the frames run on a virtual clock of 1/60 s each and, as the
// headless program does, the next frame starts when no answer is
// outstanding. Each frame is the main thread's work: the pumps and what the
// answers' callbacks do. Printed: the frames, the answers handed over, the
// longest frame and the 99th percentile (ms), the wait between frames.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ads/SimAdNetworks.h"
#include "platform/social/GameKit.h"
#include "platform/web/MainLoopTimers.h"
#include "server/testing/ServerFixture.h"
#include "webtools/RequestsInFlight.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

constexpr std::size_t kCap = 8u << 20;

// A JSON object of exactly `bytes` bytes that the ad client reads as a
// loaded ad with a balance: many small records, then padding.
std::string CapSizedJson(std::size_t bytes) {
    std::string text = R"({"outcome": "loaded", "seconds": 1, "balance": 7, "items": [)";
    for (int i = 0; text.size() + 200 < bytes; ++i) {
        if (i > 0) text += ',';
        text += R"({"id": )" + std::to_string(i) + R"(, "name": "item )" + std::to_string(i) +
                R"(", "price": 1.5, "tags": ["a", "b"]})";
    }
    text += R"(], "pad": ")";
    text += std::string(bytes - text.size() - 2, 'x');
    text += "\"}";
    return text;
}

struct Counter : AdNetworkListener {
    int events = 0;
    void OnAdEvent(const AdEvent&) override { ++events; }
};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void RunFrames(benchmark::State& state, const std::string& body) {
    larkserver_test::ServerFixture server;
    if (!server.start()) {
        state.SkipWithError(("no server: " + server.lastError()).c_str());
        return;
    }
    Json::Value script(Json::objectValue);
    script["path"] = "/simnet/*";
    script["status"] = 200;
    script["body"] = body;
    if (server.addScript(script) <= 0) {
        state.SkipWithError(("no script: " + server.lastError()).c_str());
        return;
    }
    ovwebtools::RequestsInFlight inFlight;
    double now = 0.0;
    MainLoopTimers timers([&now] { return now; });
    SimAdSettings settings;
    settings.transport.serverUrl = server.servicesUrl();
    settings.transport.caFile = server.caFile();
    settings.transport.inFlight = &inFlight;
    settings.device = "bench-device";
    SimAdNetworks ads(settings, timers);
    Counter counter;
    ads.SetListener(&counter);
    // A social network's client: the game kit's friend list.
    GameKitSettings kitSettings;
    kitSettings.server = settings.transport;
    GameKit social(kitSettings);
    int socialAnswers = 0;  // with the ads' events: what was handed over
    const int rounds = static_cast<int>(state.range(0));

    for (auto _ : state) {
        std::vector<double> frames;
        double waited = 0.0;
        const auto frame = [&] {
            const Clock::time_point waitStart = Clock::now();
            inFlight.WaitForAnswers();
            const Clock::time_point start = Clock::now();
            waited += Ms(start - waitStart);
            now += 1.0 / 60.0;
            timers.Pump();
            ads.Pump();
            social.Pump();
            frames.push_back(Ms(Clock::now() - start));
        };
        for (int round = 0; round < rounds; ++round) {
            // Four calls out at once; the round ends when all are in.
            ads.Fetch("alpha", AdPlacement::kInterstitial);
            ads.RefreshBalance("beta");
            ads.RefreshBalance("alpha");
            const int before = socialAnswers;
            social.LoadFriendIds(
                [&socialAnswers](const std::vector<std::string>*, const GameKitError*) { ++socialAnswers; });
            const Clock::time_point until = Clock::now() + std::chrono::seconds(60);
            while ((socialAnswers == before || inFlight.Outstanding() > 0) && Clock::now() < until) frame();
            for (int i = 0; i < 3; ++i) frame();
        }
        std::vector<double> sorted = frames;
        std::sort(sorted.begin(), sorted.end());
        const double longest = sorted.empty() ? 0.0 : sorted.back();
        const double p99 =
            sorted.empty() ? 0.0 : sorted[std::min(sorted.size() - 1, sorted.size() * 99 / 100)];
        state.counters["frames"] = static_cast<double>(frames.size());
        state.counters["answers"] = counter.events + socialAnswers;
        state.counters["longest_ms"] = longest;
        state.counters["p99_ms"] = p99;
        state.counters["waited_ms"] = waited;
        std::printf(
            "%s: %zu frames, %d answers, longest frame %.1f ms, 99th percentile %.1f ms, waited %.0f ms\n",
            body.size() > kCap ? "every answer 50 MB" : "every answer 8 MiB of JSON", frames.size(),
            counter.events + socialAnswers, longest, p99, waited);
    }
    server.stop();
}

void BM_FramesWhileEveryAnswerIs50MB(benchmark::State& state) {
    RunFrames(state, std::string(50u * 1000 * 1000, 'x'));
}

void BM_FramesWhileEveryAnswerIsTheCapsSizeOfJson(benchmark::State& state) {
    RunFrames(state, CapSizedJson(kCap));
}

BENCHMARK(BM_FramesWhileEveryAnswerIs50MB)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FramesWhileEveryAnswerIsTheCapsSizeOfJson)->Arg(6)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
