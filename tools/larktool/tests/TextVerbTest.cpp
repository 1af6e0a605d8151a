// larktool's text verb: "#$#" text tables from and to JSON.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TextVerb.h"

namespace {

using larktool::TextEntries;

TEST(TextVerb, TablesAreWrittenAsTheGameWritesThemAndReadBack) {
    kesto_test::TempDir dir;
    // Inside the raw string, `a\\nb` is a JSON escape for a backslash followed by n, the same text
    // as the C++ literal "a\\nb" below. STR_A appears twice on purpose: entries form an ordered
    // list, and a map would lose one.
    const std::string spec = dir.Put("spec.json", R"({"texts": [
        {"key": "STR_A", "text": "Hello/nWorld"}, {"key": "STR_B", "text": ""},
        {"key": "STR_A", "text": "again"}, {"key": "STR_ABOUT_001", "text": "a\\nb"}]})");
    ASSERT_EQ(larktool::RunText({"build", spec, dir / "texts_en"}), 0);
    std::string bytes;
    ASSERT_TRUE(larktool::ReadFileBytes(dir / "texts_en", bytes));
    // An entry is key, separator, text and a line feed, with a further separator only between
    // entries, so the file neither starts nor ends with one. The line feed is the table's own and
    // is gone again after reading.
    EXPECT_EQ(bytes, "STR_A#$#Hello/nWorld\n#$#STR_B#$#\n#$#STR_A#$#again\n#$#STR_ABOUT_001#$#a\\nb\n");
    EXPECT_EQ(larktool::ReadTextTable(bytes),
              (TextEntries{
                  {"STR_A", "Hello/nWorld"}, {"STR_B", ""}, {"STR_A", "again"}, {"STR_ABOUT_001", "a\\nb"}}));

    // A file as translators leave it: an opening separator, CR LF, a ninth piece.
    EXPECT_EQ(larktool::ReadTextTable("#$#K#$#v\r\n#$#L#$#w\n#$#M"), (TextEntries{{"K", "v\r"}, {"L", "w"}}));
    EXPECT_TRUE(larktool::ReadTextTable("").empty());
    // An incomplete separator alone yields no entry, not a key named "#$".
    EXPECT_TRUE(larktool::ReadTextTable("#$").empty());

    testing::internal::CaptureStdout();
    ASSERT_EQ(larktool::RunText({"dump", dir / "texts_en"}), 0);
    const std::string dumped = testing::internal::GetCapturedStdout();
    Json::Value a, b;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(dumped, a, error)) << error;
    ASSERT_TRUE(larktool::ReadJsonFile(spec, b, error)) << error;
    // Parsed values are compared, so the dump's layout and member order do not matter, but the
    // order of the entries does.
    EXPECT_EQ(a, b);
}

TEST(TextVerb, EntriesThatWouldNotReadBackAreRefused) {
    // Each of these would be read back as something else. The key "L#$" shows why a partial
    // separator matters: written out it gives "L#$#$#y", where the first "#$#" starts right after
    // the L, leaving the key "L" and the text "$#y". The entry with a NUL passes its length, since
    // the literal alone would end at the NUL.
    const TextEntries bad[] = {
        {{"", "x"}},
        {{"K", "a#$#b"}},
        {{"K#$#", "x"}},
        {{"K", std::string("a\0b", 3)}},
        {{" K", "x"}},
        {{"#K", "x"}},
        {{"K", "x"}, {"L#$", "y"}},
        {{"K", "x "}},
        {{"K", "x#"}},
    };
    for (const TextEntries& entries : bad) {
        // Starting from "stale" shows that a refused table also clears what the caller's buffer
        // held.
        std::string bytes = "stale", error;
        EXPECT_FALSE(larktool::WriteTextTable(entries, bytes, error)) << entries.back().first;
        EXPECT_FALSE(error.empty());
        EXPECT_TRUE(bytes.empty());
    }
    kesto_test::TempDir dir;
    // The error messages are captured and dropped to keep them out of the test's output; only the
    // statuses count. A file that cannot be read or a refused description gives 1, an unknown
    // subcommand 2.
    testing::internal::CaptureStderr();
    EXPECT_EQ(larktool::RunText({"dump", dir / "none"}), 1);
    EXPECT_EQ(larktool::RunText(
                  {"build", dir.Put("s.json", R"({"texts": [{"key": "", "text": "x"}]})"), dir / "o"}),
              1);
    EXPECT_EQ(larktool::RunText({"frob"}), 2);
    testing::internal::GetCapturedStderr();
}

TEST(TextVerb, TheDemoTextsBuildAndDumpBack) {
    kesto_test::TempDir dir;
    int languages = 0;
    for (const auto& entry : std::filesystem::directory_iterator(kesto_test::DataPath("texts"))) {
        // The stem drops the extension, so the built table is named after its source without it.
        const std::string name = entry.path().stem().string();
        // The translation check's keep-list lives beside the tables.
        if (name.rfind("texts_", 0) != 0) continue;
        ASSERT_EQ(larktool::RunText({"build", entry.path().string(), dir / name}), 0) << name;
        testing::internal::CaptureStdout();
        ASSERT_EQ(larktool::RunText({"dump", dir / name}), 0);
        Json::Value dumped, source;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(testing::internal::GetCapturedStdout(), dumped, error)) << error;
        ASSERT_TRUE(larktool::ReadJsonFile(entry.path().string(), source, error)) << error;
        EXPECT_EQ(dumped, source) << name;
        ++languages;
    }
    // Without this count the test would pass when the folder holds no tables at all; it has to
    // change when a language is added or removed.
    EXPECT_EQ(languages, 10);
}

}  // namespace
