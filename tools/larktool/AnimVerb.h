#pragma once
// larktool anim: animation files from and to JSON.
//
// {
//   "header": 0,                                   u32 header word (optional)
//   "nodes": [{
//     "name": "Bip01", "flags": 0,                 flags byte (optional)
//     "compressed": true,                          sets or clears flag bit 1 (optional)
//     "position": TRACK, "rotation": TRACK, "scale": TRACK
//   }],
//   "materials": [{"name": "Water", "layers": [{"offset": TRACK, "rotation": TRACK, "scale": TRACK}]}]
// }
// TRACK is {"keys": [KEY, ...]} or {"init": VALUE} (or "initRaw"); a missing
// track holds its default value. KEY is {"time": ms (a multiple of 8),
// "step": true (optional), "value": VALUE} or "raw" in place of "value".
// VALUE: position and scale [x, y, z]; rotation [x, y, z, w]; texture offset
// and scale [u, v]; texture rotation a number. RAW gives the stored integers
// of the 16-bit kinds: rotation [x, y, z, w], compressed rotation [s0, s1, s2],
// texture values [u, v] or a number. "raw" wins over "value"; dump prints
// both, so a dumped file builds back byte for byte.

#include <json/value.h>

#include <string>
#include <vector>

namespace kesto {
namespace anim {
struct AnimationFile;
}
}  // namespace kesto

namespace larktool {

// False with a message naming the offending entry.
bool AnimFromJson(const Json::Value& spec, kesto::anim::AnimationFile& out, std::string& error);
Json::Value AnimToJson(const kesto::anim::AnimationFile& file);

// anim build SPEC.json OUT.anim | anim dump FILE.anim
int RunAnim(const std::vector<std::string>& args);

}  // namespace larktool
