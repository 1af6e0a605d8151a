#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/ByteReader.h"
#include "master_libs/Kesto/stream/ByteWriter.h"
#include "master_libs/Kesto/stream/MemoryStream.h"

using kesto::stream::ByteReader;
using kesto::stream::ByteWriter;

namespace {

// Every kind of value, written and read back, lies little-endian in the bytes.
TEST(ByteCodec, WritesLittleEndianAndReadsItBack) {
    std::vector<uint8_t> bytes;
    ByteWriter w(bytes);
    w.U8(0x01);
    w.U16(0x0302);
    w.I16(-2);
    w.U32(0x07060504);
    w.I32(-3);
    w.U64(0x0F0E0D0C0B0A0908ull);
    w.F32(1.5f);
    w.F64(-0.25);
    w.Text16("ab");
    w.Zeros(2);
    const std::vector<uint8_t> head = {0x01, 0x02, 0x03, 0xFE, 0xFF, 0x04, 0x05, 0x06, 0x07,
                                       0xFD, 0xFF, 0xFF, 0xFF, 0x08, 0x09, 0x0A, 0x0B, 0x0C,
                                       0x0D, 0x0E, 0x0F, 0x00, 0x00, 0xC0, 0x3F};
    ASSERT_GE(bytes.size(), head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes.begin(), bytes.begin() + head.size()), head);
    EXPECT_EQ(bytes.size(), head.size() + 8 + 4 + 2);

    ByteReader r(bytes.data(), bytes.size());
    uint8_t u8 = 0;
    uint16_t u16 = 0;
    int16_t i16 = 0;
    uint32_t u32 = 0;
    int32_t i32 = 0;
    uint64_t u64 = 0;
    float f32 = 0;
    double f64 = 0;
    std::string text;
    ASSERT_TRUE(r.U8(u8) && r.U16(u16) && r.I16(i16) && r.U32(u32) && r.I32(i32) && r.U64(u64) &&
                r.F32(f32) && r.F64(f64) && r.Text16(text) && r.Skip(2));
    EXPECT_EQ(u8, 0x01);
    EXPECT_EQ(u16, 0x0302);
    EXPECT_EQ(i16, -2);
    EXPECT_EQ(u32, 0x07060504u);
    EXPECT_EQ(i32, -3);
    EXPECT_EQ(u64, 0x0F0E0D0C0B0A0908ull);
    EXPECT_EQ(f32, 1.5f);
    EXPECT_EQ(f64, -0.25);
    EXPECT_EQ(text, "ab");
    EXPECT_EQ(r.Remaining(), 0u);
    EXPECT_FALSE(r.Failed());
}

// A read past the end fails, leaves its output alone, and every later read
// fails too, even one that would fit.
TEST(ByteCodec, ShortReadFailsAndSticks) {
    const uint8_t bytes[3] = {1, 2, 3};
    ByteReader r(bytes, sizeof bytes);
    uint32_t u32 = 77;
    EXPECT_FALSE(r.U32(u32));
    EXPECT_EQ(u32, 77u);
    EXPECT_TRUE(r.Failed());
    uint8_t u8 = 9;
    EXPECT_FALSE(r.U8(u8));
    EXPECT_EQ(u8, 9);
    EXPECT_EQ(r.U16(), 0);
}

// Counts are checked against what is left before anything is allocated, and
// a huge count cannot overflow the check.
TEST(ByteCodec, CountsAreCheckedAgainstTheRest) {
    const uint8_t bytes[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    struct Case {
        uint64_t count;
        uint64_t itemBytes;
        bool fits;
    } const cases[] = {{2, 4, true}, {3, 4, false}, {8, 1, true}, {UINT64_MAX / 2, 4, false}, {0, 4, true}};
    for (const Case& c : cases) {
        ByteReader r(bytes, sizeof bytes);
        EXPECT_EQ(r.CanHold(c.count, c.itemBytes), c.fits) << c.count << " x " << c.itemBytes;
        EXPECT_EQ(r.Failed(), !c.fits);
    }
    ByteReader r(bytes, sizeof bytes);
    std::vector<uint32_t> values;
    EXPECT_FALSE(r.Array(values, 3));
    EXPECT_TRUE(values.empty());
    // A text whose length runs past the end.
    const uint8_t text[4] = {5, 0, 'a', 'b'};
    ByteReader t(text, sizeof text);
    std::string out = "kept";
    EXPECT_FALSE(t.Text16(out));
    EXPECT_EQ(out, "kept");
}

// Over a stream the reader is bounded by the stream's size and leaves the
// stream's position after what it read.
TEST(ByteCodec, StreamReaderStopsAtTheStreamEnd) {
    std::string bytes;
    ByteWriter w(bytes);
    w.U32(0x11223344);
    w.U16(7);
    w.PatchU32(0, 0xAABBCCDD);
    kesto::stream::MemoryStream stream(bytes.data(), static_cast<uint32_t>(bytes.size()), "bytes");
    stream.Start();
    ByteReader r(stream);
    EXPECT_EQ(r.U32(), 0xAABBCCDDu);
    EXPECT_EQ(stream.Tell(), 4u);
    EXPECT_EQ(r.Remaining(), 2u);
    uint32_t u32 = 0;
    EXPECT_FALSE(r.U32(u32));
    EXPECT_EQ(stream.Tell(), 4u);
    stream.Finish();
}

}  // namespace
