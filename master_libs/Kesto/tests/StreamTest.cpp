/*
 * Checks the stream classes over memory and files, the string format written through them, and the
 * helpers that keep saved files whole across a crash. The stream tests fix the shared rules: reads
 * and seeks clamp, Map gives all or nothing, and file streams hold their file between a first
 * Start and the last Finish. The save tests build by hand the states a killed writer or a damaged
 * disk leaves, then ask FinishFileSet or CheckFile what it makes of them. The SaveOrder tests
 * record syncs and steps through process-wide hooks, because the order in which things become
 * durable is what makes recovery possible.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/FileStream.h"
#include "master_libs/Kesto/stream/MMapStream.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/stream/MemoryStream.h"
#include "master_libs/Kesto/stream/SaveBatch.h"
#include "master_libs/Kesto/stream/SaveCheck.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using kesto::String;
using kesto::stream::FileStream;
using kesto::stream::MemLinkStream;
using kesto::stream::MemoryStream;
using kesto::stream::MMapStream;
using kesto_test::TempDir;

// Needs a stream that is open already, as it calls no Start. It rewinds first and leaves the
// position at the end, so callers seek again before reading on.
std::string ReadAll(kesto::stream::IStream& s) {
    std::string out(s.Size(), '\0');
    s.SeekBeg(0);
    out.resize(s.Read(out.data(), static_cast<uint32_t>(out.size())));
    return out;
}

TEST(MemoryStream, AppendingSmallPiecesDoublesTheCapacity) {
    MemoryStream s("save");
    std::set<uint32_t> capacities;
    std::string expected;
    for (int i = 0; i < 300; ++i) {
        // The low and high byte of i make the pieces differ beyond 256 and put zero bytes into the
        // data, which a stream treating it as text would lose.
        const char piece[3] = {static_cast<char>(i), static_cast<char>(i >> 8), 'x'};
        ASSERT_EQ(s.Write(piece, 3), 3u);
        expected.append(piece, 3);
        capacities.insert(s.GetCapacity());
    }
    EXPECT_EQ(s.Size(), 900u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(s.GetData()), s.Size()), expected);
    // 6, 12, 24, ... : one growth per doubling, not one per write.
    EXPECT_EQ(*capacities.begin(), 6u);
    // Doubling from 6 first reaches 900 bytes at 1536, the ninth capacity, so ten allows one to
    // spare. Growth by a fixed small step would give far more.
    EXPECT_LE(capacities.size(), 10u);
    for (uint32_t c : capacities) EXPECT_GE(c, 6u);
}

TEST(MemoryStream, OverwritingPastTheEndGrowsToAMultipleOf16) {
    MemoryStream s("m");
    s.Write("abcdefgh", 8);  // capacity 16
    s.SeekBeg(4);
    // The write starts at 4 and needs 4 + 20 = 24 bytes, which rounds up to 32. It replaces "efgh"
    // and runs on past the old end in one call.
    EXPECT_EQ(s.Write("0123456789ABCDEFGHIJ", 20), 20u);
    EXPECT_EQ(s.Size(), 24u);
    EXPECT_EQ(s.GetCapacity(), 32u);
    EXPECT_EQ(ReadAll(s), "abcd0123456789ABCDEFGHIJ");
    EXPECT_EQ(s.Write("", 0), 0u);
}

TEST(MemoryStream, SeeksClampAndReadsAndMapsStayInsideTheBuffer) {
    MemoryStream s("hello world", 11, "m");
    // Positions stay within 0 and the size of 11: 400 becomes 11, back 4 is 7, back 100 stops at
    // 0, and forward 100 stops at 11 again.
    s.SeekBeg(400);
    EXPECT_EQ(s.Tell(), 11u);
    s.SeekCur(-4);
    EXPECT_EQ(s.Tell(), 7u);
    s.SeekCur(-100);
    EXPECT_EQ(s.Tell(), 0u);
    s.SeekCur(100);
    EXPECT_EQ(s.Tell(), 11u);

    char buf[32] = {};
    s.SeekBeg(6);
    // Only 11 - 6 = 5 bytes are left, and Read returns that count instead of failing.
    EXPECT_EQ(s.Read(buf, 32), 5u);
    EXPECT_EQ(std::string(buf, 5), "world");
    EXPECT_EQ(s.Read(buf, 1), 0u);

    s.SeekBeg(6);
    // Map does not shorten a request as Read does: six bytes from position 6 would end at 12, so
    // it gives null. The position stays at 6, which is why the next call finds "world".
    EXPECT_EQ(s.Map(6, false), nullptr);
    const uint8_t* at = s.Map(5, false);
    ASSERT_NE(at, nullptr);
    EXPECT_EQ(std::memcmp(at, "world", 5), 0);
    EXPECT_TRUE(s.IsMapped());
    s.Unmap();
    EXPECT_FALSE(s.IsMapped());

    MemoryStream empty("e");
    // With nothing ever written, even a map of zero bytes gives null, so null does not by itself
    // mean that too much was asked for.
    EXPECT_EQ(empty.Map(0, false), nullptr);
    EXPECT_EQ(empty.Read(buf, 4), 0u);
}

TEST(MemoryStream, TruncateDropsTheBytesFromThePositionOn) {
    MemoryStream stream("t");
    stream.Write("abcdef", 6);
    stream.SeekBeg(2);
    EXPECT_TRUE(stream.Truncate());
    EXPECT_EQ(stream.Size(), 2u);
    // The position is now the new end, so the next write appends there and gives "abZ".
    EXPECT_EQ(stream.Tell(), 2u);
    stream.Write("Z", 1);
    EXPECT_EQ(ReadAll(stream), "abZ");

    std::vector<uint8_t> bytes = {'a', 'b'};
    MemLinkStream link(bytes, "link");
    link.SeekBeg(1);
    EXPECT_FALSE(link.Truncate());  // a link does not own its range
    EXPECT_EQ(link.Size(), 2u);
}

TEST(MemLinkStream, WritesStayInsideTheLinkedRangeAndConstLinksAreReadOnly) {
    std::vector<uint8_t> bytes = {'a', 'b', 'c', 'd', 'e'};
    {
        MemLinkStream link(bytes, "link");
        EXPECT_EQ(link.Size(), 5u);
        link.SeekBeg(3);
        // From position 3 only two of the five bytes are left, so 'X' and 'Y' go in and 'Z' is
        // dropped. Callers must look at the count to notice.
        EXPECT_EQ(link.Write("XYZ", 3), 2u);  // never grows
        EXPECT_EQ(link.Size(), 5u);
        EXPECT_EQ(link.Write("Q", 1), 0u);
        EXPECT_EQ(ReadAll(link), "abcXY");
    }
    // Destroying the link left the vector's bytes alone.
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "abcXY");

    const char fixed[] = "readonly";
    // Linking through a const pointer makes the stream read-only, and writes then return 0. The
    // length 8 leaves out the terminator of the literal.
    MemLinkStream view(static_cast<const void*>(fixed), 8, "view");
    EXPECT_TRUE(view.IsReadOnly());
    EXPECT_EQ(view.Write("zz", 2), 0u);
    EXPECT_EQ(ReadAll(view), "readonly");
    EXPECT_EQ(view.GetName(), String("VIEW"));
}

TEST(StreamString, RoundTripsThroughBothBufferPaths) {
    // Lengths either side of the 16382-byte in-place limit, and the heap path.
    for (std::size_t length : {std::size_t{1}, std::size_t{16382}, std::size_t{16383}, std::size_t{20000}}) {
        std::string text(length, 'q');
        // A repeating alphabet instead of one letter, so that a piece copied to the wrong place or
        // twice would change the text.
        for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char>('a' + i % 26);
        MemoryStream s("s");
        kesto::stream::WriteString(s, text);
        // A string is a two-byte length, low byte first, followed by its characters without a
        // terminator. For 16383 the first two bytes are 0xFF and 0x3F.
        ASSERT_EQ(s.Size(), length + 2);
        EXPECT_EQ(s.GetData()[0], length & 0xFF);
        EXPECT_EQ(s.GetData()[1], length >> 8);

        s.SeekBeg(0);
        String interned;
        EXPECT_TRUE(kesto::stream::ReadString(s, interned));
        EXPECT_EQ(std::string(interned.c_str()), text) << length;
        s.SeekBeg(0);
        std::string plain;
        EXPECT_TRUE(kesto::stream::ReadString(s, plain));
        EXPECT_EQ(plain, text);
        s.SeekBeg(0);
        // Skipping has to land exactly where reading would, otherwise whatever follows the string
        // is read from the wrong offset.
        kesto::stream::SkipString(s);
        EXPECT_EQ(s.Tell(), s.Size());
    }
}

TEST(StreamString, EmptyTextIsTwoZeroBytesAndReadsBackNull) {
    MemoryStream s("s");
    kesto::stream::WriteString(s, String(""));
    kesto::stream::WriteString(s, std::string());
    ASSERT_EQ(s.Size(), 4u);
    EXPECT_EQ(std::memcmp(s.GetData(), "\0\0\0\0", 4), 0);
    s.SeekBeg(0);
    // Starts out with text, so that null afterwards shows the read assigned it. Reading an empty
    // string is a success, unlike the short reads below.
    String out("placeholder");
    EXPECT_TRUE(kesto::stream::ReadString(s, out));
    EXPECT_TRUE(out.IsNull());
}

TEST(StreamString, ShortStreamsReportFailure) {
    const uint8_t justOne[1] = {5};
    MemLinkStream a(static_cast<const void*>(justOne), 1, "a");
    String s("old");
    // One byte cannot hold the two-byte length. The target is cleared even so, and its old text
    // does not survive a failed read.
    EXPECT_FALSE(kesto::stream::ReadString(a, s));
    EXPECT_TRUE(s.IsNull());

    const uint8_t cut[4] = {10, 0, 'a', 'b'};  // says 10, holds 2
    MemLinkStream b(static_cast<const void*>(cut), 4, "b");
    std::string text;
    EXPECT_FALSE(kesto::stream::ReadString(b, text));
    // The characters that were there are kept although the call fails, so text in the target is no
    // sign of success; only the return value is.
    EXPECT_EQ(text, "ab");
}

TEST(StreamString, LengthIsStoredModulo65536) {
    MemoryStream s("s");
    kesto::stream::WriteString(s, std::string(65536 + 3, 'z'));
    // 65539 modulo 65536 is 3, so the length says 3 and just three characters follow: 2 + 3 = 5
    // bytes. Length and content still agree, and what is written next stays readable.
    EXPECT_EQ(s.Size(), 5u);
}

// Only what follows the last slash is changed. A path ending in a slash has an empty last part and
// stays as it is, and one without a slash is changed whole.
TEST(StreamUtil, LowerCaseFileNameTouchesOnlyTheLastPart) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"Dir/Sub/FILE.PNG", "Dir/Sub/file.png"}, {"FILE.Png", "file.png"},   {"/ROOT", "/root"},
        {"/Abs/Name.TXT", "/Abs/name.txt"},       {"Trailing/", "Trailing/"}, {"", ""},
    };
    for (const Case& c : cases) {
        std::string path = c.in;
        kesto::stream::LowerCaseFileName(path);
        EXPECT_EQ(path, c.out) << c.in;
    }
}

TEST(StreamUtil, FileSystemHelpers) {
    TempDir dir;
    const std::string file = dir.Put("f.bin", "x");
    EXPECT_TRUE(kesto::stream::FileExists(file));
    // Three answers, not two: 1 for a folder, 0 for another file and -1 for a path that is not
    // there. Used as a plain condition, the -1 would count as true.
    EXPECT_EQ(kesto::stream::IsDirectory(file), 0);
    EXPECT_EQ(kesto::stream::IsDirectory(dir.Path()), 1);
    EXPECT_EQ(kesto::stream::IsDirectory(dir / "missing"), -1);
    EXPECT_TRUE(kesto::stream::RemoveFile(file));
    EXPECT_FALSE(kesto::stream::FileExists(file));
    // Removing what is already gone reports false, so the result tells whether this call removed
    // something.
    EXPECT_FALSE(kesto::stream::RemoveFile(file));
}

TEST(FileStream, ModeBitsChooseTheOpenMode) {
    TempDir dir;
    // Each mode writes "XY" into a file that held "abc"; `reads` tells whether
    // the first byte could be read right after opening.
    struct Case {
        uint32_t mode;
        const char* after;
        bool reads;
    } cases[] = {
        {0x0, "abc", true},    {0x1, "abc", true},    {0x2, "XY", false},  {0x3, "XYc", true},
        {0x8, "abcXY", false}, {0xA, "abcXY", false}, {0x10, "XY", false}, {0x20, "XY", false},
        {0x30, "XY", false},   {0x22, "XY", false},   {0x40, "abc", true}, {0x6, "abc", true},
    };
    for (const Case& c : cases) {
        const std::string path = dir.Put("m.bin", "abc");
        FileStream s;
        ASSERT_TRUE(s.Open(path, c.mode)) << c.mode;
        char first = 0;
        EXPECT_EQ(s.Read(&first, 1) == 1, c.reads) << c.mode;
        // C file streams need a seek between reading and writing. It also takes the position back
        // to 0, so mode 0x3 overwrites from the first byte.
        s.SeekBeg(0);
        s.Write("XY", 2);
        // Closed before the file is looked at, since written bytes may still sit in a buffer until
        // then.
        s.Close();
        EXPECT_EQ(TempDir::Slurp(path), c.after) << c.mode;
    }
}

TEST(FileStream, PathConstructorOpensTheLowerCaseFileName) {
    TempDir dir;
    // The file name is stored in lower case and the folder is not: only the last part of a
    // requested path is lowered, the rest must match the disk.
    dir.Put("Assets/config.txt", "cfg");
    FileStream s(dir / "Assets/CONFIG.TXT", FileStream::kRead, "config");
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(ReadAll(s), "cfg");
    EXPECT_EQ(s.GetName(), String("config"));

    FileStream missing(dir / "assets/config.txt", FileStream::kRead, "x");  // folder part keeps its case
    EXPECT_FALSE(missing.IsOpen());
    // A stream whose file did not open can still be called; it reads, writes and measures zero.
    EXPECT_EQ(missing.Write("a", 1), 0u);
    char c;
    EXPECT_EQ(missing.Read(&c, 1), 0u);
    EXPECT_EQ(missing.Size(), 0u);
}

TEST(FileStream, UsesNestAndTheLastFinishClosesAndStartReopens) {
    TempDir dir;
    // The count covers the whole process, so it is compared with its value at the start and not
    // with zero.
    const int before = FileStream::GetOpenFileCount();
    FileStream s(dir / "out.bin", FileStream::kWrite, "out");
    // The constructor has opened the file already, but that does not count as a use: two Starts
    // are balanced by two Finishes.
    ASSERT_TRUE(s.IsOpen());
    EXPECT_EQ(FileStream::GetOpenFileCount(), before + 1);
    s.Start();
    s.Start();
    s.Write("first", 5);
    s.Finish();
    EXPECT_TRUE(s.IsOpen());
    s.Finish();
    EXPECT_FALSE(s.IsOpen());
    EXPECT_EQ(FileStream::GetOpenFileCount(), before);
    EXPECT_EQ(TempDir::Slurp(dir / "out.bin"), "first");

    s.Start();  // reopens with "wb": truncated again
    EXPECT_TRUE(s.IsOpen());
    s.Write("2nd", 3);
    s.Finish();
    s.Finish();  // an extra Finish is harmless
    EXPECT_EQ(TempDir::Slurp(dir / "out.bin"), "2nd");
    EXPECT_EQ(FileStream::GetOpenFileCount(), before);
}

TEST(FileStream, MaskXorsEveryByteWithTheSystemValue) {
    TempDir dir;
    const std::string path = dir / "db";
    const std::string plain = "record database bytes";
    {
        FileStream out;
        ASSERT_TRUE(out.Open(path, 0x22));
        // The mask belongs to each stream and is off after opening; until it is enabled, GetMask
        // gives 0 and bytes pass unchanged.
        EXPECT_EQ(out.GetMask(), 0);
        out.SetMaskEnabled(true);
        EXPECT_EQ(out.GetMask(), FileStream::GetSystemMask());
        EXPECT_NE(out.GetMask(), 0);
        EXPECT_EQ(out.Write(plain.data(), static_cast<uint32_t>(plain.size())), plain.size());
    }
    const std::string disk = TempDir::Slurp(path);
    // Masking works byte by byte, so sizes and positions on disk are those of the plain content.
    ASSERT_EQ(disk.size(), plain.size());
    for (std::size_t i = 0; i < plain.size(); ++i) {
        // Compares with the default constant, so this relies on no other test leaving a different
        // system mask behind.
        EXPECT_EQ(static_cast<uint8_t>(disk[i]), static_cast<uint8_t>(plain[i]) ^ FileStream::kDefaultMask);
    }

    FileStream in;
    ASSERT_TRUE(in.Open(path, FileStream::kRead));
    in.SetMaskEnabled(true);
    // XOR with the same value undoes itself, so reading with the mask enabled gives the plain
    // bytes back.
    EXPECT_EQ(ReadAll(in), plain);
    // "record " takes seven bytes, so the eight from here are "database". Map has to unmask just
    // as Read does.
    in.SeekBeg(7);
    const uint8_t* mapped = in.Map(8, true);
    ASSERT_NE(mapped, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(mapped), 8), "database");
    in.Unmap();
    // The switch acts on what is read from now on, and the same open stream then gives the raw
    // bytes of the disk.
    in.SetMaskEnabled(false);
    EXPECT_EQ(ReadAll(in), disk);
}

TEST(FileStream, SystemMaskIsOneSettingForEveryStream) {
    TempDir dir;
    // The system mask is static, so it is put back at the end; the test above and any later masked
    // stream depend on it.
    const uint8_t saved = FileStream::GetSystemMask();
    FileStream::SetSystemMask(0x11);
    {
        // Destroyed at the end of this block, which closes the file before the mask is restored
        // and the content compared.
        FileStream out;
        ASSERT_TRUE(out.Open(dir / "a", FileStream::kWrite));
        out.SetMaskEnabled(true);
        out.Write("\x11\x22", 2);
    }
    FileStream::SetSystemMask(saved);
    // 0x11 ^ 0x11 is 0 and 0x22 ^ 0x11 is 0x33. The length is given because the first byte is zero
    // and would end a C string.
    EXPECT_EQ(TempDir::Slurp(dir / "a"), std::string("\x00\x33", 2));
}

TEST(FileStream, MapReadsFromThePositionAndRefusesToRunPastTheEnd) {
    TempDir dir;
    FileStream s;
    ASSERT_TRUE(s.Open(dir.Put("m", "0123456789"), FileStream::kRead));
    EXPECT_EQ(s.Size(), 10u);
    s.SeekBeg(2);
    const uint8_t* a = s.Map(4, false);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(a), 4), "2345");
    // Map moves the position as Read does: 2 + 4 = 6. That leaves four bytes, so the request for
    // five below is refused.
    EXPECT_EQ(s.Tell(), 6u);
    s.Unmap();
    EXPECT_EQ(s.Map(5, true), nullptr);
}

TEST(FileStream, SizeFollowsWrites) {
    TempDir dir;
    FileStream s;
    ASSERT_TRUE(s.Open(dir / "grow", 0x20));
    EXPECT_EQ(s.Size(), 0u);
    s.Write("abcd", 4);
    // Asked while the file is still open: bytes just written count at once, without a Close in
    // between.
    EXPECT_EQ(s.Size(), 4u);
    EXPECT_EQ(s.Tell(), 4u);
}

// Both ways of holding the bytes: a small file read whole, a large one mapped.
TEST(MMapStream, ServesTheFileBetweenStartAndFinishAndReadsClamp) {
    // The middle size is the largest that is read whole, and the last is just beyond it and gets
    // mapped. Callers should see no difference between them.
    const uint32_t sizes[] = {10, MMapStream::kReadLimit, MMapStream::kReadLimit + 7};
    for (const uint32_t size : sizes) {
        SCOPED_TRACE(size);
        TempDir dir;
        std::string bytes(size, '\0');
        for (uint32_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('0' + i % 10);
        dir.Put("data.bin", bytes);
        MMapStream s(dir / "DATA.BIN");
        EXPECT_FALSE(s.IsOpen());
        char buf[16] = {};
        // Before Start there is nothing to read, and Read says so with 0 instead of opening the
        // file itself.
        EXPECT_EQ(s.Read(buf, 4), 0u);
        s.Start();
        ASSERT_TRUE(s.IsOpen());
        EXPECT_EQ(s.Size(), size);
        EXPECT_EQ(ReadAll(s), bytes);
        s.SeekBeg(size - 3);
        EXPECT_EQ(s.Read(buf, 16), 3u);
        EXPECT_EQ(std::string(buf, 3), bytes.substr(size - 3));
        EXPECT_EQ(s.Read(buf, 1), 0u);
        s.SeekBeg(2);
        // From position 2 this reaches exactly to the end of the file, the longest map allowed
        // there.
        const uint8_t* at = s.Map(size - 2, false);
        ASSERT_NE(at, nullptr);
        EXPECT_EQ(*at, '2');
        // at[0] is the byte at offset 2, so at[size - 3] is the one at size - 1, the last of the
        // file.
        EXPECT_EQ(at[size - 3], static_cast<uint8_t>(bytes.back()));
        EXPECT_EQ(s.Map(size - 1, false), nullptr);
        // A second use on top of the first: one Finish must leave the file open, and only the
        // matching last one releases it.
        s.Start();
        s.Finish();
        EXPECT_TRUE(s.IsOpen());
        s.Finish();
        EXPECT_FALSE(s.IsOpen());
        EXPECT_EQ(s.Map(0, false), nullptr);

        // The next Start reads the file as it is then, shorter or longer.
        for (const std::string& now : {std::string("short"), bytes + "tail"}) {
            // Written while the stream holds nothing. For the size at the limit, the four extra
            // bytes also take the next Start from reading whole to mapping.
            dir.Put("data.bin", now);
            s.Start();
            ASSERT_TRUE(s.IsOpen());
            EXPECT_EQ(s.Size(), now.size());
            EXPECT_EQ(ReadAll(s), now);
            s.Finish();
        }
    }

    TempDir dir;
    MMapStream missing(dir / "nothing");
    // Start reports no failure by itself; IsOpen has to be asked. The Finish below is still
    // allowed after it.
    missing.Start();
    EXPECT_FALSE(missing.IsOpen());
    char buf[1];
    EXPECT_EQ(missing.Read(buf, 1), 0u);
    missing.Finish();
}

TEST(MMapStream, LookFindsTheFilesStartCanServeAndTheirSize) {
    TempDir dir;
    dir.Put("small.bin", "abc");
    dir.Put("empty.bin", "");
    dir.Put("folder/inside.bin", "x");
    struct Case {
        const char* name;
        bool served;
        uint32_t size;
    } cases[] = {
        {"small.bin", true, 3}, {"SMALL.BIN", true, 3}, {"empty.bin", false, 0},
        {"folder", false, 0},   {"missing", false, 0},  {"folder/INSIDE.BIN", true, 1},
    };
    for (const Case& c : cases) {
        MMapStream looked(dir / c.name);
        // Empty files and folders exist but cannot be served, so Look refuses them like missing
        // ones and their size stays 0. Start on a second stream has to come to the same verdict.
        EXPECT_EQ(looked.Look(), c.served) << c.name;
        EXPECT_EQ(looked.Size(), c.size) << c.name;
        EXPECT_FALSE(looked.IsOpen()) << c.name;
        MMapStream s(dir / c.name);
        s.Start();
        EXPECT_EQ(s.IsOpen(), c.served) << c.name;
        s.Finish();
    }
}

// Look keeps its descriptor for the first Start; whatever happens to the path
// in between, that Start serves what a stream opened afresh then serves.
TEST(MMapStream, AStartAfterLookServesTheFileAsItIsAtStart) {
    const std::string large(MMapStream::kReadLimit + 5, 'L');
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
        bool served;
        std::string bytes;
    } cases[] = {
        {"unchanged", [](const TempDir&) {}, true, "first"},
        {"written longer in place", [](const TempDir& d) { d.Put("t.bin", "first and more"); }, true,
         "first and more"},
        {"written shorter in place", [](const TempDir& d) { d.Put("t.bin", "fi"); }, true, "fi"},
        {"emptied in place", [](const TempDir& d) { d.Put("t.bin", ""); }, false, ""},
        {"replaced by a rename",
         [](const TempDir& d) {
             // A rename puts another file under the path, while the descriptor kept by Look still
             // refers to the old one. Start has to notice that, or it would serve "first".
             const std::string next = d.Put("next", "other");
             ASSERT_EQ(::rename(next.c_str(), (d / "t.bin").c_str()), 0);
         },
         true, "other"},
        {"replaced by a large file",
         [&large](const TempDir& d) {
             // Beyond the read limit, so Start must go not only to another file but also to the
             // other way of holding it.
             const std::string next = d.Put("next", large);
             ASSERT_EQ(::rename(next.c_str(), (d / "t.bin").c_str()), 0);
         },
         true, large},
        {"removed", [](const TempDir& d) { ASSERT_TRUE(d.Remove("t.bin")); }, false, ""},
        {"replaced by a folder",
         [](const TempDir& d) {
             // Here the kept descriptor could still read the old bytes, yet the path no longer
             // leads to a file, so nothing may be served.
             ASSERT_TRUE(d.Remove("t.bin"));
             ASSERT_EQ(::mkdir((d / "t.bin").c_str(), 0700), 0);
         },
         false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempDir dir;
        dir.Put("t.bin", "first");
        MMapStream looked(dir / "t.bin");
        ASSERT_TRUE(looked.Look());
        EXPECT_EQ(looked.Size(), 5u);
        c.change(dir);
        looked.Start();
        // Opened without a Look, this stream has no earlier state and gives the answer the first
        // one is measured against.
        MMapStream fresh(dir / "t.bin");
        fresh.Start();
        EXPECT_EQ(looked.IsOpen(), c.served);
        EXPECT_EQ(fresh.IsOpen(), c.served);
        if (c.served) {
            EXPECT_EQ(looked.Size(), c.bytes.size());
            EXPECT_EQ(ReadAll(looked), c.bytes);
            EXPECT_EQ(ReadAll(fresh), c.bytes);
        }
        looked.Finish();
        fresh.Finish();
        // Once finished, the next Start opens the path as it is then.
        dir.Remove("t.bin");
        // Also covers streams whose last Start failed: that failure must not stick once the path
        // holds a file again.
        ASSERT_FALSE(dir.Put("t.bin", "again").empty());
        looked.Start();
        ASSERT_TRUE(looked.IsOpen());
        EXPECT_EQ(ReadAll(looked), "again");
        looked.Finish();
    }
}

}  // namespace

namespace {

// A failed read is recorded and the text returned all the same, so the comparison in the caller
// usually fails as well and shows which file was meant.
std::string Read(const std::string& path) {
    std::string text;
    EXPECT_TRUE(kesto::stream::ReadWholeFile(path, text)) << path;
    return text;
}

// Writes the file alone and leaves its check as it was, which is how the tests below change
// content behind a check. A failed assertion leaves only this function, not the test.
void Put(const std::string& path, const std::string& text) {
    ASSERT_TRUE(kesto::stream::WriteFileAtomically(path, text.data(), text.size()));
}

// The CRC-32 (reflected, polynomial 0xEDB88320) of `text` as a check file writes it.
std::string Crc32Hex(const std::string& text) {
    // Worked out bit by bit here instead of calling the library, so that the check format is
    // compared with an independent result.
    uint32_t crc = 0xFFFFFFFFu;
    for (unsigned char c : text) {
        crc ^= c;
        // 0 - (crc & 1) is all ones when the low bit is set and zero otherwise, so the polynomial
        // is applied exactly for the bits that are one.
        for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    crc ^= 0xFFFFFFFFu;
    // Eight digits and the terminator. Leading zeros are kept, since the sum is compared as text.
    char hex[9];
    std::snprintf(hex, sizeof hex, "%08x", crc);
    return hex;
}

// The states a writer of the set "a", "b" leaves when killed: before its
// journal was written (the old set stays) and after it renamed "a" (the
// set is completed).
TEST(StreamUtil, AFileSetKilledAtAnyStepIsFinishedWholeOrNotAtAll) {
    struct Step {
        const char* what;
        bool journal;
        bool firstRenamed;
        const char* a;
        const char* b;
    };
    const Step steps[] = {
        {"before the journal", false, false, "old a", "old b"},
        {"after the journal", true, false, "new a", "new b"},
        {"after the first rename", true, true, "new a", "new b"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        const kesto_test::TempDir dir;
        Put(dir / "a", "old a");
        Put(dir / "b", "old b");
        Put(dir / "a.saving", "new a");
        Put(dir / "b.saving", "new b");
        // The journal lists the final paths, one per line, and the temporaries are found by adding
        // ".saving". Its presence is what decides that the new content wins.
        if (step.journal) Put(dir / kesto::stream::kFileSetJournal, (dir / "a") + "\n" + (dir / "b") + "\n");
        if (step.firstRenamed) {
            // After this a.saving is gone although the journal still names "a", so finishing must
            // take a missing temporary as a rename already done.
            ASSERT_EQ(std::rename((dir / "a.saving").c_str(), (dir / "a").c_str()), 0);
        }
        // Succeeds without a journal too: there is nothing to finish then, and the old files stay.
        ASSERT_TRUE(kesto::stream::FinishFileSet(dir.Path()));
        EXPECT_EQ(Read(dir / "a"), step.a);
        EXPECT_EQ(Read(dir / "b"), step.b);
        EXPECT_FALSE(kesto::stream::FileExists(dir / kesto::stream::kFileSetJournal));
        // The next set writes over any leftovers and leaves no journal.
        ASSERT_TRUE(kesto::stream::WriteFileSetAtomically({{dir / "a", {'x'}}, {dir / "b", {'y'}}}));
        EXPECT_EQ(Read(dir / "a"), "x");
        EXPECT_EQ(Read(dir / "b"), "y");
        EXPECT_FALSE(kesto::stream::FileExists(dir / kesto::stream::kFileSetJournal));
        EXPECT_FALSE(kesto::stream::FileExists(dir / "a.saving"));
    }
}

TEST(StreamUtil, KeepAsideNeverReplacesAnEarlierCopy) {
    const kesto_test::TempDir dir;
    for (const char* text : {"first", "second"}) {
        Put(dir / "save", text);
        // Gives the path the file was moved to; an empty one means nothing was kept, as for the
        // missing file below.
        EXPECT_FALSE(kesto::stream::KeepAside(dir / "save").empty());
        EXPECT_FALSE(kesto::stream::FileExists(dir / "save"));
    }
    EXPECT_EQ(Read(dir / "save.damaged"), "first");
    EXPECT_EQ(Read(dir / "save.damaged2"), "second");
    EXPECT_TRUE(kesto::stream::KeepAside(dir / "missing").empty());
}

using kesto::stream::FileCheck;

// Unlike Put, this writes the check along with the file, as a real save does.
void Write(const std::string& path, const std::string& text) {
    ASSERT_TRUE(kesto::stream::WriteCheckedFile(path, text.data(), text.size()));
}

// What a save written twice with its check reads as after each change.
TEST(SaveCheck, TellsDamageFromWhatWasWritten) {
    // The two contents differ in length, 40 and 39 bytes, so their lines in the check differ in
    // size as well as in sum.
    const std::string first = "the first save, forty bytes of content..";
    const std::string second = "the second save, its value 1450 inside.";
    struct Case {
        const char* what;
        std::function<void(const std::string& path)> change;
        FileCheck expected;
    };
    const Case cases[] = {
        {"as written", [](const std::string&) {}, FileCheck::kMatches},
        {"a bit flipped mid-record",
         [](const std::string& path) {
             std::string bytes = Read(path);
             // Byte 39 / 2 = 19 is the 's' of "its", which becomes 'w'. The size is unchanged, so
             // only the sum can tell.
             bytes[bytes.size() / 2] ^= 0x04;
             Put(path, bytes);
         },
         FileCheck::kDiffers},
        {"its last byte cut",
         [](const std::string& path) {
             std::string bytes = Read(path);
             bytes.pop_back();
             Put(path, bytes);
         },
         FileCheck::kDiffers},
        {"another content of the same size",
         [&](const std::string& path) { Put(path, std::string(second.size(), 'x')); }, FileCheck::kDiffers},
        {"a 3 GiB sparse file",
         [](const std::string& path) { ASSERT_EQ(::truncate(path.c_str(), 3LL << 30), 0); },
         FileCheck::kDiffers},
        {"a folder in its place",
         [](const std::string& path) {
             ASSERT_TRUE(kesto::stream::RemoveFile(path));
             ASSERT_EQ(::mkdir(path.c_str(), 0755), 0);
         },
         FileCheck::kDiffers},
        {"killed after the next check was renamed in",
         [](const std::string& path) {
             // The check for the next content is written before that content. It also describes
             // what the file holds now, so a crash between the two leaves a file that still
             // matches.
             const kesto::stream::FileContent check =
                 kesto::stream::MakeCheckFile(path, {'n', 'e', 'x', 't'});
             Put(check.path, std::string(check.bytes.begin(), check.bytes.end()));
         },
         FileCheck::kMatches},
        {"no check (an older save)",
         [](const std::string& path) { ASSERT_TRUE(kesto::stream::RemoveFile(path + ".check")); },
         FileCheck::kUnchecked},
        // The check damaged, the file as written: the check cannot tell.
        {"a check that does not read", [](const std::string& path) { Put(path + ".check", "check 1\nzz\n"); },
         FileCheck::kCheckDamaged},
        {"a digit of the check's sum changed",
         [](const std::string& path) {
             std::string check = Read(path + ".check");
             // The start of the third line, after the version and the name: the size of the newest
             // content. "39" becomes "49" here, and a 9 would go to 8 so that it stays a digit.
             // The check still reads well, and only its own sum shows the change.
             const std::size_t at = check.find('\n', check.find('\n') + 1) + 1;
             check[at] = check[at] == '9' ? '8' : static_cast<char>(check[at] + 1);
             Put(path + ".check", check);
         },
         FileCheck::kCheckDamaged},
        {"a digit of the check's own sum changed",
         [](const std::string& path) {
             std::string check = Read(path + ".check");
             // The last character is the newline, so the one before it is the final digit of the
             // check's own sum.
             check[check.size() - 2] = check[check.size() - 2] == '0' ? '1' : '0';
             Put(path + ".check", check);
         },
         FileCheck::kCheckDamaged},
        {"another file's sound check in its place",
         [](const std::string& path) {
             // The copied check is intact but names "save-other", and that name is what keeps it
             // from being taken for a check of this file.
             Write(path + "-other", "other content");
             Put(path + ".check", Read(path + "-other.check"));
         },
         FileCheck::kCheckDamaged},
        {"a 3 GiB sparse check",
         [](const std::string& path) { ASSERT_EQ(::truncate((path + ".check").c_str(), 3LL << 30), 0); },
         FileCheck::kCheckDamaged},
        {"a folder in the check's place",
         [](const std::string& path) {
             ASSERT_TRUE(kesto::stream::RemoveFile(path + ".check"));
             ASSERT_EQ(::mkdir((path + ".check").c_str(), 0755), 0);
         },
         FileCheck::kCheckDamaged},
        // An older build's check (no name, no sum of its own).
        {"an older build's check of the file",
         [&](const std::string& path) {
             // The older form has one content line and neither a name nor a sum of its own. It is
             // still accepted when size and sum agree with the file.
             Put(path + ".check",
                 "check 1\n" + std::to_string(second.size()) + " " + Crc32Hex(second) + "\n");
         },
         FileCheck::kMatches},
        {"an older build's check of other content",
         [&](const std::string& path) {
             // With no sum of its own, such a check may itself be the damaged part, so a mismatch
             // counts against the check and not against the file.
             Put(path + ".check", "check 1\n" + std::to_string(first.size()) + " " + Crc32Hex(first) + "\n");
         },
         FileCheck::kCheckDamaged},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const kesto_test::TempDir dir;
        const std::string path = dir / "save";
        Write(path, first);
        // Saved twice, so the check describes an earlier content beside the current one, as it
        // does after ordinary use.
        Write(path, second);
        c.change(path);
        testing::internal::CaptureStderr();
        EXPECT_EQ(kesto::stream::CheckFile(path), c.expected);
        const std::string log = testing::internal::GetCapturedStderr();
        // Only a check that cannot tell is worth a line: the file is then read by its format.
        const std::string line = "save: \"" + path + "\" ";
        // Works both ways: a damaged check has to be logged, and no other outcome may log a line
        // about this file.
        EXPECT_EQ(log.find(line) != std::string::npos, c.expected == FileCheck::kCheckDamaged) << log;
    }
}

// A check is the file's alone: it names the file, and sums its own lines.
TEST(SaveCheck, NamesItsFileAndSumsItself) {
    const kesto_test::TempDir dir;
    const std::string path = dir / "gameplayer";
    Write(path, "first");
    Write(path, "second");
    const std::string check = Read(path + ".check");
    // Cuts after the second newline. The name is the last part of the path only, so a folder can
    // be moved together with its checks.
    EXPECT_EQ(check.substr(0, check.find('\n', check.find('\n') + 1) + 1), "check 2\ngameplayer\n") << check;
    // Both contents, then the sum of all that.
    EXPECT_NE(check.find("\n6 " + Crc32Hex("second") + "\n5 " + Crc32Hex("first") + "\nsum "),
              std::string::npos)
        << check;
    // The sum covers each byte before the word "sum", newlines included, so a change to the
    // version, the name or a content line is noticed.
    const std::string lines = check.substr(0, check.rfind("sum "));
    EXPECT_EQ(check.substr(check.rfind("sum ")), "sum " + Crc32Hex(lines) + "\n");
}

// A folder where the check goes would make every later save of the file
// fail: it is moved aside, and the next save writes a check again.
TEST(SaveCheck, AFolderInTheChecksPlaceIsMovedAsideForTheNextSave) {
    const kesto_test::TempDir dir;
    const std::string path = dir / "town";
    Write(path, "the town");
    // The check is a file at this point and has to go before a folder can take its name.
    ASSERT_TRUE(kesto::stream::RemoveFile(path + ".check"));
    ASSERT_EQ(::mkdir((path + ".check").c_str(), 0755), 0);
    testing::internal::CaptureStderr();
    // Asking is not a pure query here: this call is also the one that moves the folder out of the
    // way.
    EXPECT_EQ(kesto::stream::CheckFile(path), FileCheck::kCheckDamaged);
    const std::string log = testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("kept aside as \"" + path + ".check.damaged\""), std::string::npos) << log;
    struct stat info {};
    ASSERT_EQ(::stat((path + ".check.damaged").c_str(), &info), 0);
    // The folder itself was renamed, not deleted, so whatever it held is still there.
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    Write(path, "the town, later");
    EXPECT_EQ(kesto::stream::CheckFile(path), FileCheck::kMatches);
}

TEST(SaveCheck, ASetCarriesEachFilesCheckAndKeepAsideTakesItAlong) {
    const kesto_test::TempDir dir;
    std::vector<kesto::stream::FileContent> files{{dir / "a", {'a'}}, {dir / "b", {'b', 'b'}}};
    kesto::stream::AddCheckFiles(files);
    // A check is added for each of the two files. The order matters because the set is renamed in
    // the order given, and a check has to be in place before the content it describes.
    ASSERT_EQ(files.size(), 4u);
    // Each check goes in before its file.
    EXPECT_EQ(files[0].path, dir / "a.check");
    EXPECT_EQ(files[1].path, dir / "a");
    ASSERT_TRUE(kesto::stream::WriteFileSetAtomically(files));
    EXPECT_EQ(kesto::stream::CheckFile(dir / "a"), FileCheck::kMatches);
    EXPECT_EQ(kesto::stream::CheckFile(dir / "b"), FileCheck::kMatches);

    // Two bytes as before and written without a check, so the damage shows in the sum alone.
    Put(dir / "b", "bB");
    ASSERT_EQ(kesto::stream::CheckFile(dir / "b"), FileCheck::kDiffers);
    EXPECT_EQ(kesto::stream::KeepAside(dir / "b"), dir / "b.damaged");
    // The check moved along and still works under the new name: the answer stays kDiffers and does
    // not become kUnchecked or kCheckDamaged.
    EXPECT_EQ(kesto::stream::CheckFile(dir / "b.damaged"), FileCheck::kDiffers);
    EXPECT_FALSE(kesto::stream::FileExists(dir / "b.check"));
    // The next save in its place starts a check of its own.
    Write(dir / "b", "new");
    EXPECT_EQ(kesto::stream::CheckFile(dir / "b"), FileCheck::kMatches);
    EXPECT_EQ(Read(dir / "b.damaged"), "bB");
}

// The syncs and durable steps of saves, in order: a file's path for its
// sync, a folder's (ending in '/') for the folder's, "step:" lines between.
class SaveOrder : public testing::Test {
protected:
    void SetUp() override {
        // The trace is static and outlives a test, so lines from an earlier one are dropped before
        // the hooks start adding to it.
        Trace().clear();
        kesto::stream::SetSyncHook([](const std::string& path) { Trace().push_back(path); });
        kesto::stream::SetSaveStepHook([](kesto::stream::SaveStep step, const std::string& path) {
            // Indexed by the value of SaveStep, so the names have to stand in the order of its
            // enumerators.
            const char* names[] = {"written", "journal", "renamed", "check"};
            Trace().push_back(std::string("step:") + names[static_cast<int>(step)] + " " + path);
        });
    }
    void TearDown() override {
        // The hooks apply to the whole process; left in place, they would go on recording the
        // saves of other tests.
        kesto::stream::SetSyncHook(nullptr);
        kesto::stream::SetSaveStepHook(nullptr);
    }
    // A function-local static, which the hooks can reach without capturing anything from the
    // fixture.
    static std::vector<std::string>& Trace() {
        static std::vector<std::string> trace;
        return trace;
    }
};

TEST_F(SaveOrder, ASetSyncsEachFileBeforeItsJournalAndEachFolderOnceAfterTheRenames) {
    const TempDir dir;
    // A second folder shows that renames are synced per folder: the first holds two of the files
    // and is still synced once for them.
    ASSERT_EQ(::mkdir((dir / "sub").c_str(), 0755), 0);
    const std::string a = dir / "a";
    const std::string b = dir / "b";
    const std::string d = dir / "sub/d";
    const std::string folder = dir.Path() + "/";
    ASSERT_TRUE(kesto::stream::WriteFileSetAtomically({{a, {'a'}}, {d, {'d'}}, {b, {'b'}}}));
    // Each temporary is synced before the journal that promises it, and the journal with its
    // folder before the first rename; otherwise a crash could leave a mixture that nothing can
    // complete. The journal goes only after the folders are synced, and its removal costs the last
    // sync. The "written" and "journal" steps carry the path of the first file of the set.
    const std::vector<std::string> expected = {
        a + ".saving",
        d + ".saving",
        b + ".saving",
        "step:written " + a,
        folder + "saving.journal.saving",
        folder,
        "step:journal " + a,
        "step:renamed " + a,
        "step:renamed " + d,
        "step:renamed " + b,
        folder,
        folder + "sub/",
        folder,  // the journal removed
    };
    EXPECT_EQ(Trace(), expected);
    EXPECT_EQ(Read(d), "d");
    EXPECT_FALSE(kesto::stream::FileExists(dir / kesto::stream::kFileSetJournal));
}

// A rename puts a new file with its own inode under the path, so an unchanged number shows that
// the file was not replaced, which comparing contents could not.
ino_t Inode(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info.st_ino;
}

// An unchanged save (the game's at every end, of a town left as it was)
// replaces nothing: each file is synced where it is; a changed file of a set
// goes through the journal alone.
TEST_F(SaveOrder, ASaveOfWhatTheFilesHoldAlreadyReplacesNone) {
    const TempDir dir;
    const std::string a = dir / "a";
    const std::string b = dir / "b";
    const std::string c = dir / "c";
    ASSERT_TRUE(kesto::stream::WriteFileSetAtomically({{a, {'a'}}, {b, {'b'}}}));
    Write(c, "c");
    // Written a second time before the inodes are taken, so the check already has the content it
    // will have after the repeated save below.
    Write(c, "c");
    const ino_t inodes[] = {Inode(a), Inode(b), Inode(c), Inode(c + ".check")};
    // Drops the lines of the first saves, so that only the repeated ones are examined.
    Trace().clear();
    ASSERT_TRUE(kesto::stream::WriteFileSetAtomically({{a, {'a'}}, {b, {'b'}}}));
    Write(c, "c");
    EXPECT_EQ(Inode(a), inodes[0]);
    EXPECT_EQ(Inode(b), inodes[1]);
    EXPECT_EQ(Inode(c), inodes[2]);
    EXPECT_EQ(Inode(c + ".check"), inodes[3]);
    for (const std::string& line : Trace()) {
        EXPECT_EQ(line.find(".saving"), std::string::npos) << line;
        EXPECT_EQ(line.find("step:renamed"), std::string::npos) << line;
    }
    // Equal bytes read back may not have reached the disk yet, so a kept file still needs its sync
    // before the save can report success.
    EXPECT_NE(std::find(Trace().begin(), Trace().end(), a), Trace().end()) << "a kept file is synced";
    EXPECT_EQ(kesto::stream::CheckFile(c), FileCheck::kMatches);

    Trace().clear();
    ASSERT_TRUE(kesto::stream::WriteFileSetAtomically({{a, {'a'}}, {b, {'B'}}}));
    EXPECT_EQ(Inode(a), inodes[0]);
    // The temporary exists beside the old file until the rename, so the two cannot share an inode
    // number.
    EXPECT_NE(Inode(b), inodes[1]);
    EXPECT_EQ(Read(a), "a");
    EXPECT_EQ(Read(b), "B");
    // The journal step carries the first path of the journal. It is b and not a, so the unchanged
    // file was left out.
    EXPECT_NE(std::find(Trace().begin(), Trace().end(), "step:journal " + b), Trace().end());
    EXPECT_FALSE(kesto::stream::FileExists(dir / kesto::stream::kFileSetJournal));
}

TEST_F(SaveOrder, ABatchSyncsTheFolderOfItsLastRenamesOnceAtItsEnd) {
    const TempDir dir;
    const std::string x = dir / "x";
    const std::string y = dir / "y";
    const std::string folder = dir.Path() + "/";
    {
        // The batch works by its lifetime: while it lives, the last folder sync of a save is put
        // off, and its destruction at the end of this block makes up for it. It must therefore
        // have a name, as an unnamed temporary would end at once.
        const kesto::stream::SaveBatch batch;
        Write(x, "x");
        Write(y, "y");
        // Each check is in place for good before its file's rename; the
        // last rename waits for the batch.
        const std::vector<std::string> inside = {
            x + ".check.saving", folder, "step:check " + x, x + ".saving",
            y + ".check.saving", folder, "step:check " + y, y + ".saving",
        };
        // Two folder syncs for two files, both for the checks. The one for y's check covers the
        // waiting rename of x as well, as they share the folder.
        EXPECT_EQ(Trace(), inside);
        Trace().clear();
        // A set starts from a durable folder: a journal waiting to be
        // removed for good would finish the set's temporaries after a crash.
        ASSERT_TRUE(kesto::stream::WriteFileSetAtomically({{dir / "z", {'z'}}}));
        const std::string z = dir / "z";
        const std::vector<std::string> set = {
            folder,  // y's rename, waiting until now
            z + ".saving", "step:written " + z, folder + "saving.journal.saving",
            folder,        "step:journal " + z, "step:renamed " + z,
            folder,
            // the journal's removal waits for the batch
        };
        // Within the set the order is the same as without a batch; only the sync after removing
        // the journal is missing at its end.
        EXPECT_EQ(Trace(), set);
        Trace().clear();
    }
    // One sync is left for the whole batch, and it makes the journal's removal durable.
    EXPECT_EQ(Trace(), std::vector<std::string>{folder});
    EXPECT_EQ(kesto::stream::CheckFile(y), FileCheck::kMatches);

    // Without a batch each rename is durable on return.
    Trace().clear();
    Write(x, "x2");
    EXPECT_EQ(Trace().back(), folder);
    // One sync after the rename of the check and one after that of the file, so the check is
    // durable before the content it describes arrives.
    EXPECT_EQ(std::count(Trace().begin(), Trace().end(), folder), 2);
}

}  // namespace
