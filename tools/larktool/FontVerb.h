#pragma once
// larktool font: bitmap fonts rasterised from a TrueType or OpenType face.
//
//   larktool font build SPEC.json OUTDIR
//   larktool font dump FILE.cod
//
// One description holds a family: the face, the characters and the fonts cut
// from it at their sizes.
// {
//   "face": "dejavu/DejaVuSans-Bold.ttf",   absolute, relative to the
//                                           description, or under the
//                                           system's truetype font folder;
//                                           or a list of faces, each glyph
//                                           from the first that has it
//   "ranges": [[33, 126], [192, 255]],      code points, both ends included
//   "chars": "€«»",                         more characters (UTF-8)
//   "texts": ["../texts/texts_fr.json"],    every character of these text
//                                           tables' texts
//   "fonts": [{"name": "font_small", "size": 20},
//             {"name": "font_small_outline", "size": 20, "outline": 2}]
// }
// Each font is written as OUTDIR/<name>.bsprite (the glyph sprite),
// <name>.cod (the glyph table) and <name>.tga (its texture, luminance and
// alpha). Characters the face lacks are left out; '?' is always in (it stands
// for missing glyphs); a space is never a glyph. A font holds at most 4096
// glyphs, and code points above U+FFFF cannot be listed.
//
// The glyph sprite: module 0 is blank, as wide as a space and as high as a
// line; module i + 1 is the cell of glyph i, as wide as its advance and as
// high as a line, with the glyph on the face's baseline; frame i / 255 places
// glyph i's cell as its frame module i % 255 (a frame counts its modules in 8
// bits) at (-outline, -outline), which the game reads as the character and
// line spacing. An outline font's glyphs are grown by
// "outline" pixels in every direction; its cells are "outline" pixels wider
// and higher, so its advances and lines match the plain font of that size.
//
// The glyph table (".cod", little-endian): u16 count, then count u16 code
// points in glyph order, ascending. Dump prints the code points and, when the
// sprite of the same name lies beside it, the metrics the game reads.

#include <json/value.h>

#include <cstdint>
#include <string>
#include <vector>

#include "master_libs/Kesto/Pellis/SpriteFile.h"

namespace larktool {

struct BuiltFont {
    std::string name;
    kesto::Pellis::SpriteFile sprite;
    std::vector<std::uint16_t> codes;
    std::vector<std::uint8_t> texture;  // the PVR texture file
};

// Every font of a family description; relative paths are taken from `folder`.
// False with a message naming the member at fault, a face that does not open,
// or a font that would hold more than 4096 glyphs.
bool BuildFonts(const Json::Value& spec, const std::string& folder, std::vector<BuiltFont>& out,
                std::string& error);

// The bytes of a glyph table, and the code points of one; false when the
// bytes are shorter than their count says.
std::vector<std::uint8_t> WriteGlyphTable(const std::vector<std::uint16_t>& codes);
bool ReadGlyphTable(const std::vector<std::uint8_t>& bytes, std::vector<std::uint16_t>& codes);

int RunFont(const std::vector<std::string>& args);
extern const char* const kFontUsage;

}  // namespace larktool
