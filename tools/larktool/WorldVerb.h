#pragma once
// larktool's "world" verb: world record databases ("hexmap",
// "defaulthexmap") to and from a readable description of the world state
// and its island tiles.
//
// {"world": {"Width": 28, "Height": 28, "HomeIslandId": 1},
//  "tiles": [{"Column": 14, "Row": 14, "TemplateId": 256, "Kind": 3, "IslandId": 1}]}
//
// The database holds "world": the world state record, then one tile record
// per island, all with head id 4. Fields go by their schema names as in
// "entity"; a field left out keeps its default.

#include <json/value.h>

#include <string>
#include <vector>

namespace tamsa {
class RecordDB;
}

namespace larktool {

// False with a message in `error` when the description is malformed or a
// record cannot be written.
bool WorldFromJson(const Json::Value& json, tamsa::RecordDB& db, std::string& error);
// False with a message when "world" is missing or its blob does not read.
bool WorldToJson(const tamsa::RecordDB& db, Json::Value& json, std::string& error);

int RunWorld(const std::vector<std::string>& args);
extern const char* const kWorldUsage;

}  // namespace larktool
