#pragma once
// The sprite file (".bsprite") as stored: every table with its stored
// integers. Sprites load through it, and the content tool and tests write
// files with it, so the format has one reader and one writer.
//
// Layout (little-endian, no magic number, each block right after the last):
//   u16 header (not interpreted)
//   u32 flags (bit 15: frame rectangles present; no other bit is interpreted)
//   u16 module count; per module u8 type, u16 x, u16 y, and u16 width,
//       u16 height unless the type is 0xFD (a marker)
//   u16 frame-module count; per entry u16 module, s16 x, s16 y, u8 flags
//   with bit 15: u16 rectangle count; per rectangle s16 x, s16 y, u16 width, u16 height
//   u16 frame count; per frame u8 frame-module count, one unused byte,
//       u16 first frame module, and with bit 15 u8 rectangle count
//   frame count x 8 unused bytes
//   u16 animation-frame count; per entry u8 frame, u8 time, s16 x, s16 y, u8 flags
//   u16 animation count; per animation u8 animation-frame count, one unused
//       byte, u16 first animation frame
// Then, optionally, the texture page the sprite's pictures sit on: the four
// bytes "PAGE", u8 length, the page's name (letters, digits, '_' and '-').
// Nothing else after the animation table is read. A frame's rectangles follow
// the rectangles of the frames before it.

#include <cstdint>
#include <string>
#include <vector>

namespace kesto {
namespace stream {
class IStream;
}

namespace Pellis {

struct SpriteFile {
    struct Module {
        std::uint8_t type = 0;
        std::uint16_t x = 0;
        std::uint16_t y = 0;
        std::uint16_t width = 0;   // not stored for a marker
        std::uint16_t height = 0;  // not stored for a marker
    };
    struct FModule {
        std::uint16_t module = 0;
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::uint8_t flags = 0;
    };
    struct Rect {
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::uint16_t width = 0;
        std::uint16_t height = 0;
    };
    struct Frame {
        std::uint8_t moduleCount = 0;
        std::uint16_t firstModule = 0;
        std::uint8_t rectCount = 0;  // stored only with frame rectangles
    };
    struct AFrame {
        std::uint8_t frame = 0;
        std::uint8_t time = 0;
        std::int16_t x = 0;
        std::int16_t y = 0;
        std::uint8_t flags = 0;
    };
    struct Animation {
        std::uint8_t frameCount = 0;
        std::uint16_t firstFrame = 0;
    };

    // Expanded entries one frame may paint through its nested frames; more is
    // refused, so a file cannot make one paint call run for ever.
    static constexpr std::uint64_t kMaxFrameExpansion = 1u << 20;
    // Levels of nested frames below a frame; painting and the geometry queries
    // recurse once per level.
    static constexpr unsigned kMaxNestingDepth = 32;

    std::uint16_t header = 0;
    std::uint32_t flags = 0;
    std::vector<Module> modules;
    std::vector<FModule> frameModules;
    std::vector<Rect> rects;
    std::vector<Frame> frames;
    std::vector<AFrame> aframes;
    std::vector<Animation> animations;
    // Empty when the sprite has a texture of its own; else the shared texture
    // page its modules' coordinates point into.
    std::string page;

    bool HasFrameRects() const { return (flags & 0x8000u) != 0; }

    // Reads one file from the stream's position. False, with `*this` in an
    // unspecified state, when the stream ends early or Check refuses the tables.
    bool Read(stream::IStream& stream);
    // Writes the file at the stream's position; false when Check refuses the
    // tables or the stream takes fewer bytes than given.
    bool Write(stream::IStream& stream) const;

    // Null when the tables are consistent, else why not: a table longer than
    // 65535 entries; a frame or animation whose entries run past their table;
    // frame rectangles beyond the rectangle table, or present without flag bit
    // 15; frames that place themselves through nested frames, nest more than
    // kMaxNestingDepth levels deep or expand to more than kMaxFrameExpansion
    // entries; a page name that is not 1-64 letters, digits, '_' or '-'.
    // Entries whose module or frame index points outside the tables
    // are allowed: painting and the geometry queries pass over them.
    const char* Check() const;

    // The name of a sprite's texture: the sprite's name up to the last '.' of
    // its file name (a dot in a folder name does not count), or all of it,
    // followed by ".tga".
    static std::string TextureNameFor(const std::string& spriteName);
    // The texture a sprite of that file paints with: TextureNameFor without a
    // page; with one, the page's name with ".tga" (resources are looked up by
    // bare file name).
    static std::string TextureNameFor(const std::string& spriteName, const std::string& page);
};

}  // namespace Pellis
}  // namespace kesto
