/*
 * Builds bitmap fonts from a JSON spec and dumps the code points of a built one. BuildFonts
 * collects the wanted characters, picks for each the first face that has it, and has BuildOne draw
 * that one glyph list for each font's size and outline. The result is a texture, a sprite and a
 * table of codes tied together by position: module 0 is the space, and code i belongs to frame
 * module i and module i + 1. RunFont writes the three side by side, and its dump uses the sprite
 * beside a table for the metrics. The FreeType faces are shared between fonts and keep the last
 * size set.
 */
#include "tools/larktool/FontVerb.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <set>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/Atlas.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/VerbUtil.h"

namespace larktool {

using kesto::Pellis::SpriteFile;

namespace {

// A glyph sprite frame lists its modules with an 8-bit count: the glyphs fill
// frames of 255 in turn, as the game's fonts read them. The cap keeps a font's
// texture within reason.
constexpr std::size_t kGlyphsPerFrame = 255;
// Also keeps the module and frame module indices, stored in 16 bits, far from overflow.
constexpr std::size_t kMaxGlyphs = 4096;
constexpr int kMaxSize = 256;
constexpr int kMaxOutline = 16;
const char* const kSystemFontFolder = "/usr/share/fonts/truetype";

int Usage() {
    std::fprintf(stderr, "usage: larktool font\n%s\n", kFontUsage);
    return 2;
}

// Code points of UTF-8 text; malformed bytes are passed over.
void DecodeUtf8(const std::string& text, std::set<std::uint32_t>& out) {
    std::size_t i = 0;
    while (i < text.size()) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte's top bits tell how many bytes follow: 110 one, 1110 two, 11110 three. A
        // stray continuation byte gets -1.
        int extra = lead < 0x80         ? 0
                    : (lead >> 5) == 6  ? 1
                    : (lead >> 4) == 14 ? 2
                    : (lead >> 3) == 30 ? 3
                                        : -1;
        // A sequence cut off by the end of the text is skipped one byte at a time, so the loop
        // never reads past the end.
        if (extra < 0 || i + static_cast<std::size_t>(extra) >= text.size()) {
            ++i;
            continue;
        }
        // The mask drops the length bits: 0x1F for one following byte, 0x0F for two, 0x07 for
        // three. Each following byte then adds six bits. For c3 a9: 0xC3 & 0x1F is 3, and (3 << 6)
        // | 0x29 is 0xE9.
        std::uint32_t cp = extra == 0 ? lead : lead & (0x3Fu >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            const unsigned char c = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // After a bad sequence only the lead byte is passed, so a valid character starting inside
        // it is still found.
        i += ok ? static_cast<std::size_t>(extra) + 1 : 1;
        if (ok) out.insert(cp);
    }
}

// Characters the game never looks up as glyphs: controls, and what its
// decoder turns into a space (tab, no-break and ideographic spaces).
bool IsGlyph(std::uint32_t cp) {
    // The upper bound matters for storage too: codes are kept in 16 bits, and BuildFonts casts to
    // that only after this test.
    return cp > 32 && !(cp >= 0x7F && cp <= 0x9F) && cp != 0xA0 && cp != 0x3000 && cp <= 0xFFFF;
}

// An absolute path is used as it stands. A relative one is tried beside the spec first, then taken
// from the system font folder without a check, so a missing file shows up only when it is opened.
// The error_code overload keeps `exists` from throwing.
std::string ResolvePath(const std::string& path, const std::string& folder) {
    if (path.empty() || path[0] == '/') return path;
    const std::filesystem::path local = std::filesystem::path(folder) / path;
    std::error_code failed;
    if (std::filesystem::exists(local, failed)) return local.string();
    return std::string(kSystemFontFolder) + "/" + path;
}

// Owns the library and the faces opened from it, so BuildFonts can return early at any point. The
// faces go first because FT_Done_FreeType destroys the faces still open, and releasing one after
// that would touch freed memory.
struct FreeType {
    FT_Library library = nullptr;
    std::vector<FT_Face> faces;
    ~FreeType() {
        for (FT_Face face : faces) FT_Done_Face(face);
        if (library != nullptr) FT_Done_FreeType(library);
    }
};

// A glyph: its code point and the face that draws it.
struct GlyphSource {
    std::uint16_t code = 0;
    // Borrowed from FreeType::faces, which has to outlive the glyph list.
    FT_Face face = nullptr;
};

// Gathers the union of ranges, literal characters and the texts of text tables. The set removes
// duplicates and keeps the codes in ascending order, which carries through to the glyph table.
// Control characters and spaces may get in here; IsGlyph drops them later.
bool ReadCodePoints(const Json::Value& spec, const std::string& folder, std::set<std::uint32_t>& codes,
                    std::string& error) {
    const Json::Value& ranges = spec["ranges"];
    if (!ranges.isNull() && !ranges.isArray()) return Fail(error, "ranges", "expected an array");
    for (Json::ArrayIndex i = 0; i < ranges.size(); ++i) {
        const Json::Value& r = ranges[i];
        const std::string path = "ranges[" + std::to_string(i) + "]";
        if (!r.isArray() || r.size() != 2 || !IntIn(r[0], 0, 0xFFFF) || !IntIn(r[1], 0, 0xFFFF) ||
            r[0].asInt() > r[1].asInt()) {
            return Fail(error, path, "expected [first, last] code points up to 65535");
        }
        // The counter is an int, so a range ending at 65535 still terminates.
        for (int cp = r[0].asInt(); cp <= r[1].asInt(); ++cp) codes.insert(static_cast<std::uint32_t>(cp));
    }
    if (!spec["chars"].isNull()) {
        if (!spec["chars"].isString()) return Fail(error, "chars", "expected a text");
        DecodeUtf8(spec["chars"].asString(), codes);
    }
    const Json::Value& texts = spec["texts"];
    if (!texts.isNull() && !texts.isArray()) return Fail(error, "texts", "expected an array");
    for (Json::ArrayIndex i = 0; i < texts.size(); ++i) {
        const std::string path = "texts[" + std::to_string(i) + "]";
        if (!texts[i].isString()) return Fail(error, path, "expected a file name");
        Json::Value table;
        std::string why;
        if (!ReadJsonFile(ResolvePath(texts[i].asString(), folder), table, why))
            return Fail(error, path, why);
        const Json::Value& entries = table["texts"];
        if (!entries.isArray()) return Fail(error, path, "not a text table: no \"texts\" array");
        for (const Json::Value& e : entries) {
            // Entries without a string "text" are passed over; only a table without the array is
            // an error.
            if (e.isObject() && e["text"].isString()) DecodeUtf8(e["text"].asString(), codes);
        }
    }
    // The question mark is wanted whatever the spec lists, though it still needs a face that has
    // it.
    codes.insert('?');
    return true;
}

// Grows coverage by `radius` pixels: each pixel takes the largest value
// within a disc around it.
std::vector<std::uint8_t> Dilate(const std::vector<std::uint8_t>& in, int w, int h, int radius) {
    // Results go to a second buffer, since growing in place would let pixels already widened
    // spread again. The test dx*dx + dy*dy <= radius*radius shapes the disc: radius 1 covers a
    // plus of 5 pixels, radius 2 covers 13. Neighbours outside the picture are skipped, so growth
    // stops at the cell's edge.
    std::vector<std::uint8_t> out(in.size(), 0);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            std::uint8_t best = 0;
            for (int dy = -radius; dy <= radius; ++dy) {
                const int yy = y + dy;
                if (yy < 0 || yy >= h) continue;
                for (int dx = -radius; dx <= radius; ++dx) {
                    const int xx = x + dx;
                    if (xx < 0 || xx >= w || dx * dx + dy * dy > radius * radius) continue;
                    best = std::max(best, in[static_cast<std::size_t>(yy * w + xx)]);
                }
            }
            out[static_cast<std::size_t>(y * w + x)] = best;
        }
    }
    return out;
}

// Color is white throughout and only alpha carries the shape. `coverage` holds one byte per pixel,
// w * h in all.
AtlasPicture WhitePicture(const std::vector<std::uint8_t>& coverage, int w, int h) {
    AtlasPicture p;
    p.width = static_cast<std::uint32_t>(w);
    p.height = static_cast<std::uint32_t>(h);
    p.rgba.resize(coverage.size() * 4);
    for (std::size_t i = 0; i < coverage.size(); ++i) {
        p.rgba[i * 4] = p.rgba[i * 4 + 1] = p.rgba[i * 4 + 2] = 255;
        p.rgba[i * 4 + 3] = coverage[i];
    }
    return p;
}

// Draws all glyphs at one size, packs them into one texture and describes them in the sprite.
// `out` should be a new BuiltFont: the codes are cleared here, but modules and frames are appended
// to whatever the sprite holds.
bool BuildOne(const std::vector<FT_Face>& faces, const std::vector<GlyphSource>& glyphs,
              const std::string& name, int size, int outline, BuiltFont& out, std::string& error) {
    // Lines are as high as the tallest face's; the space is the first face's that has one.
    int ascent = 0;
    int descent = 0;
    int spaceWidth = 0;
    for (FT_Face face : faces) {
        // The size is a state of the face, and the faces are shared between fonts, so it is set
        // for each face before any glyph is loaded below.
        if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(size)) != 0) {
            return Fail(error, name, "a face has no size " + std::to_string(size));
        }
        // FreeType gives these metrics in 64ths of a pixel. Adding 63 before the shift rounds up
        // so that no part of a line is lost: 1100 gives 1163 >> 6 = 18 for 17.2 pixels. The
        // descender is negative below the baseline, hence the sign change. Advances add 32 instead
        // and round to the nearest pixel: 600 gives 9.
        ascent = std::max(ascent, static_cast<int>((face->size->metrics.ascender + 63) >> 6));
        descent = std::max(descent, static_cast<int>((-face->size->metrics.descender + 63) >> 6));
        if (spaceWidth == 0 && FT_Get_Char_Index(face, ' ') != 0 &&
            FT_Load_Char(face, ' ', FT_LOAD_DEFAULT) == 0) {
            spaceWidth = std::max(1, static_cast<int>((face->glyph->advance.x + 32) >> 6));
        }
    }
    // No face has a usable space, so a third of the size stands in: 8 pixels at size 24.
    if (spaceWidth == 0) spaceWidth = std::max(1, size / 3);
    const int lineHeight = std::max(1, ascent + descent);

    std::vector<AtlasPicture> pictures;
    const int cellHeight = lineHeight + outline;
    // The blank space cell must be the first picture: glyph modules are counted from 1 after it,
    // and the dump reads space width and line height from module 0.
    pictures.push_back(WhitePicture(
        std::vector<std::uint8_t>(static_cast<std::size_t>((spaceWidth + outline) * cellHeight), 0),
        spaceWidth + outline, cellHeight));
    for (const GlyphSource& glyph : glyphs) {
        if (FT_Load_Char(glyph.face, glyph.code, FT_LOAD_RENDER) != 0) {
            return Fail(error, name, "the face cannot draw U+" + std::to_string(glyph.code));
        }
        const FT_GlyphSlot slot = glyph.face->glyph;
        const int advance = std::max(1, static_cast<int>((slot->advance.x + 32) >> 6));
        const int w = advance + outline;
        // With an outline the glyph sits `outline` pixels in from the cell's
        // top-left corner, room for the outline on that side.
        const int penX = outline + slot->bitmap_left;
        // bitmap_top is the distance from the baseline up to the bitmap's first row. With outline
        // 2, ascent 18 and bitmap_top 14, that row lands on row 6 of the cell. The position can
        // fall outside the cell, for example with a negative left bearing; the loops below clip
        // such pixels.
        const int penY = outline + ascent - slot->bitmap_top;
        std::vector<std::uint8_t> coverage(static_cast<std::size_t>(w * cellHeight), 0);
        const FT_Bitmap& bitmap = slot->bitmap;
        for (unsigned row = 0; row < bitmap.rows; ++row) {
            const int y = penY + static_cast<int>(row);
            if (y < 0 || y >= cellHeight) continue;
            for (unsigned col = 0; col < bitmap.width; ++col) {
                const int x = penX + static_cast<int>(col);
                if (x < 0 || x >= w) continue;
                // Rows are `pitch` bytes apart, which may differ from the width because of
                // padding.
                const unsigned char* line = bitmap.buffer + static_cast<std::ptrdiff_t>(row) * bitmap.pitch;
                // A face with embedded bitmaps can yield one bit per pixel, highest bit first:
                // column 10 is bit 5 of byte 1. Those bits become 0 or 255; otherwise each byte is
                // already the coverage.
                const std::uint8_t value = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                               ? ((line[col >> 3] >> (7 - (col & 7))) & 1 ? 255 : 0)
                                               : line[col];
                coverage[static_cast<std::size_t>(y * w + x)] = value;
            }
        }
        // Runs after the glyph is placed in its cell, so the outline can grow into the margin left
        // for it.
        if (outline > 0) coverage = Dilate(coverage, w, cellHeight, outline);
        pictures.push_back(WhitePicture(coverage, w, cellHeight));
    }

    kesto::video::PvrImage atlas;
    if (!PackAtlas(pictures, atlas, error)) return Fail(error, name, error);
    const kesto::video::PvrFormat* format = kesto::video::FindPvrFormatByName("la88");
    if (format == nullptr || !kesto::video::BuildPvr({atlas}, *format, false, false, out.texture, &error)) {
        return Fail(error, name, error);
    }

    out.name = name;
    out.codes.clear();
    for (const GlyphSource& glyph : glyphs) out.codes.push_back(glyph.code);
    const std::vector<std::uint16_t>& codes = out.codes;
    SpriteFile& sprite = out.sprite;
    // Follows the packing, since x and y are the places in the atlas. Modules keep the order of
    // `pictures`, the space first.
    for (const AtlasPicture& p : pictures) {
        SpriteFile::Module m;
        m.x = static_cast<std::uint16_t>(p.x);
        m.y = static_cast<std::uint16_t>(p.y);
        m.width = static_cast<std::uint16_t>(p.width);
        m.height = static_cast<std::uint16_t>(p.height);
        sprite.modules.push_back(m);
    }
    for (std::size_t i = 0; i < codes.size(); ++i) {
        SpriteFile::FModule fm;
        // Skips module 0, the space, which has no frame module of its own.
        fm.module = static_cast<std::uint16_t>(i + 1);
        // Moves the cell back by the margin, so the glyph itself lands where it would without an
        // outline. The dump shows the same value as charSpacing: an advance of 9 with outline 2
        // has a cell 11 wide, and 11 - 2 is 9 again.
        fm.x = static_cast<std::int16_t>(-outline);
        fm.y = static_cast<std::int16_t>(-outline);
        sprite.frameModules.push_back(fm);
    }
    for (std::size_t first = 0; first < codes.size(); first += kGlyphsPerFrame) {
        SpriteFile::Frame frame;
        // The last frame takes the remainder: 600 glyphs give frames of 255, 255 and 90, starting
        // at 0, 255 and 510. Without the minimum the last frame would claim frame modules that do
        // not exist.
        frame.moduleCount = static_cast<std::uint8_t>(std::min(kGlyphsPerFrame, codes.size() - first));
        frame.firstModule = static_cast<std::uint16_t>(first);
        sprite.frames.push_back(frame);
    }
    return true;
}

bool WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    return WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

}  // namespace

// The table is a 16-bit count followed by that many 16-bit codes. The list must not exceed 65535
// entries or the count would wrap; BuildFonts stays below that through kMaxGlyphs.
std::vector<std::uint8_t> WriteGlyphTable(const std::vector<std::uint16_t>& codes) {
    std::vector<std::uint8_t> out;
    kesto::stream::ByteWriter writer(out);
    writer.U16(static_cast<std::uint16_t>(codes.size()));
    for (std::uint16_t c : codes) writer.U16(c);
    return out;
}

bool ReadGlyphTable(const std::vector<std::uint8_t>& bytes, std::vector<std::uint16_t>& codes) {
    codes.clear();
    kesto::stream::ByteReader reader(bytes.data(), bytes.size());
    const std::uint16_t count = reader.U16();
    // The count is taken on trust only up to its 16 bits, at most 65535 entries, and the reader is
    // asked once at the end whether it ran short. On failure the list is emptied so that no
    // partial table gets out. Bytes after the last code are ignored.
    codes.resize(count);
    for (std::uint16_t& c : codes) reader.U16(c);
    if (reader.Failed()) codes.clear();
    return !reader.Failed();
}

// Checks the spec and builds its fonts in order. `out` is emptied at the start, but on failure it
// may already hold the fonts built before the bad one, so it counts only when the result is true.
bool BuildFonts(const Json::Value& spec, const std::string& folder, std::vector<BuiltFont>& out,
                std::string& error) {
    out.clear();
    if (!CheckMembers(spec, "", {"face", "ranges", "chars", "texts", "fonts"}, error)) return false;
    // One face, or a list: each glyph comes from the first face that has it.
    std::vector<std::string> facePaths;
    const Json::Value& faceSpec = spec["face"];
    if (faceSpec.isString()) facePaths.push_back(ResolvePath(faceSpec.asString(), folder));
    for (Json::ArrayIndex i = 0; faceSpec.isArray() && i < faceSpec.size(); ++i) {
        if (!faceSpec[i].isString()) return Fail(error, "face", "expected font file names");
        facePaths.push_back(ResolvePath(faceSpec[i].asString(), folder));
    }
    if (facePaths.empty()) return Fail(error, "face", "expected a font file name or a list of them");

    std::set<std::uint32_t> wanted;
    if (!ReadCodePoints(spec, folder, wanted, error)) return false;

    FreeType ft;
    if (FT_Init_FreeType(&ft.library) != 0) return Fail(error, "face", "FreeType does not start");
    for (const std::string& path : facePaths) {
        FT_Face face = nullptr;
        if (FT_New_Face(ft.library, path.c_str(), 0, &face) != 0)
            return Fail(error, "face", "cannot open " + path);
        ft.faces.push_back(face);
    }
    std::vector<GlyphSource> glyphs;
    for (std::uint32_t cp : wanted) {
        if (!IsGlyph(cp)) continue;
        // The order of the faces is their priority. FT_Get_Char_Index gives 0 for a character a
        // face lacks; one that no face has is left out without an error, unless that leaves no
        // glyphs at all.
        for (FT_Face face : ft.faces) {
            if (FT_Get_Char_Index(face, cp) != 0) {
                glyphs.push_back({static_cast<std::uint16_t>(cp), face});
                break;
            }
        }
    }
    if (glyphs.empty()) return Fail(error, "face", "the faces have none of the characters");
    if (glyphs.size() > kMaxGlyphs) {
        return Fail(
            error, "",
            std::to_string(glyphs.size()) + " glyphs; a font holds at most " + std::to_string(kMaxGlyphs));
    }

    const Json::Value& fonts = spec["fonts"];
    if (!fonts.isArray() || fonts.empty()) return Fail(error, "fonts", "expected a list of fonts");
    for (Json::ArrayIndex i = 0; i < fonts.size(); ++i) {
        const std::string path = "fonts[" + std::to_string(i) + "]";
        const Json::Value& f = fonts[i];
        if (!CheckMembers(f, path, {"name", "size", "outline"}, error)) return false;
        const std::string name = f["name"].isString() ? f["name"].asString() : std::string();
        // RunFont appends the name to the output folder and adds the extensions, so separators and
        // dots are refused: each font stays directly in that folder.
        if (name.empty() || name.find_first_of("/\\.") != std::string::npos) {
            return Fail(error, Member(path, "name"), "expected a plain file name without extension");
        }
        int size = 0;
        int outline = 0;
        if (!ReadInt(f, "size", 4, kMaxSize, size, path, error, true) ||
            !ReadInt(f, "outline", 0, kMaxOutline, outline, path, error)) {
            return false;
        }
        BuiltFont font;
        if (!BuildOne(ft.faces, glyphs, name, size, outline, font, error)) return false;
        out.push_back(std::move(font));
    }
    return true;
}

int RunFont(const std::vector<std::string>& args) {
    if (args.size() == 3 && args[0] == "build") {
        Json::Value spec;
        std::string error;
        std::vector<BuiltFont> fonts;
        // Relative faces and text tables are looked up from the spec's own folder, not from where
        // the tool is started.
        const std::string folder = std::filesystem::path(args[1]).parent_path().string();
        if (!ReadJsonFile(args[1], spec, error) || !BuildFonts(spec, folder, fonts, error)) {
            std::fprintf(stderr, "larktool font: %s: %s\n", args[1].c_str(), OneLine(error).c_str());
            return 1;
        }
        std::error_code failed;
        // The result is not checked; a folder that could not be made shows up as a failed write
        // below.
        std::filesystem::create_directories(args[2], failed);
        // All fonts have been built by now, so a bad spec writes nothing. A write failure, though,
        // can leave the files written before it.
        for (const BuiltFont& font : fonts) {
            const std::string base = args[2] + "/" + font.name;
            kesto::stream::MemoryStream sprite;
            if (!font.sprite.Write(sprite) ||
                !WriteFileBytes(
                    base + ".bsprite",
                    std::string(reinterpret_cast<const char*>(sprite.GetData()), sprite.Size())) ||
                !WriteBytes(base + ".cod", WriteGlyphTable(font.codes)) ||
                !WriteBytes(base + ".tga", font.texture)) {
                std::fprintf(stderr, "larktool font: cannot write %s\n", base.c_str());
                return 1;
            }
        }
        return 0;
    }
    if (args.size() == 2 && args[0] == "dump") {
        std::string bytes;
        std::vector<std::uint16_t> codes;
        if (!ReadFileBytes(args[1], bytes)) return Fail("cannot read " + args[1]);
        if (!ReadGlyphTable(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), codes)) {
            return Fail(args[1] + ": not a glyph table: it ends before its count of code points");
        }
        Json::Value out(Json::objectValue);
        Json::Value& list = out["codes"] = Json::Value(Json::arrayValue);
        for (std::uint16_t c : codes) list.append(c);
        // The metrics the game takes from the glyph sprite beside the table.
        std::string spritePath = args[1];
        const std::size_t dot = spritePath.rfind(".cod");
        std::string spriteBytes;
        // The sprite is optional: without one beside the table, or when it does not read, the
        // codes are still printed and the exit code stays 0. The replacement changes spritePath
        // itself, from "a/b.cod" to "a/b.bsprite", and the stream below is named after the result.
        if (dot != std::string::npos && ReadFileBytes(spritePath.replace(dot, 4, ".bsprite"), spriteBytes)) {
            kesto::stream::MemLinkStream in(static_cast<const void*>(spriteBytes.data()),
                                            static_cast<std::uint32_t>(spriteBytes.size()),
                                            kesto::String(spritePath));
            SpriteFile sprite;
            // The first module and first frame module are read below, so neither list may be
            // empty.
            if (sprite.Read(in) && !sprite.modules.empty() && !sprite.frames.empty() &&
                !sprite.frameModules.empty()) {
                out["spaceWidth"] = sprite.modules[0].width;
                out["lineHeight"] = sprite.modules[0].height;
                out["charSpacing"] = sprite.frameModules[0].x;
                out["lineSpacing"] = sprite.frameModules[0].y;
                int glyphs = 0;
                // Summed over the frames because each holds at most 255; for a font built here the
                // total equals the number of codes.
                for (const SpriteFile::Frame& frame : sprite.frames) glyphs += frame.moduleCount;
                out["glyphs"] = glyphs;
            }
        }
        std::fputs(WriteJson(out).c_str(), stdout);
        return 0;
    }
    return Usage();
}

}  // namespace larktool
