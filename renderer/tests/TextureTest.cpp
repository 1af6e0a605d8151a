#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "renderer/testing/GLRecorder.h"
#include "renderer/testing/ResourceTestSupport.h"

namespace {

using namespace kesto::video;
using kesto::String;
using kesto::stream::MemLinkStream;
using test::GLRecorder;
using test::GLResourceTest;
using test::TextureSampler;

constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;
// Recorded calls show a data pointer as "ptr".
const void* const kData = &kWhite;

// An image of w x h pixels from ARGB values, rows from the top.
PvrImage Image(std::uint32_t w, std::uint32_t h, const std::vector<std::uint32_t>& argb) {
    PvrImage image;
    image.width = w;
    image.height = h;
    for (const std::uint32_t c : argb) {
        image.rgba.push_back(static_cast<std::uint8_t>(c >> 16));
        image.rgba.push_back(static_cast<std::uint8_t>(c >> 8));
        image.rgba.push_back(static_cast<std::uint8_t>(c));
        image.rgba.push_back(static_cast<std::uint8_t>(c >> 24));
    }
    return image;
}

PvrImage Solid(std::uint32_t w, std::uint32_t h, std::uint32_t argb) {
    return Image(w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, argb));
}

std::vector<std::uint8_t> Pvr(const PvrImage& image, const char* format, bool mips = false) {
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(BuildPvr({image}, *FindPvrFormatByName(format), mips, false, bytes, &error)) << error;
    return bytes;
}

// A file of a compressed type with zeroed blocks: the tool writes no PVRTC.
std::vector<std::uint8_t> PvrtcFile(std::uint32_t type, std::uint32_t w, std::uint32_t h, std::uint32_t mips,
                                    bool alpha) {
    const PvrFormat& format = *FindPvrFormat(type);
    PvrHeader header;
    header.width = w;
    header.height = h;
    header.mipCount = mips;
    header.flags = type | (alpha ? kPvrFlagAlpha : 0);
    header.bitsPerPixel = format.bitsPerPixel;
    std::uint64_t bytes = 0;
    for (std::uint32_t i = 0, lw = w, lh = h; i <= mips;
         ++i, lw = lw > 1 ? lw / 2 : 1, lh = lh > 1 ? lh / 2 : 1) {
        bytes += PvrLevelBytes(format, format.bitsPerPixel, lw, lh);
    }
    header.dataLength = static_cast<std::uint32_t>(bytes);
    std::vector<std::uint8_t> file(kPvrHeaderSize + bytes, 0);
    WritePvrHeader(header, file.data());
    return file;
}

// A texture over bytes that outlive it.
struct TextureOver {
    explicit TextureOver(std::vector<std::uint8_t> data, RawImageInfo* image = nullptr)
        : bytes(std::move(data)), stream(bytes, String("texture")), texture(image) {}
    std::vector<std::uint8_t> bytes;
    MemLinkStream stream;
    GLES20Texture texture;
};

// ---- The file format, without OpenGL ----

TEST(PvrFile, WritesAHeaderThatReadsBack) {
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(BuildPvr({Solid(8, 4, kRed)}, *FindPvrFormatByName("rgb565"), true, false, bytes, nullptr));
    PvrHeader h;
    ASSERT_TRUE(ReadPvrHeader(bytes.data(), bytes.size(), h));
    EXPECT_EQ(h.headerLength, 52u);
    EXPECT_EQ(h.width, 8u);
    EXPECT_EQ(h.height, 4u);
    EXPECT_EQ(h.mipCount, 3u);  // 4x2, 2x1, 1x1 after 8x4
    EXPECT_EQ(h.PixelType(), static_cast<std::uint32_t>(PVR_RGB565));
    EXPECT_EQ(h.bitsPerPixel, 16u);
    EXPECT_EQ(h.surfaceCount, 1u);
    EXPECT_EQ(h.dataLength, (32u + 8u + 2u + 1u) * 2u);
    EXPECT_EQ(bytes.size(), 52u + h.dataLength);
    EXPECT_EQ(std::memcmp(bytes.data() + 44, "PVR!", 4), 0);
    // 565 red, little-endian.
    EXPECT_EQ(bytes[52], 0x00);
    EXPECT_EQ(bytes[53], 0xF8);
}

TEST(PvrFile, LevelSizesCountAtLeastTwoByTwoBlocksForPvrtc) {
    const PvrFormat& pvrtc4 = *FindPvrFormat(PVR_PVRTC4);
    const PvrFormat& pvrtc2 = *FindPvrFormat(PVR_PVRTC2);
    const PvrFormat& rgba = *FindPvrFormat(PVR_RGBA8888);
    EXPECT_EQ(PvrLevelBytes(pvrtc4, 4, 4, 4), 32u);
    EXPECT_EQ(PvrLevelBytes(pvrtc2, 2, 2, 1), 32u);
    EXPECT_EQ(PvrLevelBytes(pvrtc4, 4, 256, 128), 256u * 128u / 2u);
    EXPECT_EQ(PvrLevelBytes(rgba, 32, 3, 5), 60u);
}

TEST(PvrFile, MipLevelsAverageTheirSourceBlocks) {
    const PvrImage half = HalveImage(Image(2, 2, {0xFF000000u, 0xFF0000FFu, 0xFF00FF00u, 0x00FF0000u}));
    ASSERT_EQ(half.width, 1u);
    ASSERT_EQ(half.height, 1u);
    EXPECT_EQ(half.rgba, (std::vector<std::uint8_t>{64, 64, 64, 191}));
}

TEST(PvrFile, RefusesWhatItCannotWrite) {
    std::vector<std::uint8_t> bytes;
    const PvrFormat& rgba = *FindPvrFormatByName("RGBA8888");
    EXPECT_FALSE(
        BuildPvr({Solid(3, 4, kRed)}, rgba, true, false, bytes, nullptr));  // mips need powers of two
    EXPECT_FALSE(BuildPvr({Solid(4, 4, kRed)}, rgba, false, true, bytes, nullptr));  // one face for a cube
    EXPECT_FALSE(BuildPvr(std::vector<PvrImage>(6, Solid(4, 2, kRed)), rgba, false, true, bytes, nullptr));
    EXPECT_FALSE(BuildPvr({Solid(0, 4, kRed)}, rgba, false, false, bytes, nullptr));
    EXPECT_FALSE(BuildPvr({Solid(4, 4, kRed)}, *FindPvrFormat(PVR_PVRTC4), false, false, bytes, nullptr));
    EXPECT_EQ(FindPvrFormatByName("dxt1"), nullptr);
}

// ---- Damaged files are refused before anything is uploaded ----

TEST_F(GLResourceTest, DamagedFilesFailToOpen) {
    const std::vector<std::uint8_t> good = Pvr(Solid(4, 4, kRed), "rgba8888", true);
    const auto patched = [&](std::size_t offset, std::uint32_t value) {
        std::vector<std::uint8_t> b = good;
        std::memcpy(&b[offset], &value, 4);
        return b;
    };
    const struct {
        const char* what;
        std::vector<std::uint8_t> bytes;
    } cases[] = {
        {"empty", {}},
        {"header only, cut short", std::vector<std::uint8_t>(good.begin(), good.begin() + 40)},
        {"last byte missing", std::vector<std::uint8_t>(good.begin(), good.end() - 1)},
        {"header length 44", patched(0, 44)},
        {"no tag", patched(44, 0)},
        {"zero width", patched(8, 0)},
        {"huge height", patched(4, 1u << 20)},
        {"bits per pixel below the type's", patched(24, 8)},
        {"more mips than the data holds", patched(12, 6)},
        {"seven faces", patched(48, 7)},
        {"cube flag with one face", patched(16, PVR_RGBA8888 | kPvrFlagCubeMap)},
        {"second face past the end", patched(48, 2)},
    };
    for (const auto& c : cases) {
        TextureOver t(c.bytes);
        GLRecorder recorder;
        EXPECT_FALSE(t.texture.Open(&t.stream)) << c.what;
        EXPECT_FALSE(t.texture.IsHeaderValid()) << c.what;
        EXPECT_EQ(t.texture.Load(), -1) << c.what;
        EXPECT_EQ(recorder.Count("GenTextures"), 0u) << c.what;
        EXPECT_EQ(recorder.Count("TexImage2D"), 0u) << c.what;
    }
}

TEST_F(GLResourceTest, UnknownPixelTypeOpensButNeverUploads) {
    std::vector<std::uint8_t> bytes = Pvr(Solid(2, 2, kRed), "rgba8888");
    bytes[16] = 99;
    TextureOver t(bytes);
    ASSERT_TRUE(t.texture.Open(&t.stream));
    GLRecorder recorder;
    EXPECT_EQ(t.texture.Load(), -1);
    EXPECT_FALSE(t.texture.IsLoaded());
    EXPECT_EQ(recorder.Count("GenTextures"), 0u);
    EXPECT_EQ(recorder.Count("BindTexture"), 0u);
    // Every later Bind tries again and fails again.
    t.texture.Bind(0);
    EXPECT_FALSE(t.texture.IsLoaded());
}

// ---- Uploads ----

TEST_F(GLResourceTest, EveryWritableFormatSamplesItsColours) {
    TextureSampler sampler;
    ASSERT_TRUE(sampler.IsValid());
    // Red, green, translucent blue, white; rows from the top.
    const PvrImage image = Image(2, 2, {kRed, kGreen, 0x880000FFu, kWhite});
    const struct {
        const char* format;
        std::uint32_t expected[4];
        bool alpha;
    } cases[] = {
        {"rgba8888", {kRed, kGreen, 0x880000FFu, kWhite}, true},
        {"rgb888", {kRed, kGreen, kBlue, kWhite}, false},
        {"rgb565", {kRed, kGreen, kBlue, kWhite}, false},
        {"rgba4444", {kRed, kGreen, 0x880000FFu, kWhite}, true},
        {"rgba5551", {kRed, kGreen, kBlue, kWhite}, true},  // alpha 0x88 rounds to 1
        {"l8", {0xFF4C4C4Cu, 0xFF969696u, 0xFF1D1D1Du, kWhite}, false},
        {"la88", {0xFF4C4C4Cu, 0xFF969696u, 0x881D1D1Du, kWhite}, true},
    };
    for (const auto& c : cases) {
        TextureOver t(Pvr(image, c.format));
        ASSERT_TRUE(t.texture.Open(&t.stream)) << c.format;
        EXPECT_GT(t.texture.Load(), 0) << c.format;
        EXPECT_EQ(t.texture.HasAlpha(), c.alpha) << c.format;
        EXPECT_EQ(t.texture.GetSize()[0], 2u);
        EXPECT_FLOAT_EQ(t.texture.GetInvSize()[1], 0.5f);
        t.texture.filter = TEXTURE_FILTER_POINT;
        t.texture.Bind(0);
        EXPECT_EQ(sampler.Texel(0, 0, 2, 2), c.expected[0]) << c.format;
        EXPECT_EQ(sampler.Texel(1, 0, 2, 2), c.expected[1]) << c.format;
        EXPECT_EQ(sampler.Texel(0, 1, 2, 2), c.expected[2]) << c.format;
        EXPECT_EQ(sampler.Texel(1, 1, 2, 2), c.expected[3]) << c.format;
    }
}

TEST_F(GLResourceTest, SkippedMipLevelsAreDroppedButStillStepped) {
    // A 4 x 4 image whose quarters are red, green, blue and white: level 1
    // holds one texel per quarter.
    std::vector<std::uint32_t> pixels(16);
    for (int y = 0; y < 4; ++y) {
        for (int x = 0; x < 4; ++x) {
            pixels[y * 4 + x] = y < 2 ? (x < 2 ? kRed : kGreen) : (x < 2 ? kBlue : kWhite);
        }
    }
    TextureOver t(Pvr(Image(4, 4, pixels), "rgba8888", true));
    t.texture.SetSkipMipLevels(1);
    ASSERT_TRUE(t.texture.Open(&t.stream));
    EXPECT_TRUE(t.texture.HasMipmaps());
    EXPECT_EQ(t.texture.GetFullSize()[0], 4u);
    EXPECT_EQ(t.texture.GetSize()[0], 2u);

    GLRecorder recorder;
    ASSERT_GT(t.texture.Load(), 0);
    const std::vector<std::string> uploads = [&] {
        std::vector<std::string> out;
        for (const std::string& call : recorder.Calls()) {
            if (call.rfind("TexImage2D", 0) == 0) out.push_back(call);
        }
        return out;
    }();
    EXPECT_EQ(uploads, (std::vector<std::string>{
                           GLRecorder::Call("TexImage2D", 3553, 0, 6408, 2, 2, 0, 6408, 5121, kData),
                           GLRecorder::Call("TexImage2D", 3553, 1, 6408, 1, 1, 0, 6408, 5121, kData)}));
    EXPECT_EQ(t.texture.GetMemoryFootprint(), (4u + 1u) * 4u);

    TextureSampler sampler;
    t.texture.mipmapsEnabled = false;
    t.texture.filter = TEXTURE_FILTER_POINT;
    t.texture.Bind(0);
    EXPECT_EQ(sampler.Texel(0, 0, 2, 2), kRed);
    EXPECT_EQ(sampler.Texel(1, 0, 2, 2), kGreen);
    EXPECT_EQ(sampler.Texel(0, 1, 2, 2), kBlue);
    EXPECT_EQ(sampler.Texel(1, 1, 2, 2), kWhite);
}

TEST_F(GLResourceTest, CubeMapUploadsSixFacesAndKeepsTheTwoDimensionalBinding) {
    const std::uint32_t colours[6] = {kRed, kGreen, kBlue, kWhite, 0xFFFFFF00u, 0xFF00FFFFu};
    std::vector<PvrImage> faces;
    for (const std::uint32_t c : colours) faces.push_back(Solid(2, 2, c));
    std::vector<std::uint8_t> bytes;
    ASSERT_TRUE(BuildPvr(faces, *FindPvrFormatByName("rgb888"), false, true, bytes, nullptr));

    // Something else is bound on unit 0 for both targets.
    gl::GLuint other2d = 0;
    gl::GLuint otherCube = 0;
    gl::GenTextures(1, &other2d);
    gl::GenTextures(1, &otherCube);
    gl::ActiveTexture(gl::TEXTURE0);
    gl::BindTexture(gl::TEXTURE_2D, other2d);
    gl::BindTexture(gl::TEXTURE_CUBE_MAP, otherCube);

    TextureOver t(bytes);
    ASSERT_TRUE(t.texture.Open(&t.stream));
    EXPECT_TRUE(t.texture.IsCubeMap());
    GLRecorder recorder;
    ASSERT_GT(t.texture.Load(), 0);
    EXPECT_EQ(recorder.Count("TexImage2D"), 6u);
    for (int f = 0; f < 6; ++f) {
        EXPECT_NE(std::find(recorder.Calls().begin(), recorder.Calls().end(),
                            GLRecorder::Call("TexImage2D", gl::TEXTURE_CUBE_MAP_POSITIVE_X + f, 0, 6407, 2, 2,
                                             0, 6407, 5121, kData)),
                  recorder.Calls().end());
    }
    gl::GLint bound = 0;
    gl::GetIntegerv(gl::TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ(static_cast<gl::GLuint>(bound), other2d);
    gl::GetIntegerv(gl::TEXTURE_BINDING_CUBE_MAP, &bound);
    EXPECT_EQ(static_cast<gl::GLuint>(bound), otherCube);

    TextureSampler sampler;
    t.texture.Bind(0);
    for (int f = 0; f < 6; ++f) EXPECT_EQ(sampler.CubeFace(f), colours[f]) << "face " << f;
    gl::DeleteTextures(1, &other2d);
    gl::DeleteTextures(1, &otherCube);
}

TEST_F(GLResourceTest, PvrtcIsAClearLoadFailureWithoutTheExtension) {
    TextureOver t(PvrtcFile(PVR_PVRTC4, 8, 8, 0, false));
    ASSERT_TRUE(t.texture.Open(&t.stream));
    GLRecorder recorder;
    EXPECT_EQ(t.texture.Load(), -1);
    EXPECT_EQ(recorder.Count("GenTextures"), 0u);
    EXPECT_EQ(recorder.Count("CompressedTexImage2D"), 0u);
}

TEST_F(GLResourceTest, PvrtcLevelsFollowTheSkippedLevels) {
    // 256 x 128 at 4 bits with 8 mip levels, two of them skipped.
    driver->extensions.insert("GL_IMG_texture_compression_pvrtc");
    TextureOver t(PvrtcFile(PVR_PVRTC4, 256, 128, 8, true));
    t.texture.SetSkipMipLevels(2);
    ASSERT_TRUE(t.texture.Open(&t.stream));
    EXPECT_EQ(t.texture.GetSize()[0], 64u);
    EXPECT_EQ(t.texture.GetSize()[1], 32u);
    EXPECT_EQ(t.texture.GetFullSize()[0], 256u);

    GLRecorder recorder(false);
    t.texture.Load();
    std::vector<std::string> uploads;
    for (const std::string& call : recorder.Calls()) {
        if (call.rfind("CompressedTexImage2D", 0) == 0) uploads.push_back(call);
    }
    ASSERT_EQ(uploads.size(), 7u);
    EXPECT_EQ(uploads[0], GLRecorder::Call("CompressedTexImage2D", 3553, 0,
                                           gl::COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 64, 32, 0, 1024, kData));
    // The smallest levels count 2 x 2 blocks of 4 x 4 pixels.
    EXPECT_EQ(uploads[6], GLRecorder::Call("CompressedTexImage2D", 3553, 6,
                                           gl::COMPRESSED_RGBA_PVRTC_4BPPV1_IMG, 1, 1, 0, 32, kData));
}

TEST_F(GLResourceTest, AFailedUploadDeletesTheObjectAndCountsAsLoaded) {
    // llvmpipe has no PVRTC: claiming the extension makes the upload itself fail.
    driver->extensions.insert("GL_IMG_texture_compression_pvrtc");
    TextureOver t(PvrtcFile(PVR_PVRTC2, 16, 8, 0, false));
    ASSERT_TRUE(t.texture.Open(&t.stream));
    EXPECT_EQ(t.texture.Load(), 0);
    EXPECT_TRUE(t.texture.IsLoaded());
    EXPECT_EQ(t.texture.GetGLName(), 0u);
    EXPECT_EQ(t.texture.GetSize()[0], 0u);
    EXPECT_EQ(t.texture.GetInvSize()[0], 0.0f);
    GLRecorder recorder;
    t.texture.Bind(0);
    EXPECT_EQ(recorder.Count("CompressedTexImage2D"), 0u);  // no retry until unloaded
}

TEST_F(GLResourceTest, RawImagesUploadTheirOwnLayouts) {
    TextureSampler sampler;
    const std::vector<std::uint8_t> rgba = {255, 0, 0,   255, 0,   255, 0,   255,
                                            0,   0, 255, 255, 255, 255, 255, 255};
    TextureOver good(rgba, new RawImageInfo{2, 2, PVR_RGBA8888});
    ASSERT_TRUE(good.texture.Open(&good.stream));
    EXPECT_TRUE(good.texture.IsHeaderValid());
    EXPECT_GT(good.texture.Load(), 0);
    good.texture.filter = TEXTURE_FILTER_POINT;
    good.texture.Bind(0);
    EXPECT_EQ(sampler.Texel(1, 0, 2, 2), kGreen);
    EXPECT_EQ(sampler.Texel(0, 1, 2, 2), kBlue);

    TextureOver luminance(rgba, new RawImageInfo{2, 2, PVR_L8});
    ASSERT_TRUE(luminance.texture.Open(&luminance.stream));
    EXPECT_EQ(luminance.texture.Load(), -1);

    // Fewer bytes than the image states: nothing is read past them.
    TextureOver shortStream(std::vector<std::uint8_t>(rgba.begin(), rgba.end() - 1),
                            new RawImageInfo{2, 2, PVR_RGBA8888});
    ASSERT_TRUE(shortStream.texture.Open(&shortStream.stream));
    EXPECT_EQ(shortStream.texture.Load(), -1);
}

// ---- Binding ----

TEST_F(GLResourceTest, BindSendsOnlyWhatChanged) {
    driver->maxAnisotropy = 16.0f;
    TextureOver t(Pvr(Solid(4, 4, kRed), "rgba8888", true));
    ASSERT_TRUE(t.texture.Open(&t.stream));
    t.texture.Bind(3);
    EXPECT_TRUE(t.texture.IsLoaded());

    GLRecorder recorder;
    t.texture.Bind(3);
    EXPECT_TRUE(recorder.Calls().empty());

    t.texture.wrapS = TEXTURE_WRAP_REPEAT;
    t.texture.Bind(3);
    EXPECT_EQ(recorder.Calls(),
              (std::vector<std::string>{GLRecorder::Call("TexParameteri", 3553, 10242, 10497)}));

    recorder.Clear();
    t.texture.filter = TEXTURE_FILTER_ANISOTROPIC_8;
    t.texture.Bind(3);
    EXPECT_EQ(recorder.Calls(),
              (std::vector<std::string>{GLRecorder::Call("TexParameteri", 3553, 10240, 9729),
                                        GLRecorder::Call("TexParameteri", 3553, 10241, 9987),
                                        GLRecorder::Call("TexParameterf", 3553, 34046, 8.0f)}));

    // A device without anisotropy filters trilinearly and sends no anisotropy.
    recorder.Clear();
    driver->maxAnisotropy = 1.0f;
    t.texture.filter = TEXTURE_FILTER_ANISOTROPIC_16;
    t.texture.Bind(3);
    EXPECT_EQ(recorder.Count("TexParameterf"), 0u);
    EXPECT_EQ(recorder.Count("TexParameteri"), 2u);

    // Another unit: only the unit switch and the binding.
    recorder.Clear();
    t.texture.Bind(1);
    EXPECT_EQ(recorder.Calls(),
              (std::vector<std::string>{GLRecorder::Call("ActiveTexture", gl::TEXTURE0 + 1),
                                        GLRecorder::Call("BindTexture", 3553, t.texture.GetGLName())}));
}

TEST_F(GLResourceTest, ASideNotAPowerOfTwoWrapsOnlyWhereTheDeviceCan) {
    struct Case {
        const char* name;
        std::uint32_t width, height;
        bool npot;          // the device has GL_OES_texture_npot
        std::int32_t wrap;  // asked for both sides
        gl::GLint sent;     // what reaches GL for both
    };
    const Case cases[] = {
        {"powers of two repeat", 4, 4, false, TEXTURE_WRAP_REPEAT, gl::REPEAT},
        {"a width of 6 is clamped", 6, 4, false, TEXTURE_WRAP_REPEAT, gl::CLAMP_TO_EDGE},
        {"a height of 6 is clamped", 4, 6, false, TEXTURE_WRAP_MIRRORED_REPEAT, gl::CLAMP_TO_EDGE},
        {"the extension lets it repeat", 6, 4, true, TEXTURE_WRAP_REPEAT, gl::REPEAT},
        {"clamping asked stays", 6, 6, false, TEXTURE_WRAP_CLAMP_TO_EDGE, gl::CLAMP_TO_EDGE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        driver->extensions.clear();
        if (c.npot) driver->extensions.insert("GL_OES_texture_npot");
        TextureOver t(Pvr(Solid(c.width, c.height, kRed), "rgba8888", false));
        ASSERT_TRUE(t.texture.Open(&t.stream));
        t.texture.Bind(3);
        ASSERT_TRUE(t.texture.IsLoaded());
        GLRecorder recorder;
        t.texture.wrapS = t.texture.wrapT = c.wrap;
        t.texture.Bind(3);
        EXPECT_EQ(
            recorder.Calls(),
            (std::vector<std::string>{GLRecorder::Call("TexParameteri", 3553, gl::TEXTURE_WRAP_S, c.sent),
                                      GLRecorder::Call("TexParameteri", 3553, gl::TEXTURE_WRAP_T, c.sent)}));
    }
}

TEST_F(GLResourceTest, UnloadedTexturesComeBackOnTheirNextBind) {
    TextureSampler sampler;
    TextureOver t(Pvr(Solid(2, 2, kGreen), "rgb888"));
    ASSERT_TRUE(t.texture.Open(&t.stream));
    t.texture.filter = TEXTURE_FILTER_POINT;
    t.texture.Bind(0);
    const std::uint32_t name = t.texture.GetGLName();
    EXPECT_EQ(t.texture.GetMemoryFootprint(), 12u);

    t.texture.Unload();
    EXPECT_FALSE(t.texture.IsLoaded());
    EXPECT_EQ(t.texture.GetGLName(), 0u);
    EXPECT_EQ(t.texture.GetMemoryFootprint(), 0u);
    EXPECT_FALSE(gl::IsTexture(name));

    NextFrame();
    t.texture.Bind(0);
    EXPECT_TRUE(t.texture.IsLoaded());
    EXPECT_EQ(t.texture.GetLastUsedFrame(), driver->GetFrameCount());
    EXPECT_EQ(sampler.Texel(1, 1, 2, 2), kGreen);
}

TEST_F(GLResourceTest, TheFirstUseOfAFrameResetsTheNearestDistance) {
    TextureOver t(Pvr(Solid(1, 1, kRed), "rgb888"));
    ASSERT_TRUE(t.texture.Open(&t.stream));
    EXPECT_FLOAT_EQ(t.texture.GetNearestDistance(), 1e8f);
    NextFrame();
    t.texture.MarkUsed();
    EXPECT_FLOAT_EQ(t.texture.GetNearestDistance(), 999999.0f);
    t.texture.SetNearestDistance(5.0f);
    t.texture.MarkUsed();
    EXPECT_FLOAT_EQ(t.texture.GetNearestDistance(), 5.0f);
}

TEST_F(GLResourceTest, RenderTexturesAllocateOnlyKnownFormats) {
    const std::uint32_t size[2] = {16, 8};
    GLES20Texture colour;
    GLRecorder recorder;
    const std::uint32_t name = colour.CreateRenderTexture(String("rt"), "565", size);
    EXPECT_NE(name, 0u);
    EXPECT_EQ(recorder.Count("TexImage2D"), 1u);
    EXPECT_TRUE(colour.IsLoaded());
    EXPECT_FALSE(colour.IsHeaderValid());
    EXPECT_EQ(colour.GetResourceName(), String("rt"));
    EXPECT_EQ(colour.GetSize()[0], 16u);

    recorder.Clear();
    GLES20Texture unknown;
    EXPECT_NE(unknown.CreateRenderTexture(String("rt2"), "RGBA", size), 0u);
    EXPECT_EQ(recorder.Count("TexImage2D"), 0u);
    EXPECT_EQ(recorder.Count("GenTextures"), 1u);
}

TEST_F(GLResourceTest, SwapExchangesStateButNotUseCounts) {
    TextureOver a(Pvr(Solid(2, 2, kRed), "rgb888"));
    TextureOver b(Pvr(Solid(4, 4, kGreen), "rgba8888", true));
    ASSERT_TRUE(a.texture.Open(&a.stream));
    ASSERT_TRUE(b.texture.Open(&b.stream));
    a.texture.name = String("a");
    b.texture.name = String("b");
    a.texture.Load();
    a.texture.Grab();
    const std::uint32_t aName = a.texture.GetGLName();

    a.texture.Swap(&b.texture);
    EXPECT_EQ(a.texture.GetResourceName(), String("b"));
    EXPECT_FALSE(a.texture.IsLoaded());
    EXPECT_TRUE(a.texture.HasMipmaps());
    EXPECT_EQ(a.texture.GetSize()[0], 4u);
    EXPECT_EQ(a.texture.GetStream(), &b.stream);
    EXPECT_EQ(b.texture.GetGLName(), aName);
    EXPECT_TRUE(b.texture.IsLoaded());
    EXPECT_EQ(a.texture.GetRefCount(), 1);
    EXPECT_EQ(b.texture.GetRefCount(), 0);
    a.texture.Drop();
    a.texture.Swap(nullptr);
}

}  // namespace
