// The files of a content pack: descriptor, state file, pack list, names,
// paths and the checksum words.

#include <gtest/gtest.h>

#include "game/onlinecore/PackFiles.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using namespace game::DLC;

PackInfo SampleInfo() {
    PackInfo info;
    info.version = 3;
    info.id = 0x01020304;
    info.requiredLevel = 8;
    info.withdrawn = 0;
    info.kind = 2;
    info.packed = 1;
    info.checksumHead = 0xA1A2A3A4;
    info.endDate = PackDate{2031, 12, 24};
    info.offset = 0x10000;
    info.checksumTail = 0xB1B2B3B4;
    info.size = 4096;
    return info;
}

TEST(PackFiles, TheDescriptorAndTheStateFileLieWhereTheirLayoutSays) {
    PackState state;
    state.info = SampleInfo();
    state.downloaded = 1;
    state.installed = 0;
    state.receivedBytes = 777;
    const std::vector<uint8_t> bytes = WritePackState(state);
    ASSERT_EQ(bytes.size(), 56u);
    struct Field {
        std::size_t offset;
        std::vector<uint8_t> bytes;
    };
    const Field fields[] = {
        {0, {2, 0}},                     // format
        {2, {44, 0}},                    // descriptor size
        {4, {3, 0, 0, 0}},               // version
        {8, {4, 3, 2, 1}},               // id
        {12, {8, 0, 0, 0}},              // required level
        {20, {2, 0, 0, 0}},              // kind
        {24, {1, 0, 0, 0}},              // packed
        {28, {0xA4, 0xA3, 0xA2, 0xA1}},  // checksum head
        {32, {24, 12, 0xEF, 0x07}},      // end date: day, month, year 2031
        {36, {0, 0, 1, 0}},              // offset
        {40, {0xB4, 0xB3, 0xB2, 0xB1}},  // checksum tail
        {44, {0, 0x10, 0, 0}},           // size
        {48, {1, 0}},                    // downloaded
        {50, {0, 0}},                    // installed
        {52, {0x09, 0x03, 0, 0}},        // received bytes
    };
    for (const Field& field : fields) {
        EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + field.offset,
                                       bytes.begin() + field.offset + field.bytes.size()),
                  field.bytes)
            << "offset " << field.offset;
    }

    PackState read;
    ASSERT_TRUE(ReadPackState(bytes.data(), bytes.size(), read));
    EXPECT_EQ(WritePackState(read), bytes);
    EXPECT_EQ(read.info.endDate.year, 2031);
    EXPECT_EQ(read.info.endDate.month, 12);
    EXPECT_EQ(read.info.endDate.day, 24);
    EXPECT_EQ(read.receivedBytes, 777u);

    // A short file, another format or another descriptor size is no state.
    EXPECT_FALSE(ReadPackState(bytes.data(), 55, read));
    std::vector<uint8_t> other = bytes;
    other[2] = 40;
    EXPECT_FALSE(ReadPackState(other.data(), other.size(), read));
    other = bytes;
    other[0] = 1;
    EXPECT_FALSE(ReadPackState(other.data(), other.size(), read));
}

TEST(PackFiles, OnlyPlainNamesAreListedAndTheListKeepsItsOrder) {
    struct Case {
        std::string name;
        bool valid;
    };
    const Case cases[] = {
        {"castle", true},
        {"Castle_2.b-x", true},
        {std::string(64, 'a'), true},
        {"", false},
        {std::string(65, 'a'), false},
        {"../x", false},
        {"a/b", false},
        {".hidden", false},
        {std::string("a\0b", 3), false},
        {"a b", false},
        {"a\\b", false},
        {"..", false},
    };
    std::vector<std::string> all;
    std::vector<std::string> valid;
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidPackName(c.name), c.valid) << c.name;
        all.push_back(c.name);
        if (c.valid) valid.push_back(c.name);
    }
    // The writer leaves the invalid names out...
    const std::vector<uint8_t> written = WritePackNames(all);
    EXPECT_EQ(ReadPackNames(written), valid);
    // ...and the reader drops those a file holds, skips empty entries and
    // stops at a name cut short.
    std::vector<uint8_t> bytes = {0,   4,   'w', 'i', 'n', 'd', 4,   '.', '.',
                                  '/', 'x', 0,   3,   'a', '/', 'b', 1,   'z'};
    EXPECT_EQ(ReadPackNames(bytes), (std::vector<std::string>{"wind", "z"}));
    bytes.push_back(9);
    bytes.push_back('q');
    EXPECT_EQ(ReadPackNames(bytes), (std::vector<std::string>{"wind", "z"}));
    EXPECT_TRUE(ReadPackNames({}).empty());
    EXPECT_EQ(std::vector<uint8_t>(written.begin(), written.begin() + 7),
              (std::vector<uint8_t>{6, 'c', 'a', 's', 't', 'l', 'e'}));
}

TEST(PackFiles, ThePathsKeepTheNameAsGivenAndTheVersionInDecimal) {
    const PackPaths castle = GetPackPaths("/c/", "castle", 3);
    EXPECT_EQ(castle.state, "/c/castle.mtd");
    EXPECT_EQ(castle.packed, "/c/castle.lzm");
    EXPECT_EQ(castle.library, "/c/castle.3.pak");
    EXPECT_EQ(GetPackPaths("/c/", "Castle", 120).library, "/c/Castle.120.pak");
}

TEST(PackFiles, TheChecksumWordsAreTheFirstBytesOfTheSha256) {
    // SHA-256("abc") begins ba 78 16 bf 8f 01 cf ea.
    uint32_t head = 0, tail = 0;
    ComputePackChecksum(reinterpret_cast<const uint8_t*>("abc"), 3, head, tail);
    EXPECT_EQ(head, 0xBF1678BAu);
    EXPECT_EQ(tail, 0xEACF018Fu);

    // The file form reads only the bytes asked for, and fails on fewer.
    const kesto_test::TempDir dir;
    const std::string path = dir.Put("p", std::string("abcdef"));
    uint32_t fileHead = 0, fileTail = 0;
    ASSERT_TRUE(ComputeFileChecksum(path, 3, fileHead, fileTail));
    EXPECT_EQ(fileHead, head);
    EXPECT_EQ(fileTail, tail);
    EXPECT_FALSE(ComputeFileChecksum(path, 7, fileHead, fileTail));
    EXPECT_FALSE(ComputeFileChecksum(dir / "missing", 1, fileHead, fileTail));
}

}  // namespace
