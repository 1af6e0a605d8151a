// The web stand-ins' costs: the page model's parse of a 1 MiB page and 20
// global reads on it; the time from the server's answer to DidFinish over
// loopback with 1 and 50 loads at once (median and 99th percentile, the
// loader pumped as fast as the thread can: the program pumps once a refresh,
// which adds up to 16.7 ms); the cost of one refresh's pump with 10,000
// pending timers (none due, and a spread of which some fall due each pump).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/web/MainLoopTimers.h"
#include "platform/web/PageModel.h"
#include "platform/web/UrlLoader.h"
#include "server/testing/ServerFixture.h"

namespace {

using namespace platform;
using Clock = std::chrono::steady_clock;

// A page of about 1 MiB: paragraphs, links, a form and scripts assigning globals.
std::string MakePage() {
    std::string page =
        "<!DOCTYPE html><html><head><title>A large page</title><style>p{margin:0}</style></head><body>";
    int i = 0;
    while (page.size() < (1u << 20)) {
        page += "<div class=\"row\"><p>Row " + std::to_string(i) +
                " of the offers, with <b>bold</b> words &amp; entities&nbsp;here.</p>"
                "<a href=\"/item/" +
                std::to_string(i) + "\">Item " + std::to_string(i) + "</a>";
        if (i % 50 == 0)
            page += "<script>var g" + std::to_string(i / 50) + " = \"value " + std::to_string(i) +
                    "\"; window.n" + std::to_string(i / 50) + " = " + std::to_string(i) +
                    "; // x = 1;\n</script>";
        if (i % 500 == 0) page += "<form action=\"/send\"><input name=\"a\" value=\"1\"></form>";
        page += "</div>\n";
        ++i;
    }
    return page + "</body></html>";
}

const std::string& Page() {
    static const std::string page = MakePage();
    return page;
}

void BM_ParsePage(benchmark::State& state) {
    const std::string& page = Page();
    std::size_t links = 0;
    for (auto _ : state) {
        const PageModel model = ParsePage(page, "https://127.0.0.1/page.html");
        links = model.links.size();
        benchmark::DoNotOptimize(model.text.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * page.size()));
    state.counters["page_bytes"] = static_cast<double>(page.size());
    state.counters["links"] = static_cast<double>(links);
}
BENCHMARK(BM_ParsePage)->Unit(benchmark::kMillisecond);

void BM_TwentyGlobalReads(benchmark::State& state) {
    const PageModel model = ParsePage(Page(), "https://127.0.0.1/page.html");
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) names.push_back((i % 2 == 0 ? "g" : "window.n") + std::to_string(i * 3));
    std::vector<std::string> calls;
    for (auto _ : state)
        for (const std::string& name : names) benchmark::DoNotOptimize(EvaluateOnPage(model, name, calls));
    state.counters["globals"] = static_cast<double>(model.globals.size());
}
BENCHMARK(BM_TwentyGlobalReads)->Unit(benchmark::kMicrosecond);

larkserver_test::ServerFixture& Server() {
    static larkserver_test::ServerFixture server;
    static const bool started = [] {
        if (!server.start()) {
            std::fprintf(stderr, "larkserver: %s\n", server.lastError().c_str());
            return false;
        }
        server.addScript(R"({"path": "/hold/*", "hold": true, "status": 200, "body": "a small answer"})");
        return true;
    }();
    (void)started;
    return server;
}

class Finishes : public UrlLoaderDelegate {
public:
    void DidReceiveResponse(LoadHandle, int, const HeaderList&) override {}
    void DidReceiveData(LoadHandle, const std::string&) override {}
    void DidFinish(LoadHandle) override { Note(); }
    void DidFail(LoadHandle, const WebError&) override {
        ++failed;
        Note();
    }
    void Note() {
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - released).count());
    }
    Clock::time_point released;
    std::vector<double> micros;
    int failed = 0;
};

// Loads wait on the server's hold; all are let go at once; each DidFinish is timed from then.
void BM_AnswerToDidFinish(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    UrlLoaderSettings settings;
    settings.caFile = Server().caFile();
    UrlLoader loader(settings);
    Finishes finishes;
    const auto round = [&] {
        for (int i = 0; i < count; ++i) {
            UrlLoadRequest request;
            request.url = Server().servicesUrl() + "/hold/" + std::to_string(i);
            loader.Start(request, finishes);
        }
        while (Server().held() < count) loader.Pump();
        const std::size_t before = finishes.micros.size();
        finishes.released = Clock::now();
        Server().release();
        while (finishes.micros.size() < before + static_cast<std::size_t>(count)) loader.Pump();
    };
    round();  // untimed: the workers start and the connections are made
    finishes.micros.clear();
    for (auto _ : state) round();
    std::vector<double> micros = finishes.micros;
    std::sort(micros.begin(), micros.end());
    if (!micros.empty()) {
        state.counters["median_us"] = micros[micros.size() / 2];
        state.counters["p99_us"] = micros[std::min(micros.size() - 1, micros.size() * 99 / 100)];
    }
    state.counters["failed"] = finishes.failed;
}
BENCHMARK(BM_AnswerToDidFinish)->Arg(1)->Arg(50)->ArgName("loads")->Iterations(40)->UseRealTime();

// One refresh's pump with 10,000 timers pending: none due (range 0), or
// repeating every 10 s from starts spread over 10 s, so that about 17 fire
// each refresh (1).
void BM_TimerPumpPerRefresh(benchmark::State& state) {
    const bool firing = state.range(0) != 0;
    double now = 0.0;
    MainLoopTimers timers([&now] { return now; });
    int fired = 0;
    for (int i = 0; i < 10000; ++i) {
        if (firing) now = i * 0.001;
        timers.Schedule(firing ? 10.0 : 1.0e9 + i, firing, [&fired] { ++fired; });
    }
    for (auto _ : state) {
        now += 1.0 / 60.0;
        timers.Pump();
    }
    state.counters["pending"] = static_cast<double>(timers.Pending());
    state.counters["fired_per_refresh"] =
        static_cast<double>(fired) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_TimerPumpPerRefresh)->Arg(0)->Arg(1)->ArgName("firing");

}  // namespace
