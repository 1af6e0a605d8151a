#pragma once
// larktool's "data" verb: template tables (".data" files, a bare run of entity
// records) to and from their readable JSON sources. A source lists the
// records in file order with only the fields that differ from a fresh entity:
//
// {"records": [{"tag": "QUEG", "fields": {"Id": 1, "Name": "STR_GIVER_MAYOR"}},
//              {"tag": "QUEG", "fields": {"Id": 2}}]}
//
// "head" (default 4) and "version" may be given as in the entity verb.

#include <string>
#include <vector>

namespace larktool {

int RunData(const std::vector<std::string>& args);
extern const char* const kDataUsage;

}  // namespace larktool
