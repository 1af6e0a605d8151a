#pragma once
// larktool's "packs" verb: the content-pack list "packs.dat" to and from JSON.
//
// {"packs": [{"name": "extra_sound", "version": 3, "id": 7, "kind": 2,
//             "endDate": "2030-12-31", "installed": true, "enabled": true}]}

#include <string>
#include <vector>

namespace larktool {

int RunPacks(const std::vector<std::string>& args);
extern const char* const kPacksUsage;

}  // namespace larktool
