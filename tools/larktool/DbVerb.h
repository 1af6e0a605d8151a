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

#include <cstddef>
#include <cstdint>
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

// The file bytes (before the mask) of the described database, written
// straight from the description: records in the order their keys first
// appear (a key given again, in any case, keeps its place and first
// spelling and takes the last record). False with a message in `error`, as
// DbFromJson, or for a key of 64 KiB or more.
bool DbBytesFromJson(const Json::Value& json, std::string& out, std::string& error);
// DbToJsonText of the database in `bytes` (before the mask), read without
// loading it; false when they are not one whole database.
bool DbBytesToJsonText(const uint8_t* bytes, std::size_t size, std::string& text);

int RunDb(const std::vector<std::string>& args);
extern const char* const kDbUsage;

}  // namespace larktool
