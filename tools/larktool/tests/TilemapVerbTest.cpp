// larktool's tilemap verb: tile maps and tile mask files from and to JSON,
// and the placeholder terrain atlas.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/video/PvrFile.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TilemapVerb.h"

namespace {

// EXPECT is used because gtest's ASSERT macros need a function returning void. After a parse
// failure the test is marked failed but goes on with whatever `json` holds.
Json::Value Parse(const std::string& text) {
    Json::Value json;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, json, error)) << error;
    return json;
}

// Builds the description into a file, dumps it and compares with the source.
void ExpectRoundTrip(const std::string& spec, const std::string& file,
                     const std::vector<std::uint8_t>& expected) {
    kesto_test::TempDir dir;
    const std::string source = dir.Put("spec.json", spec);
    // A failed ASSERT leaves only this helper; the calling test goes on with its next statement.
    ASSERT_EQ(larktool::RunTilemap({"build", source, dir / file}), 0);
    std::string bytes;
    ASSERT_TRUE(larktool::ReadFileBytes(dir / file, bytes));
    // The file is compared byte for byte before the dump, so a builder and a dumper that share the
    // same mistake cannot agree their way past the test.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.end()), expected);
    testing::internal::CaptureStdout();
    ASSERT_EQ(larktool::RunTilemap({"dump", dir / file}), 0);
    EXPECT_EQ(Parse(testing::internal::GetCapturedStdout()), Parse(spec));
}

TEST(TilemapVerb, TileMapsAndMasksBuildAndDumpBack) {
    // In a cell the first byte is the kind (g 0, s 1) and the second the tile, so "g27/3" is 0x00,
    // 27 with a 3 in the flips that follow all the cells. Width and height take two bytes each,
    // low byte first.
    ExpectRoundTrip(R"({"width": 3, "height": 2, "rows": ["g0 s1 g27/3", "s0/1 g12/2 g0"]})", "m.tlmap",
                    {3,    0, 2,    0,                                        // width, height
                     0x00, 0, 0x01, 1, 0x00, 27, 0x01, 0, 0x00, 12, 0x00, 0,  // cell words
                     0,    0, 3,    1, 2,    0});                             // flips
    // Braces make this one element of value 2, the number of masks, and not two zeros. Then come
    // 25 bytes for each mask, row by row.
    std::vector<std::uint8_t> masks{2};
    // Index 7 is row 1, column 2 (1 * 5 + 2), the 3 in "00300". In the second mask the last value
    // is 12, which has no single digit, so that row has to be written as an array.
    for (int i = 0; i < 25; ++i) masks.push_back(i == 7 ? 3 : 0);
    for (int i = 0; i < 25; ++i) masks.push_back(i == 24 ? 12 : 1);
    ExpectRoundTrip(R"({"masks": [["00000", "00300", "00000", "00000", "00000"],
                                  ["11111", "11111", "11111", "11111", [1, 1, 1, 1, 12]]]})",
                    "m.bin", masks);
}

TEST(TilemapVerb, DescriptionsOutsideTheFormatAreRefused) {
    // Several cases sit just past a limit: tile 28 where 27 builds, flips 4 where 3 builds, and a
    // mask value of 256, which does not fit in a byte.
    const char* const bad[] = {
        R"({"width": 2, "height": 1, "rows": ["g0"]})",                  // too few cells
        R"({"width": 1, "height": 1, "rows": ["g0 g0"]})",               // too many
        R"({"width": 1, "height": 2, "rows": ["g0"]})",                  // too few rows
        R"({"width": 1, "height": 1, "rows": ["g28"]})",                 // tile 28
        R"({"width": 1, "height": 1, "rows": ["x0"]})",                  // kind
        R"({"width": 1, "height": 1, "rows": ["g0/4"]})",                // flips
        R"({"width": 0, "height": 1, "rows": []})",                      // size
        R"({"width": 1, "height": 1, "rows": ["g0"], "extra": 1})",      // member
        R"({"masks": [["0000", "00000", "00000", "00000", "00000"]]})",  // short row
        R"({"masks": [["00000", "00000", "00000", "00000"]]})",          // four rows
        R"({"masks": [["00000", "00000", "00000", "00000", [0, 0, 0, 0, 256]]]})",
    };
    for (const char* text : bad) {
        // Fresh for each case, so a message left by an earlier one cannot satisfy the check below.
        std::vector<std::uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(larktool::BuildTilemapBytes(Parse(text), bytes, error)) << text;
        EXPECT_FALSE(error.empty()) << text;
    }
    Json::Value many = Parse(R"({"masks": []})");
    for (int i = 0; i < 29; ++i) many["masks"].append(Parse(R"(["0", "0", "0", "0", "0"])"));
    std::vector<std::uint8_t> bytes;
    std::string error;
    EXPECT_FALSE(larktool::BuildTilemapBytes(many, bytes, error));
    // A grid the ground map could not read does not dump as grass and sea.
    game::TileMapData odd;
    odd.width = odd.height = 1;
    // The low byte is the kind, and 2 is neither g (0) nor s (1). One cell and one flip agree with
    // the 1 by 1 size, so the kind is the only thing to refuse.
    odd.cells = {0x0002};
    odd.flips = {0};
    Json::Value json;
    EXPECT_FALSE(larktool::TileMapToJson(odd, json, error));
}

TEST(TilemapVerb, TheAtlasPaintsEveryDiamondWhereTheGroundReadsIt) {
    kesto_test::TempDir dir;
    const std::string source = dir.Put("art.json", R"({"label": "sea", "colour": "#2f6fb0"})");
    ASSERT_EQ(larktool::RunTilemap({"atlas", source, dir / "sea.tga"}), 0);
    std::string bytes;
    ASSERT_TRUE(larktool::ReadFileBytes(dir / "sea.tga", bytes));
    kesto::video::PvrHeader header;
    // The file is named .tga, but its content starts with a PVR header, and the pixels are found
    // from the end of that header.
    ASSERT_TRUE(kesto::video::ReadPvrHeader(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size(),
                                            header));
    ASSERT_EQ(header.width, 1024u);
    ASSERT_EQ(header.height, 1024u);
    // Reads four bytes of a row-major image 1024 pixels wide, with the fractions of x and y cut
    // off. Pixel (10, 2) starts (2 * 1024 + 10) * 4 = 8232 bytes after the header. The casts to
    // unsigned char keep 0xb0 at 176 where a signed char would turn negative. The size checks
    // above must come first, as the width is fixed here.
    const auto pixel = [&](float x, float y) {
        const std::size_t at = kesto::video::kPvrHeaderSize +
                               (static_cast<std::size_t>(y) * 1024 + static_cast<std::size_t>(x)) * 4;
        return std::vector<int>{
            static_cast<unsigned char>(bytes[at]), static_cast<unsigned char>(bytes[at + 1]),
            static_cast<unsigned char>(bytes[at + 2]), static_cast<unsigned char>(bytes[at + 3])};
    };
    for (int t = 0; t < 28; ++t) {
        // p[6] and p[7] serve as x and y of the diamond's left corner, so moving right from there
        // goes into the tile and moving left goes out of it.
        const auto p = game::TerrainAtlasCorners(t);
        // Just inside the left corner: the tile's colour; beyond it, nothing.
        EXPECT_EQ(pixel(p[6] + 8, p[7]), (std::vector<int>{0x2f, 0x6f, 0xb0, 255})) << t;
        // For the first six tiles the pixel three to the left must have alpha 0, which catches
        // paint spilling over the corner.
        if (t < 6) {
            EXPECT_EQ(pixel(p[6] - 3, p[7])[3], 0) << t;
        }
    }
}

}  // namespace
