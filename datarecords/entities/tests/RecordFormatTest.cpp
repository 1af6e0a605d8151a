// The record format at the byte level: keys, header varints, the body window
// and the field reader and writer.

#include <gtest/gtest.h>

#include "datarecords/entities/gen/CWormLevelEntity.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityFieldWriter.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/EntityRecordWindow.h"
#include "datarecords/entities/tests/EntityTestSupport.h"

namespace {

using RecordFormatTest = EntityRecordTest;

// The 31 bytes are a 13-byte header and an 18-byte body. The header is head id 04, the four tag
// characters, body length 0x12, tail length 2 and the two tail varints 00 and 01. The body is Id
// (key 20 and 4 bytes), Threshold (key 22 and 4 bytes) and the empty wave list (key 60 and a
// 7-byte list header): 5 + 5 + 8 = 18.
TEST_F(RecordFormatTest, WormLevelRecordIsTheDocumented31Bytes) {
    CWormLevelEntity level;
    level.SetId(7);
    level.SetThreshold(9);
    const Bytes expected =
        Hex("04 57 4C 45 56 12 00 00 00 02 00 00 01 20 07 00 00 00 22 09 00 00 00 60 02 00 00 00 00 00 00");
    EXPECT_EQ(ToHex(WriteRecord(level, kHeadIdSave)), ToHex(expected));
    EXPECT_EQ(level.GetRecordSize(), 31);
}

TEST_F(RecordFormatTest, TagsAreTheirCharactersAsLittleEndianNumbers) {
    // The first character is the lowest byte: 'T' is 0x54, 'M' 0x4D, 'P' 0x50 and 'L' 0x4C, so the
    // tag's bytes in a record read as its text.
    EXPECT_EQ(MakeEntityTag("TMPL"), 0x4C504D54u);
    EXPECT_EQ(EntityTagText(0x4C504D54u), "TMPL");
    uint32_t tag = 0;
    EXPECT_TRUE(ParseEntityTag("WLEV", tag));
    EXPECT_EQ(tag, CWormLevelEntity::kTag);
    // A tag needs exactly four characters, and a control character such as 0x01 is refused.
    EXPECT_FALSE(ParseEntityTag("WLE", tag));
    EXPECT_FALSE(ParseEntityTag(std::string("WL\x01V", 4), tag));
}

// One field key: wire type, field index and the bytes expected for the pair.
struct KeyCase {
    uint8_t wire;
    int index;
    const char* bytes;
};

// The wire type fills the high four bits of the first byte. An index below 8 fits in the low three
// bits. A larger one sets bit 3 and puts index / 8 in a second byte: 12 is 1 * 8 + 4, so wire 2
// gives 2C 01. Two bytes reach 127 * 8 + 7 = 1023.
TEST_F(RecordFormatTest, KeysWriteAndReadBack) {
    const KeyCase cases[] = {
        {2, 12, "2C 01"}, {2, 7, "27"}, {5, 0, "50"}, {6, 8, "68 01"}, {0, 1023, "0F 7F"}, {7, 130, "7A 10"},
    };
    for (const KeyCase& c : cases) {
        SCOPED_TRACE(c.index);
        CRecordBufferOutput out;
        CEntityFieldWriter writer(out);
        ASSERT_TRUE(writer.WriteFieldKey(c.wire, c.index));
        EXPECT_EQ(ToHex(out.Bytes()), c.bytes);
        CRecordBufferInput in(out.Bytes());
        CEntityFieldReader reader(in);
        uint8_t wire = 0;
        int index = 0;
        ASSERT_TRUE(reader.ReadFieldKey(wire, index));
        EXPECT_EQ(wire, c.wire);
        EXPECT_EQ(index, c.index);
        EXPECT_TRUE(reader.AtEnd());
    }
}

// An index of 1024 would need more than the seven bits of the second byte, and -1 is kept for list
// elements, so it fails while no list is open. A refused field must leave no byte behind, not even
// its key.
TEST_F(RecordFormatTest, WriterRefusesIndicesOutsideTheKeyRange) {
    CRecordBufferOutput out;
    CEntityFieldWriter writer(out);
    EXPECT_FALSE(writer.WriteInt(1, 1024));
    EXPECT_FALSE(writer.WriteInt(1, -1));
    EXPECT_EQ(out.Size(), 0);
}

// Seven bits per byte, lowest first, with the top bit set while more follow: 300 is 2 * 128 + 44,
// so AC 02. A negative value is sign-extended and takes all six bytes.
TEST_F(RecordFormatTest, HeaderVarints) {
    const struct {
        int32_t value;
        const char* bytes;
    } cases[] = {{0, "00"}, {1, "01"}, {127, "7F"}, {300, "AC 02"}, {-1, "FF FF FF FF FF 7F"}};
    for (const auto& c : cases) {
        uint8_t bytes[kHeaderVarintMaxBytes];
        const int n = EncodeHeaderVarint(c.value, bytes);
        EXPECT_EQ(ToHex(Bytes(bytes, bytes + n)), c.bytes);
        CRecordBufferInput in(bytes, n);
        int32_t read = 0;
        EXPECT_EQ(ReadHeaderVarint(in, read), n);
        EXPECT_EQ(read, c.value);
    }
    // The reader stops after six bytes and drops bits beyond 32.
    const Bytes longest = Hex("81 80 80 80 80 FF 05");
    // The sixth byte, FF, still asks for another, but reading ends there and 05 stays unread. Its
    // payload starts at bit 35, so only the 1 from the first byte reaches the result.
    CRecordBufferInput in(longest);
    int32_t read = 0;
    EXPECT_EQ(ReadHeaderVarint(in, read), 6);
    EXPECT_EQ(read, 1);
    // A varint cut short fails.
    const Bytes cut = Hex("80 80");
    CRecordBufferInput cutIn(cut);
    EXPECT_EQ(ReadHeaderVarint(cutIn, read), 0);
}

// Positions in the window count from the start of the body, while the outer input moves along with
// it. Seeks are relative, return the new position and are clamped to 0 and the window's size.
TEST_F(RecordFormatTest, WindowKeepsReadsAndSeeksInsideTheBody) {
    const Bytes bytes = Hex("AA 01 02 03 BB");
    CRecordBufferInput outer(bytes);
    outer.Seek(1);
    CEntityRecordWindow window(outer, 3);
    EXPECT_EQ(window.Size(), 3);
    EXPECT_EQ(window.Tell(), 0);
    uint8_t buf[8] = {};
    EXPECT_EQ(window.Read(buf, 8), 3);  // at most the bytes left before the end
    EXPECT_EQ(ToHex(Bytes(buf, buf + 3)), "01 02 03");
    EXPECT_EQ(window.Read(buf, 1), 0);
    EXPECT_EQ(window.Seek(-10), 0);
    EXPECT_EQ(outer.Tell(), 1);
    EXPECT_EQ(window.Seek(10), 3);
    EXPECT_EQ(outer.Tell(), 4);  // never past the body

    // A window that ends leaves the outer where it read up to.
    outer.Seek(-4);
    {
        CEntityRecordWindow first(outer, 4);
        EXPECT_EQ(first.Read(buf, 2), 2);
        EXPECT_EQ(ToHex(Bytes(buf, buf + 2)), "AA 01");
    }
    EXPECT_EQ(outer.Tell(), 2);
}

// An unknown field can be passed over only if its length follows from its wire type: 1, 2, 4, 4
// and 8 bytes for types 0 to 4, a length prefix for strings, lists and nested records, and no
// payload for types 9 and 15.
TEST_F(RecordFormatTest, ReaderSkipsEveryWireType) {
    const Bytes nested = Record(0, "MAPI", Concat({Key(2, 0), U32(5)}));
    const Bytes body = Concat({Key(0, 1), {0x11},
                               Key(1, 2), U16(2),
                               Key(2, 3), U32(3),
                               Key(3, 4), U32(0),
                               Key(4, 5), Hex("0102030405060708"),
                               Key(5, 6), Str("abc"),
                               Key(6, 7), Hex("02 08 00 00 00 02 00"),
                               U32(1),    U32(2),
                               Key(7, 8), nested,
                               Key(9, 3), Key(15, 200)});
    CRecordBufferInput in(body);
    CEntityFieldReader reader(in);
    int fields = 0;
    while (!reader.AtEnd()) {
        uint8_t wire = 0;
        int index = 0;
        ASSERT_TRUE(reader.ReadFieldKey(wire, index));
        ASSERT_TRUE(reader.SkipField(wire, index)) << "wire " << int(wire);
        ++fields;
    }
    EXPECT_EQ(fields, 10);
    // A skip that was one byte off would read payload as a key or stop before the end, so the
    // final position checks all the lengths together.
    EXPECT_EQ(in.Tell(), in.Size());
}

TEST_F(RecordFormatTest, StringReads) {
    // Length 0 reads as the empty string.
    const Bytes empty = Hex("00 00");
    CRecordBufferInput emptyIn(empty);
    CEntityFieldReader emptyReader(emptyIn);
    std::string text = "x";
    EXPECT_TRUE(emptyReader.ReadString(text));
    EXPECT_EQ(text, "");

    // The text ends at its first zero byte.
    const Bytes zero = Concat({U16(5), {'a', 'b', 0, 'c', 'd'}});
    CRecordBufferInput zeroIn(zero);
    CEntityFieldReader zeroReader(zeroIn);
    EXPECT_TRUE(zeroReader.ReadString(text));
    EXPECT_EQ(text, "ab");
    // All five bytes are consumed although the text has two, so the next field starts at the right
    // place.
    EXPECT_TRUE(zeroReader.AtEnd());

    // A length longer than the capacity fails.
    const Bytes three = Str("abc");
    CRecordBufferInput threeIn(three);
    CEntityFieldReader threeReader(threeIn);
    char buf[4] = {};
    EXPECT_FALSE(threeReader.ReadString(2, buf));
}

// The length is returned as stored: 5 here, although a single byte follows it. The caller must
// still compare it with the bytes that are left.
TEST_F(RecordFormatTest, PeekStringLengthMovesBack) {
    const Bytes bytes = Hex("05 00 41");
    CRecordBufferInput in(bytes);
    CEntityRecordWindow window(in, 3);
    CEntityFieldReader reader(window);
    int length = 0;
    EXPECT_TRUE(reader.PeekStringLength(length));
    EXPECT_EQ(length, 5);
    EXPECT_EQ(window.Tell(), 0);
    window.Seek(2);
    EXPECT_FALSE(reader.PeekStringLength(length));  // one byte left: moves back over it
    EXPECT_EQ(window.Tell(), 2);
    window.Seek(1);
    EXPECT_FALSE(reader.PeekStringLength(length));
}

// The byte length and count are known only when the list ends, so EndList fills them in. The
// refused calls in between must leave no trace: the expected bytes hold two elements and a length
// of 8.
TEST_F(RecordFormatTest, ListsWriteTheirHeaderAfterTheElements) {
    CRecordBufferOutput out;
    CEntityFieldWriter writer(out);
    ASSERT_TRUE(writer.BeginList(2, 1));
    EXPECT_FALSE(writer.WriteInt(5, 0));    // elements take index -1
    EXPECT_FALSE(writer.BeginList(2, -1));  // a list element is never a list
    ASSERT_TRUE(writer.WriteInt(5, -1));
    ASSERT_TRUE(writer.WriteInt(6, -1));
    ASSERT_TRUE(writer.EndList());
    ASSERT_TRUE(writer.BeginList(5, 0));
    ASSERT_TRUE(writer.EndList());
    // With no list open, EndList has nothing to finish and fails.
    EXPECT_FALSE(writer.EndList());
    EXPECT_EQ(ToHex(out.Bytes()), "61 02 08 00 00 00 02 00 05 00 00 00 06 00 00 00 60 05 00 00 00 00 00 00");

    CRecordBufferInput in(out.Bytes());
    CEntityFieldReader reader(in);
    uint8_t wire = 0, elementWire = 0;
    int index = 0, count = 0;
    uint32_t length = 0;
    ASSERT_TRUE(reader.ReadFieldKey(wire, index));
    ASSERT_TRUE(reader.ReadListHeader(elementWire, length, count));
    EXPECT_EQ(elementWire, 2);
    EXPECT_EQ(length, 8u);
    EXPECT_EQ(count, 2);
}

// The count is stored in 16 bits, so one element more would wrap to 0. The refused element does
// not spoil the list, which can still be ended.
TEST_F(RecordFormatTest, ListsHoldAtMost65535Elements) {
    CRecordBufferOutput out;
    CEntityFieldWriter writer(out);
    ASSERT_TRUE(writer.BeginList(0, 0));
    for (int i = 0; i < kMaxListElements; ++i) ASSERT_TRUE(writer.WriteByte(1, -1));
    EXPECT_FALSE(writer.WriteByte(1, -1));
    EXPECT_TRUE(writer.EndList());
}

// The length prefix has 16 bits: 65535 is the largest length it can state, and 65536 would be
// stored as 0.
TEST_F(RecordFormatTest, StringsOf65536BytesOrMoreFail) {
    CRecordBufferOutput out;
    CEntityFieldWriter writer(out);
    EXPECT_TRUE(writer.WriteString(std::string(65535, 'a'), 0));
    EXPECT_FALSE(writer.WriteString(std::string(65536, 'a'), 0));
}

}  // namespace
