#pragma once
// larktool sprite: sprite files (".bsprite") from and to JSON.
//
//   larktool sprite build SPEC.json OUT.bsprite
//   larktool sprite draw ART.json OUT.bsprite   (placeholder art: SpriteArt.h)
//   larktool sprite page NAME FOLDER SPRITE.bsprite...
//   larktool sprite dump FILE.bsprite
//
// {
//   "header": 0, "flags": 0,                    u16 and u32 words (optional); flag
//                                               bit 15 follows "frameRects"
//   "modules": [{"x": 40, "y": 8, "width": 20, "height": 10, "type": 0},
//               {"marker": true, "x": 7, "y": 9}],     a marker is type 253
//   "frameModules": [{"module": 0, "x": -10, "y": -20, "flags": 0}],
//   "frameRects": [{"x": 0, "y": 0, "width": 8, "height": 8}],   (optional)
//   "frames": [{"count": 1, "first": 0, "rects": 1}],
//   "animationFrames": [{"frame": 0, "time": 4, "x": 0, "y": 0, "flags": 0}],
//   "animations": [{"count": 1, "first": 0}],
//   "texture": "hud.png",                        (optional)
//   "page": "town"                               (optional: the texture page)
// }
// Every table may be left out (empty). A frame's "first" frame module and an
// animation's "first" animation frame default to the entry right after the
// previous frame's or animation's; "rects" (default 0) counts the frame's
// rectangles, which follow those of the frames before it. Flags are the
// numbers of the flag bits: 1 FLIP_X, 2 FLIP_Y, 4 ROT_90, 8 PIVOT_CENTER,
// 16 FRAME_REF (the entry's "module" is then a frame). "module" is read by
// the engine as a signed 16-bit number; 32768 to 65535 are stored as given.
// Dump prints every field, so a dumped file builds back byte for byte (the
// unused bytes of the format are written as zeros).
//
// With "texture", build also writes the sprite's texture where the engine
// looks for it: OUT's name up to its extension, with ".tga", holding an
// uncompressed PVR version 2 texture. "texture" is an image path or a
// description as "larktool pvr build" reads it ({"image": "hud.png",
// "format": "rgba4444"}); paths are taken relative to the description file. Dump prints
// the tables only ("larktool pvr dump" prints the texture).
//
// Page moves sprites onto one shared texture, so they draw together: each
// sprite's texture goes whole onto the page with a border of one texel that
// repeats its opposite edge (what its own texture's repeat wrapping sampled),
// the modules' coordinates are moved to match and each sprite names the page.
// The textures must share one uncompressed pixel format, without mipmaps, with
// sides of powers of two; the texels are copied as stored.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

namespace kesto {
namespace Pellis {
struct SpriteFile;
}
}  // namespace kesto

namespace larktool {

// False with a message naming the offending entry.
bool SpriteFromJson(const Json::Value& spec, kesto::Pellis::SpriteFile& out, std::string& error);
Json::Value SpriteToJson(const kesto::Pellis::SpriteFile& file);
// The texture file of the description's "texture" member; false (with a message
// unless the description has no texture) when there is none or it cannot be made.
bool SpriteTextureFromJson(const Json::Value& spec, const std::string& folder, std::vector<std::uint8_t>& out,
                           std::string& error);

// The sprites (each with its texture beside it) rewritten into `folder` onto
// the page `folder`/`page`.tga; false with a message.
bool PackSpritePage(const std::vector<std::string>& sprites, const std::string& page,
                    const std::string& folder, std::string& error);

int RunSprite(const std::vector<std::string>& args);
extern const char* const kSpriteUsage;

}  // namespace larktool
