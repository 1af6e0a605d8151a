#pragma once
// larktool's "entity" verb: files of entity records (template tables, save
// blocks) to and from JSON. Fields go by their schema names; a field left
// out of a description keeps its default.
//
// {"records": [{"tag": "WLEV", "head": 4, "version": 1,
//               "fields": {"Id": 7, "Threshold": 9, "WaveIds": [3, 1, 2]}},
//              {"tag": "OSSG", "head": 4, "version": 1,
//               "fields": {"Entity1": {"tag": "MAPI", "fields": {}}, "MapElements": [...]}}]}
//
// A nested entity is {"tag", "fields"} (or null when absent); a string with
// bytes outside ASCII is {"hex": "..."}.

#include <json/value.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace larktool {

// Writes the records a description gives; false with a message in `error`
// when it is malformed or a record cannot be written.
bool EntitiesFromJson(const Json::Value& json, std::vector<uint8_t>& out, std::string& error);
// Reads records until the end of the bytes; false with a message (and the
// records read so far in `json`) when a record does not read. With
// `omitDefaults`, fields equal to a fresh entity's, head id 4 and the type's
// own version are left out (a build puts them back byte for byte).
bool EntitiesToJson(const std::vector<uint8_t>& bytes, Json::Value& json, std::string& error,
                    bool omitDefaults = false);
bool EntitiesToJson(const uint8_t* bytes, std::size_t size, Json::Value& json, std::string& error,
                    bool omitDefaults = false);

int RunEntity(const std::vector<std::string>& args);
extern const char* const kEntityUsage;

}  // namespace larktool
