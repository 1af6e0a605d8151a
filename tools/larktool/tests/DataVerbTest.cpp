// larktool's data verb over the demo content: every table source builds, dumps
// and builds again to the same bytes.

#include <gtest/gtest.h>
#include <json/value.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/DataVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

// gtest makes a new fixture object for each test, so every test works in a TempDir of its own and
// can reuse file names such as "out.data" without meeting another test's files.
class DataVerb : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir / name; }
    // Runs the verb and returns what it printed.
    static std::string Dump(const std::string& file, int& result) {
        // The capture has to end in the same call that starts it, because gtest allows one stdout
        // capture at a time. The exit code goes out through result, since the return value is the
        // printed text.
        testing::internal::CaptureStdout();
        result = larktool::RunData({"dump", file});
        return testing::internal::GetCapturedStdout();
    }

    kesto_test::TempDir m_dir;
};

// Compares the bytes of two builds, not the JSON texts: a source may spell out defaults that the
// dump omits, so source and dump can differ while the files they build are equal.
TEST_F(DataVerb, EveryDemoTableRoundTripsByteForByte) {
    int tables = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath("tables"))) {
        // Adds the table's file name to any failure inside the loop, which otherwise would not
        // show which source broke.
        SCOPED_TRACE(entry.path().filename().string());
        // The three names are the same for every table, so each round overwrites the files of the
        // round before.
        const std::string built = Path("built.data"), dumped = Path("dumped.json"),
                          again = Path("again.data");
        ASSERT_EQ(larktool::RunData({"build", entry.path().string(), built}), 0);
        int result = -1;
        const std::string json = Dump(built, result);
        ASSERT_EQ(result, 0);
        ASSERT_TRUE(larktool::WriteFileBytes(dumped, json));
        ASSERT_EQ(larktool::RunData({"build", dumped, again}), 0);
        std::string first, second;
        ASSERT_TRUE(larktool::ReadFileBytes(built, first));
        ASSERT_TRUE(larktool::ReadFileBytes(again, second));
        // Two empty files would compare equal, so the first is checked for content.
        EXPECT_FALSE(first.empty());
        EXPECT_EQ(first, second);
        // The dump leaves out what a build fills in by itself.
        EXPECT_EQ(json.find("\"head\""), std::string::npos);
        EXPECT_EQ(json.find("\"version\""), std::string::npos);
        ++tables;
    }
    // The exact count catches a directory that is empty or only partly there, in which case the
    // loop would pass without testing much. Adding or removing a demo table means changing this
    // number.
    EXPECT_EQ(tables, 68);
}

TEST_F(DataVerb, ADamagedTableAndABadDescriptionAreRefused) {
    const std::string spec = Path("spec.json"), out = Path("out.data");
    // One record leaves its head out and the other sets it to 2, so the dump below has a head to
    // show and one to omit.
    ASSERT_TRUE(larktool::WriteFileBytes(spec, R"({"records": [{"tag": "QUEG", "fields": {"Id": 3}},
                                                               {"tag": "LVUP", "head": 2, "fields": {"Level": 4}}]})"));
    ASSERT_EQ(larktool::RunData({"build", spec, out}), 0);
    int result = -1;
    const std::string json = Dump(out, result);
    ASSERT_EQ(result, 0);
    EXPECT_NE(json.find("\"head\" : 2"), std::string::npos);  // only a head other than 4 is shown
    EXPECT_EQ(json.find("\"String1\""), std::string::npos);   // defaults are left out

    std::string bytes;
    ASSERT_TRUE(larktool::ReadFileBytes(out, bytes));
    // Dropping a single byte from the end is the smallest cut, and the dump must still notice it.
    ASSERT_TRUE(larktool::WriteFileBytes(out, bytes.substr(0, bytes.size() - 1)));
    // Stdout and stderr are captured separately, so this capture can stay open while Dump runs its
    // own.
    testing::internal::CaptureStderr();
    Dump(out, result);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("does not read"), std::string::npos);
    EXPECT_EQ(result, 1);

    ASSERT_TRUE(larktool::WriteFileBytes(spec, R"({"records": [{"tag": "QUEG", "fields": {"Nope": 3}}]})"));
    testing::internal::CaptureStderr();
    EXPECT_EQ(larktool::RunData({"build", spec, out}), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("no field \"Nope\""), std::string::npos);
    EXPECT_EQ(larktool::RunData({"nonsense"}), 2);
}

// Patches name records by Id, and a patch must give the same file as editing the source by hand.
// The two records with Id 5 are there so that one Id is ambiguous: the patch below leaves them
// alone, and a later case tries to address them and must fail.
TEST_F(DataVerb, APatchSetsFieldsOverItsRecordsAndRefusesWhatTheTableLacks) {
    const std::string spec = Path("spec.json"), patch = Path("patch.json"), plain = Path("plain.data"),
                      out = Path("out.data"), expected = Path("expected.json"), wanted = Path("wanted.data");
    ASSERT_TRUE(
        larktool::WriteFileBytes(spec, R"({"records": [{"tag": "QUEG", "fields": {"Id": 3, "String1": "A"}},
                                                               {"tag": "QUEG", "fields": {"Id": 4, "String1": "B"}},
                                                               {"tag": "QUEG", "fields": {"Id": 5}},
                                                               {"tag": "QUEG", "fields": {"Id": 5}}]})"));
    ASSERT_EQ(larktool::RunData({"build", spec, plain}), 0);
    std::string before;
    ASSERT_TRUE(larktool::ReadFileBytes(plain, before));
    // Record 4 named anew, record 3 given a field its source leaves out.
    ASSERT_TRUE(larktool::WriteFileBytes(
        patch, R"({"records": {"4": {"String1": "C"}, "3": {"String1": "A", "Id": 3}}})"));
    // The patch repeats Id 3 for record 3, the value it already has, and is refused all the same:
    // naming the Id in a patch is enough.
    testing::internal::CaptureStderr();
    EXPECT_EQ(larktool::RunData({"build", spec, out, "--patch", patch}), 1)
        << "an Id is not a field to patch";
    EXPECT_NE(testing::internal::GetCapturedStderr().find("changes its Id"), std::string::npos);
    ASSERT_TRUE(larktool::WriteFileBytes(patch, R"({"records": {"4": {"String1": "C"}}})"));
    ASSERT_EQ(larktool::RunData({"build", spec, out, "--patch", patch}), 0);
    // The source with record 4 edited by hand. Building it gives the bytes the patched build must
    // match, which also shows that the other records and their order did not change.
    ASSERT_TRUE(larktool::WriteFileBytes(expected,
                                         R"({"records": [{"tag": "QUEG", "fields": {"Id": 3, "String1": "A"}},
                                                                   {"tag": "QUEG", "fields": {"Id": 4, "String1": "C"}},
                                                                   {"tag": "QUEG", "fields": {"Id": 5}},
                                                                   {"tag": "QUEG", "fields": {"Id": 5}}]})"));
    ASSERT_EQ(larktool::RunData({"build", expected, wanted}), 0);
    std::string got, want, after;
    ASSERT_TRUE(larktool::ReadFileBytes(out, got));
    ASSERT_TRUE(larktool::ReadFileBytes(wanted, want));
    EXPECT_EQ(got, want) << "the patched record, the others as they were";
    // Guards against a patch that is silently ignored.
    EXPECT_NE(got, before);
    ASSERT_EQ(larktool::RunData({"build", spec, plain}), 0);
    ASSERT_TRUE(larktool::ReadFileBytes(plain, after));
    EXPECT_EQ(after, before) << "the table built without the patch is unchanged";

    // The cases cover an Id no record has, an Id two records share, a key that is no number, a
    // record patch that is not an object, an unknown field, and two wrong overall shapes.
    const struct {
        const char* patch;
        const char* message;
    } refused[] = {
        {R"({"records": {"9": {"String1": "C"}}})", "record \"9\" is not one record"},
        {R"({"records": {"5": {"String1": "C"}}})",
         "record \"5\" is not one record"},  // two records share it
        {R"({"records": {"x": {"String1": "C"}}})", "record \"x\" is not one record"},
        {R"({"records": {"4": "C"}})", "record \"4\" is not one record"},
        {R"({"records": {"4": {"Nope": 1}}})", "no field \"Nope\""},
        {R"({"records": [{"String1": "C"}]})", "a patch is"},
        {R"([1])", "a patch is"},
    };
    for (const auto& c : refused) {
        ASSERT_TRUE(larktool::WriteFileBytes(patch, c.patch));
        // The output of the successful patch, or of an earlier case, would make the exists check
        // below fail, so it is deleted before each run. A refused patch must leave no output file
        // behind.
        std::remove(out.c_str());
        testing::internal::CaptureStderr();
        EXPECT_EQ(larktool::RunData({"build", spec, out, "--patch", patch}), 1) << c.patch;
        EXPECT_NE(testing::internal::GetCapturedStderr().find(c.message), std::string::npos) << c.patch;
        EXPECT_FALSE(std::filesystem::exists(out)) << c.patch;
    }
}

// Each patch carries the file name of the table it changes. Besides applying it, the test looks
// through the patched values for sprite names and asks that a JSON description of that sprite
// exists.
TEST_F(DataVerb, ThePlaySetsTablePatchesChangeTheirTablesAndNameSpritesThatAreDescribed) {
    int patches = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath("art/tables"))) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const std::string table = kesto_test::DataPath("tables/" + name);
        const std::string plain = Path("plain.data"), patched = Path("patched.data");
        ASSERT_EQ(larktool::RunData({"build", table, plain}), 0);
        ASSERT_EQ(larktool::RunData({"build", table, patched, "--patch", entry.path().string()}), 0);
        std::string before, after;
        ASSERT_TRUE(larktool::ReadFileBytes(plain, before));
        ASSERT_TRUE(larktool::ReadFileBytes(patched, after));
        // A patch that changes nothing is treated as a mistake in the content.
        EXPECT_NE(before, after);
        Json::Value patch;
        std::string error;
        ASSERT_TRUE(larktool::ReadJsonFile(entry.path().string(), patch, error)) << error;
        for (const std::string& id : patch["records"].getMemberNames()) {
            for (const std::string& field : patch["records"][id].getMemberNames()) {
                // asString also turns numbers and booleans into text; those lack the suffix and
                // are skipped below.
                const std::string value = patch["records"][id][field].asString();
                const std::string suffix = ".sprite";
                // The length test comes first so that the subtraction cannot wrap around, and it
                // also skips a bare ".sprite". For "a/coin.sprite", 13 characters long, the
                // comparison starts at 13 - 7 = 6.
                if (value.size() <= suffix.size() ||
                    value.compare(value.size() - suffix.size(), suffix.size(), suffix) != 0)
                    continue;
                // Directory and extension are dropped, so "a/coin.sprite" is looked up as
                // "coin.json" in either sprite directory.
                const std::string sprite = std::filesystem::path(value).stem().string() + ".json";
                EXPECT_TRUE(std::filesystem::exists(kesto_test::DataPath("sprites/" + sprite)) ||
                            std::filesystem::exists(kesto_test::DataPath("art/sprites/" + sprite)))
                    << id << " " << field << ": " << value;
            }
        }
        ++patches;
    }
    // The loop would pass on an empty directory, so at least one patch is required; unlike the
    // tables, their number is left open.
    EXPECT_GE(patches, 1);
}

}  // namespace
