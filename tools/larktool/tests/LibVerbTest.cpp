/*
 * Drives larktool's lib and lzma verbs through the verb table, with captured output, from inside a
 * temporary folder. Libraries made there are checked from several sides: extracted back to files,
 * listed, served through the StreamManager, and compared byte for byte with the image of the
 * in-memory writer. The failure tests feed damaged or hostile input and check the exit code, the
 * error line and that no file is left behind. File paths are mostly relative, so the tests depend
 * on the fixture having switched the working folder first.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "master_libs/Kesto/stream/IStream.h"
#include "master_libs/Kesto/stream/LibFormat.h"
#include "master_libs/Kesto/stream/MemLinkLzmaStream.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/stream/StreamUtil.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/LibFileWriter.h"
#include "tools/larktool/LibVerb.h"
#include "tools/larktool/LzmaVerb.h"
#include "tools/larktool/Verbs.h"

namespace {

using kesto::stream::IStream;
using kesto::stream::StreamManager;
using kesto_test::TempDir;

// What a command line run would show: the exit code and the text of both output streams.
struct Result {
    int code;
    std::string out;
    std::string err;
};

// Runs a verb the way main does, capturing what it prints.
Result RunTool(const std::vector<std::string>& words) {
    for (const larktool::Verb& verb : larktool::GetVerbs()) {
        if (words[0] == verb.name) {
            // Both captures must be ended on the way out, or the next call could not start its
            // own. The verb gets the words after its name, just as the table entry expects them.
            testing::internal::CaptureStdout();
            testing::internal::CaptureStderr();
            const int code = verb.run(std::vector<std::string>(words.begin() + 1, words.end()));
            std::string out = testing::internal::GetCapturedStdout();
            std::string err = testing::internal::GetCapturedStderr();
            return {code, out, err};
        }
    }
    // A misspelt verb name fails the test at once. The code -1 alone would not do, since many
    // tests expect a nonzero code.
    ADD_FAILURE() << "no verb " << words[0];
    return {-1, "", ""};
}

// Content(i) has 500 * (i + 1) lines, so the sizes differ: 8860, 17729 and 26590 bytes for 0, 1
// and 2. The file number in each line tells the contents apart, and the repeating line numbers
// make them pack well.
std::string Content(int i) {
    std::string s;
    for (int k = 0; k < 500 * (i + 1); ++k)
        s += "line " + std::to_string(k % 37) + " of file " + std::to_string(i) + "\n";
    return s;
}

// Working folder switched to a fresh temporary one, so entry names can be the
// relative paths given on the command line.
class LarktoolTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The manager is a singleton that outlives a test, so it is reset both before and after
        // each one.
        StreamManager::ResetForTests();
        // Given null and 0, getcwd allocates the buffer itself, which is why it is freed here once
        // the path is copied. The old folder has to be read before the chdir.
        char* cwd = ::getcwd(nullptr, 0);
        m_oldDir = cwd;
        std::free(cwd);
        ASSERT_EQ(::chdir(dir.Path().c_str()), 0);
        dir.Put("src/Textures/Grass.PVR", Content(0));
        dir.Put("src/scripts/intro.lua", Content(1));
        dir.Put("src/README", Content(2));
    }
    void TearDown() override {
        StreamManager::ResetForTests();
        // Runs before the dir member is destroyed, so the process is no longer inside the
        // temporary folder by then.
        EXPECT_EQ(::chdir(m_oldDir.c_str()), 0);
    }

    // Reads an entry the way a client of the StreamManager would. A failed Open gives the text
    // <missing> and a failed Map gives <null>, so a caller can compare with one EXPECT_EQ for
    // content and for absence.
    std::string ServedBytes(const std::string& lib, const std::string& name) {
        StreamManager& manager = StreamManager::GetInstance();
        // Libraries are added under the same folder name, main, in each call. Without the reset
        // one from an earlier call could answer in place of this one.
        StreamManager::ResetForTests();
        EXPECT_TRUE(manager.AddFolder("main", dir / lib, "*"));
        IStream* s = manager.Open("main", name.c_str());
        if (s == nullptr) return "<missing>";
        s->Start();
        const uint8_t* at = s->Map(s->Size(), false);
        // The bytes are copied here because the mapped pointer is not to be used after Unmap.
        std::string out =
            at != nullptr ? std::string(reinterpret_cast<const char*>(at), s->Size()) : "<null>";
        // The stream's class shows whether the entry was served from packed data. It has to be
        // asked before Close, and it keeps its old value when Open fails.
        packedLast = dynamic_cast<kesto::stream::MemLinkLzmaStream*>(s) != nullptr;
        s->Unmap();
        s->Finish();
        manager.Close("main", s);
        return out;
    }

    TempDir dir;
    bool packedLast = false;

private:
    std::string m_oldDir;
};

TEST_F(LarktoolTest, CreatedLibrariesAreServedCaseInsensitively) {
    for (const bool lzma : {false, true}) {
        SCOPED_TRACE(lzma ? "packed" : "stored");
        std::vector<std::string> words = {"lib", "create", "content.lib"};
        if (lzma) words.push_back("--lzma");
        // The second path starts with ./ but is looked up below without it, so create has to drop
        // that prefix from the entry name.
        for (const char* f : {"src/Textures/Grass.PVR", "./src/scripts/intro.lua", "src/README"})
            words.push_back(f);
        const Result made = RunTool(words);
        ASSERT_EQ(made.code, 0) << made.err;
        EXPECT_EQ(ServedBytes("content.lib", "SRC/textures/grass.pvr"), Content(0));
        EXPECT_EQ(packedLast, lzma);
        EXPECT_EQ(ServedBytes("content.lib", "src/Scripts/INTRO.LUA"), Content(1));
        EXPECT_EQ(ServedBytes("content.lib", "src/readme"), Content(2));
        // The folder is part of the name: the bare file name does not find the entry.
        EXPECT_EQ(ServedBytes("content.lib", "intro.lua"), "<missing>");
    }
}

TEST_F(LarktoolTest, ListPrintsNameStoredAndUnpackedSizes) {
    ASSERT_EQ(RunTool({"lib", "create", "a.lib", "--lzma", "src/Textures/Grass.PVR"}).code, 0);
    ASSERT_EQ(RunTool({"lib", "create", "b.lib", "src/README"}).code, 0);
    const Result packed = RunTool({"lib", "list", "a.lib"});
    ASSERT_EQ(packed.code, 0) << packed.err;
    // All but the data is taken off the file size: 4 bytes once, 4 for the entry, 2 for its name
    // and the 22 characters of the name, 32 in all. What is left must be the stored size in the
    // listing.
    const std::size_t stored =
        TempDir::Slurp("a.lib").size() - (4 + 4 + 2 + std::strlen("src/Textures/Grass.PVR"));
    EXPECT_EQ(packed.out, "src/Textures/Grass.PVR\t" + std::to_string(stored) + "\t" +
                              std::to_string(Content(0).size()) + "\n");
    EXPECT_LT(stored, Content(0).size());
    const Result plain = RunTool({"lib", "list", "b.lib"});
    // An entry that is not packed has the same stored and unpacked size, so the number is printed
    // twice.
    const std::string n = std::to_string(Content(2).size());
    EXPECT_EQ(plain.out, "src/README\t" + n + "\t" + n + "\n");
}

TEST_F(LarktoolTest, ExtractWritesEveryEntryBack) {
    ASSERT_EQ(
        RunTool({"lib", "create", "x.lib", "--lzma", "src/Textures/Grass.PVR", "src/scripts/intro.lua"}).code,
        0);
    ASSERT_EQ(RunTool({"lib", "create", "y.lib", "src/README"}).code, 0);
    EXPECT_EQ(RunTool({"lib", "extract", "x.lib", "out"}).code, 0);
    // The second extract goes into the folder the first one made, and must leave the files already
    // there alone.
    EXPECT_EQ(RunTool({"lib", "extract", "y.lib", "out"}).code, 0);
    EXPECT_EQ(TempDir::Slurp("out/src/Textures/Grass.PVR"), Content(0));
    EXPECT_EQ(TempDir::Slurp("out/src/scripts/intro.lua"), Content(1));
    EXPECT_EQ(TempDir::Slurp("out/src/README"), Content(2));
}

TEST_F(LarktoolTest, LzmaPackAndUnpackRoundTrip) {
    const Result packed = RunTool({"lzma", "pack", "src/README", "readme.lzma"});
    ASSERT_EQ(packed.code, 0) << packed.err;
    const std::string lzma = TempDir::Slurp("readme.lzma");
    // The length is passed along because the literal holds zero bytes, at which a plain C string
    // comparison would stop.
    EXPECT_EQ(lzma.compare(0, 4, "\x5D\x00\x00\x80", 4), 0);
    const Result unpacked = RunTool({"lzma", "unpack", "readme.lzma", "README.out"});
    ASSERT_EQ(unpacked.code, 0) << unpacked.err;
    // Compared inside EXPECT_TRUE, so that a failure does not print thousands of lines of content.
    EXPECT_TRUE(TempDir::Slurp("README.out") == Content(2));  // name kept exactly as given
}

// Every way of making a library extracts and serves the same files: stored,
// packed one by one, and solid (small files sharing blocks, a file above the
// piece limit packed alone, an empty one). The large file also unpacks in
// more than one chunk.
TEST_F(LarktoolTest, SolidAndPerEntryLibrariesExtractAndServeAlike) {
    std::string large;
    // Adds whole contents until the size is past the piece limit by more than 4096 bytes, so the
    // file stays above it if the limit changes.
    for (int k = 0; large.size() <= larktool::kSolidPieceLimit + 4096; ++k) large += Content(k % 3);
    dir.Put("src/large.bin", large);
    dir.Put("src/empty", "");
    const std::vector<std::string> files = {"src/Textures/Grass.PVR", "src/empty", "src/scripts/intro.lua",
                                            "src/large.bin", "src/README"};
    const std::vector<std::string> contents = {Content(0), "", Content(1), large, Content(2)};
    for (const char* mode : {"", "--lzma", "--solid"}) {
        SCOPED_TRACE(mode);
        // The mode is part of both names, giving made.lib, made--lzma.lib and made--solid.lib with
        // an output folder each. Files from one mode therefore cannot pass for those of another,
        // and the sizes can be compared at the end.
        const std::string lib = std::string("made") + mode + ".lib", out = std::string("out") + mode;
        std::vector<std::string> words = {"lib", "create", lib};
        // An empty word would reach the verb as a file name, so the plain mode adds none.
        if (*mode != '\0') words.push_back(mode);
        words.insert(words.end(), files.begin(), files.end());
        const Result made = RunTool(words);
        ASSERT_EQ(made.code, 0) << made.err;
        const Result extracted = RunTool({"lib", "extract", lib, out});
        ASSERT_EQ(extracted.code, 0) << extracted.err;
        for (std::size_t i = 0; i < files.size(); ++i) {
            EXPECT_TRUE(TempDir::Slurp(out + "/" + files[i]) == contents[i]) << files[i];
            // (A stream maps no bytes of an empty entry.)
            if (!contents[i].empty()) {
                EXPECT_TRUE(ServedBytes(lib, files[i]) == contents[i]) << files[i];
            }
        }
        // The stored sizes add up to the library's data, blocks counted once.
        const Result listed = RunTool({"lib", "list", lib});
        ASSERT_EQ(listed.code, 0) << listed.err;
        std::size_t stored = 0, names = 0, rows = 0;
        // Walks the listing row by row. The first tab stands right after the name, so its position
        // is the name's length, and each name takes two more bytes in the library. stoul stops at
        // the next tab, which leaves the stored size; the unpacked size follows the last tab. Rows
        // must come in the order the files were given, since contents is indexed by row.
        for (std::size_t at = 0; at < listed.out.size(); ++rows) {
            const std::size_t end = listed.out.find('\n', at);
            const std::string row = listed.out.substr(at, end - at);
            const std::size_t tab = row.find('\t');
            names += 2 + tab;
            stored += std::stoul(row.substr(tab + 1));
            EXPECT_EQ(std::stoul(row.substr(row.rfind('\t') + 1)), contents[rows].size());
            at = end + 1;
        }
        EXPECT_EQ(rows, files.size());
        // Index size by format: 4 + 4 * 5 = 24 bytes for these five files, or 8 + 20 * 5 = 108
        // when solid. The names take 75 characters and 2 * 5 bytes more, so a solid library holds
        // 193 bytes besides its data. An entry type of another size needs new numbers here.
        const std::size_t index =
            std::string(mode) == "--solid" ? 8 + 20 * files.size() : 4 + 4 * files.size();
        EXPECT_EQ(index + names + stored, TempDir::Slurp(lib).size());
    }
    // Solid packing shares one dictionary among the small files.
    EXPECT_LT(TempDir::Slurp("made--solid.lib").size(), TempDir::Slurp("made--lzma.lib").size());
}

// A solid block whose data is damaged stops the extract with a message; the
// entry is not left half written.
TEST_F(LarktoolTest, ExtractRefusesADamagedSolidBlock) {
    ASSERT_EQ(RunTool({"lib", "create", "s.lib", "--solid", "src/README", "src/scripts/intro.lua"}).code, 0);
    std::string bytes = TempDir::Slurp("s.lib");
    std::vector<kesto::stream::LibEntry> index;
    // The index is read from the intact bytes, to learn where the first entry's block lies.
    ASSERT_TRUE(kesto::stream::ReadLibraryIndex(reinterpret_cast<const uint8_t*>(bytes.data()),
                                                static_cast<uint32_t>(bytes.size()), index));
    ASSERT_TRUE(index[0].solid);
    // XOR with a nonzero value changes each byte it touches. The first 13 bytes of the block and
    // the index stay as they were, so the library still opens and the failure comes from
    // unpacking.
    for (uint32_t i = index[0].offset + 13; i < index[0].offset + index[0].length; ++i) bytes[i] ^= 0x5A;
    dir.Put("damaged.lib", bytes);
    const Result r = RunTool({"lib", "extract", "damaged.lib", "out"});
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("entry 'src/README' does not unpack"), std::string::npos) << r.err;
    // access returns -1 when the file does not exist.
    EXPECT_EQ(::access("out/src/README", F_OK), -1);
    // The serving side refuses the block too: Open fails and no wrong bytes are handed out.
    EXPECT_EQ(ServedBytes("damaged.lib", "src/README"), "<missing>");
}

TEST(EntryNames, OnlyRelativePathsInsideTheFolderAreSafe) {
    // Refused are the empty name, a leading or trailing slash, and any empty, . or .. part between
    // slashes. Dots inside a longer part are fine, as in ..a/b.. at the end.
    struct Case {
        const char* name;
        bool safe;
    } cases[] = {
        {"a.png", true},   {"Sub/Dir/B.xml", true}, {"..", false}, {"../x", false}, {"a/../../x", false},
        {"/etc/x", false}, {"a//b", false},         {"a/", false}, {"./a", false},  {"", false},
        {"..a/b..", true},
    };
    for (const Case& c : cases) EXPECT_EQ(larktool::IsSafeEntryName(c.name), c.safe) << c.name;
}

TEST_F(LarktoolTest, NamesWithControlCharactersPrintEscapedOnOneLine) {
    std::string bytes, error;
    // Made with the in-memory writer, which takes such names as they are. The three values are the
    // name, the bytes and whether to pack.
    ASSERT_TRUE(kesto::stream::WriteLibrary({{"a\nb\t.txt", "x", false}}, bytes, error));
    dir.Put("odd.lib", bytes);
    const Result list = RunTool({"lib", "list", "odd.lib"});
    EXPECT_EQ(list.code, 0);
    // Tab and newline separate columns and rows in the listing, so printed raw they would split
    // this one entry over two lines. As \x09 and \x0a they keep it in a single row of three
    // columns.
    EXPECT_EQ(list.out, "a\\x0ab\\x09.txt\t1\t1\n");
    ASSERT_TRUE(kesto::stream::WriteLibrary({{"../\nx\\", "x", false}}, bytes, error));
    dir.Put("evil.lib", bytes);
    const Result extract = RunTool({"lib", "extract", "evil.lib", "out"});
    EXPECT_NE(extract.code, 0);
    // A backslash in a name is doubled, so it cannot be mistaken for the start of an escape. The
    // message names the library and the entry, and is still one line.
    EXPECT_EQ(extract.err, "larktool: evil.lib: unsafe entry name '../\\x0ax\\\\'\n");
}

TEST_F(LarktoolTest, BadInputsGiveOneLineErrorsAndNonZeroExits) {
    std::string bytes, error;
    // The harmless entry comes first on purpose of the later check: extract must look at all names
    // before it writes any file, or out/ok.txt would exist.
    ASSERT_TRUE(kesto::stream::WriteLibrary({{"ok.txt", "fine", false}, {"../escape.txt", "bad", false}},
                                            bytes, error));
    dir.Put("evil.lib", bytes);
    dir.Put("junk.lib", "\xFF\xFF\xFF\x7F not a library");
    dir.Put("good.txt", "plain text, not lzma");
    ASSERT_EQ(RunTool({"lzma", "pack", "src/README", "r.lzma"}).code, 0);
    const std::string packed = TempDir::Slurp("r.lzma");
    dir.Put("cut.lzma", packed.substr(0, packed.size() / 2));
    ASSERT_EQ(RunTool({"lib", "create", "p.lib", "--lzma", "src/README"}).code, 0);
    const std::string lib = TempDir::Slurp("p.lib");
    // The cut takes the end of the packed data, so the file no longer holds all that its only
    // entry needs.
    dir.Put("cutpacked.lib", lib.substr(0, lib.size() - 40));

    // One row names the same file as input and output, spelt r.lzma and ./r.lzma. The verb has to
    // notice this before it opens the output, or the input would be lost; the last check below
    // compares its bytes.
    const std::vector<std::vector<std::string>> bad = {
        {"lib", "list", "missing.lib"},
        {"lib", "list", "junk.lib"},
        {"lib", "list", "src"},
        {"lib", "extract", "evil.lib", "out"},
        {"lib", "extract", "cutpacked.lib", "out2"},
        {"lib", "create", "z.lib", "nothere.txt"},
        {"lib", "create", "z.lib", "../outside.txt"},
        {"lib", "create", "z.lib", "src/README", "src/readme"},
        {"lib", "create"},
        {"lib", "frobnicate"},
        {"lib"},
        {"lzma", "unpack", "good.txt", "g.out"},
        {"lzma", "unpack", "cut.lzma", "c.out"},
        {"lzma", "unpack", "missing", "m.out"},
        {"lzma", "unpack", "r.lzma", "./r.lzma"},
        {"lzma", "pack", "missing", "m.out"},
        {"lzma", "squash", "a", "b"},
    };
    for (const std::vector<std::string>& words : bad) {
        std::string line;
        for (const std::string& w : words) line += w + " ";
        const Result r = RunTool(words);
        EXPECT_NE(r.code, 0) << line;
        EXPECT_TRUE(r.out.empty()) << line;
        ASSERT_FALSE(r.err.empty()) << line;
        // The first newline is also the last character, so the message is exactly one line and
        // ends with a line break.
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << line << ": " << r.err;
    }
    // Nothing escaped, nothing half-written was left behind.
    EXPECT_FALSE(kesto::stream::FileExists(dir / "escape.txt"));
    EXPECT_FALSE(kesto::stream::FileExists(dir / "out/ok.txt"));
    EXPECT_FALSE(kesto::stream::FileExists(dir / "g.out"));
    EXPECT_FALSE(kesto::stream::FileExists(dir / "c.out"));
    EXPECT_FALSE(kesto::stream::FileExists(dir / "z.lib"));
    // The library must not remain under its final name nor under the .writing one after a failed
    // create.
    EXPECT_FALSE(kesto::stream::FileExists(dir / "z.lib.writing"));
    EXPECT_EQ(TempDir::Slurp("r.lzma"), packed);
}

// The tool writes entry by entry straight into the file; what it writes must be
// the very image the in-memory writer makes, empty entries and entries that
// merely look packed included, and extract must give every content back.
TEST_F(LarktoolTest, StreamedLibraryMatchesTheInMemoryImage) {
    // Starts with the same four bytes as the output of lzma pack, but is no packed data. The
    // length is given because the literal contains zero bytes.
    const std::string lookalike = std::string("\x5D\x00\x00\x80", 4) + "not really packed";
    dir.Put("odd/lookalike.bin", lookalike);
    dir.Put("odd/empty", "");
    dir.Put("odd/tiny", "\x5D\x00\x00");
    for (const bool lzma : {false, true}) {
        SCOPED_TRACE(lzma ? "packed" : "stored");
        std::vector<kesto::stream::LibSource> sources;
        std::vector<std::string> words = {"lib", "create", "s.lib"};
        if (lzma) words.push_back("--lzma");
        for (const char* f : {"src/README", "odd/lookalike.bin", "odd/empty", "odd/tiny"}) {
            words.push_back(f);
            // The same names, bytes and packing choice in the same order as on the command line;
            // otherwise the two images could not be equal.
            sources.push_back({f, TempDir::Slurp(f), lzma});
        }
        const Result made = RunTool(words);
        ASSERT_EQ(made.code, 0) << made.err;
        std::string image, error;
        ASSERT_TRUE(kesto::stream::WriteLibrary(sources, image, error)) << error;
        EXPECT_TRUE(TempDir::Slurp("s.lib") == image);
        // Each pass extracts into a folder of its own, so files from the stored pass cannot hide a
        // failure in the packed one.
        const std::string out = lzma ? "x2" : "x1";
        ASSERT_EQ(RunTool({"lib", "extract", "s.lib", out}).code, 0);
        for (const kesto::stream::LibSource& source : sources) {
            EXPECT_TRUE(TempDir::Slurp(out + "/" + source.name) == source.bytes) << source.name;
        }
    }
}

}  // namespace
