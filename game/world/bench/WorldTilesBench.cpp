// The world map's island tiles at scale: worlds of 50, 200 and 1,000 tiles
// (the eight special islands, the own town and friends' islands), each
// updated once a frame as the world grid does. The label styles come from
// the label layout and the special islands' names from their text keys, so
// each update reads both. It reports update_ms, one frame's updates of every
// tile, in milliseconds.
//
//   ./game_world_tiles_bench   (or scripts/bench.sh --benchmark_filter=World)

#include <benchmark/benchmark.h>
#include <json/value.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/types/CFriendCacheDataEntity.h"
#include "game/contracts/FontText.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/world/HexDrawableTile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/LayoutVerb.h"

namespace {

using game::CHexDrawableTile;

const game::HexTileGeometry kGeometry = {194.0f, 160.0f, 291.0f, 320.0f, 80.0f, 38.8f};
constexpr int kFirstSpecial = 2;
constexpr int kLastSpecial = 9;

// Fonts named by slot and language, as the game's font table names them.
class NamedFonts : public game::NoFontText {
public:
    std::string GetFontName(int slot, int language) override {
        return "font" + std::to_string(slot) + "_" + std::to_string(language);
    }
};

// The label layout: text boxes at the name and level elements, boxes before.
std::vector<game::LayoutRecord> LabelRecords() {
    std::string json = "{\"elements\": [";
    for (int i = 0; i <= CHexDrawableTile::kLevelElement; ++i) {
        if (i > 0) json += ",";
        const bool text = i == CHexDrawableTile::kNameElement || i == CHexDrawableTile::kLevelElement;
        json += text ? "{\"name\": \"t" + std::to_string(i) +
                           "\", \"type\": \"text\", \"font\": 1, \"width\": 140}"
                     : "{\"name\": \"b" + std::to_string(i) + "\", \"type\": \"box\"}";
    }
    Json::Value spec;
    std::string error;
    std::vector<game::LayoutRecord> records;
    if (!larktool::ParseJson(json + "]}", spec, error) || !larktool::LayoutFromJson(spec, records, error))
        return {};
    return records;
}

void BM_WorldTileUpdates(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    NamedFonts fonts;
    game::Session session{.fontText = fonts};
    game::GUIMgr layouts;
    layouts.UseSession(session);
    for (int i = 0; i < CHexDrawableTile::kLabelLayout; ++i)
        layouts.AddLayout(std::make_unique<game::GUILayout>());
    auto label = std::make_unique<game::GUILayout>();
    label->SetRecords(LabelRecords());
    layouts.AddLayout(std::move(label));
    std::string table;
    for (int id = kFirstSpecial; id <= kLastSpecial; ++id)
        table += std::string(CHexDrawableTile::GetNameKey(id)) + "#$#Island number " + std::to_string(id) +
                 "\n#$#";
    StringMgr::CreateInstance()->LoadFromText(table);

    std::vector<std::unique_ptr<CHexDrawableTile>> tiles;
    tiles.push_back(CHexDrawableTile::MakeOwnTown(kGeometry, 256, "Larkton", 12, 960.0f));
    for (int id = kFirstSpecial; id <= kLastSpecial && static_cast<int>(tiles.size()) < count; ++id)
        tiles.push_back(
            CHexDrawableTile::MakeSpecialIsland(kGeometry, CHexDrawableTile::kFriendTemplate, id, 960.0f));
    for (int i = 0; static_cast<int>(tiles.size()) < count; ++i) {
        auto entry = std::make_shared<CFriendCacheDataEntity>();
        entry->SetFriendId("sns:" + std::to_string(i));
        entry->SetDisplayName("Friend with a long name " + std::to_string(i));
        entry->SetLevel(1 + i % 60);
        tiles.push_back(CHexDrawableTile::MakeFriendIsland(kGeometry, entry, 960.0f));
    }
    for (std::size_t i = 0; i < tiles.size(); ++i)
        tiles[i]->SetCell(static_cast<int>(i % 40), static_cast<int>(i / 40), 0);
    for (auto& tile : tiles) tile->Update(16);  // names and fonts in place

    double total = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        for (auto& tile : tiles) tile->Update(16);
        total += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(tiles.back()->GetName().size());
    }
    state.counters["update_ms"] = total / static_cast<double>(state.iterations());
    tiles.clear();
    StringMgr::DestroyInstance();
}
BENCHMARK(BM_WorldTileUpdates)->Arg(50)->Arg(200)->Arg(1000)->Unit(benchmark::kMillisecond);

}  // namespace
