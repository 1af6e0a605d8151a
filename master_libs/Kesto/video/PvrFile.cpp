/*
 * Reads, checks and builds PVR textures: a header followed by the pixels of one or more faces,
 * each face holding its levels from largest to smallest. One format table drives the lookups, the
 * size arithmetic and the choice of what can be written. ReadPvrHeader checks only the buffer
 * size, the length word and the tag, so its result still has to go through ValidatePvrLayout with
 * the matching format. BuildPvr goes the other way: it checks the faces, shrinks them with
 * HalveImage, packs each level with ConvertPixels and puts the header in front.
 */
#include "master_libs/Kesto/video/PvrFile.h"

#include <strings.h>

#include <cstring>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/LittleEndian.h"

namespace kesto {
namespace video {

namespace {

// Stored at byte 44 of the header, after eleven 32-bit fields.
const char kTag[4] = {'P', 'V', 'R', '!'};

// Uncompressed entries name the formats the content tool writes.
const PvrFormat kFormats[] = {
    {PVR_RGBA8888, "rgba8888", 4, 32, 1, 1, 1, false, true},
    {PVR_RGB888, "rgb888", 3, 24, 1, 1, 1, false, false},
    {PVR_RGB565, "rgb565", 2, 16, 1, 1, 1, false, false},
    {PVR_RGBA4444, "rgba4444", 2, 16, 1, 1, 1, false, true},
    {PVR_RGBA5551, "rgba5551", 2, 16, 1, 1, 1, false, true},
    {PVR_L8, "l8", 1, 8, 1, 1, 1, false, false},
    {PVR_LA88, "la88", 2, 16, 1, 1, 1, false, true},
    {PVR_RGBA5551_B, nullptr, 2, 16, 1, 1, 1, false, true},
    {PVR_PVRTC2_OLD, nullptr, 0, 2, 8, 4, 2, true, false},
    {PVR_PVRTC2, nullptr, 0, 2, 8, 4, 2, true, false},
    {PVR_PVRTC4_OLD, nullptr, 0, 4, 4, 4, 2, true, false},
    {PVR_PVRTC4, nullptr, 0, 4, 4, 4, 2, true, false},
};

// Returns false in every case, so a check can report and leave in one statement. A null reason
// means the caller does not want the text.
bool Fail(std::string* reason, const char* text) {
    if (reason != nullptr) *reason = text;
    return false;
}

// Halving a side of 1 gives 0; this keeps it at 1 while the other side goes on shrinking.
std::uint32_t Max1(std::uint32_t v) {
    return v < 1 ? 1 : v;
}

bool IsPowerOfTwo(std::uint32_t v) {
    return v != 0 && (v & (v - 1)) == 0;
}

// A channel of 8 bits scaled to `bits` bits, rounded.
std::uint32_t Scale(std::uint8_t v, int bits) {
    // For 5 bits top is 31: 128 becomes (3968 + 127) / 255 = 16, and 255 becomes 31, so full
    // intensity stays full.
    const std::uint32_t top = (1u << bits) - 1;
    return (static_cast<std::uint32_t>(v) * top + 127) / 255;
}

// Rec. 601 luma, rounded.
std::uint8_t Luminance(const std::uint8_t* p) {
    // The weights add up to 1000, so white gives 255500 / 1000 = 255 and the result fits a byte.
    return static_cast<std::uint8_t>((p[0] * 299u + p[1] * 587u + p[2] * 114u + 500u) / 1000u);
}

// The masks must match what ConvertPixels writes: it shifts the red of RGB565 by 11, hence 0xF800.
// In the types written byte by byte the first byte is the lowest, so red is 0xFF. Masks a case
// does not name are left as they were.
void SetMasks(PvrHeader& h, std::uint32_t type) {
    switch (type) {
        case PVR_RGBA8888:
            h.redMask = 0x000000FF, h.greenMask = 0x0000FF00, h.blueMask = 0x00FF0000,
            h.alphaMask = 0xFF000000;
            break;
        case PVR_RGB888:
            h.redMask = 0x000000FF, h.greenMask = 0x0000FF00, h.blueMask = 0x00FF0000;
            break;
        case PVR_RGB565:
            h.redMask = 0xF800, h.greenMask = 0x07E0, h.blueMask = 0x001F;
            break;
        case PVR_RGBA4444:
            h.redMask = 0xF000, h.greenMask = 0x0F00, h.blueMask = 0x00F0, h.alphaMask = 0x000F;
            break;
        case PVR_RGBA5551:
            h.redMask = 0xF800, h.greenMask = 0x07C0, h.blueMask = 0x003E, h.alphaMask = 0x0001;
            break;
        case PVR_L8:
            h.redMask = 0xFF;
            break;
        case PVR_LA88:
            h.redMask = 0x00FF, h.alphaMask = 0xFF00;
            break;
        default:
            break;
    }
}

}  // namespace

// The match is exact, so a header's flag bits must be removed from the value first. The pointer
// leads into the static table: it stays valid and is not to be freed. Null means an unknown type.
const PvrFormat* FindPvrFormat(std::uint32_t pixelType) {
    for (const PvrFormat& f : kFormats) {
        if (f.pixelType == pixelType) return &f;
    }
    return nullptr;
}

const PvrFormat* FindPvrFormatByName(const std::string& name) {
    for (const PvrFormat& f : kFormats) {
        // Entries without a name must be skipped before strcasecmp, which cannot take null. Case
        // does not matter: "RGB565" finds rgb565.
        if (f.name != nullptr && strcasecmp(f.name, name.c_str()) == 0) return &f;
    }
    return nullptr;
}

std::vector<const PvrFormat*> GetWritablePvrFormats() {
    std::vector<const PvrFormat*> out;
    for (const PvrFormat& f : kFormats) {
        if (f.name != nullptr) out.push_back(&f);
    }
    return out;
}

// Returns false before touching out when the buffer is null or short, or when the length word or
// the tag is wrong.
bool ReadPvrHeader(const std::uint8_t* bytes, std::uint64_t size, PvrHeader& out) {
    if (bytes == nullptr || size < kPvrHeaderSize) return false;
    if (stream::LoadU32(bytes) != kPvrHeaderSize || std::memcmp(bytes + 44, kTag, 4) != 0) return false;
    stream::ByteReader r(bytes, kPvrHeaderSize);
    out.headerLength = r.U32();
    out.height = r.U32();
    out.width = r.U32();
    out.mipCount = r.U32();
    out.flags = r.U32();
    out.dataLength = r.U32();
    out.bitsPerPixel = r.U32();
    out.redMask = r.U32();
    out.greenMask = r.U32();
    out.blueMask = r.U32();
    out.alphaMask = r.U32();
    r.Bytes(out.tag, 4);
    out.surfaceCount = r.U32();
    return true;
}

// The field order, height before width included, must stay the same as in ReadPvrHeader.
static void AppendPvrHeader(const PvrHeader& h, std::vector<std::uint8_t>& out) {
    stream::ByteWriter w(out);
    w.U32(h.headerLength);
    w.U32(h.height);
    w.U32(h.width);
    w.U32(h.mipCount);
    w.U32(h.flags);
    w.U32(h.dataLength);
    w.U32(h.bitsPerPixel);
    w.U32(h.redMask);
    w.U32(h.greenMask);
    w.U32(h.blueMask);
    w.U32(h.alphaMask);
    w.Bytes(h.tag, 4);
    w.U32(h.surfaceCount);
}

void WritePvrHeader(const PvrHeader& h, std::uint8_t out[kPvrHeaderSize]) {
    std::vector<std::uint8_t> bytes;
    AppendPvrHeader(h, bytes);
    // Relies on the header coming to exactly kPvrHeaderSize bytes: twelve 32-bit fields and the
    // four-byte tag, 52 in all. A field added on one side only would break this copy.
    std::memcpy(out, bytes.data(), kPvrHeaderSize);
}

std::uint64_t PvrLevelBytes(const PvrFormat& format, std::uint32_t bitsPerPixel, std::uint32_t width,
                            std::uint32_t height) {
    std::uint64_t across = width / format.blockWidth;
    std::uint64_t down = height / format.blockHeight;
    // Small levels still take up the minimum number of blocks. With 8x4 blocks at 2 bits and a
    // minimum of 2, a 4x4 level has 0 across and 1 down; both become 2, giving 2 * 8 * 4 * 2 * 2 =
    // 256 bits, or 32 bytes.
    if (across < format.minBlocks) across = format.minBlocks;
    if (down < format.minBlocks) down = format.minBlocks;
    return (across * format.blockWidth * format.blockHeight * bitsPerPixel * down) >> 3;
}

bool ValidatePvrLayout(const PvrHeader& h, const PvrFormat& format, std::uint64_t fileSize,
                       std::string* reason) {
    if (h.width == 0 || h.height == 0 || h.width > kPvrMaxDimension || h.height > kPvrMaxDimension) {
        return Fail(reason, "the image size is outside 1 to 16384 pixels");
    }
    if (h.mipCount > kPvrMaxMipCount) return Fail(reason, "too many mip levels");
    if (h.surfaceCount > kPvrMaxSurfaces) return Fail(reason, "more than six faces");
    if (h.IsCubeMap() && h.surfaceCount != kPvrMaxSurfaces) return Fail(reason, "a cube map needs six faces");
    // The level sizes are computed from the stated bits per pixel while the
    // upload reads what the type holds: the two must agree.
    if (h.bitsPerPixel != format.bitsPerPixel)
        return Fail(reason, "the bits per pixel do not match the type");

    std::uint64_t faceBytes = 0;
    std::uint32_t w = h.width;
    std::uint32_t ht = h.height;
    // mipCount leaves out the base level, hence <=. A 4x4 image at 32 bits with mipCount 2 needs
    // 64 + 16 + 4 = 84 bytes per face.
    for (std::uint32_t level = 0; level <= h.mipCount; ++level) {
        faceBytes += PvrLevelBytes(format, h.bitsPerPixel, w, ht);
        w = Max1(w >> 1);
        ht = Max1(ht >> 1);
    }
    if (h.surfaceCount == 0) return true;
    // Faces start dataLength bytes apart, so the last one decides how long the file must be. Six
    // faces of 84 bytes need 52 + 5 * 84 + 84 = 556 bytes. The product is taken in 64 bits, so a
    // large dataLength cannot wrap.
    const std::uint64_t lastFace =
        kPvrHeaderSize + static_cast<std::uint64_t>(h.surfaceCount - 1) * h.dataLength;
    if (lastFace + faceBytes > fileSize) return Fail(reason, "the pixel data runs past the end of the file");
    return true;
}

std::vector<std::uint8_t> ConvertPixels(const PvrImage& image, const PvrFormat& format) {
    std::vector<std::uint8_t> out;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    // An empty result stands for failure: a compressed format, or fewer than four bytes for each
    // pixel.
    if (format.compressed || image.rgba.size() < count * 4) return out;
    out.reserve(count * format.bytesPerPixel);
    stream::ByteWriter w(out);
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t* p = &image.rgba[i * 4];
        switch (format.pixelType) {
            case PVR_RGBA8888:
                out.insert(out.end(), p, p + 4);
                break;
            case PVR_RGB888:
                out.insert(out.end(), p, p + 3);
                break;
            case PVR_RGB565:
                // Red 255, green 128 and blue 0 scale to 31, 32 and 0, which pack to 0xF800 |
                // 0x0400 = 0xFC00.
                w.U16(Scale(p[0], 5) << 11 | Scale(p[1], 6) << 5 | Scale(p[2], 5));
                break;
            case PVR_RGBA4444:
                w.U16(Scale(p[0], 4) << 12 | Scale(p[1], 4) << 8 | Scale(p[2], 4) << 4 | Scale(p[3], 4));
                break;
            case PVR_RGBA5551:
            case PVR_RGBA5551_B:
                // The single alpha bit is a threshold: 127 becomes 0 and 128 becomes 1.
                w.U16(Scale(p[0], 5) << 11 | Scale(p[1], 5) << 6 | Scale(p[2], 5) << 1 |
                      (p[3] >= 128 ? 1 : 0));
                break;
            case PVR_L8:
                out.push_back(Luminance(p));
                break;
            case PVR_LA88:
                out.push_back(Luminance(p));
                out.push_back(p[3]);
                break;
            default:
                break;
        }
    }
    return out;
}

// Averages each 2x2 block of the source into one pixel, channel by channel. The source needs sides
// of at least 1 and four bytes per pixel. With an odd side above 1 the last row or column is
// dropped: a width of 5 gives 2, made from columns 0 to 3.
PvrImage HalveImage(const PvrImage& image) {
    PvrImage half;
    half.width = Max1(image.width >> 1);
    half.height = Max1(image.height >> 1);
    half.rgba.resize(static_cast<std::size_t>(half.width) * half.height * 4);
    for (std::uint32_t y = 0; y < half.height; ++y) {
        for (std::uint32_t x = 0; x < half.width; ++x) {
            // A side of 1 in the source contributes the same row or column twice.
            const std::uint32_t x0 = x * 2 < image.width ? x * 2 : image.width - 1;
            const std::uint32_t x1 = x * 2 + 1 < image.width ? x * 2 + 1 : x0;
            const std::uint32_t y0 = y * 2 < image.height ? y * 2 : image.height - 1;
            const std::uint32_t y1 = y * 2 + 1 < image.height ? y * 2 + 1 : y0;
            for (int c = 0; c < 4; ++c) {
                const auto at = [&](std::uint32_t px, std::uint32_t py) {
                    return static_cast<std::uint32_t>(
                        image.rgba[(static_cast<std::size_t>(py) * image.width + px) * 4 + c]);
                };
                // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11 and 11 add up to 43
                // and give 11 instead of 10.
                const std::uint32_t sum = at(x0, y0) + at(x1, y0) + at(x0, y1) + at(x1, y1);
                half.rgba[(static_cast<std::size_t>(y) * half.width + x) * 4 + c] =
                    static_cast<std::uint8_t>((sum + 2) / 4);
            }
        }
    }
    return half;
}

// Every check comes before out is touched, so a failed call leaves the caller's buffer as it was.
bool BuildPvr(const std::vector<PvrImage>& faces, const PvrFormat& format, bool mips, bool cube,
              std::vector<std::uint8_t>& out, std::string* error) {
    if (format.compressed || format.name == nullptr)
        return Fail(error, "only the uncompressed formats can be written");
    const std::size_t wanted = cube ? kPvrMaxSurfaces : 1;
    // Also makes sure there is a first face before its size is read below.
    if (faces.size() != wanted)
        return Fail(error, cube ? "a cube map needs six faces" : "a texture has one face");
    const std::uint32_t width = faces[0].width;
    const std::uint32_t height = faces[0].height;
    if (width == 0 || height == 0 || width > kPvrMaxDimension || height > kPvrMaxDimension) {
        return Fail(error, "the image size is outside 1 to 16384 pixels");
    }
    for (const PvrImage& face : faces) {
        if (face.width != width || face.height != height) return Fail(error, "the faces differ in size");
        if (face.rgba.size() != static_cast<std::size_t>(width) * height * 4) {
            return Fail(error, "a face holds the wrong number of pixels");
        }
    }
    if (cube && width != height) return Fail(error, "cube faces must be square");
    // Powers of two halve evenly down to 1, so HalveImage never drops a row or column in a chain.
    if (mips && (!IsPowerOfTwo(width) || !IsPowerOfTwo(height))) {
        return Fail(error, "a mip chain needs sides that are powers of two");
    }

    std::uint32_t levels = 1;
    if (mips) {
        // Counts until both sides reach 1: 8x2, 4x1, 2x1 and 1x1 make four levels, stored in the
        // header as a mipCount of 3.
        for (std::uint32_t w = width, h = height; w > 1 || h > 1; w = Max1(w >> 1), h = Max1(h >> 1))
            ++levels;
    }

    std::vector<std::uint8_t> data;
    for (const PvrImage& face : faces) {
        PvrImage level = face;
        for (std::uint32_t i = 0; i < levels; ++i) {
            // Each level is made from the one before it, still in full RGBA, so the rounding of
            // the packed format does not build up along the chain.
            if (i > 0) level = HalveImage(level);
            const std::vector<std::uint8_t> pixels = ConvertPixels(level, format);
            data.insert(data.end(), pixels.begin(), pixels.end());
        }
    }

    // headerLength and tag are not assigned below and keep the values PvrHeader starts with.
    PvrHeader h;
    h.width = width;
    h.height = height;
    h.mipCount = levels - 1;
    h.flags = format.pixelType | (mips ? kPvrFlagMipmaps : 0) | (cube ? kPvrFlagCubeMap : 0) |
              (format.alpha ? kPvrFlagAlpha : 0);
    // The length of one face, not of all of them. The faces have equal sizes, so the division is
    // exact and gives the spacing that ValidatePvrLayout uses.
    h.dataLength = static_cast<std::uint32_t>(data.size() / faces.size());
    h.bitsPerPixel = format.bitsPerPixel;
    SetMasks(h, format.pixelType);
    h.surfaceCount = static_cast<std::uint32_t>(faces.size());

    out.clear();
    AppendPvrHeader(h, out);
    out.insert(out.end(), data.begin(), data.end());
    return true;
}

}  // namespace video
}  // namespace kesto
