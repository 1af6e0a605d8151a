// The marketing-action manager with 1,000 actions loaded (every type, each
// with two pointcut entries, conditions and a limit), no listeners of the
// game's and the null welcome screen: the time of one TriggerPointcut that
// arms half of them, and of one Update that runs the armed ones with their
// relays and traces. The clock advances 2 s a run, so no limit blocks.

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <cstdint>
#include <stdexcept>
#include <string>

#include "lib/zephra/source/CrmManager.h"

namespace {

constexpr int kActions = 1000;

std::string Configuration() {
    const char* const kinds[] = {
        R"("type": "popup", "popup_id": "page%")",
        R"("type": "ad_non_game_popups", "tags": ["spring", "%"])",
        R"("type": "ad_3rd_party", "tags": ["net", "%"])",
        R"("type": "give_object", "item": "gem", "quantity": 3)",
        R"("type": "launch_url", "url": "https://127.0.0.1/sale/%")",
        R"("type": "launch_store")",
        R"("type": "log_event")",
    };
    std::string text = R"({"tags": ["spring", "vip"], "pointcut_actions": [)";
    for (int i = 0; i < kActions; ++i) {
        std::string kind = kinds[i % 7];
        const std::size_t mark = kind.find('%');
        if (mark != std::string::npos) kind.replace(mark, 1, std::to_string(i));
        // Even actions react to "level_up" at level 6, odd ones need level 10.
        const char* level = i % 2 == 0 ? "5" : "9";
        text += std::string(i == 0 ? "" : ",") + R"({"id": "action)" + std::to_string(i) + R"(", )" + kind +
                R"(, "frequency": 1.0, "limit": [{"max": 5, "interval": 1}], "pointcuts": [{"name": "launch"},
                   {"name": "level_up", "conditions": ["level > )" +
                level + R"(", "vip == true"]}]})";
    }
    return text + "]}";
}

struct Loaded {
    std::int64_t now = 1700000000;
    zephra::CrmManager manager;
    const Json::Value parameters;

    Loaded() : manager(Settings()), parameters(Parameters()) {
        if (manager.Initialize(Configuration()) != 0 || manager.GetActionCount() != kActions)
            throw std::runtime_error("the configuration did not load");
    }
    zephra::CrmManager::Settings Settings() {
        zephra::CrmManager::Settings settings;
        settings.isAllowedServerLink = [](const std::string& link) { return link.rfind("https://", 0) == 0; };
        settings.environment.now = [this] { return now; };
        settings.environment.draw = [] { return 0; };
        return settings;
    }
    static Json::Value Parameters() {
        Json::Value parameters(Json::objectValue);
        parameters["level"] = 6;
        parameters["vip"] = true;
        return parameters;
    }
};

void BM_TriggerPointcut(benchmark::State& state) {
    Loaded loaded;
    for (auto _ : state) {
        loaded.now += 2;
        benchmark::DoNotOptimize(loaded.manager.TriggerPointcut("level_up", loaded.parameters));
    }
}
BENCHMARK(BM_TriggerPointcut)->Unit(benchmark::kMicrosecond);

void BM_Update(benchmark::State& state) {
    Loaded loaded;
    for (auto _ : state) {
        state.PauseTiming();
        loaded.now += 2;
        loaded.manager.TriggerPointcut("level_up", loaded.parameters);
        state.ResumeTiming();
        loaded.manager.Update();
    }
}
BENCHMARK(BM_Update)->Unit(benchmark::kMicrosecond);

}  // namespace
