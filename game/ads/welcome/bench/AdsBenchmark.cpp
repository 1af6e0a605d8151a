// The ads layer's costs: building, enciphering and encoding one free-cash
// query into its address; and loading events per second through the
// cross-promotion tracker's thread to a larkserver of its own on loopback
// (the tracker starts at most one request every 100 ms, so about 10 a second
// is the ceiling by design); and the welcome screen's batch of 20 pages,
// from the request to all of them cached, on loopback.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "game/ads/controller/AdQuery.h"
#include "game/ads/controller/FreeCashQuery.h"
#include "game/ads/promotion/CrossPromotionTracker.h"
#include "game/ads/welcome/WelcomeScreen.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "platform/web/MainLoopTimers.h"
#include "platform/web/OnlineSettings.h"
#include "platform/web/UrlLoader.h"
#include "platform/web/ViewTree.h"
#include "server/testing/ServerFixture.h"

namespace {

using namespace game::ads;

// Times three paths through the ads layer: a purely local build of one query address, and two
// round trips against a larkserver that is started on first use and shared by both networked
// benchmarks. Those two skip with an error when the server does not run. The loops drive the work,
// and the counters are set after them from what the last iteration left, so with several
// iterations a counter is not an average. One fixed device description goes into the queries,
// which keeps the input the same from run to run.
AdDeviceValues Device() {
    AdDeviceValues device;
    device.macUpper = "02:23:45:67:89:AB";
    device.macLower = "02:23:45:67:89:ab";
    device.advertisingId = kZeroUuid;
    device.vendorId = "01234567-89AB-CDEF-0123-456789ABCDEF";
    device.model = "x86_64";
    device.firmware = "6.1.0";
    device.country = "DE";
    return device;
}

// The device values are made once before the loop, so only the query text, its enciphering and its
// encoding are timed. The address string is reused from one iteration to the next, and its final
// size becomes the counter.
void BM_BuildEncryptEncodeQuery(benchmark::State& state) {
    const AdDeviceValues device = Device();
    std::string address;
    for (auto _ : state) {
        MakeScriptAddress("https://127.0.0.1:20443", "appleads.php",
                          FreeCashQueryText(4, "BRMR", "1.2.0", device), "Kx7mPq2w", address);
        benchmark::DoNotOptimize(address);
    }
    state.counters["address_bytes"] = static_cast<double>(address.size());
}
BENCHMARK(BM_BuildEncryptEncodeQuery)->Unit(benchmark::kMicrosecond);

// Both statics are set up on the first call, so the start is tried once per process and a failure
// is printed but not retried. The reference comes back even then: callers check running() before
// they use it.
larkserver_test::ServerFixture& Server() {
    static larkserver_test::ServerFixture server;
    static const bool started = [] {
        if (!server.start()) {
            std::fprintf(stderr, "larkserver: %s\n", server.lastError().c_str());
            return false;
        }
        return true;
    }();
    (void)started;
    return server;
}

void BM_TrackerEventsPerSecond(benchmark::State& state) {
    larkserver_test::ServerFixture& server = Server();
    if (!server.running()) return state.SkipWithError("no larkserver");
    const platform::OnlineSettings online = platform::DefaultOnlineSettings(server.servicesUrl());
    CrossPromotionTracker::Settings settings;
    settings.redirectBase = online.redirectServer;
    settings.key = "Kx7mPq2w";
    settings.documentsFolder = server.dataDir() + "/";
    settings.device = Device();
    settings.caFile = server.caFile();
    const int events = static_cast<int>(state.range(0));
    double perSecond = 0.0;
    for (auto _ : state) {
        // The tracker is built and destroyed within the iteration, but the counter covers only the
        // span from the first TrackLoading to the last query seen at the server.
        CrossPromotionTracker tracker(settings);
        // The server's log may already hold queries, so the wait below is for growth: with 12
        // logged before and 30 events, it ends at 42.
        const Json::Value before = [&] {
            Json::Value reply;
            server.control("GET", "/adserver/queries", Json::Value(), &reply);
            return reply["queries"];
        }();
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < events; ++i) tracker.TrackLoading(0, "1.2.0", "BRMR", false);
        Json::Value reply;
        // Thirty events at one per 100 ms take about 2.9 s, so a poll every 5 ms hardly shifts the
        // rate.
        while (server.control("GET", "/adserver/queries", Json::Value(), &reply) &&
               reply["queries"].size() < before.size() + static_cast<unsigned>(events))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        perSecond = events / seconds;
    }
    state.counters["events_per_second"] = perSecond;
}
// The requests go out on the tracker's thread, so real time is measured; this thread's CPU time
// would leave out most of the wait.
BENCHMARK(BM_TrackerEventsPerSecond)->Arg(30)->ArgName("events")->Iterations(1)->UseRealTime();

void BM_WelcomeBatchOf20UntilReady(benchmark::State& state) {
    larkserver_test::ServerFixture& server = Server();
    if (!server.running()) return state.SkipWithError("no larkserver");
    const platform::OnlineSettings online = platform::DefaultOnlineSettings(server.servicesUrl());
    Json::Value pages(Json::objectValue);
    std::string ids;
    for (int i = 0; i < 20; ++i) {
        const std::string id = "page" + std::to_string(i);
        // The answers are keyed by script, "#", id and language code, here "page0_EN" to
        // "page19_EN". They match because the screen below is left at language index 0, "EN".
        pages["entries"]["ads/splashscreen_view.php#" + id + "_EN"] =
            R"({"title": "A page of the batch", "links": [["Close", "exit:"]], "etag": "e1"})";
        ids += (i == 0 ? "" : ",") + id;
    }
    if (!server.control("PUT", "/adserver/answers", pages)) return state.SkipWithError("no answers");
    platform::UrlLoaderSettings trust;
    trust.caFile = server.caFile();
    platform::UrlLoader loader(trust);
    platform::MainLoopTimers timers([] { return 0.0; });
    platform::ViewTree views;
    double milliseconds = 0.0;
    int ready = 0;
    for (auto _ : state) {
        // A new folder for each iteration holds no tag files, so no page can be answered as
        // unchanged and all 20 are transferred. Declared before the screen, it is removed only
        // after the screen and its worker are gone.
        const kesto_test::TempDir cache;
        WelcomeScreenSettings settings;
        settings.redirectBase = online.redirectServer;
        settings.key = "Kx7mPq2w";
        settings.device = Device();
        settings.cacheFolder = cache.Path();
        settings.now = [] { return 1767139200.0; };
        settings.log = [](const std::string&) {};
        WelcomeScreen screen(loader, timers, views, settings);
        const auto start = std::chrono::steady_clock::now();
        screen.DownloadWSWithIdArrayString(ids);
        // The loader delivers its results from Pump on this thread, so without this loop the batch
        // would not advance. IsDownloading stays true until the files are written, which puts the
        // disk work inside the measured time.
        while (screen.IsDownloading()) {
            loader.Pump();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        milliseconds =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        // Counted after the clock is read. A value under 20 tells that batch_ms belongs to a batch
        // that did not cache all its pages.
        ready = 0;
        for (int i = 0; i < 20; ++i) ready += screen.IsWSReadyForId("page" + std::to_string(i)) ? 1 : 0;
    }
    state.counters["batch_ms"] = milliseconds;
    state.counters["pages_ready"] = ready;
}
BENCHMARK(BM_WelcomeBatchOf20UntilReady)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
