#pragma once
// larktool's "db" verb: record databases to and from JSON.
//
// {"records": [{"key": "MusicVolume", "type": "float", "value": 0.5},
//              {"key": "gameplayer", "type": "blob", "hex": "504c5952"},
//              {"key": "worm", "type": "blob", "entities": [<entity records as in "entity">]},
//              {"key": "n", "type": "db", "records": [...]},
//              {"key": "t", "type": "string", "value": "text"},
//              {"key": "i", "type": "int", "value": 3}, {"key": "z", "type": "none"}]}
// A dumped blob that holds whole entity records also lists them under
// "entities"; when building, "hex" wins over "entities".

#include <json/value.h>

#include <string>
#include <vector>

namespace tamsa {
class RecordDB;
}

namespace larktool {

// False with a message in `error` when the description is malformed.
bool DbFromJson(const Json::Value& json, tamsa::RecordDB& db, std::string& error);
Json::Value DbToJson(const tamsa::RecordDB& db);
// WriteJson(DbToJson(db)), made record by record.
std::string DbToJsonText(const tamsa::RecordDB& db);

int RunDb(const std::vector<std::string>& args);
extern const char* const kDbUsage;

}  // namespace larktool
