#pragma once
// larktool's "data" verb: template tables (".data" files, a bare run of entity
// records) to and from their readable JSON sources. A source lists the
// records in file order with only the fields that differ from a fresh entity:
//
// {"records": [{"tag": "QUEG", "fields": {"Id": 1, "Name": "STR_GIVER_MAYOR"}},
//              {"tag": "QUEG", "fields": {"Id": 2}}]}
//
// "head" (default 4) and "version" may be given as in the entity verb. A
// patch sets fields over the records that carry the Ids it names:
//
// {"records": {"1": {"String1": "STR_GIVER_TRAVELLER"}}}
//
// An Id no record or two records carry, or a field the entity lacks, is
// refused.

#include <json/value.h>

#include <string>
#include <vector>

namespace larktool {

int RunData(const std::vector<std::string>& args);
// Sets the patch's fields over `json`'s records; false (with `error`, `json`
// untouched) for a patch of another shape, an Id that is not one record's.
bool ApplyTablePatch(Json::Value& json, const Json::Value& patch, std::string& error);
extern const char* const kDataUsage;

}  // namespace larktool
