#pragma once
// larktool tamsa: scene data files (".btamsa") from and to JSON.
//
// Spec: {"header": u32, "types": [{"name", "enumerators": [names]}],
//        "templates": [{"id", "name", "flag"}], "folders": [folder, ...]}
// folder: {"id", "name", "children": [{"folder": folder} | {"entity": entity} |
//          {"group": {"id", "name", "members": [ids]}} | {"clip": clip} |
//          {"particles": particle template (ParticleJson.h)} | {"tag": "x"}]}
// entity: {"template": id, "id", "name", "position": [x,y,z], "rotation": [x,y,z,w],
//          "scale": [x,y,z], "clip": {"id", "start", "end"}, "parent": {"id", "flags"},
//          "params": [{"id", "name", "kind", "values": [{"name", "value"}]}]}
// kinds (name or number): double 2, int_name 4 ([n, "name"]), int 8, text 16,
//   entity 32 (null, {"tag": "x"} or an entity), names 64 (["a", "b"]),
//   floats 128 (up to 4 numbers), ints 256 ([a, b]), names_b 512 (["a", "b"]).
// clip: {"id", "name", "frame_rate", "frame_count", "position_keys": [[frame, x, y, z]],
//        "rotation_keys": [[frame, x, y, z, w]], "third_keys": [[frame, x, y, z]],
//        "tracks": [{"name", "keys": [{"frame", "kind", "values": [value]}]}]}
// The last folder is the one a file always has beyond its folder count.
// Dump prints a file in the same form, as the data library reads it.

#include <json/value.h>

#include <string>
#include <vector>

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace larktool {

bool BuildTamsa(const Json::Value& spec, std::string& out, std::string& error);
bool DumpTamsa(kesto::stream::IStream& stream, Json::Value& out, std::string& error);
int RunTamsa(const std::vector<std::string>& args);
extern const char* const kTamsaUsage;

}  // namespace larktool
