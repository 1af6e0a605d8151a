/*
 * Exercises the sprite tool from both ends: by calling its conversion functions directly, and by
 * running its command line through RunSprite with files in temporary folders. The first tests turn
 * a JSON description into a SpriteFile, write that to bytes and read the bytes back through
 * SpriteTables or through a dump. Later ones pack textures onto a shared page, count placeholder
 * frames against an art table, and draw frames to PNG. The helpers at the top and in the second
 * unnamed namespace build the inputs, and several tests use them. RunSprite's result is checked as
 * an exit code: 0 for success, 1 for input it refuses, 2 for missing arguments.
 */
#include <gtest/gtest.h>
#include <stb_image.h>
#include <stb_image_write.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/Pellis/SpriteTables.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/SpriteVerb.h"

namespace {

using kesto::Pellis::SpriteFile;
using kesto::Pellis::SpriteTables;

// Every table, markers, signed and unsigned extremes; frame 1's and
// animation 1's "first" are left to follow the entries before them.
const char* kSpriteVerbSpec = R"({
  "header": 513, "flags": 6,
  "modules": [
    {"x": 40, "y": 8, "width": 20, "height": 10},
    {"marker": true, "x": 7, "y": 9},
    {"type": 3, "x": 65535, "y": 0, "width": 65535, "height": 1}
  ],
  "frameModules": [
    {"module": 0, "x": -32768, "y": 32767, "flags": 5},
    {"module": 1, "x": 3, "y": 4},
    {"module": 0, "flags": 16},
    {"module": -2}
  ],
  "frameRects": [{"x": -1, "y": 2, "width": 65535, "height": 6}, {"x": 0, "y": 0, "width": 1, "height": 1}],
  "frames": [{"count": 2, "rects": 2}, {"count": 2}],
  "animationFrames": [
    {"frame": 1, "time": 12, "x": -2, "y": 3, "flags": 65},
    {"frame": 0, "time": 255}
  ],
  "animations": [{"count": 1}, {"count": 1}]
})";

// Uses EXPECT rather than ASSERT because a googletest ASSERT returns without a value and so cannot
// stand in a function that returns one. After a failed parse or conversion the test goes on with
// whatever the SpriteFile then holds, and the streamed error tells why.
SpriteFile SpriteVerbFromText(const char* text) {
    Json::Value spec;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, spec, error)) << error;
    SpriteFile file;
    EXPECT_TRUE(larktool::SpriteFromJson(spec, file, error)) << error;
    return file;
}

// The string is built from a pointer and a length, so zero bytes inside the binary file are kept
// and two files can be compared whole with EXPECT_EQ.
std::string SpriteVerbBytes(const SpriteFile& file) {
    kesto::stream::MemoryStream out;
    EXPECT_TRUE(file.Write(out));
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.Size());
}

// Reads the written bytes through SpriteTables rather than SpriteFile, so a value passes only if
// the writer and the table loader agree on its place, width and sign.
TEST(SpriteVerb, SpecLoadsIntoTheSpriteTables) {
    const std::string bytes = SpriteVerbBytes(SpriteVerbFromText(kSpriteVerbSpec));
    kesto::stream::MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()), "s.bsprite");
    SpriteTables sprite;
    ASSERT_TRUE(sprite.Load(&in));

    // The counts are asserted, not just expected, because the lines below index into the tables.
    ASSERT_EQ(sprite.GetModuleCount(), 3);
    EXPECT_FLOAT_EQ(sprite.GetModule(0).width, 20);
    EXPECT_TRUE(sprite.GetModule(1).IsMarker());
    EXPECT_FLOAT_EQ(sprite.GetModule(1).y, 9);
    EXPECT_EQ(sprite.GetModule(2).type, 3);
    // 65535 is the largest value a module's x accepts. Read as a signed 16-bit number it would
    // come back as -1.
    EXPECT_FLOAT_EQ(sprite.GetModule(2).x, 65535);

    ASSERT_EQ(sprite.GetFrameCount(), 2);
    // Frame-module offsets are signed, unlike module positions: -32768 and 32767 are the two ends
    // of the 16-bit range.
    EXPECT_FLOAT_EQ(sprite.GetFModule(0, 0).x, -32768);
    EXPECT_FLOAT_EQ(sprite.GetFModule(0, 0).y, 32767);
    EXPECT_EQ(sprite.GetFModule(0, 0).flags, 5);
    // Frame 1 gives no "first", so it starts after frame 0's two entries. Its entry 0 is therefore
    // frameModules[2], the one with flags 16, and its entry 1 is frameModules[3].
    EXPECT_EQ(sprite.GetFModule(1, 0).flags, 16);
    EXPECT_EQ(sprite.GetFModule(1, 1).module, -2);
    // Frame 0 uses modules 0 and 1, and of these only module 1 is a marker, hence a count of 1.
    EXPECT_EQ(sprite.GetFrameMarkerCount(0), 1);

    float x, y, w, h;
    EXPECT_EQ(sprite.GetFrameRectCount(0), 2);
    // One rectangle mixes both kinds of number: x is signed, so -1 survives, while width is
    // unsigned, so 65535 does too.
    ASSERT_TRUE(sprite.GetFrameRectData(0, 0, x, y, w, h));
    EXPECT_FLOAT_EQ(x, -1);
    EXPECT_FLOAT_EQ(w, 65535);
    EXPECT_EQ(sprite.GetFrameRectCount(1), 0);

    ASSERT_EQ(sprite.GetAnimCount(), 2);
    EXPECT_EQ(sprite.GetAFrameFrame(0, 0), 1);
    // Animation 1 also leaves out "first" and so begins at animationFrames[1], after the single
    // entry of animation 0. Its time of 255 is the largest accepted, since 256 is refused in
    // RefusesMalformedDescriptions.
    EXPECT_EQ(sprite.GetAFrameTime(1, 0), 255);
    EXPECT_FLOAT_EQ(sprite.GetAFrame(0, 0).x, -2);
    EXPECT_EQ(sprite.GetAFrame(0, 0).flags, 65);
}

// A dump must be a full description: parsing it and building again has to give the same file. The
// second text has no rectangles, so the loop covers files with and without that table.
TEST(SpriteVerb, DumpBuildsBackByteForByte) {
    for (const char* text : {kSpriteVerbSpec, R"({"modules": [{"x": 1, "y": 2, "width": 3, "height": 4}],
                                        "frameModules": [{"module": 0}], "frames": [{"count": 1}]})"}) {
        const SpriteFile built = SpriteVerbFromText(text);
        const Json::Value dumped = larktool::SpriteToJson(built);
        // The comparison is made on built bytes, not on JSON text, because the dump spells out
        // values the source may leave out, such as "first".
        EXPECT_EQ(SpriteVerbBytes(SpriteVerbFromText(larktool::WriteJson(dumped).c_str())),
                  SpriteVerbBytes(built));
        // "rects" may appear in a dumped frame only when the file carries rectangles, as a
        // description that gives them without the matching flag is refused.
        EXPECT_EQ(dumped["frames"][0].isMember("rects"), built.HasFrameRects());
    }
    const Json::Value dumped = larktool::SpriteToJson(SpriteVerbFromText(kSpriteVerbSpec));
    EXPECT_EQ(dumped["header"].asInt(), 513);
    EXPECT_EQ(dumped["flags"].asInt(), 6);
    EXPECT_TRUE(dumped["modules"][1]["marker"].asBool());
    // A marker with a width is refused on the way in, so a dump that wrote one could not be built
    // back.
    EXPECT_FALSE(dumped["modules"][1].isMember("width"));
    // The dump states the start that was worked out while loading: frame 0 holds entries 0 and 1,
    // so frame 1 starts at 2.
    EXPECT_EQ(dumped["frames"][1]["first"].asInt(), 2);
    EXPECT_EQ(dumped["animations"][1]["first"].asInt(), 1);
    EXPECT_EQ(dumped["frameModules"][3]["module"].asInt(), -2);
}

// Gives SpriteFromJson one broken description at a time and checks that it fails with a message
// that names the place or the rule.
TEST(SpriteVerb, RefusesMalformedDescriptions) {
    struct Case {
        const char* spec;
        const char* message;
    };
    // Many cases sit one step outside a range: 65536 for a 16-bit position, 256 for a count or a
    // time, -1 for an unsigned width. Others break a rule between tables, such as a frame of one
    // module with an empty frame-module table. An entry with flags 16 that names 0 is refused in
    // frame 0, though kSpriteVerbSpec has the same entry in frame 1, where it is accepted.
    const Case cases[] = {
        {R"({"sprites": []})", "unknown member \"sprites\""},
        {R"({"modules": {}})", "modules: expected an array"},
        {R"({"modules": [{"x": 65536}]})", "modules[0].x: expected an integer from 0 to 65535"},
        {R"({"modules": [{"marker": true, "width": 3}]})", "modules[0]: a marker has no width or height"},
        {R"({"modules": [{"marker": true, "type": 2}]})", "modules[0]: a marker has type 253"},
        {R"({"frameModules": [{"module": 65536}]})", "frameModules[0].module"},
        {R"({"frameModules": [{"x": 1.5}]})", "frameModules[0].x"},
        // Too large for 64 bits: refused, never handed to the JSON library as an integer.
        {R"({"modules": [{"x": 1e19}]})", "modules[0].x: expected an integer from 0 to 65535"},
        {R"({"modules": [{"x": 18446744073709551615}]})",
         "modules[0].x: expected an integer from 0 to 65535"},
        {R"({"frameRects": [{"width": -1}]})", "frameRects[0].width"},
        {R"({"frames": [{"count": 256}]})", "frames[0].count"},
        {R"({"animationFrames": [{"time": 256}]})", "animationFrames[0].time"},
        {R"({"frames": [{"count": 1}]})", "a frame's modules run past the frame-module table"},
        {R"({"frames": [{"rects": 1}]})", "frame rectangles without the rectangle flag"},
        {R"({"frameModules": [{"module": 0, "flags": 16}], "frames": [{"count": 1}]})", "nested frames"},
        {R"({"animations": [{"count": 1, "first": 0}]})", "run past the animation-frame table"},
    };
    for (const Case& c : cases) {
        Json::Value spec;
        std::string error;
        // Every case is well-formed JSON, and this assertion keeps it so: the refusal below then
        // comes from the sprite rules and not from the parser.
        ASSERT_TRUE(larktool::ParseJson(c.spec, spec, error)) << c.spec;
        SpriteFile file;
        EXPECT_FALSE(larktool::SpriteFromJson(spec, file, error)) << c.spec;
        // Looks for the message as a part of the error, so some cases give just the path of the
        // member and leave the rest of the wording free.
        EXPECT_NE(error.find(c.message), std::string::npos) << c.spec << " gave: " << error;
    }
}

// Takes the same description through files and the command line, then checks the exit codes of the
// failures.
TEST(SpriteVerb, CommandLineBuildsAndDumpsFiles) {
    kesto_test::TempDir dir;
    const std::string spec = dir.Put("hud.json", kSpriteVerbSpec);
    const std::string out = dir / "hud.bsprite";
    EXPECT_EQ(larktool::RunSprite({"build", spec, out}), 0);
    // The file written by the command must equal the bytes built in memory, so the command adds
    // nothing of its own to the format.
    EXPECT_EQ(kesto_test::TempDir::Slurp(out), SpriteVerbBytes(SpriteVerbFromText(kSpriteVerbSpec)));

    // The dump goes to standard output, so it is captured and parsed again to show that it is JSON
    // and nothing else.
    testing::internal::CaptureStdout();
    EXPECT_EQ(larktool::RunSprite({"dump", out}), 0);
    const std::string json = testing::internal::GetCapturedStdout();
    Json::Value dumped;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(json, dumped, error)) << error;
    EXPECT_EQ(dumped["frameModules"].size(), 4u);

    // Keeps the first 20 bytes of a good file, so the dump has to notice that the tables end
    // early.
    const std::string cut = dir.Put("cut.bsprite", kesto_test::TempDir::Slurp(out).substr(0, 20));
    EXPECT_EQ(larktool::RunSprite({"dump", cut}), 1);
    EXPECT_EQ(larktool::RunSprite({"build", dir.Put("bad.json", R"({"frames": [{"count": 1}]})"), out}), 1);
    EXPECT_EQ(larktool::RunSprite({"dump", dir / "missing.bsprite"}), 1);
    // A missing argument gives 2, while a file that cannot be read or built gives 1.
    EXPECT_EQ(larktool::RunSprite({"dump"}), 2);
}

TEST(SpriteVerb, BuildWritesTheTextureWhereTheEngineLooksForIt) {
    kesto_test::TempDir dir;
    // Eight pixels of four bytes. The first is opaque red and the language fills the rest with
    // zeros.
    const uint8_t rgba[4 * 2 * 4] = {255, 0, 0, 255};
    // The last argument is the row stride in bytes, 4 pixels of 4 bytes. stb_image_write returns 0
    // on failure.
    ASSERT_NE(stbi_write_png((dir / "art.png").c_str(), 4, 2, 4, rgba, 4 * 4), 0);
    // The texture is given by its bare name, so the build has to find art.png in the folder of the
    // description.
    const char* spec = R"({"modules": [{"x": 0, "y": 0, "width": 4, "height": 2}], "texture": "art.png"})";
    ASSERT_EQ(larktool::RunSprite({"build", dir.Put("hud.json", spec), dir / "hud.v1.bsprite"}), 0);
    // Only the last extension is replaced: hud.v1.bsprite gives hud.v1.tga, not hud.tga. Despite
    // its extension, the file is read here as a PVR texture.
    const std::string texture = kesto_test::TempDir::Slurp(dir / "hud.v1.tga");
    kesto::video::PvrHeader header;
    ASSERT_TRUE(kesto::video::ReadPvrHeader(reinterpret_cast<const uint8_t*>(texture.data()), texture.size(),
                                            header));
    EXPECT_EQ(header.width, 4u);
    EXPECT_EQ(header.height, 2u);
    EXPECT_EQ(header.PixelType(), static_cast<uint32_t>(kesto::video::PVR_RGBA8888));

    // "texture" may be a plain string, which gave RGBA8888 above, or an object that also chooses
    // the pixel format.
    const char* formatted = R"({"texture": {"image": "art.png", "format": "rgba4444"}})";
    ASSERT_EQ(larktool::RunSprite({"build", dir.Put("f.json", formatted), dir / "f.bsprite"}), 0);
    const std::string f = kesto_test::TempDir::Slurp(dir / "f.tga");
    ASSERT_TRUE(kesto::video::ReadPvrHeader(reinterpret_cast<const uint8_t*>(f.data()), f.size(), header));
    EXPECT_EQ(header.PixelType(), static_cast<uint32_t>(kesto::video::PVR_RGBA4444));

    // A texture that cannot be made writes neither file.
    const char* missing = R"({"texture": "missing.png"})";
    EXPECT_EQ(larktool::RunSprite({"build", dir.Put("m.json", missing), dir / "m.bsprite"}), 1);
    EXPECT_FALSE(kesto::stream::FileExists(dir / "m.bsprite"));
    EXPECT_FALSE(kesto::stream::FileExists(dir / "m.tga"));
}

}  // namespace

namespace {

// A w x h texture in `format` whose texel (x, y) is (x, y, t, 255).
void WriteTexture(const std::string& path, std::uint32_t w, std::uint32_t h, int t,
                  kesto::video::PvrPixelType format = kesto::video::PVR_RGBA8888) {
    kesto::video::PvrImage image;
    image.width = w;
    image.height = h;
    for (std::uint32_t y = 0; y < h; ++y) {
        for (std::uint32_t x = 0; x < w; ++x) {
            // Red and green hold the position times 16, so x = 3 is stored as 48 and a reader
            // divides by 16 to get 3 back. Blue holds t unscaled, to tell one texture from
            // another. The cast to a byte wraps from x = 16 on, so a position can be read back
            // only on textures of up to 16 texels a side.
            image.rgba.insert(image.rgba.end(),
                              {static_cast<std::uint8_t>(x * 16), static_cast<std::uint8_t>(y * 16),
                               static_cast<std::uint8_t>(t), 255});
        }
    }
    std::vector<std::uint8_t> bytes;
    // The format must be one that FindPvrFormat knows, since its result is dereferenced at once. A
    // failed ASSERT here leaves only this helper, and the calling test runs on.
    ASSERT_TRUE(
        kesto::video::BuildPvr({image}, *kesto::video::FindPvrFormat(format), false, false, bytes, nullptr));
    ASSERT_TRUE(larktool::WriteFileBytes(path, std::string(bytes.begin(), bytes.end())));
}

// Writes a SpriteFile directly, without a JSON description, so a test can set the modules exactly.
void WriteSprite(const std::string& path, const SpriteFile& file) {
    kesto::stream::MemoryStream out;
    ASSERT_TRUE(file.Write(out));
    ASSERT_TRUE(larktool::WriteFileBytes(
        path, std::string(reinterpret_cast<const char*>(out.GetData()), out.Size())));
}

// Returns a value, so it uses EXPECT and streams the path, which tells which of several sprites
// failed to read.
SpriteFile ReadSprite(const std::string& path) {
    std::string bytes;
    EXPECT_TRUE(larktool::ReadFileBytes(path, bytes)) << path;
    kesto::stream::MemoryStream in(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                   static_cast<std::uint32_t>(bytes.size()), "in");
    SpriteFile file;
    EXPECT_TRUE(file.Read(in)) << path;
    return file;
}

}  // namespace

// Packs two sprites onto one page, then checks every texel of both textures and their borders, the
// moved modules, and the inputs that packing refuses.
TEST(SpriteVerb, PageHoldsEachTextureWithItsWrappedBorderAndMovesTheModules) {
    const kesto_test::TempDir in;
    const kesto_test::TempDir out;
    // Two sprites of a module and a marker each, on textures of 8 x 4 and 4 x 8.
    SpriteFile a;
    a.modules = {{0, 2, 1, 4, 2}, {0xFD, 7, 9, 0, 0}};
    SpriteFile b;
    b.modules = {{0, 0, 3, 4, 5}};
    WriteSprite(in.Path() + "/a.bsprite", a);
    // The command is given only the sprite paths, so the texture has to lie beside its sprite
    // under the same name with the extension .tga.
    WriteTexture(in.Path() + "/a.tga", 8, 4, 1);
    WriteSprite(in.Path() + "/b.bsprite", b);
    WriteTexture(in.Path() + "/b.tga", 4, 8, 2);
    ASSERT_EQ(larktool::RunSprite(
                  {"page", "shared", out.Path(), in.Path() + "/a.bsprite", in.Path() + "/b.bsprite"}),
              0);

    std::string page;
    ASSERT_TRUE(larktool::ReadFileBytes(out.Path() + "/shared.tga", page));
    kesto::video::PvrHeader header;
    ASSERT_TRUE(
        kesto::video::ReadPvrHeader(reinterpret_cast<const std::uint8_t*>(page.data()), page.size(), header));
    ASSERT_EQ(header.PixelType(), kesto::video::PVR_RGBA8888);
    EXPECT_EQ(header.mipCount, 0u);
    // Reads one texel of the page as {x, y, t}, undoing the factor of 16 from WriteTexture. The
    // offset takes rows stored one after another with four bytes a texel, which the RGBA8888
    // assertion above secures.
    const auto texel = [&](std::uint32_t x, std::uint32_t y) {
        EXPECT_LT(x, header.width);
        EXPECT_LT(y, header.height);
        const auto* p = reinterpret_cast<const std::uint8_t*>(page.data()) + header.headerLength +
                        (std::size_t(y) * header.width + x) * 4;
        return std::array<int, 3>{p[0] / 16, p[1] / 16, p[2]};
    };

    struct Case {
        const char* name;
        std::uint32_t w, h;
        int t;
    };
    for (const Case& c : {Case{"a", 8, 4, 1}, Case{"b", 4, 8, 2}}) {
        SCOPED_TRACE(c.name);
        const SpriteFile source = std::string(c.name) == "a" ? a : b;
        const SpriteFile moved = ReadSprite(out.Path() + "/" + c.name + ".bsprite");
        EXPECT_EQ(moved.page, "shared");
        ASSERT_EQ(moved.modules.size(), source.modules.size());
        // The texture's (0, 0) on the page, from the first module's move.
        const int dx = moved.modules[0].x - source.modules[0].x;
        const int dy = moved.modules[0].y - source.modules[0].y;
        // The border takes up column -1 and row -1 of the texture, so its origin must be at least
        // 1 on the page. Otherwise dx + x below would be negative and turn into a huge number when
        // cast to unsigned.
        ASSERT_GE(dx, 1);
        ASSERT_GE(dy, 1);
        EXPECT_EQ(moved.modules[0].width, source.modules[0].width);
        EXPECT_EQ(moved.modules[0].height, source.modules[0].height);
        // Every texel of the texture and of its border: the border repeats the opposite edge.
        for (int y = -1; y <= static_cast<int>(c.h); ++y) {
            for (int x = -1; x <= static_cast<int>(c.w); ++x) {
                // In C++ -1 % 8 is -1, so the width is added first. For a width of 8, x = -1 gives
                // 7, x = 8 gives 0 and x = 3 stays 3.
                const int wx = (x + static_cast<int>(c.w)) % static_cast<int>(c.w);
                const int wy = (y + static_cast<int>(c.h)) % static_cast<int>(c.h);
                const std::array<int, 3> want = {wx, wy, c.t};
                EXPECT_EQ(texel(static_cast<std::uint32_t>(dx + x), static_cast<std::uint32_t>(dy + y)), want)
                    << x << ", " << y;
            }
        }
    }
    // A marker is a position, not a texel: it stays where it was.
    const SpriteFile movedA = ReadSprite(out.Path() + "/a.bsprite");
    EXPECT_EQ(movedA.modules[1].x, 7);
    EXPECT_EQ(movedA.modules[1].y, 9);

    // What a page cannot hold is refused.
    WriteSprite(in.Path() + "/c.bsprite", b);
    // The same size as b's texture but in RGBA4444, so it cannot share a page with a, which is
    // RGBA8888.
    WriteTexture(in.Path() + "/c.tga", 4, 8, 3, kesto::video::PVR_RGBA4444);
    WriteSprite(in.Path() + "/odd.bsprite", b);
    WriteTexture(in.Path() + "/odd.tga", 6, 8, 3);
    const kesto_test::TempDir refused;
    std::string error;
    EXPECT_FALSE(larktool::PackSpritePage({in.Path() + "/a.bsprite", in.Path() + "/c.bsprite"}, "p",
                                          refused.Path(), error));
    EXPECT_NE(error.find("pixel format"), std::string::npos) << error;
    EXPECT_FALSE(larktool::PackSpritePage({in.Path() + "/odd.bsprite"}, "p", refused.Path(), error));
    EXPECT_NE(error.find("powers of two"), std::string::npos) << error;
    // Takes a sprite from the output of the first packing, which already names the page "shared".
    EXPECT_FALSE(larktool::PackSpritePage({out.Path() + "/a.bsprite"}, "p", refused.Path(), error));
    EXPECT_NE(error.find("already on page"), std::string::npos) << error;
    // A page name that climbs out of the output folder is refused. No wording is checked for this
    // case or the next.
    EXPECT_FALSE(larktool::PackSpritePage({in.Path() + "/a.bsprite"}, "../p", refused.Path(), error));
    EXPECT_FALSE(larktool::PackSpritePage({in.Path() + "/missing.bsprite"}, "p", refused.Path(), error));
}

TEST(SpriteVerb, APageTakesOnlyTheTexelsItsTexturesFill) {
    // Each texture takes its sides plus a border texel all round on the page;
    // the page is as wide and as tall as the placed textures reach, placed
    // in shelves of a power of two wide.
    struct Case {
        const char* name;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> textures;  // width, height
        std::uint32_t width, height;
    };
    // The expected sizes include one free texel between neighbours. For 8 x 4 and 4 x 8 the
    // bordered sides are 10 x 6 and 6 x 10, so the width is 6 + 1 + 10 = 17 and the height 10.
    // Three squares of 34 in a column reach 34 + 1 + 34 + 1 + 34 = 104, covering the same area as
    // a row of 104 x 34. The last case gives 130 + 1 + 66 = 197.
    const Case cases[] = {
        {"one texture", {{8, 4}}, 10, 6},
        {"two on a shelf, the taller first", {{8, 4}, {4, 8}}, 17, 10},
        {"wider than the least shelf", {{64, 32}}, 66, 34},
        {"three in a column tie a row: the first kept", {{32, 32}, {32, 32}, {32, 32}}, 34, 104},
        {"a side of a power of two plus its border", {{128, 128}, {64, 128}}, 197, 130},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const kesto_test::TempDir in;
        const kesto_test::TempDir out;
        std::vector<std::string> sprites;
        for (std::size_t i = 0; i < c.textures.size(); ++i) {
            const std::string name = in.Path() + "/s" + std::to_string(i);
            SpriteFile file;
            // A module of one texel is enough here, since only the size of the page is checked.
            file.modules = {{0, 0, 0, 1, 1}};
            WriteSprite(name + ".bsprite", file);
            WriteTexture(name + ".tga", c.textures[i].first, c.textures[i].second, static_cast<int>(i),
                         kesto::video::PVR_RGBA4444);
            sprites.push_back(name + ".bsprite");
        }
        std::string error;
        ASSERT_TRUE(larktool::PackSpritePage(sprites, "p", out.Path(), error)) << error;
        std::string page;
        ASSERT_TRUE(larktool::ReadFileBytes(out.Path() + "/p.tga", page));
        kesto::video::PvrHeader header;
        ASSERT_TRUE(kesto::video::ReadPvrHeader(reinterpret_cast<const std::uint8_t*>(page.data()),
                                                page.size(), header));
        EXPECT_EQ(header.width, c.width);
        EXPECT_EQ(header.height, c.height);
        // RGBA4444 takes two bytes a texel, so a page of 10 x 6 is the header plus 120 bytes. The
        // exact match also rules out padding or further mip levels after the texels.
        EXPECT_EQ(page.size(), header.headerLength + std::size_t(c.width) * c.height * 2);
    }
}

// The steps share one folder and change its files as they go, so each depends on what the earlier
// ones left behind. Keep their order when adding a step.
TEST(SpriteVerb, CoverageCountsThePlaySetsPlaceholdersAndFailsOnAFrameWithoutArt) {
    kesto_test::TempDir dir;
    std::filesystem::create_directory(dir / "sprites");
    dir.Put("sprites/hud.json", R"({"frames": [{"label": "coin", "count": 2, "width": 8, "height": 8},
      {"label": "unused", "width": 2, "height": 2}]})");
    dir.Put("sprites/scene_test.json", R"({"frames": [{"label": "a", "width": 8, "height": 8}]})");
    std::uint8_t white[4 * 4 * 4];
    std::memset(white, 0xff, sizeof white);
    ASSERT_NE(stbi_write_png((dir / "pic.png").c_str(), 4, 4, 4, white, 16), 0);
    // Maps the package "pkg" to the temporary folder, so "pkg/pic.png" means the picture written
    // above. The path is put into the JSON as it is, so it must hold no character that JSON would
    // need escaped.
    const std::string table = dir.Put("table.json", R"({"packages": {"pkg": ")" + dir.Path() +
                                                        R"("}, "sprites": {"hud": {"0": {"symbol": "coin"},
      "1": {"plate": {}, "picture": "pkg/pic.png"}}}})");
    // The `hud` row stands under a later heading to show that reading stops at the end of the
    // section. Were it read, hud would count as listed without need and the first run would fail.
    const std::string notes = dir.Put("ART.md",
                                      "# Art\n\n## Sprites the play set leaves as placeholders\n\n"
                                      "| sprite | why |\n|---|---|\n| `scene_test` | only tests draw it |\n\n"
                                      "## Other\n| `hud` | not this section |\n");
    // Runs one command and overwrites out and err with what it printed. googletest allows one
    // capture of a stream at a time, so both are ended here before the next run.
    const auto run = [&](std::vector<std::string> args, std::string& out, std::string& err) {
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        const int rc = larktool::RunSprite(args);
        out = testing::internal::GetCapturedStdout();
        err = testing::internal::GetCapturedStderr();
        return rc;
    };
    std::string out, err;
    ASSERT_EQ(run({"coverage", table, dir / "sprites", "--except", notes, "--pictures"}, out, err), 0) << err;
    // Of hud's three frames, 0 has a symbol in the table and counts as drawn, 1 has a picture, and
    // 2 is labelled "unused", which needs no art.
    EXPECT_NE(out.find("hud: 3 frames: 1 pictures, 1 drawn, 0 images, 1 unused, 0 placeholders\n"),
              std::string::npos)
        << out;
    EXPECT_NE(
        out.find("scene_test: 1 frames: 0 pictures, 0 drawn, 0 images, 0 unused, 1 placeholders (frames 0)"),
        std::string::npos)
        << out;
    EXPECT_NE(
        out.find(
            "all: 2 sprites, 4 frames: 1 pictures, 1 drawn, 0 images, 1 unused, 1 placeholders in 1 sprites"),
        std::string::npos)
        << out;
    // With --pictures the picture is really opened and drawn at the size of the frame, 8 x 8,
    // though the file is 4 x 4.
    EXPECT_NE(out.find("drew hud frame 1 (8 x 8) from pkg"), std::string::npos) << out;
    // Without the notes, counting alone succeeds.
    EXPECT_EQ(run({"coverage", table, dir / "sprites"}, out, err), 0) << err;

    // A frame planted without art fails, named with its number.
    dir.Put("sprites/hud.json", R"({"frames": [{"label": "coin", "count": 3, "width": 8, "height": 8},
      {"label": "unused", "width": 2, "height": 2}]})");
    // The "coin" frames are now 0 to 2 and the table covers only 0 and 1, so frame 2 is left as a
    // placeholder.
    EXPECT_EQ(run({"coverage", table, dir / "sprites", "--except", notes}, out, err), 1);
    EXPECT_NE(err.find("hud has 1 placeholder frames (2) and no reason in the art notes"), std::string::npos)
        << err;
    // So does a picture that is not there, and a listed sprite that needs no reason any more.
    dir.Put("sprites/hud.json", R"({"frames": [{"label": "coin", "count": 2, "width": 8, "height": 8}]})");
    std::filesystem::remove(dir / "pic.png");
    EXPECT_EQ(run({"coverage", table, dir / "sprites", "--except", notes, "--pictures"}, out, err), 1);
    EXPECT_NE(err.find("hud frame 1: cannot read the picture"), std::string::npos) << err;
    dir.Put("sprites/scene_test.json", R"({"frames": [{"label": "unused", "width": 8, "height": 8}]})");
    // Every frame of scene_test is now "unused", so it has no placeholder left and its row in the
    // notes is out of date, which fails the check.
    EXPECT_EQ(run({"coverage", table, dir / "sprites", "--except", notes}, out, err), 1);
    EXPECT_NE(err.find("scene_test is listed as left a placeholder, but the play set draws all its frames"),
              std::string::npos)
        << err;
    // Notes without the section, and a table naming a sprite that does not exist.
    EXPECT_EQ(run({"coverage", table, dir / "sprites", "--except", dir.Put("bare.md", "# Art\n")}, out, err),
              1);
    EXPECT_NE(err.find("has no section"), std::string::npos) << err;
    // The table still names hud after its description is gone, and that alone fails the run, even
    // without notes.
    std::filesystem::remove(dir / "sprites/hud.json");
    EXPECT_EQ(run({"coverage", table, dir / "sprites"}, out, err), 1);
    EXPECT_NE(err.find("the art table names hud, which has no description"), std::string::npos) << err;
    // A description in another folder the check is also given counts.
    dir.Put("more/hud.json", R"({"frames": [{"label": "coin", "count": 2, "width": 8, "height": 8}]})");
    // The picture was deleted earlier, yet this run succeeds: without --pictures the table's entry
    // is counted and the file is not opened.
    EXPECT_EQ(run({"coverage", table, dir / "sprites", "--folder", dir / "more"}, out, err), 0) << err;
    EXPECT_NE(out.find("hud: 2 frames: 1 pictures, 1 drawn"), std::string::npos) << out;
}

TEST(SpriteVerb, SheetLaysEveryFrameOutAsTheSetDrawsIt) {
    kesto_test::TempDir dir;
    const std::string spec =
        dir.Put("s.json", R"({"frames": [{"label": "a", "count": 3, "width": 30, "height": 20}]})");
    const std::string table =
        dir.Put("t.json", R"({"packages": {}, "sprites": {"s": {"1": {"symbol": "ruby"}}}})");
    ASSERT_EQ(larktool::RunSprite({"sheet", spec, dir / "plain.png", "--art", table}), 0);
    int width = 0, height = 0, channels = 0;
    // The last argument makes stb_image return four channels whatever the file holds, so the index
    // below can count four bytes a pixel.
    stbi_uc* pixels = stbi_load((dir / "plain.png").c_str(), &width, &height, &channels, 4);
    ASSERT_NE(pixels, nullptr);
    // Three 30 x 20 frames side by side, each with a 6-pixel margin.
    EXPECT_EQ(width, 3 * 42);
    // A frame's cell is its size plus 6 pixels on both sides: 30 + 12 = 42 wide and 20 + 12 = 32
    // high.
    EXPECT_EQ(height, 32);
    // The ruby (frame 1) is red in its middle; frame 0 keeps its placeholder colour, opaque.
    const stbi_uc* ruby = &pixels[(16 * width + 42 + 21) * 4];
    // The pixel is the centre of the second cell: row 16 of 32, and column 42 + 21 = 63. The bytes
    // are widened to int before 80 is added, so the sum cannot wrap.
    EXPECT_GT(ruby[0], ruby[1] + 80);
    stbi_image_free(pixels);
    EXPECT_EQ(larktool::RunSprite({"sheet", spec}), 2);
}

// Writes the same three frames with and without the art table, then checks that bad labels leave
// nothing behind.
TEST(SpriteVerb, PicturesWritesEachFrameAsAPngNamedByItsLabel) {
    kesto_test::TempDir dir;
    const std::string spec = dir.Put("res.json", R"({"frames": [
        {"label": "header", "width": 40, "height": 10, "colour": "#204060"},
        {"label": "badge2_blue", "width": 30, "height": 24, "colour": "#3070d0"},
        {"label": "inbox-new_msg", "width": 7, "height": 5}]})");
    const std::string table =
        dir.Put("t.json", R"({"packages": {}, "sprites": {"res": {"1": {"symbol": "ruby"}}}})");
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        int redOverGreen;  // of badge2_blue's middle: the ruby is red, the placeholder blue
    } cases[] = {{"placeholders", {}, -1}, {"play set", {"--art", table}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The case name is also the output folder, so the two runs do not mix their files. The
        // test does not create it, so the command has to.
        const std::string out = dir / c.what;
        std::vector<std::string> args = {"pictures", spec, out};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        ASSERT_EQ(larktool::RunSprite(args), 0);
        struct Expected {
            const char* file;
            int width, height;
        } files[] = {{"header.png", 40, 10}, {"badge2_blue.png", 30, 24}, {"inbox-new_msg.png", 7, 5}};
        for (const Expected& e : files) {
            int width = 0, height = 0, channels = 0;
            stbi_uc* pixels = stbi_load((out + "/" + e.file).c_str(), &width, &height, &channels, 4);
            ASSERT_NE(pixels, nullptr) << e.file;
            EXPECT_EQ(width, e.width) << e.file;
            EXPECT_EQ(height, e.height) << e.file;
            if (std::string(e.file) == "badge2_blue.png") {
                const stbi_uc* middle = &pixels[(12 * width + 15) * 4];
                // For the placeholder #3070d0 red is 48 and green 112, and 48 > 152 is false,
                // which gives -1. The ruby's red is well above its green and gives 1.
                EXPECT_EQ(middle[0] > middle[1] + 40 ? 1 : -1, c.redOverGreen);
            }
            stbi_image_free(pixels);
        }
    }
    // Labels that are no plain file name, or twice, write nothing.
    for (const char* frames :
         {R"([{"label": "../up", "width": 4, "height": 4}])",
          R"([{"label": "a", "width": 4, "height": 4}, {"label": "a", "width": 4, "height": 4}])",
          R"([{"width": 4, "height": 4}])", R"([{"label": "two 0", "width": 4, "height": 4}])"}) {
        SCOPED_TRACE(frames);
        const std::string bad = dir.Put("bad.json", std::string(R"({"frames": )") + frames + "}");
        // Labels become file names, so the whole list must be checked before writing starts: a
        // second "a" would overwrite the first a.png.
        EXPECT_EQ(larktool::RunSprite({"pictures", bad, dir / "bad"}), 1);
        EXPECT_FALSE(std::filesystem::exists(dir / "bad"));
        // From the folder "bad", the label "../up" would land one level higher, as up.png in the
        // temporary folder.
        EXPECT_FALSE(std::filesystem::exists(dir / "up.png"));
    }
}
