#pragma once
// The records of a sprite's tables and the flag bits shared by frame modules,
// animation frames and every painting call.

#include <cstdint>

namespace kesto {
namespace Pellis {

// Flag bits. Combining flags (an entry's with the caller's) is an exclusive
// or of the low four bits: two flips cancel, and so do two ROT_90.
enum SpriteFlags : std::uint8_t {
    FLIP_X = 0x01,
    FLIP_Y = 0x02,
    // Turns the module by 90 degrees clockwise: width and height swap on screen.
    ROT_90 = 0x04,
    // Rotation and scale of a module turn about its centre, not its top-left corner.
    PIVOT_CENTER = 0x08,
    // Frame modules only: the entry places the frame whose index is in `module`.
    FRAME_REF = 0x10,
};

// The bits of an entry that combine with the caller's flags.
constexpr std::uint8_t kCombinedFlagMask = 0x0F;

// Module type of a marker: a point that is never painted.
constexpr std::uint8_t kMarkerModuleType = 0xFD;

// File flag bit: the file carries frame rectangles.
constexpr std::uint32_t kFileHasFrameRects = 0x8000;

struct ModuleInfo {
    std::uint8_t type = 0;
    // Texels of the sprite's texture; a marker keeps width and height 0.
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    bool IsMarker() const { return type == kMarkerModuleType; }
};

struct FModuleData {
    // A module index, or a frame index with FRAME_REF.
    std::int16_t module = 0;
    // The module's top-left corner relative to the frame origin.
    float x = 0.0f;
    float y = 0.0f;
    std::uint8_t flags = 0;
};

struct FrameRectData {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
};

struct AFrameData {
    std::uint8_t frame = 0;
    // A duration in the caller's unit: stored and returned, never interpreted.
    std::uint8_t time = 0;
    float x = 0.0f;
    float y = 0.0f;
    // Bits 6 and 7 are bits 8 and 9 of the frame index for GetAFrameRect only.
    std::uint8_t flags = 0;
};

}  // namespace Pellis
}  // namespace kesto
