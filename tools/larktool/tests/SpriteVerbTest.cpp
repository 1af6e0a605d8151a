#include <gtest/gtest.h>
#include <stb_image_write.h>

#include <string>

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
const char* kSpec = R"({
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

SpriteFile FromText(const char* text) {
    Json::Value spec;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, spec, error)) << error;
    SpriteFile file;
    EXPECT_TRUE(larktool::SpriteFromJson(spec, file, error)) << error;
    return file;
}

std::string Bytes(const SpriteFile& file) {
    kesto::stream::MemoryStream out;
    EXPECT_TRUE(file.Write(out));
    return std::string(reinterpret_cast<const char*>(out.GetData()), out.Size());
}

TEST(SpriteVerb, SpecLoadsIntoTheSpriteTables) {
    const std::string bytes = Bytes(FromText(kSpec));
    kesto::stream::MemoryStream in(bytes.data(), static_cast<uint32_t>(bytes.size()), "s.bsprite");
    SpriteTables sprite;
    ASSERT_TRUE(sprite.Load(&in));

    ASSERT_EQ(sprite.GetModuleCount(), 3);
    EXPECT_FLOAT_EQ(sprite.GetModule(0).width, 20);
    EXPECT_TRUE(sprite.GetModule(1).IsMarker());
    EXPECT_FLOAT_EQ(sprite.GetModule(1).y, 9);
    EXPECT_EQ(sprite.GetModule(2).type, 3);
    EXPECT_FLOAT_EQ(sprite.GetModule(2).x, 65535);

    ASSERT_EQ(sprite.GetFrameCount(), 2);
    EXPECT_FLOAT_EQ(sprite.GetFModule(0, 0).x, -32768);
    EXPECT_FLOAT_EQ(sprite.GetFModule(0, 0).y, 32767);
    EXPECT_EQ(sprite.GetFModule(0, 0).flags, 5);
    EXPECT_EQ(sprite.GetFModule(1, 0).flags, 16);
    EXPECT_EQ(sprite.GetFModule(1, 1).module, -2);
    EXPECT_EQ(sprite.GetFrameMarkerCount(0), 1);

    float x, y, w, h;
    EXPECT_EQ(sprite.GetFrameRectCount(0), 2);
    ASSERT_TRUE(sprite.GetFrameRectData(0, 0, x, y, w, h));
    EXPECT_FLOAT_EQ(x, -1);
    EXPECT_FLOAT_EQ(w, 65535);
    EXPECT_EQ(sprite.GetFrameRectCount(1), 0);

    ASSERT_EQ(sprite.GetAnimCount(), 2);
    EXPECT_EQ(sprite.GetAFrameFrame(0, 0), 1);
    EXPECT_EQ(sprite.GetAFrameTime(1, 0), 255);
    EXPECT_FLOAT_EQ(sprite.GetAFrame(0, 0).x, -2);
    EXPECT_EQ(sprite.GetAFrame(0, 0).flags, 65);
}

TEST(SpriteVerb, DumpBuildsBackByteForByte) {
    for (const char* text : {kSpec, R"({"modules": [{"x": 1, "y": 2, "width": 3, "height": 4}],
                                        "frameModules": [{"module": 0}], "frames": [{"count": 1}]})"}) {
        const SpriteFile built = FromText(text);
        const Json::Value dumped = larktool::SpriteToJson(built);
        EXPECT_EQ(Bytes(FromText(larktool::WriteJson(dumped).c_str())), Bytes(built));
        EXPECT_EQ(dumped["frames"][0].isMember("rects"), built.HasFrameRects());
    }
    const Json::Value dumped = larktool::SpriteToJson(FromText(kSpec));
    EXPECT_EQ(dumped["header"].asInt(), 513);
    EXPECT_EQ(dumped["flags"].asInt(), 6);
    EXPECT_TRUE(dumped["modules"][1]["marker"].asBool());
    EXPECT_FALSE(dumped["modules"][1].isMember("width"));
    EXPECT_EQ(dumped["frames"][1]["first"].asInt(), 2);
    EXPECT_EQ(dumped["animations"][1]["first"].asInt(), 1);
    EXPECT_EQ(dumped["frameModules"][3]["module"].asInt(), -2);
}

TEST(SpriteVerb, RefusesMalformedDescriptions) {
    struct Case {
        const char* spec;
        const char* message;
    };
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
        ASSERT_TRUE(larktool::ParseJson(c.spec, spec, error)) << c.spec;
        SpriteFile file;
        EXPECT_FALSE(larktool::SpriteFromJson(spec, file, error)) << c.spec;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.spec << " gave: " << error;
    }
}

TEST(SpriteVerb, CommandLineBuildsAndDumpsFiles) {
    kesto_test::TempDir dir;
    const std::string spec = dir.Put("hud.json", kSpec);
    const std::string out = dir / "hud.bsprite";
    EXPECT_EQ(larktool::RunSprite({"build", spec, out}), 0);
    EXPECT_EQ(kesto_test::TempDir::Slurp(out), Bytes(FromText(kSpec)));

    testing::internal::CaptureStdout();
    EXPECT_EQ(larktool::RunSprite({"dump", out}), 0);
    const std::string json = testing::internal::GetCapturedStdout();
    Json::Value dumped;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(json, dumped, error)) << error;
    EXPECT_EQ(dumped["frameModules"].size(), 4u);

    const std::string cut = dir.Put("cut.bsprite", kesto_test::TempDir::Slurp(out).substr(0, 20));
    EXPECT_EQ(larktool::RunSprite({"dump", cut}), 1);
    EXPECT_EQ(larktool::RunSprite({"build", dir.Put("bad.json", R"({"frames": [{"count": 1}]})"), out}), 1);
    EXPECT_EQ(larktool::RunSprite({"dump", dir / "missing.bsprite"}), 1);
    EXPECT_EQ(larktool::RunSprite({"dump"}), 2);
}

TEST(SpriteVerb, BuildWritesTheTextureWhereTheEngineLooksForIt) {
    kesto_test::TempDir dir;
    const uint8_t rgba[4 * 2 * 4] = {255, 0, 0, 255};
    ASSERT_NE(stbi_write_png((dir / "art.png").c_str(), 4, 2, 4, rgba, 4 * 4), 0);
    const char* spec = R"({"modules": [{"x": 0, "y": 0, "width": 4, "height": 2}], "texture": "art.png"})";
    ASSERT_EQ(larktool::RunSprite({"build", dir.Put("hud.json", spec), dir / "hud.v1.bsprite"}), 0);
    const std::string texture = kesto_test::TempDir::Slurp(dir / "hud.v1.tga");
    kesto::video::PvrHeader header;
    ASSERT_TRUE(kesto::video::ReadPvrHeader(reinterpret_cast<const uint8_t*>(texture.data()), texture.size(),
                                            header));
    EXPECT_EQ(header.width, 4u);
    EXPECT_EQ(header.height, 2u);
    EXPECT_EQ(header.PixelType(), static_cast<uint32_t>(kesto::video::PVR_RGBA8888));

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
