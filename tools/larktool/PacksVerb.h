#pragma once
// larktool's "packs" verb: a cache folder of content packs to and from JSON.
//
// packs cache write SPEC.json DIR writes "packs.dat", each pack's state file,
// library and packed download:
// {"packs": [{"name": "castle", "version": 3, "id": 7, "kind": 2, "endDate": "2030-12-31",
//             "packed": 1, "requiredLevel": 0, "withdrawn": 0, "offset": 0,
//             "downloaded": 1, "installed": 1, "receivedBytes": 0,
//             "entries": [{"name": "dlctemplate.data", "file": "tables/dlctemplate.data", "pack": false},
//                         {"name": "note.txt", "text": "inline bytes"}],
//             "files": ["state", "library", "download"], "listed": true}]}
// Only name, version, id, kind and endDate are required; without
// "receivedBytes" the pack has received all its bytes; a file path is
// relative to that JSON file's folder. packs cache dump DIR prints the listed
// packs' states in the same members, with the size, the checksum words and
// the files present.

#include <string>
#include <vector>

namespace larktool {

int RunPacks(const std::vector<std::string>& args);
extern const char* const kPacksUsage;

}  // namespace larktool
