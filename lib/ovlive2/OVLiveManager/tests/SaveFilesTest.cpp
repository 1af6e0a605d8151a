// The state object's files in the documents folder: "trophy.sav",
// "profile.sav", save-file names, and the trophy list text.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "lib/ovlive2/OVLiveManager/OVLiveState.h"
#include "lib/ovlive2/OVLiveManager/SaveFiles.h"
#include "lib/ovlive2/client/Utility.h"
#include "master_libs/Kesto/testing/TempDir.h"

namespace {

// A state object over a documents folder of its own; no "oconf.bar".
struct Documents {
    // Declared before `state`, so the state object is destroyed first and the directory outlives
    // it.
    kesto_test::TempDir dir;
    std::unique_ptr<ovlive::OVLiveStateOVLIVE> state;
    Documents() {
        std::filesystem::create_directories(dir / "docs");
        // The folders are process-wide, so they are set before the state object is made, and the
        // newest Documents decides where files go. Setting them also blanks the built paths, which
        // makes the next MakeDocumentPath rebuild them for this directory.
        ovlive::SetPlatformFolders((dir / "bundle").c_str(), (dir / "docs").c_str());
        state = std::make_unique<ovlive::OVLiveStateOVLIVE>();
    }
    std::string Doc(const std::string& name) const { return dir / ("docs/" + name); }
    std::string Read(const std::string& name) const { return kesto_test::TempDir::Slurp(Doc(name)); }
};

// Builds the expected file: flag `n` is byte 19 + n, after the header and the owner, so flag 3 is
// byte 22 and the last one, 1004, is byte 1023.
std::string TrophyBytes(int32_t owner, std::vector<int> flags) {
    ovlive::TrophyRecord record;
    record.Reset(owner);
    for (int flag : flags) record.bytes[19 + flag] = 1;
    return std::string(record.bytes.begin(), record.bytes.end());
}

TEST(TrophyFile, FlagsOwnersAndHeaders) {
    // Each case writes `before`, sets one flag and compares the whole file. The short case keeps
    // 30 bytes, which hold the header, the owner and flags 0 to 10, so flag 1 at byte 20 survives
    // and the lost tail reads as zeros. A bad header loses owner 7 and flag 5 together.
    const struct {
        const char* name;
        std::string before;  // "" for no file
        int index;
        int result;
        std::string after;  // "" for no file
    } cases[] = {
        {"no file: created with no owner", "", 3, 1, TrophyBytes(-1, {3})},
        {"last flag", TrophyBytes(7, {0}), 1004, 1, TrophyBytes(7, {0, 1004})},
        {"past the last flag", TrophyBytes(7, {0}), 1005, 0, TrophyBytes(7, {0})},
        {"negative", "", -1, 0, ""},
        {"bad header clears every flag", "_Trophy_Heade!" + TrophyBytes(7, {5}).substr(14), 2, 1,
         TrophyBytes(-1, {2})},
        {"short file keeps its header and owner", TrophyBytes(9, {1}).substr(0, 30), 4, 1,
         TrophyBytes(9, {1, 4})},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Documents docs;
        if (!c.before.empty()) docs.dir.Put("docs/trophy.sav", c.before);
        EXPECT_EQ(docs.state->SaveTrophyData(c.index), c.result);
        // A refused index must not create a file: -1 with none there leaves none.
        EXPECT_EQ(std::filesystem::exists(docs.Doc("trophy.sav")), !c.after.empty());
        if (!c.after.empty()) {
            EXPECT_EQ(docs.Read("trophy.sav"), c.after);
        }
    }

    // A flag set before any login is handed to the owner that binds; another owner reads nothing.
    Documents docs;
    ASSERT_EQ(docs.state->SaveTrophyData(3), 1);
    // The file exists here but its owner is still -1, so account 42 gets no flags until the bind.
    EXPECT_FALSE(docs.state->LoadTrophyData(42).has_value());
    ASSERT_EQ(docs.state->BindTrophyAccount(42), 1);
    const auto flags = docs.state->LoadTrophyData(42);
    ASSERT_TRUE(flags.has_value());
    ASSERT_EQ(flags->size(), 1005u);
    EXPECT_EQ((*flags)[3], 1);
    EXPECT_EQ((*flags)[2], 0);
    EXPECT_FALSE(docs.state->LoadTrophyData(-1).has_value());
    EXPECT_EQ(docs.Read("trophy.sav"), TrophyBytes(42, {3}));
}

TEST(ProfileFile, NoPasswordIsKept) {
    // The explicit length 31 keeps the zero after the 30 visible characters. The whole file is 31
    // + 1 + 16 + 16 = 64 bytes: header, remember byte, name, password.
    const std::string header("_OVLive_Profile_Head_V_0.0.0.1\0", 31);
    const std::string zeros16(16, '\0');
    // 256 is nonzero yet stored as 0, and a 20-character name is cut to 16 with no terminator in
    // the file. The remember byte is added as a separate char because "\x01abc" would be read as
    // one long hex escape.
    const struct {
        int remember;
        const char* name;
        std::string bytes;
    } cases[] = {
        {1, "abc", header + '\x01' + "abc" + std::string(13, '\0') + zeros16},
        {0, "abc", header + '\x00' + "abc" + std::string(13, '\0') + zeros16},
        {256, "abc", header + '\x00' + "abc" + std::string(13, '\0') + zeros16},
        {1, "abcdefghijklmnopqrst", header + '\x01' + "abcdefghijklmnop" + zeros16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.remember);
        Documents docs;
        ASSERT_EQ(docs.state->SaveProfile(c.remember, c.name, "pwd"), 1);
        EXPECT_EQ(docs.Read("profile.sav"), c.bytes);
        // Both buffers start non-empty, so a load that left the password untouched would fail the
        // check for an empty one.
        char name[32] = "x";
        char password[32] = "y";
        ASSERT_EQ(docs.state->LoadProfile(name, sizeof name, password, sizeof password), 1);
        EXPECT_EQ(std::string(name), std::string(c.name).substr(0, 16));
        EXPECT_STREQ(password, "");
    }
    Documents docs;
    char name[8] = "x";
    char password[8] = "y";
    EXPECT_EQ(docs.state->LoadProfile(name, sizeof name, password, sizeof password), 0);
    // 31 bytes of header alone hold no profile: the load returns 0 and leaves `name` as it was.
    docs.dir.Put("docs/profile.sav", header);  // no longer than its header
    EXPECT_EQ(docs.state->LoadProfile(name, sizeof name, password, sizeof password), 0);
    EXPECT_STREQ(name, "x");
}

TEST(SaveFileNames, OnlyPlainNamesInsideTheDocuments) {
    const struct {
        const char* name;
        const char* file;  // the file in the documents folder, "" when refused
    } cases[] = {
        {"Save1.DAT", "save1.dat"},
        {"a-b_c.9", "a-b_c.9"},
        {"../x", ""},
        {"/tmp/x", ""},
        {".hidden", ""},
        {"a/b", ""},
        {"", ""},
        {"a b", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Documents docs;
        docs.dir.Put("x", "outside");
        // With the folder "a" present, "a/b" could be written, so its refusal has to come from the
        // name itself. The file "x" beside "docs" serves "../x" the same way.
        std::filesystem::create_directories(docs.Doc("a"));
        EXPECT_EQ(docs.state->SaveFile(c.name, "DATA", 4), *c.file ? 1 : 0);
        std::vector<uint8_t> bytes;
        EXPECT_EQ(docs.state->LoadFile(c.name, bytes), *c.file ? 1 : 0);
        if (*c.file) {
            EXPECT_EQ(docs.Read(c.file), "DATA");
            EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "DATA");
        } else {
            EXPECT_TRUE(bytes.empty());
        }
        EXPECT_EQ(kesto_test::TempDir::Slurp(docs.dir / "x"), "outside");
        EXPECT_FALSE(std::filesystem::exists(docs.Doc("a/b")));
    }
    Documents docs;
    EXPECT_EQ(docs.state->SaveFile("game.sav", "DATA", 0), 0);
    EXPECT_EQ(docs.state->SaveFile("game.sav", nullptr, 4), 0);
    EXPECT_FALSE(std::filesystem::exists(docs.Doc("game.sav")));
}

TEST(TrophyListText, EntriesAndFields) {
    // Entries split at '|' and fields at '^', with the value in the fourth field. A trailing '|'
    // adds an empty entry, so "7^a|9^b|" counts 3, while an empty text counts 0. An id or value
    // that is no number becomes 0.
    const struct {
        std::string text;
        int count;
        std::vector<int> ids;
        std::vector<int> values;
    } cases[] = {
        {"", 0, {}, {}},
        {"7^First^Opened^10^a|9^Second", 2, {7, 9}, {10, 0}},
        {"7^a|9^b|", 3, {7, 9, 0}, {0, 0, 0}},
        {"x^a^b^y|12", 2, {0, 12}, {0, 0}},
        {"|", 2, {0, 0}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const ovlive::TrophyList list = ovlive::ParseTrophyList(c.text.data(), c.text.size());
        EXPECT_EQ(list.count, c.count);
        std::vector<int> ids, values;
        for (const auto& info : list.entries) {
            ids.push_back(info.id);
            values.push_back(info.value);
        }
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(values, c.values);
    }
    const std::string fields = "7^First^Opened the shop^10^third";
    const auto one = ovlive::ParseTrophyList(fields.data(), fields.size());
    ASSERT_EQ(one.entries.size(), 1u);
    EXPECT_EQ(one.entries[0].text1, "First");
    EXPECT_EQ(one.entries[0].text2, "Opened the shop");
    EXPECT_EQ(one.entries[0].text3, "third");
    // Only the first `length` characters count; fields are cut at 127 characters.
    const std::string longField = "1^" + std::string(300, 't') + "|2|3";
    // Dropping the last 2 characters removes "|3", which leaves two entries.
    const auto cut = ovlive::ParseTrophyList(longField.data(), longField.size() - 2);
    EXPECT_EQ(cut.count, 2);
    ASSERT_EQ(cut.entries.size(), 2u);
    EXPECT_EQ(cut.entries[0].text1, std::string(127, 't'));
    // A list longer than the flags reach keeps its count, not its tail.
    std::string many;
    // 3,000 numbers each followed by '|' make 3,001 entries, the last one empty.
    for (int i = 0; i < 3000; ++i) many += std::to_string(i) + "|";
    const auto big = ovlive::ParseTrophyList(many.data(), many.size());
    EXPECT_EQ(big.count, 3001);
    ASSERT_EQ(big.entries.size(), 1005u);
    EXPECT_EQ(big.entries[1004].id, 1004);
}

}  // namespace
