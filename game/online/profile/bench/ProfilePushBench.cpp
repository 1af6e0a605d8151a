// One profile push without the network: the profile built from the game over
// the stored one, its difference against it and the merge's text, for a town
// of 1,000 elements of 50 kinds; the text's size as a counter.

#include <benchmark/benchmark.h>
#include <json/value.h>
#include <json/writer.h>

#include <string>

#include "game/online/profile/UserProfileManager.h"

namespace {

void BM_ProfilePushOfATownOf1000Elements(benchmark::State& state) {
    game::sns::ProfileGameValues game;
    game.xp = 12345;
    game.level = 30;
    game.expansions = 6;
    game.energyBar = 40;
    game.coins = 50000;
    game.rubies = 120;
    game.language = "EN";
    game.hasTown = true;
    game.population = 900;
    for (int i = 0; i < 1000; ++i) game.townItems.push_back("item_" + std::to_string(i % 50));
    // The stored profile of the previous push, one kind fewer of each.
    game::sns::ProfileGameValues before = game;
    before.townItems.resize(950);
    const Json::Value stored = game::sns::BuildProfile(Json::Value(Json::objectValue), before, "us", 600);
    Json::StreamWriterBuilder compact;
    compact["indentation"] = "";
    std::size_t bytes = 0;
    for (auto _ : state) {
        const Json::Value difference =
            game::sns::ProfileDifference(game::sns::BuildProfile(stored, game, "US", 600), stored);
        const std::string text = Json::writeString(compact, difference);
        bytes = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["merge_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ProfilePushOfATownOf1000Elements);

}  // namespace
