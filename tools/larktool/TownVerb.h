#pragma once
// larktool's "town" verb: town record databases to and from a readable
// description of the town record, its elements and its land expansions.
//
// {"town": {"TownName": "Brook", "MapWidth": 40, "MapHeight": 40},
//  "elements": [{"tag": "HOUS", "fields": {"ElementId": 1, "TemplateId": 2001, "TileX": 4}}],
//  "expansions": [{"StartX": 0, "StartY": 0, "SizeX": 20, "SizeY": 20}]}
//
// The database holds "gamemap" (the town record with head id 4, then each
// element with head id 1) and "groundmap" (each expansion with head id 4;
// an empty blob without expansions). Fields go by their schema names as in
// "entity"; a field left out keeps its default.
//
// The cloud form ("townData" of the online session) is the Base64 text of one
// "OSSG" record: the town record, its name and level, the elements and the
// expansions. Its dump is the description above with "name" and "level".

#include <json/value.h>

#include <string>
#include <vector>

namespace tamsa {
class RecordDB;
}

namespace larktool {

// False with a message in `error` when the description is malformed or a
// record cannot be written.
bool TownFromJson(const Json::Value& json, tamsa::RecordDB& db, std::string& error);
// False with a message when "gamemap" is missing or a blob does not read.
bool TownToJson(const tamsa::RecordDB& db, Json::Value& json, std::string& error);
// The cloud form's description; false with a message when `text` is not
// Base64 of one "OSSG" record.
bool CloudTownToJson(const std::string& text, Json::Value& json, std::string& error);

int RunTown(const std::vector<std::string>& args);
extern const char* const kTownUsage;

}  // namespace larktool
