/*
 * Calls larktool's pvr verb in-process on small PNGs and JSON specs, then checks the textures it
 * writes. Each test works in a temporary folder of its own, so no files pass from one test to
 * another. Results are read back in three ways: through the header and raw bytes, through the
 * verb's JSON dump, and finally by loading the files as GL textures and sampling them. Exit codes
 * are part of what is checked: 0 for success, 1 for a request that cannot be carried out, 2 for a
 * wrong command line.
 */
#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <cstdint>
#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "renderer/testing/ResourceTestSupport.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/PvrVerb.h"

namespace {

using kesto::String;
using kesto::video::PvrHeader;
using kesto_test::TempDir;

// Colours are 0xAARRGGBB, the form that WritePng takes and that the sampler's texels are compared
// with.
constexpr std::uint32_t kRed = 0xFFFF0000u;
constexpr std::uint32_t kGreen = 0xFF00FF00u;
constexpr std::uint32_t kBlue = 0xFF0000FFu;
constexpr std::uint32_t kWhite = 0xFFFFFFFFu;

// Writes a PNG of w x h ARGB pixels, rows from the top.
std::string WritePng(const TempDir& dir, const std::string& name, int w, int h,
                     const std::vector<std::uint32_t>& argb) {
    // The PNG writer wants bytes in the order red, green, blue, alpha, so each colour is taken
    // apart: kRed, 0xFFFF0000, becomes FF 00 00 FF.
    std::vector<std::uint8_t> rgba;
    for (const std::uint32_t c : argb) {
        rgba.insert(rgba.end(), {static_cast<std::uint8_t>(c >> 16), static_cast<std::uint8_t>(c >> 8),
                                 static_cast<std::uint8_t>(c), static_cast<std::uint8_t>(c >> 24)});
    }
    const std::string path = dir / name;
    // The last argument is the length of a row in bytes, 4 a pixel. The caller must pass w * h
    // colours, or the writer would read past the end of the buffer. It returns 0 on failure.
    EXPECT_NE(stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4), 0);
    return path;
}

// Unsigned bytes, so that a value such as 0xFF compares as 255; a plain char may be signed and
// would give -1.
std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    const std::string bytes = TempDir::Slurp(path);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

// If the header cannot be read, the test is marked as failed but goes on with the header as the
// reader left it.
PvrHeader HeaderOf(const std::string& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    PvrHeader header;
    EXPECT_TRUE(kesto::video::ReadPvrHeader(bytes.data(), bytes.size(), header)) << path;
    return header;
}

TEST(PvrVerb, WritesTheRequestedLayoutFromAPng) {
    TempDir dir;
    const std::string png = WritePng(dir, "quad.png", 4, 2, std::vector<std::uint32_t>(8, kRed));
    ASSERT_EQ(larktool::RunPvr({png, dir / "a.pvr"}), 0);
    PvrHeader a = HeaderOf(dir / "a.pvr");
    EXPECT_EQ(a.width, 4u);
    EXPECT_EQ(a.height, 2u);
    // Without --format the verb writes rgba8888.
    EXPECT_EQ(a.PixelType(), static_cast<std::uint32_t>(kesto::video::PVR_RGBA8888));
    EXPECT_EQ(a.mipCount, 0u);

    ASSERT_EQ(larktool::RunPvr({png, dir / "b.pvr", "--format", "rgb565", "--mips"}), 0);
    PvrHeader b = HeaderOf(dir / "b.pvr");
    EXPECT_EQ(b.PixelType(), static_cast<std::uint32_t>(kesto::video::PVR_RGB565));
    // mipCount leaves out the top level: 4 x 2 is followed by 2 x 1 and 1 x 1, which makes 2.
    EXPECT_EQ(b.mipCount, 2u);
    // Pixels of all three levels, 8 + 2 + 1 = 11, at 2 bytes each: 22 bytes.
    EXPECT_EQ(b.dataLength, (8u + 2u + 1u) * 2u);

    // The dump shows the layout and no problem.
    Json::Value dump = larktool::PvrToJson(ReadBytes(dir / "b.pvr"));
    EXPECT_EQ(dump["format"].asString(), "rgb565");
    // The dump's levels include the top one, so there are 3 where mipCount says 2, and index 1 is
    // the 2 x 1 level.
    EXPECT_EQ(dump["levels"].size(), 3u);
    EXPECT_EQ(dump["levels"][1]["width"].asUInt(), 2u);
    EXPECT_FALSE(dump.isMember("problem"));
    EXPECT_EQ(larktool::RunPvr({"dump", dir / "b.pvr"}), 0);

    // One byte short: the header is whole but promises 22 bytes of data where 21 are left.
    std::vector<std::uint8_t> cut = ReadBytes(dir / "b.pvr");
    cut.pop_back();
    EXPECT_TRUE(larktool::PvrToJson(cut).isMember("problem"));
    // The tool gives the problem on stderr, one line, and nothing on stdout.
    dir.Put("cut.pvr", std::string(cut.begin(), cut.end()));
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_EQ(larktool::RunPvr({"dump", dir / "cut.pvr"}), 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    const std::string err = testing::internal::GetCapturedStderr();
    // Searching backwards from position 0 can match only at the very start, so this tests for the
    // prefix.
    EXPECT_EQ(err.rfind("larktool pvr: " + (dir / "cut.pvr") + ": ", 0), 0u) << err;
    // The first line break is also the last character, so the message is exactly one line.
    EXPECT_EQ(err.find('\n'), err.size() - 1) << err;
}

TEST(PvrVerb, BuildsCubeMapsFromStripsAndSpecs) {
    TempDir dir;
    std::vector<std::uint32_t> strip;
    const std::uint32_t colours[6] = {kRed, kGreen, kBlue, kWhite, 0xFF000000u, 0xFF808080u};
    for (int y = 0; y < 2; ++y) {
        // Six faces of 2 x 2 side by side make an image of 12 x 2. Each row takes two pixels of
        // each colour in turn, 24 pixels in all.
        for (int f = 0; f < 6; ++f) strip.insert(strip.end(), 2, colours[f]);
    }
    const std::string png = WritePng(dir, "strip.png", 12, 2, strip);
    ASSERT_EQ(larktool::RunPvr({png, dir / "cube.pvr", "--cube", "--format", "rgb888"}), 0);
    PvrHeader header = HeaderOf(dir / "cube.pvr");
    EXPECT_TRUE(header.IsCubeMap());
    EXPECT_EQ(header.surfaceCount, 6u);
    // dataLength counts one face, not all six: 2 * 2 pixels of 3 bytes are 12.
    EXPECT_EQ(header.dataLength, 12u);
    const std::vector<std::uint8_t> bytes = ReadBytes(dir / "cube.pvr");
    // Past the 52 bytes of header and two faces of 12, index 2 is the blue byte of the third
    // face's first pixel.
    EXPECT_EQ(bytes[52 + 2 * 12 + 2], 0xFF);  // the third face is blue

    // The same six colours as separate images, in the strip's order from left to right.
    std::vector<std::string> faces;
    for (int f = 0; f < 6; ++f) {
        faces.push_back(WritePng(dir, "face" + std::to_string(f) + ".png", 2, 2,
                                 std::vector<std::uint32_t>(4, colours[f])));
    }
    dir.Put("cube.json",
            R"({"faces": ["face0.png", "face1.png", "face2.png", "face3.png", "face4.png", "face5.png"],
                            "format": "rgb888"})");
    ASSERT_EQ(larktool::RunPvr({"build", dir / "cube.json", dir / "cube2.pvr"}), 0);
    // Both ways give the same file byte for byte, so the order of "faces" matches the strip's.
    EXPECT_EQ(ReadBytes(dir / "cube2.pvr"), bytes);
}

TEST(PvrVerb, BuildsATextureOfOneColourFromAFill) {
    TempDir dir;
    // Eight hex digits give the alpha as well; the red fill below has six and leaves it out.
    dir.Put("white.json", R"({"fill": "#ffffffff", "width": 2, "height": 4, "format": "rgba8888"})");
    dir.Put("red.json", R"({"fill": "#ff0000", "width": 1, "height": 1, "format": "rgba8888"})");
    ASSERT_EQ(larktool::RunPvr({"build", dir / "white.json", dir / "white.pvr"}), 0);
    ASSERT_EQ(larktool::RunPvr({"build", dir / "red.json", dir / "red.pvr"}), 0);
    const PvrHeader header = HeaderOf(dir / "white.pvr");
    EXPECT_EQ(header.width, 2u);
    EXPECT_EQ(header.height, 4u);
    const std::vector<std::uint8_t> white = ReadBytes(dir / "white.pvr");
    // 52 bytes of header and 8 pixels of 4 bytes: 84. It is an ASSERT because the next check steps
    // 52 bytes into the vector.
    ASSERT_EQ(white.size(), 52u + 2 * 4 * 4);
    EXPECT_EQ(std::vector<std::uint8_t>(white.begin() + 52, white.end()),
              std::vector<std::uint8_t>(32, 0xFF));
    const std::vector<std::uint8_t> red = ReadBytes(dir / "red.pvr");
    EXPECT_EQ(std::vector<std::uint8_t>(red.begin() + 52, red.end()),
              (std::vector<std::uint8_t>{0xFF, 0, 0, 0xFF}))
        << "#rrggbb is opaque";
}

TEST(PvrVerb, RefusesWhatItCannotWrite) {
    TempDir dir;
    // A width of 3 is no power of two and cannot be split into six faces; the cases with --mips
    // and --cube use it.
    const std::string odd = WritePng(dir, "odd.png", 3, 2, std::vector<std::uint32_t>(6, kRed));
    dir.Put("no-image.json", R"({"format": "rgb888"})");
    // The image named here does exist, so the format is what gets refused.
    dir.Put("bad-format.json", R"({"image": "odd.png", "format": "dxt5"})");
    dir.Put("missing.json", R"({"image": "missing.png"})");
    dir.Put("bad-fill.json", R"({"fill": "white", "width": 2, "height": 2})");
    dir.Put("no-size.json", R"({"fill": "#ffffff", "width": 2})");
    // One more than 1024.
    dir.Put("too-wide.json", R"({"fill": "#ffffff", "width": 1025, "height": 1})");
    const std::vector<std::vector<std::string>> cases = {
        {odd, dir / "x.pvr", "--mips"},
        {odd, dir / "x.pvr", "--cube"},
        {odd, dir / "x.pvr", "--format", "dxt1"},
        {dir / "missing.png", dir / "x.pvr"},
        {"build", dir / "no-image.json", dir / "x.pvr"},
        {"build", dir / "bad-format.json", dir / "x.pvr"},
        {"build", dir / "missing.json", dir / "x.pvr"},
        {"build", dir / "bad-fill.json", dir / "x.pvr"},
        {"build", dir / "no-size.json", dir / "x.pvr"},
        {"build", dir / "too-wide.json", dir / "x.pvr"},
        {"dump", dir / "missing.pvr"},
    };
    // Each case needs at least two arguments, since the failure message prints the first two.
    for (const auto& args : cases) EXPECT_EQ(larktool::RunPvr(args), 1) << args[0] << " " << args[1];
    // An unknown option or no arguments at all is a wrong command line, told apart from the
    // refusals above by exit code 2.
    EXPECT_EQ(larktool::RunPvr({odd, dir / "x.pvr", "--frobnicate"}), 2);
    EXPECT_EQ(larktool::RunPvr({}), 2);
}

// The tool's files load through the texture cache and sample their colours.
class PvrVerbTextures : public kesto::video::test::GLResourceTest {};

TEST_F(PvrVerbTextures, TexturesMadeByTheToolSampleTheirColours) {
    TempDir dir;
    // Four different colours, so a flipped image or swapped channels would show up in the samples.
    const std::string png = WritePng(dir, "four.png", 2, 2, {kRed, kGreen, kBlue, kWhite});
    ASSERT_EQ(larktool::RunPvr({png, dir / "four.pvr"}), 0);
    ASSERT_EQ(larktool::RunPvr({png, dir / "four565.pvr", "--format", "rgb565", "--mips"}), 0);
    // The folder has to be known to the stream manager before the loader is asked for a texture by
    // its bare file name.
    ASSERT_TRUE(kesto::stream::StreamManager::GetInstance().AddFolder(
        kesto::stream::StreamManager::GetMainGroup(), dir.Path(), "pvr"));

    kesto::video::test::TextureSampler sampler;
    for (const char* name : {"four.pvr", "four565.pvr"}) {
        kesto::video::Texture* texture = kesto::video::TextureLoader::GetInstance()->GetTexture(
            kesto::stream::StreamManager::GetMainGroup(), String(name), -1);
        ASSERT_NE(texture, nullptr) << name;
        // Point filtering with mipmaps off makes each sample one texel of the top level. Blending
        // with neighbours, or with the smaller level that four565.pvr carries, would change the
        // colours.
        texture->filter = kesto::video::TEXTURE_FILTER_POINT;
        texture->mipmapsEnabled = false;
        texture->Bind(0);
        // Exact matches hold for rgb565 too, since these colours have each channel either empty or
        // full, which 5 or 6 bits keep without loss.
        EXPECT_EQ(sampler.Texel(0, 0, 2, 2), kRed) << name;
        EXPECT_EQ(sampler.Texel(1, 0, 2, 2), kGreen) << name;
        // The second coordinate runs down the image: blue is the first pixel of the PNG's second
        // row.
        EXPECT_EQ(sampler.Texel(0, 1, 2, 2), kBlue) << name;
        EXPECT_EQ(sampler.Texel(1, 1, 2, 2), kWhite) << name;
    }
}

}  // namespace
