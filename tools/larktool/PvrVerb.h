#pragma once
// larktool pvr: uncompressed PVR version 2 textures from PNG images.
//
//   larktool pvr IMAGE.png OUT.pvr [--format F] [--mips] [--cube]
//   larktool pvr build SPEC.json OUT.pvr
//   larktool pvr dump FILE.pvr
//
// F is one of rgba8888 (the default), rgb888, rgb565, rgba4444, rgba5551, l8
// (luminance) or la88. --mips writes a full chain (sides must be powers of
// two); --cube takes the image as a horizontal strip of six square faces in
// the order +x, -x, +y, -y, +z, -z. The SPEC is
//   {"image": "grass.png", "format": "rgb565", "mips": true}
// or, for a cube map, {"faces": ["px.png", "nx.png", ...], "format": ...}
// or {"image": "strip.png", "cube": true}; paths are relative to the description file.
// A texture of one colour needs no image: {"fill": "#rrggbbaa", "width": 4,
// "height": 4} (sides 1 to 1024; "#rrggbb" is opaque).
// Rows are stored from the top of the image.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kesto {
namespace video {
struct PvrImage;
}
}  // namespace kesto

namespace larktool {

// Decodes a PNG (or any image stb_image reads) into RGBA pixels.
bool LoadImageFile(const std::string& path, kesto::video::PvrImage& out, std::string& error);
// Cuts a strip six times as wide as it is high into its six faces.
bool SplitCubeStrip(const kesto::video::PvrImage& strip, std::vector<kesto::video::PvrImage>& faces,
                    std::string& error);
// The file described by `spec`; image paths are taken relative to `folder`.
bool PvrFromJson(const Json::Value& spec, const std::string& folder, std::vector<std::uint8_t>& out,
                 std::string& error);
// The header and level layout of a file, with "problem" set when the texture
// would refuse it.
Json::Value PvrToJson(const std::vector<std::uint8_t>& bytes);

int RunPvr(const std::vector<std::string>& args);
extern const char* const kPvrUsage;

}  // namespace larktool
