/*
 * Builds bitmap fonts in memory from a JSON spec and a font face, then inspects the resulting
 * sprite, texture and code list. The three are tied by index: module 0 is the space, and the glyph
 * of codes[i] is module i + 1, placed by frameModules[i]. The tests follow that chain from a code
 * to the alpha of its texels, check how long code lists are split over frames, and match each
 * refused spec with a part of its error message. The glyph table, a small binary list of codes, is
 * tested separately.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "master_libs/Kesto/Pellis/SpriteFile.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/FontVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

using kesto::Pellis::SpriteFile;
namespace video = kesto::video;

// A parse error is recorded as a test failure but does not stop the test, which then goes on with
// whatever value is there.
Json::Value Spec(const std::string& text) {
    Json::Value spec;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, spec, error)) << error;
    return spec;
}

// The alpha of texel (x, y) of a luminance-alpha texture file.
int AlphaAt(const std::vector<std::uint8_t>& file, int x, int y) {
    video::PvrHeader header;
    // A texture whose header does not read gives -1, which fails the checks for blank texels and
    // never counts as ink. Texels lie row by row, two bytes each with alpha second: at width 64,
    // texel (3, 2) has its alpha at (2 * 64 + 3) * 2 + 1 = 263 bytes after the header.
    if (!video::ReadPvrHeader(file.data(), file.size(), header)) return -1;
    return file[video::kPvrHeaderSize + (std::size_t(y) * header.width + std::size_t(x)) * 2 + 1];
}

TEST(FontVerb, RasterisesTheFamilysGlyphsWithTheMetricsTheGameReads) {
    kesto_test::TempDir dir;
    dir.Put("texts.json", R"({"texts": [{"key": "K", "text": "é\té"}]})");
    // The sources overlap on purpose of the check below: the range gives A to C, chars repeats C
    // and adds a space, and the text file gives é twice around a tab. Each code may come out only
    // once.
    const Json::Value spec = Spec(R"({
      "face": "dejavu/DejaVuSans-Bold.ttf", "ranges": [[65, 67]], "chars": "C ",
      "texts": ["texts.json"],
      "fonts": [{"name": "plain", "size": 16}, {"name": "outlined", "size": 16, "outline": 2}]})");
    std::vector<larktool::BuiltFont> fonts;
    std::string error;
    ASSERT_TRUE(larktool::BuildFonts(spec, dir.Path(), fonts, error)) << error;
    ASSERT_EQ(fonts.size(), 2u);

    // Ascending, '?' always in, no space or tab.
    const std::vector<std::uint16_t> codes = {'?', 'A', 'B', 'C', 0xE9};
    const larktool::BuiltFont& plain = fonts[0];
    EXPECT_EQ(plain.name, "plain");
    EXPECT_EQ(plain.codes, codes);
    const SpriteFile& sprite = plain.sprite;
    // Five codes make six modules, because the space takes module 0 although it is not among the
    // codes.
    ASSERT_EQ(sprite.modules.size(), codes.size() + 1);
    ASSERT_EQ(sprite.frames.size(), 1u);
    EXPECT_EQ(sprite.frames[0].moduleCount, codes.size());
    EXPECT_EQ(sprite.frames[0].firstModule, 0);
    const int lineHeight = sprite.modules[0].height;
    EXPECT_GE(lineHeight, 16);
    EXPECT_GT(sprite.modules[0].width, 2);  // the space
    for (std::size_t i = 0; i < codes.size(); ++i) {
        EXPECT_EQ(sprite.frameModules[i].module, i + 1);
        EXPECT_EQ(sprite.frameModules[i].x, 0);
        EXPECT_EQ(sprite.frameModules[i].y, 0);
        EXPECT_EQ(sprite.modules[i + 1].height, lineHeight);
    }
    EXPECT_EQ(sprite.Check(), nullptr);
    // 'A' is inked somewhere in its cell; the blank space module is not.
    const SpriteFile::Module& a = sprite.modules[2];
    // 'A' is codes[1], hence module 2. The strongest alpha in the cell is what counts, since edge
    // texels may be only partly covered.
    int ink = 0;
    for (int y = 0; y < a.height; ++y)
        for (int x = 0; x < a.width; ++x) ink = std::max(ink, AlphaAt(plain.texture, a.x + x, a.y + y));
    EXPECT_GT(ink, 200);
    const SpriteFile::Module& space = sprite.modules[0];
    for (int y = 0; y < space.height; ++y)
        for (int x = 0; x < space.width; ++x) ASSERT_EQ(AlphaAt(plain.texture, space.x + x, space.y + y), 0);
    video::PvrHeader header;
    ASSERT_TRUE(video::ReadPvrHeader(plain.texture.data(), plain.texture.size(), header));
    // A power of two shares no bit with the number below it: 64 & 63 is 0, while 96 & 95 is 64.
    EXPECT_EQ(header.width & (header.width - 1), 0u);
    EXPECT_EQ(header.height & (header.height - 1), 0u);

    // The outline font: cells grown by the outline to the right and below,
    // placed up and left by it, so advances and lines match the plain font's.
    const SpriteFile& outlined = fonts[1].sprite;
    // Asserted, since the loop pairs the modules of both fonts by index.
    ASSERT_EQ(outlined.modules.size(), sprite.modules.size());
    for (std::size_t i = 0; i < sprite.modules.size(); ++i) {
        EXPECT_EQ(outlined.modules[i].width, sprite.modules[i].width + 2);
        EXPECT_EQ(outlined.modules[i].height, sprite.modules[i].height + 2);
    }
    EXPECT_EQ(outlined.frameModules[0].x, -2);
    EXPECT_EQ(outlined.frameModules[0].y, -2);
}

TEST(FontVerb, GlyphsFillFramesOf255InTurn) {
    kesto_test::TempDir dir;
    // The range holds 20567 - 19968 + 1 = 600 codes, and '?' makes at most 601. That is more than
    // two frames of 255 and fewer than three, so exactly three frames are expected.
    const Json::Value spec = Spec(R"({
      "face": "droid/DroidSansFallbackFull.ttf", "ranges": [[19968, 20567]],
      "fonts": [{"name": "wide", "size": 8}]})");
    std::vector<larktool::BuiltFont> fonts;
    std::string error;
    ASSERT_TRUE(larktool::BuildFonts(spec, dir.Path(), fonts, error)) << error;
    ASSERT_EQ(fonts.size(), 1u);
    const std::size_t glyphs = fonts[0].codes.size();
    // This also keeps glyphs - 510 below from wrapping around, as the type is unsigned.
    ASSERT_GT(glyphs, 510u);  // into a third frame
    const SpriteFile& sprite = fonts[0].sprite;
    ASSERT_EQ(sprite.frames.size(), 3u);
    EXPECT_EQ(sprite.frames[0].moduleCount, 255);
    EXPECT_EQ(sprite.frames[1].moduleCount, 255);
    EXPECT_EQ(sprite.frames[1].firstModule, 255);
    EXPECT_EQ(sprite.frames[2].moduleCount, glyphs - 510);
    EXPECT_EQ(sprite.frames[2].firstModule, 510);
    ASSERT_EQ(sprite.frameModules.size(), glyphs);
    // The last glyph is module number glyphs and not glyphs - 1, again because of the space at 0.
    EXPECT_EQ(sprite.frameModules[glyphs - 1].module, glyphs);
    EXPECT_EQ(sprite.Check(), nullptr);
}

TEST(FontVerb, RefusesWhatAFontCannotHold) {
    kesto_test::TempDir dir;
    // The why text is the part of the message that names the culprit. Among the ranges, 19968 to
    // 25000 is 5033 codes and so above 4096, 70 to 65 runs backwards, and 70000 does not fit a
    // 16-bit code.
    const struct {
        const char* spec;
        const char* why;
    } cases[] = {
        {R"({"face": "none/missing.ttf", "fonts": [{"name": "a", "size": 12}]})", "cannot open"},
        {R"({"face": "droid/DroidSansFallbackFull.ttf", "ranges": [[19968, 25000]], "fonts": [{"name": "a", "size": 12}]})",
         "at most 4096"},
        {R"({"face": "dejavu/DejaVuSans.ttf", "ranges": [[70, 65]], "fonts": [{"name": "a", "size": 12}]})",
         "ranges[0]"},
        {R"({"face": "dejavu/DejaVuSans.ttf", "ranges": [[65, 70000]], "fonts": [{"name": "a", "size": 12}]})",
         "ranges[0]"},
        {R"({"face": "dejavu/DejaVuSans.ttf", "fonts": [{"name": "../a", "size": 12}]})", "fonts[0].name"},
        {R"({"face": "dejavu/DejaVuSans.ttf", "fonts": [{"name": "a", "size": 2}]})", "fonts[0].size"},
        {R"({"face": "dejavu/DejaVuSans.ttf", "fonts": [{"name": "a"}]})", "fonts[0].size"},
        {R"({"face": "dejavu/DejaVuSans.ttf", "fonts": []})", "fonts"},
        {R"({"face": "dejavu/DejaVuSans.ttf", "texts": ["nowhere.json"], "fonts": [{"name": "a", "size": 9}]})",
         "texts[0]"},
    };
    for (const auto& c : cases) {
        std::vector<larktool::BuiltFont> fonts;
        std::string error;
        EXPECT_FALSE(larktool::BuildFonts(Spec(c.spec), dir.Path(), fonts, error)) << c.spec;
        EXPECT_NE(error.find(c.why), std::string::npos) << c.spec << " gave " << error;
    }
}

TEST(FontVerb, GlyphTableFilesRoundTripAndRefuseShortCounts) {
    const std::vector<std::uint16_t> codes = {'?', 'A', 0x20AC};
    const std::vector<std::uint8_t> bytes = larktool::WriteGlyphTable(codes);
    // A count and then the codes, each as two bytes with the low one first: 3 becomes 3, 0 and
    // 0x20AC becomes 0xAC, 0x20.
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{3, 0, '?', 0, 'A', 0, 0xAC, 0x20}));
    std::vector<std::uint16_t> back;
    ASSERT_TRUE(larktool::ReadGlyphTable(bytes, back));
    EXPECT_EQ(back, codes);
    // With the last byte gone the count still says three codes but only five of their six bytes
    // are there. The next input is too short even for the count.
    EXPECT_FALSE(larktool::ReadGlyphTable(std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1), back));
    EXPECT_FALSE(larktool::ReadGlyphTable({1}, back));
    // A count of zero is a valid table, and reading it must leave the output vector empty.
    EXPECT_TRUE(larktool::ReadGlyphTable({0, 0}, back));
    EXPECT_TRUE(back.empty());
}

}  // namespace
