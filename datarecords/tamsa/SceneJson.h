#pragma once
// Scene data files (".btamsa") written from their readable JSON description
// and dumped back to it: the writer content and tests make scene files with.
//
// Description: {"header": u32, "types": [{"name", "enumerators": [names]}],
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

namespace kesto {
namespace stream {
class IStream;
}
}  // namespace kesto

namespace tamsa {

// Encodes the description; false with a message in `error` for a description
// that does not make a valid file.
bool BuildTamsa(const Json::Value& spec, std::string& out, std::string& error);
// Loads the file as the data library does and describes it; false with a
// message in `error` when it cannot be read.
bool DumpTamsa(kesto::stream::IStream& stream, Json::Value& out, std::string& error);

}  // namespace tamsa
