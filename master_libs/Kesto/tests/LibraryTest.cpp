/*
 * Builds library files in a temporary folder and reads their entries back as streams. The bytes
 * come from WriteLibrary, WriteSolidLibrary or, for damaged files, from hand-made pieces. They are
 * opened either through a LibStreamFactory directly or through the StreamManager, which looks
 * through the factories of a named group in order. The manager is one shared instance, so the
 * fixture resets it around each test. A stream must go back to the group or factory that opened
 * it.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/LibStreamFactory.h"
#include "master_libs/Kesto/stream/MemLinkLzmaStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

using kesto::ci_string;
using kesto::String;
using kesto::stream::IStream;
using kesto::stream::LibSource;
using kesto::stream::LibStreamFactory;
using kesto::stream::MemLinkLzmaStream;
using kesto::stream::StreamManager;
using kesto_test::TempDir;

// A failed write is reported with its error text, but the test goes on with whatever bytes were
// produced.
std::string Library(const std::vector<LibSource>& entries) {
    std::string bytes, error;
    EXPECT_TRUE(kesto::stream::WriteLibrary(entries, bytes, error)) << error;
    return bytes;
}

// Maps the whole stream, the way loaders read library entries.
std::string MapWhole(IStream* s) {
    // Start and Finish enclose the access, and the bytes are copied out before Unmap, after which
    // the pointer must not be used. A null mapping becomes the text "<null>", so a comparison
    // fails readably. An empty entry would also give that text.
    s->Start();
    s->SeekBeg(0);
    const uint8_t* at = s->Map(s->Size(), false);
    std::string out = at != nullptr ? std::string(reinterpret_cast<const char*>(at), s->Size()) : "<null>";
    s->Unmap();
    s->Finish();
    return out;
}

std::string Repeated(const std::string& piece, int times) {
    std::string out;
    // The digit runs from 0 to 9 and starts over, so the text is regular enough to pack well. Its
    // length is times x (piece + 1).
    for (int i = 0; i < times; ++i) out += piece + std::to_string(i % 10);
    return out;
}

// Gives each test an emptied manager and a folder of its own. TearDown runs before the members are
// destroyed, so the manager is reset while dir still exists.
class LibraryTest : public ::testing::Test {
protected:
    void SetUp() override { StreamManager::ResetForTests(); }
    void TearDown() override { StreamManager::ResetForTests(); }
    // Bound before SetUp runs, so it relies on ResetForTests emptying the one instance and not
    // replacing it.
    StreamManager& manager = StreamManager::GetInstance();
    TempDir dir;
};

TEST_F(LibraryTest, StoredAndPackedEntriesAreServedByNameIgnoringCase) {
    // 13 characters and a digit, 4000 times, make 56000 bytes.
    const std::string big = Repeated("sprite frame ", 4000);
    dir.Put("base.lib", Library({{"Textures/Grass.PVR", "stored bytes", false},
                                 {"scripts/Intro.lua", big, true},
                                 {"empty.txt", "", false}}));
    ASSERT_TRUE(manager.AddFolder("main", dir / "base.lib", ""));

    IStream* stored = manager.Open("main", "textures/grass.pvr");
    ASSERT_NE(stored, nullptr);
    // The stream carries the name in the spelling of the request, not with the capitals of the
    // entry.
    EXPECT_STREQ(stored->GetName().c_str(), "textures/grass.pvr");
    EXPECT_EQ(MapWhole(stored), "stored bytes");
    EXPECT_EQ(stored->Write("x", 1), 0u);  // the mapping is read-only
    manager.Close("main", stored);

    IStream* packed = manager.Open("main", "SCRIPTS/INTRO.LUA");
    ASSERT_NE(packed, nullptr);
    ASSERT_NE(dynamic_cast<MemLinkLzmaStream*>(packed), nullptr);
    // The size is the unpacked one and is known before anything has been mapped.
    EXPECT_EQ(packed->Size(), big.size());
    const std::string first = MapWhole(packed);
    EXPECT_TRUE(first == big);
    EXPECT_TRUE(MapWhole(packed) == first);  // unpacked again after Unmap
    manager.Close("main", packed);

    IStream* empty = manager.Open("main", "Empty.TXT");
    // An entry without bytes is still found: it opens as a stream of size 0, so null is left to
    // mean that the name is unknown.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->Size(), 0u);
    manager.Close("main", empty);
    // The name must match whole; leaving off the extension finds nothing.
    EXPECT_EQ(manager.Open("main", "textures/grass"), nullptr);
}

TEST_F(LibraryTest, FirstRegisteredFactoryServesANameInBoth) {
    dir.Put("folder/config.xml", "from folder");
    dir.Put("first.lib", Library({{"CONFIG.XML", "from library", false}}));
    ASSERT_TRUE(manager.AddFolder("main", dir / "first.lib", "*"));
    ASSERT_TRUE(manager.AddFolder("main", dir / "folder", "*"));
    IStream* s = manager.Open("main", "config.xml");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(MapWhole(s), "from library");
    // The call must leave the stream untouched, because it is closed through its own group right
    // after.
    manager.Close("pets", s);  // another group's factories do not know it
    manager.Close("main", s);

    // The same two sources are now added in the opposite order, so the outcome depends on order
    // alone and not on the kind of factory. The stream was closed before this reset, while its
    // factory was still registered.
    StreamManager::ResetForTests();
    ASSERT_TRUE(StreamManager::GetInstance().AddFolder("main", dir / "folder", "*"));
    ASSERT_TRUE(StreamManager::GetInstance().AddFolder("main", dir / "first.lib", "*"));
    s = StreamManager::GetInstance().Open("main", "config.xml");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(MapWhole(s), "from folder");
    StreamManager::GetInstance().Close("main", s);
}

TEST_F(LibraryTest, AnExactNameKeepsItsCapitalsAndAFactoryPutFirstServesBeforeTheOthers) {
    const std::string path = dir.Put("Pack.1.pak", Library({{"a", "old bytes", false}}));
    // This holds only where the file system tells capitals from small letters.
    EXPECT_FALSE(LibStreamFactory(path, "*").IsMapped()) << "lower-cased: pack.1.pak is not there";
    // The third argument keeps the path as written, which a file name with capitals needs.
    auto old = std::make_shared<LibStreamFactory>(path, "*", true);
    ASSERT_TRUE(old->IsIndexed());
    manager.AddFactory("pack", old);
    // Left open on purpose across the replacement below, to show that a reader in progress is not
    // disturbed.
    IStream* reading = manager.Open("pack", "a");
    ASSERT_NE(reading, nullptr);

    // The same name written anew beside it and renamed over it.
    const std::string fresh =
        dir.Put("fresh.pak", Library({{"a", "new bytes", false}, {"b", "more", false}}));
    // Replacing an existing file this way is POSIX behaviour; the C++ standard leaves it to the
    // platform. The old file's data live on there for as long as something still maps them.
    ASSERT_EQ(std::rename(fresh.c_str(), path.c_str()), 0);
    // The old factory stays registered behind the new one. It has to, because the stream opened
    // earlier can only be closed by it.
    manager.AddFactoryFirst("pack", std::make_shared<LibStreamFactory>(path, "*", true));
    IStream* later = manager.Open("pack", "a");
    ASSERT_NE(later, nullptr);
    EXPECT_EQ(MapWhole(later), "new bytes");
    EXPECT_EQ(MapWhole(reading), "old bytes") << "the earlier stream keeps its library";
    manager.Close("pack", later);
    manager.Close("pack", reading);  // taken back by the factory that made it
}

TEST_F(LibraryTest, ExtensionFilterChoosesWhichEntriesAreServed) {
    const std::string lib = dir.Put(
        "ui.lib", Library({{"icon.png", "p", false}, {"layout.XML", "x", false}, {"readme", "r", false}}));
    struct Case {
        const char* extension;
        std::vector<ci_string> served;
    } cases[] = {
        {"xml", {"layout.xml"}},
        {"XML", {"layout.xml"}},
        {"*", {"icon.png", "layout.xml", "readme"}},
        {"", {"icon.png", "layout.xml", "readme"}},
        {"*.*", {}},
        {"readme", {}},  // the constructor's filter needs a '.'
    };
    for (const Case& c : cases) {
        LibStreamFactory factory(lib, c.extension);
        EXPECT_EQ(factory.GetExtension(), c.extension);
        std::vector<ci_string> names;
        factory.GetFileList(names, "*");
        // Sorted because the test does not rely on the order in which a factory lists its names.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, c.served) << c.extension;
        // The count follows the filter too: with "xml" it is 1, though the library has three
        // entries.
        EXPECT_EQ(factory.GetFileCount(), c.served.size());
        for (const ci_string& name : c.served) {
            IStream* s = factory.Open(String(name));
            ASSERT_NE(s, nullptr);
            EXPECT_TRUE(factory.Close(s));
        }
    }
    LibStreamFactory all(lib, "");
    std::vector<ci_string> names;
    all.GetFileList(names, "readme");  // listing takes a name without '.' as its own extension
    EXPECT_EQ(names, std::vector<ci_string>{"readme"});
}

TEST_F(LibraryTest, PackedEntriesAreRecognisedByTheirFirstFourBytes) {
    // A stored entry that happens to begin like a packed one is packed by the
    // writer, so it reads back unchanged; three bytes are never packed.
    const std::string lookalike("\x5D\x00\x00\x80payload", 11);
    // The length is passed because a string made from the bare pointer would end at the first zero
    // byte, leaving one character.
    const std::string three("\x5D\x00\x00", 3);
    const std::string lib =
        dir.Put("marks.lib", Library({{"look", lookalike, false}, {"three", three, false}}));
    LibStreamFactory factory(lib, "*");
    IStream* look = factory.Open("look");
    ASSERT_NE(look, nullptr);
    // The entry was handed over with packing off, so this stream type shows that the writer packed
    // it all the same. Stored as it was, it would be taken for packed data and fail to unpack.
    EXPECT_NE(dynamic_cast<MemLinkLzmaStream*>(look), nullptr);
    EXPECT_EQ(MapWhole(look), lookalike);
    IStream* t = factory.Open("three");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(dynamic_cast<MemLinkLzmaStream*>(t), nullptr);
    EXPECT_EQ(MapWhole(t), three);
    EXPECT_TRUE(factory.Close(look));
    EXPECT_TRUE(factory.Close(t));
    EXPECT_FALSE(factory.Close(t == look ? nullptr : nullptr));
}

TEST_F(LibraryTest, IndexKeepsEntryOrderAndSizes) {
    const std::string lib = Library({{"b", "22", false}, {"a", "1", false}, {"c", "", false}});
    std::vector<kesto::stream::LibEntry> entries;
    ASSERT_TRUE(kesto::stream::ReadLibraryIndex(reinterpret_cast<const uint8_t*>(lib.data()),
                                                static_cast<uint32_t>(lib.size()), entries));
    ASSERT_EQ(entries.size(), 3u);
    // The entries come back in the order written, b before a, and are not sorted by name.
    EXPECT_EQ(entries[0].name, "b");
    EXPECT_EQ(entries[0].length, 2u);
    EXPECT_EQ(entries[1].name, "a");
    EXPECT_EQ(entries[1].length, 1u);
    EXPECT_EQ(entries[2].length, 0u);
    // The header takes 4 + 3 x 4 bytes and the names 3 x 3, so the data start at 25: b at 25, a at
    // 27 and c at 28, which is the file's size. An offset equal to the size is therefore valid for
    // an empty last entry.
    EXPECT_EQ(entries[2].offset, lib.size());

    std::string out, error;
    // An entry without a name is refused, and the caller is told why.
    EXPECT_FALSE(kesto::stream::WriteLibrary({{"", "x", false}}, out, error));
    EXPECT_FALSE(error.empty());
}

// Little-endian pieces for hand-made libraries.
std::string U32(uint32_t v) {
    // Lowest byte first: 21 becomes 15 00 00 00 in hexadecimal.
    std::string s(4, '\0');
    for (int i = 0; i < 4; ++i) s[i] = static_cast<char>((v >> (8 * i)) & 0xFF);
    return s;
}
std::string Name(const std::string& n) {
    // A two-byte length, low byte first, then the characters, so Name("a") takes three bytes.
    // Longer names than 65535 do not fit the length.
    return std::string(1, static_cast<char>(n.size() & 0xFF)) + static_cast<char>(n.size() >> 8) + n;
}

TEST_F(LibraryTest, DamagedLibrariesServeNothing) {
    // A good two-entry library: header 4 + 8, names 3 + 3, data at 18 and 21.
    const std::string good = U32(2) + U32(18) + U32(21) + Name("a") + Name("b") + "AAA" + "BB";
    // 12 bytes of header, 6 of names, 3 + 2 of data. The offsets in the cases below count on these
    // numbers.
    ASSERT_EQ(good.size(), 23u);
    // An entry's length is not stored: it runs to the next offset, the last one to the end of the
    // file. So offsets may not decrease, and none may lie before 18, where the names end, or past
    // the file. The last case is cut at 20 because b's offset, 21, then lies outside; a cut after
    // 21 would only make b shorter.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty file", ""},
        {"shorter than the count", std::string("\x01\x00", 2)},
        {"count beyond the file", U32(0xFFFFFFFF) + U32(8)},
        {"count one too many", U32(3) + good.substr(4)},
        {"decreasing offsets", U32(2) + U32(21) + U32(18) + Name("a") + Name("b") + "AAA" + "BB"},
        {"offset beyond the file", U32(2) + U32(18) + U32(400) + Name("a") + Name("b") + "AAA" + "BB"},
        {"offset inside the names", U32(2) + U32(14) + U32(21) + Name("a") + Name("b") + "AAA" + "BB"},
        {"name runs past the end", U32(1) + U32(10) + std::string("\xFF\x7F", 2) + "abcd"},
        {"name length cut", U32(1) + U32(9) + std::string("\x01", 1)},
        {"cut inside the offsets", good.substr(0, 9)},
        {"cut inside the names", good.substr(0, 16)},
        {"cut inside the data", good.substr(0, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string path = dir.Put("bad.lib", c.bytes);
        // Without this, the factories registered in earlier rounds would still be in the group and
        // could be asked for the name as well.
        StreamManager::ResetForTests();
        LibStreamFactory factory(path, "*");
        EXPECT_FALSE(factory.IsIndexed());
        EXPECT_EQ(factory.GetFileCount(), 0u);
        EXPECT_EQ(factory.Open("a"), nullptr);
        // Registering it is harmless too.
        EXPECT_TRUE(StreamManager::GetInstance().AddFolder("main", path, "*"));
        // Registering succeeds even for a damaged library; the damage shows only in that no entry
        // opens.
        EXPECT_EQ(StreamManager::GetInstance().Open("main", "b"), nullptr);
    }

    // The good one, for contrast.
    LibStreamFactory factory(dir.Put("good.lib", good), "*");
    EXPECT_TRUE(factory.IsIndexed());
    EXPECT_EQ(factory.GetFileCount(), 2u);
    // Found although the entry is called b. It runs from 21 to the end at 23.
    IStream* b = factory.Open("B");
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(MapWhole(b), "BB");
    EXPECT_TRUE(factory.Close(b));
}

TEST_F(LibraryTest, DamagedPackedEntriesFailCleanly) {
    // Writes a library with one packed entry and cuts off what comes before the data: 4 bytes of
    // count, 4 of offset and 3 of name.
    const std::string packedGood = [] {
        std::string bytes, error;
        kesto::stream::WriteLibrary({{"x", Repeated("abc", 3000), true}}, bytes, error);
        return bytes.substr(4 + 4 + 3);  // the packed entry alone
    }();
    std::string allOnes = packedGood;
    // In the LZMA file header, 1 byte of properties and 4 of dictionary size come first, then 8
    // bytes of unpacked size, 13 in all. All ones there means that the size is not stated.
    for (int i = 5; i < 13; ++i) allOnes[i] = '\xFF';
    struct Case {
        const char* what;
        std::string entry;
    } cases[] = {
        {"the 4-byte mark alone", std::string("\x5D\x00\x00\x80", 4)},
        {"header of 12 bytes", packedGood.substr(0, 12)},
        {"header without data", packedGood.substr(0, 13)},
        {"data cut", packedGood.substr(0, packedGood.size() / 3)},
        {"all-ones size", allOnes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The index around the entry is valid, with the data at 4 + 4 + 3 = 11. So the library
        // opens, and only the entry is bad.
        const std::string lib = U32(1) + U32(4 + 4 + 3) + Name("e") + c.entry;
        LibStreamFactory factory(dir.Put("packed.lib", lib), "*");
        IStream* s = factory.Open("e");
        // Opening does not unpack, so even a bad entry gives a stream. The failure comes at Map or
        // Read.
        ASSERT_NE(s, nullptr);
        EXPECT_NE(dynamic_cast<MemLinkLzmaStream*>(s), nullptr);
        s->Start();
        // No particular size is expected, as the cases differ in how much header they have. It
        // only must not change through the failed calls.
        const uint32_t sizeBefore = s->Size();
        EXPECT_EQ(s->Map(s->Size(), false), nullptr);
        char buf[16];
        // A read that cannot unpack gives 0 bytes, as at the end of a stream, and leaves the
        // position where it was.
        EXPECT_EQ(s->Read(buf, sizeof(buf)), 0u);
        EXPECT_EQ(s->Tell(), 0u);
        EXPECT_EQ(s->Size(), sizeBefore);
        // Callers such as MapWhole unmap and finish even after a null mapping, so both must cope
        // with it.
        s->Unmap();
        s->Finish();
        EXPECT_TRUE(factory.Close(s));
    }
}

// Both layouts serve the same entries: small ones from shared blocks (several
// blocks here), a large one packed alone, empty ones, stored-looking bytes.
TEST_F(LibraryTest, SolidLibrariesServeWhatThePerEntryLayoutServes) {
    const std::vector<LibSource> entries = {
        {"a.txt", Repeated("alpha ", 40), false},
        {"b.txt", "", false},
        {"c.bin", std::string("\x5D\x00\x00\x80 looks packed", 17), false},
        {"big.dat", Repeated("large entry ", 300), true},
        {"d.txt", Repeated("delta ", 30), false},
        {"e.txt", "e", false},
    };
    std::string solid, error;
    // A block closes at 256 bytes, and an entry above 1024 does not share one. a.txt has 40 x 7 =
    // 280 bytes and fills the first block, so d.txt lands in a later one. big.dat has 300 x 13 =
    // 3900 and is packed by itself.
    ASSERT_TRUE(kesto::stream::WriteSolidLibrary(entries, 256, 1024, solid, error)) << error;
    std::vector<kesto::stream::LibEntry> index;
    ASSERT_TRUE(kesto::stream::ReadLibraryIndex(reinterpret_cast<const uint8_t*>(solid.data()),
                                                static_cast<uint32_t>(solid.size()), index));
    // Must hold before going on, since the checks below pick entries by their place in the list.
    ASSERT_EQ(index.size(), entries.size());
    EXPECT_FALSE(index[3].solid);  // above the piece limit
    EXPECT_TRUE(index[0].solid && index[4].solid);
    EXPECT_NE(index[0].offset, index[4].offset);  // the first block closed at 256 bytes

    const std::string layouts[] = {Library(entries), solid};
    for (const std::string& bytes : layouts) {
        // The factory is not told which layout it gets; it has to find out from the bytes.
        LibStreamFactory factory(dir.Put("both.lib", bytes), "*");
        ASSERT_TRUE(factory.IsIndexed());
        for (const LibSource& e : entries) {
            SCOPED_TRACE(e.name);
            IStream* s = factory.Open(String(e.name));
            ASSERT_NE(s, nullptr);
            // The size is that of the entry, not of the shared block it was unpacked from.
            EXPECT_EQ(s->Size(), e.bytes.size());
            if (!e.bytes.empty()) {  // nothing maps of an empty one
                EXPECT_TRUE(MapWhole(s) == e.bytes);
            }
            EXPECT_TRUE(factory.Close(s));
        }
    }
}

// A solid library's index is checked whole like the first layout's; a block
// whose data does not unpack is refused when opened, and the other blocks
// are still served.
TEST_F(LibraryTest, DamagedSolidLibrariesAreRefused) {
    const std::vector<LibSource> entries = {{"a", Repeated("first block ", 30), false},
                                            {"b", Repeated("second block ", 30), false}};
    std::string good, error;
    // With blocks closing at 64 bytes, the 390 bytes of a and the 420 of b each fill one of their
    // own.
    ASSERT_TRUE(kesto::stream::WriteSolidLibrary(entries, 64, 1024, good, error)) << error;
    std::vector<kesto::stream::LibEntry> index;
    ASSERT_TRUE(kesto::stream::ReadLibraryIndex(reinterpret_cast<const uint8_t*>(good.data()),
                                                static_cast<uint32_t>(good.size()), index));
    ASSERT_EQ(index.size(), 2u);
    // The last part damages one block and expects the other to work, which needs the two entries
    // to be apart.
    ASSERT_NE(index[0].offset, index[1].offset);
    // Entry records start at 8, 20 bytes each: kind, offset, length, piece offset, piece length.
    auto withField = [&good](int entry, int field, uint32_t value) {
        std::string bytes = good;
        // Field 2 of entry 1, for example, lies at 8 + 20 + 8 = 36. Each call starts from a copy
        // of the good library, so a case has only one change.
        bytes.replace(8 + 20 * entry + 4 * field, 4, U32(value));
        return bytes;
    };
    // The unpacked size of a's block, 30 x 13 = 390, as a is alone in it.
    const uint32_t declared = static_cast<uint32_t>(entries[0].bytes.size());
    // A piece has to end within the unpacked block: length 391 from 0, or length 390 from 390,
    // goes past it. The changed length of b makes its block run over the end of the file. 1000
    // records would need 20000 bytes, and the cut at 30 falls within the two records, which end at
    // 48.
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"unknown kind", withField(0, 0, 2)},
        {"block inside the index", withField(0, 1, 8)},
        {"block past the end", withField(1, 2, static_cast<uint32_t>(good.size()))},
        {"piece past the block's size", withField(0, 4, declared + 1)},
        {"piece offset past the block's size", withField(0, 3, declared)},
        {"stored entry with a piece", withField(0, 0, 0)},
        {"count beyond the file", good.substr(0, 4) + U32(1000) + good.substr(8)},
        {"cut inside the records", good.substr(0, 30)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LibStreamFactory factory(dir.Put("bad.lib", c.bytes), "*");
        // One bad record is enough to refuse the whole library, a good neighbour included.
        EXPECT_FALSE(factory.IsIndexed());
        EXPECT_EQ(factory.Open("a"), nullptr);
    }

    // The first block's packed data scrambled after its header.
    std::string damaged = good;
    // The 13 header bytes are kept because the index check needs the unpacked size stated there;
    // only the data after them are spoilt.
    for (uint32_t i = index[0].offset + 13; i < index[0].offset + index[0].length; ++i) damaged[i] = '\xA5';
    LibStreamFactory factory(dir.Put("damaged.lib", damaged), "*");
    ASSERT_TRUE(factory.IsIndexed());
    // A piece of a shared block is unpacked on opening, so the failure is a null stream here. An
    // entry packed by itself opens first and fails at Map.
    EXPECT_EQ(factory.Open("a"), nullptr);
    IStream* b = factory.Open("b");
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(MapWhole(b) == entries[1].bytes);
    EXPECT_TRUE(factory.Close(b));
}

}  // namespace
