#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/DbVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

const char* kSpec = R"({"records": [
  {"key": "LaunchedFirstTime", "type": "int", "value": 0},
  {"key": "MusicVolume", "type": "float", "value": 0.5},
  {"key": "gameplayer", "type": "blob", "hex": "504c595204"},
  {"key": "nested", "type": "db", "records": [{"key": "a", "type": "string", "value": "x"}]},
  {"key": "z", "type": "none"}
]})";

TEST(DbVerb, BuildThenDumpGivesTheDescriptionBack) {
    const kesto_test::TempDir dir;
    const std::string spec = dir / "db.json", masked = dir / "db.db", plain = dir / "db.plain.db";
    ASSERT_TRUE(larktool::WriteFileBytes(spec, kSpec));
    ASSERT_EQ(larktool::RunDb({"build", spec, masked}), 0);
    ASSERT_EQ(larktool::RunDb({"build", spec, plain, "--plain"}), 0);

    // The masked file is what the game loads.
    tamsa::RecordDB db(masked);
    ASSERT_EQ(db.Load(), 1);
    EXPECT_EQ(db.Get("launchedfirsttime").GetInt(1), 0);
    EXPECT_EQ(db.Get("nested").GetRecordDB()->Get("A").GetText(), "x");

    Json::Value expected, got;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(kSpec, expected, error));
    tamsa::RecordDB fromJson;
    ASSERT_TRUE(larktool::DbFromJson(expected, fromJson, error)) << error;
    got = larktool::DbToJson(db);
    EXPECT_EQ(got, larktool::DbToJson(fromJson));
    EXPECT_EQ(got["records"].size(), 5u);

    testing::internal::CaptureStdout();
    EXPECT_EQ(larktool::RunDb({"dump", plain}), 0);
    const std::string dumped = testing::internal::GetCapturedStdout();
    Json::Value fromDump;
    ASSERT_TRUE(larktool::ParseJson(dumped, fromDump, error));
    EXPECT_EQ(fromDump, got);
}

// The dump's text, made record by record, is the writer's text of the whole
// document: every kind of record, nested databases, entity blobs, keys whose
// order depends on the case folding, and a database of no records.
TEST(DbVerb, TheDumpTextIsTheWholeDocumentsText) {
    const char* const specs[] = {kSpec,
                                 R"({"records": [
          {"key": "b", "type": "int", "value": -7}, {"key": "A", "type": "string", "value": "line\nbreak \"q\""},
          {"key": "_x", "type": "float", "value": 1.25}, {"key": "a_", "type": "none"}, {"key": "Z9", "type": "blob", "hex": ""},
          {"key": "w", "type": "blob", "entities": [{"tag": "WLEV", "head": 4, "version": 1, "fields": {"Id": 7}}]},
          {"key": "deep", "type": "db", "records": [{"key": "in", "type": "db", "records": []}]}]})",
                                 R"({"records": []})"};
    for (const char* spec : specs) {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(spec, json, error)) << error;
        tamsa::RecordDB db;
        ASSERT_TRUE(larktool::DbFromJson(json, db, error)) << error;
        EXPECT_EQ(larktool::DbToJsonText(db), larktool::WriteJson(larktool::DbToJson(db))) << spec;
    }
}

TEST(DbVerb, EntityBlobsAreWrittenAndShownFieldByField) {
    const char* spec = R"({"records": [
      {"key": "whackawormdata", "type": "blob", "entities": [
        {"tag": "WLEV", "head": 4, "version": 1, "fields": {"Id": 7, "Threshold": 9, "WaveIds": [3, 1, 2]}}]},
      {"key": "opaque", "type": "blob", "hex": "00010203"}
    ]})";
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(spec, json, error));
    tamsa::RecordDB db;
    ASSERT_TRUE(larktool::DbFromJson(json, db, error)) << error;
    EXPECT_EQ(db.Get("whackawormdata").GetBlob().at(1), 'W');

    const Json::Value dumped = larktool::DbToJson(db);
    const Json::Value& records = dumped["records"];
    ASSERT_EQ(records.size(), 2u);
    const Json::Value& opaque = records[0];
    const Json::Value& worm = records[1];
    EXPECT_EQ(opaque["key"].asString(), "opaque");
    EXPECT_FALSE(opaque.isMember("entities"));
    ASSERT_TRUE(worm["entities"].isArray());
    EXPECT_EQ(worm["entities"][0]["tag"].asString(), "WLEV");
    EXPECT_EQ(worm["entities"][0]["fields"]["Threshold"].asInt(), 9);

    // The dump builds the same bytes again.
    tamsa::RecordDB again;
    ASSERT_TRUE(larktool::DbFromJson(dumped, again, error)) << error;
    EXPECT_EQ(again.Get("whackawormdata").GetBlob(), db.Get("whackawormdata").GetBlob());
}

TEST(DbVerb, BadInputFailsWithAMessage) {
    struct Case {
        const char* what;
        const char* json;
    } cases[] = {
        {"no records", R"({})"},
        {"unknown type", R"({"records": [{"key": "k", "type": "vector"}]})"},
        {"int without value", R"({"records": [{"key": "k", "type": "int"}]})"},
        {"odd hex", R"({"records": [{"key": "k", "type": "blob", "hex": "abc"}]})"},
        {"non-hex", R"({"records": [{"key": "k", "type": "blob", "hex": "zz"}]})"},
        {"bad entity", R"({"records": [{"key": "k", "type": "blob", "entities": [{"tag": "ZZZZ"}]}]})"},
    };
    for (const Case& c : cases) {
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(c.json, json, error)) << c.what;
        tamsa::RecordDB db;
        EXPECT_FALSE(larktool::DbFromJson(json, db, error)) << c.what;
        EXPECT_FALSE(error.empty()) << c.what;
    }
    const kesto_test::TempDir dir;
    const std::string junk = dir / "junk";
    ASSERT_TRUE(larktool::WriteFileBytes(junk, std::string("\xff\xff\xff\x7f garbage", 12)));
    EXPECT_EQ(larktool::RunDb({"dump", junk}), 1);
    EXPECT_EQ(larktool::RunDb({"dump", junk + ".missing"}), 1);
    EXPECT_EQ(larktool::RunDb({"frobnicate"}), 2);
}

}  // namespace
