// The social-network manager over the social library's queue: its frame step
// with nothing queued, the same step handing on 50 finished requests (each a
// request the library refused at once, on a network it does not support),
// and the placeholder fill of a share's four texts holding 10 placeholders.
// The log lines the manager writes are formatted and handed to a sink that
// drops them: the figures leave the terminal out.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "game/online/social/SNSManager.h"
#include "lib/ovsociallib/src/ClientSNSInterface.h"
#include "webtools/Log.h"

namespace {

using game::sns::SNSManager;
using game::sns::TSNSData;

std::unique_ptr<sociallib::ClientSNSInterface> TestLibrary() {
    ovwebtools::SetLogSink([](int, const std::string&) {});
    sociallib::ClientSNSInterface::Settings settings;
    settings.readFile = [](const char*) { return std::string(R"({"snsConfig":{"iPhone":{"Test":{}}}})"); };
    return std::make_unique<sociallib::ClientSNSInterface>(settings);
}

void UpdateIdle(benchmark::State& state) {
    const auto library = TestLibrary();
    SNSManager manager(*library);
    for (auto _ : state) manager.Update();
}
BENCHMARK(UpdateIdle);

void UpdateFiftyFinished(benchmark::State& state) {
    const auto library = TestLibrary();
    SNSManager manager(*library);
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 50; ++i) library->getUid(sociallib::CLIENT_SNS_VK);
        state.ResumeTiming();
        for (int i = 0; i < 50; ++i) manager.Update();
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(UpdateFiftyFinished);

void FillFourTextsTenPlaceholders(benchmark::State& state) {
    const auto library = TestLibrary();
    SNSManager manager(*library);
    const char* placeholders[] = {"%player%", "%friends%", "%others%", "%uid%"};
    const char* values[] = {"Ann of the Hollow", "4 friends", "9 others", "100042"};
    const auto cache = manager.GetDataCache(sociallib::CLIENT_SNS_VK);
    for (int kind = 0; kind < 4; ++kind) {
        manager.SetPlaceholder(placeholders[kind], kind);
        cache->SetString(kind, values[kind]);
    }
    SNSManager::ShareInfo share;
    share.network = sociallib::CLIENT_SNS_VK;
    share.message = "%player% built a mill; %player% has %friends% and %others% to invite.";
    share.name = "%player%'s town";
    share.description = "%uid% reached level 12 with %friends% and %others%";
    share.link = "https://larkhollow.example.org/visit?u=%uid%&n=%player%";
    for (auto _ : state) {
        SNSManager::ShareInfo filled = share;
        manager.PostShare(filled);
        benchmark::DoNotOptimize(filled.message.data());
    }
}
BENCHMARK(FillFourTextsTenPlaceholders);

}  // namespace

BENCHMARK_MAIN();
