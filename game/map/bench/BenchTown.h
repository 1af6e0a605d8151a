#pragma once
// The towns of the map's benchmarks: their elements' sprite, and the player's own town ("gamemap1") of
// `count` elements laid row by row over a square of tiles from (first,
// first), written with larktool's town writer; element i is kind(i), a tag
// and a template id (houses stand built).

#include <json/value.h>

#include <cstdlib>
#include <functional>
#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "game/map/GameMap.h"
#include "master_libs/Kesto/System.h"
#include "tools/larktool/TownVerb.h"

namespace benchtown {

// An element's sprite: one 52 x 40 frame standing on its foot, as the
// placeholder art has.
inline const char* const kElementSprite = R"({
  "modules": [{"x": 0, "y": 0, "width": 52, "height": 40}],
  "frameModules": [{"module": 0, "x": -26, "y": -40}],
  "frameRects": [{"x": -26, "y": -40, "width": 52, "height": 40}],
  "frames": [{"count": 1, "first": 0, "rects": 1}],
  "animationFrames": [{"frame": 0, "time": 1}],
  "animations": [{"count": 1, "first": 0}]
})";

struct Kind {
    const char* tag;
    int templateId;
};

inline void WriteTown(const char* name, int count, int first, const std::function<Kind(int)>& kind) {
    int side = 1;
    while (side * side < count) ++side;
    Json::Value town;
    town["town"]["TownName"] = name;
    town["town"]["MapWidth"] = game::CGameMap::kTownSize;
    town["town"]["MapHeight"] = game::CGameMap::kTownSize;
    town["expansions"] = Json::Value(Json::arrayValue);
    Json::Value& elements = town["elements"];
    elements = Json::Value(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        const Kind k = kind(i);
        Json::Value element;
        element["tag"] = k.tag;
        Json::Value& fields = element["fields"];
        fields["ElementId"] = i + 1;
        fields["TileX"] = first + i % side;
        fields["TileY"] = first + i / side;
        fields["TemplateId"] = k.templateId;
        if (std::string(k.tag) == "HOUS") fields["ConstructionStep"] = 1;
        elements.append(element);
    }
    tamsa::RecordDB db(kesto::System::GetUserFolder("gamemap1"));
    std::string error;
    if (!larktool::TownFromJson(town, db, error) || !db.Save()) std::abort();
}

}  // namespace benchtown
