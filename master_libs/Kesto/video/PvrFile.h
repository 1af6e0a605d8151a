#pragma once
// The PVR version 2 texture file: a 52-byte little-endian header, then for
// each face (one, or six for a cube map) its mip levels from the largest down.
// This is the one reader and writer of the format: the texture checks a file
// with it before uploading anything, and the content tool and the tests write
// files with it.

#include <cstdint>
#include <string>
#include <vector>

namespace kesto {
namespace video {

constexpr std::uint32_t kPvrHeaderSize = 52;
constexpr std::uint32_t kPvrFlagMipmaps = 0x100;
constexpr std::uint32_t kPvrFlagCubeMap = 0x1000;  // six faces, bound on the cube-map target
constexpr std::uint32_t kPvrFlagAlpha = 0x8000;    // read for PVRTC only
constexpr std::uint32_t kPvrMaxDimension = 16384;  // larger sides are refused as damaged
constexpr std::uint32_t kPvrMaxMipCount = 15;      // levels after the first
constexpr std::uint32_t kPvrMaxSurfaces = 6;

// Pixel types: the low byte of the flags.
enum PvrPixelType : std::uint32_t {
    PVR_RGBA5551 = 1,
    PVR_PVRTC2_OLD = 12,
    PVR_PVRTC4_OLD = 13,
    PVR_RGBA4444 = 16,
    PVR_RGBA5551_B = 17,
    PVR_RGBA8888 = 18,
    PVR_RGB565 = 19,
    PVR_RGB888 = 21,
    PVR_L8 = 22,
    PVR_LA88 = 23,
    PVR_PVRTC2 = 24,
    PVR_PVRTC4 = 25,
};

struct PvrHeader {
    std::uint32_t headerLength = kPvrHeaderSize;
    std::uint32_t height = 0;
    std::uint32_t width = 0;
    std::uint32_t mipCount = 0;    // levels after the first
    std::uint32_t flags = 0;       // low byte: pixel type
    std::uint32_t dataLength = 0;  // bytes of one face
    std::uint32_t bitsPerPixel = 0;
    std::uint32_t redMask = 0;
    std::uint32_t greenMask = 0;
    std::uint32_t blueMask = 0;
    std::uint32_t alphaMask = 0;
    char tag[4] = {'P', 'V', 'R', '!'};
    std::uint32_t surfaceCount = 1;

    std::uint32_t PixelType() const { return flags & 0xFF; }
    bool IsCubeMap() const { return (flags & kPvrFlagCubeMap) != 0; }
};

// How a pixel type is laid out. Uncompressed types are blocks of one pixel.
struct PvrFormat {
    std::uint32_t pixelType;
    const char* name;             // the content tool's name for it
    std::uint32_t bytesPerPixel;  // 0 for compressed types
    std::uint32_t bitsPerPixel;
    std::uint32_t blockWidth;
    std::uint32_t blockHeight;
    std::uint32_t minBlocks;  // per side
    bool compressed;
    bool alpha;  // compressed types take it from the alpha flag instead
};

// Null for a type the texture cannot upload.
const PvrFormat* FindPvrFormat(std::uint32_t pixelType);
// The uncompressed format of that name ("rgba8888", letter case ignored), or null.
const PvrFormat* FindPvrFormatByName(const std::string& name);
// Every format the content tool can write, in table order.
std::vector<const PvrFormat*> GetWritablePvrFormats();

// The header at the start of `bytes`; false unless it is at least 52 bytes
// long, states a header length of 52 and carries the tag "PVR!".
bool ReadPvrHeader(const std::uint8_t* bytes, std::uint64_t size, PvrHeader& out);
void WritePvrHeader(const PvrHeader& header, std::uint8_t out[kPvrHeaderSize]);

// Bytes of one level of w x h pixels at the header's bits per pixel; PVRTC
// levels count at least 2 x 2 blocks.
std::uint64_t PvrLevelBytes(const PvrFormat& format, std::uint32_t bitsPerPixel, std::uint32_t width,
                            std::uint32_t height);

// Checks everything an upload relies on against a file of `fileSize` bytes:
// the sides, the mip and face counts, the bits per pixel of the type, and that
// every level of every face lies inside the file. False with the reason.
bool ValidatePvrLayout(const PvrHeader& header, const PvrFormat& format, std::uint64_t fileSize,
                       std::string* reason);

// One face of RGBA pixels, 8 bits per channel, rows from the top.
struct PvrImage {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::vector<std::uint8_t> rgba;
};

// Converts RGBA pixels into an uncompressed format's layout.
std::vector<std::uint8_t> ConvertPixels(const PvrImage& image, const PvrFormat& format);
// The next level: each side halved (at least 1), each pixel the mean of its 2 x 2 source block.
PvrImage HalveImage(const PvrImage& image);

// A whole file: one face, or six faces (+x, -x, +y, -y, +z, -z) of one square
// size for a cube map; with `mips` a full chain down to 1 x 1 (sides must be
// powers of two). False with the reason for anything the format cannot hold.
bool BuildPvr(const std::vector<PvrImage>& faces, const PvrFormat& format, bool mips, bool cube,
              std::vector<std::uint8_t>& out, std::string* error);

}  // namespace video
}  // namespace kesto
