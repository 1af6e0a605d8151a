/*
 * Tests the conversion of record databases between JSON, the in-memory RecordDB and file bytes.
 * The tool has two routes each way, one through a RecordDB and one directly between JSON text and
 * bytes, and several tests hold them to the same result. Others pin the exact file layout with
 * hand-built bytes from Entry and U32, or check that malformed descriptions and damaged files are
 * refused. Where a RecordDB loads a file, its view is the reference for what the dump must show.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/stream/MemLinkStream.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/DbVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

// One record of every type, with a database nested inside. The first test counts five records at
// the top level, so "a" inside "nested" is not among them.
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
    // Keys are found whatever their case: the spec writes "LaunchedFirstTime" here and "a" below.
    // The argument 1 differs from the stored 0, so a result of 0 has to come from the record.
    EXPECT_EQ(db.Get("launchedfirsttime").GetInt(1), 0);
    EXPECT_EQ(db.Get("nested").GetRecordDB()->Get("A").GetText(), "x");

    Json::Value expected, got;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(kSpec, expected, error));
    tamsa::RecordDB fromJson;
    ASSERT_TRUE(larktool::DbFromJson(expected, fromJson, error)) << error;
    got = larktool::DbToJson(db);
    // Both sides are dumps, because a dump may order records differently from the spec; comparing
    // with the spec itself would test the order as well.
    EXPECT_EQ(got, larktool::DbToJson(fromJson));
    EXPECT_EQ(got["records"].size(), 5u);

    testing::internal::CaptureStdout();
    EXPECT_EQ(larktool::RunDb({"dump", plain}), 0);
    const std::string dumped = testing::internal::GetCapturedStdout();
    Json::Value fromDump;
    ASSERT_TRUE(larktool::ParseJson(dumped, fromDump, error));
    // The plain file must describe the same content as the masked one loaded above. Parsing the
    // text first makes this a comparison of values, not of spacing.
    EXPECT_EQ(fromDump, got);
}

// The dump's text, made record by record, is the writer's text of the whole
// document: every kind of record, nested databases, entity blobs, keys whose
// order depends on the case folding, and a database of no records.
TEST(DbVerb, TheDumpTextIsTheWholeDocumentsText) {
    // The second spec mixes upper and lower case with underscores. In ASCII the underscore lies
    // between "Z" and "a", so the place of "_x" and "a_" depends on which way the case is folded.
    // The empty blob, the empty nested database and the last spec cover containers with nothing in
    // them.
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
        // Compares the strings themselves, so indentation, escapes and line ends have to agree as
        // well.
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
    // The blob holds encoded records and not JSON text: the tag "WLEV" starts at its second byte.
    EXPECT_EQ(db.Get("whackawormdata").GetBlob().at(1), 'W');

    const Json::Value dumped = larktool::DbToJson(db);
    const Json::Value& records = dumped["records"];
    ASSERT_EQ(records.size(), 2u);
    // "opaque" comes first although the spec lists it second, since DbToJson goes by key and not
    // by the order of the description.
    const Json::Value& opaque = records[0];
    const Json::Value& worm = records[1];
    EXPECT_EQ(opaque["key"].asString(), "opaque");
    // Bytes that do not read as entity records must not be shown as such.
    EXPECT_FALSE(opaque.isMember("entities"));
    ASSERT_TRUE(worm["entities"].isArray());
    EXPECT_EQ(worm["entities"][0]["tag"].asString(), "WLEV");
    EXPECT_EQ(worm["entities"][0]["fields"]["Threshold"].asInt(), 9);

    // The dump builds the same bytes again.
    tamsa::RecordDB again;
    ASSERT_TRUE(larktool::DbFromJson(dumped, again, error)) << error;
    // Comparing blobs shows that the field-by-field form loses nothing, the order of WaveIds
    // included.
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
    // All the texts parse as JSON, so each refusal has to come from DbFromJson, and it must come
    // with a message.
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
    // The length 12 is four bytes plus the eight of " garbage". Read as a plain file, the first
    // four give a count of 0x7FFFFFFF records, far more than the remaining bytes could hold.
    ASSERT_TRUE(larktool::WriteFileBytes(junk, std::string("\xff\xff\xff\x7f garbage", 12)));
    EXPECT_EQ(larktool::RunDb({"dump", junk}), 1);
    EXPECT_EQ(larktool::RunDb({"dump", junk + ".missing"}), 1);
    // An unknown sub-command is a usage error and returns 2, unlike the failed reads above.
    EXPECT_EQ(larktool::RunDb({"frobnicate"}), 2);
}

// One entry of a plain database file: key, type, size field, payload.
std::string Entry(const std::string& key, char type, uint32_t size, const std::string& payload) {
    // Lengths are little-endian, 16 bits for the key and 32 for the size. Entry("k", 1, 4, U32(5))
    // gives 01 00, "k", 01, 04 00 00 00, 05 00 00 00. The size is a separate argument and not
    // taken from the payload, because nested databases count differently and some tests need a
    // size that does not match.
    std::string out;
    out += static_cast<char>(key.size() & 0xFF);
    out += static_cast<char>(key.size() >> 8);
    out += key;
    out += type;
    for (int i = 0; i < 4; ++i) out += static_cast<char>(size >> (8 * i) & 0xFF);
    return out + payload;
}

std::string U32(uint32_t v) {
    std::string out;
    // Lowest byte first, so 1000 comes out as E8 03 00 00. The shift binds tighter than the mask,
    // so no further parentheses are needed.
    for (int i = 0; i < 4; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
    return out;
}

// The file lists the records in the order the description first names their
// keys, whatever the memory layout of the run that built it; a key named
// again in another case keeps its place and first spelling and takes the
// last record.
TEST(DbVerb, BuildWritesRecordsInTheDescriptionsOrder) {
    // The type bytes are 0 none, 1 int, 2 float, 3 string, 4 blob and 5 db. A string payload
    // starts with its own 16-bit length, so "hi" takes 4 bytes, and literals with a zero byte need
    // an explicit length. The size of "n" counts payloads without keys or entry headers: 4 for the
    // record count, 4 for the int and 4 for the string, 12 in all.
    struct Case {
        const char* what;
        const char* json;
        std::string bytes;
    } cases[] = {
        {"many keys, out of sorted order",
         R"({"records": [{"key": "zeta", "type": "int", "value": 1}, {"key": "Alpha", "type": "int", "value": 2},
           {"key": "mid", "type": "none"}, {"key": "b2", "type": "string", "value": "hi"},
           {"key": "b1", "type": "blob", "hex": "0aff"}, {"key": "q", "type": "int", "value": -1},
           {"key": "k", "type": "int", "value": 5}, {"key": "c", "type": "int", "value": 6},
           {"key": "yy", "type": "int", "value": 7}, {"key": "a0", "type": "int", "value": 8}]})",
         U32(10) + Entry("zeta", 1, 4, U32(1)) + Entry("Alpha", 1, 4, U32(2)) + Entry("mid", 0, 0, "") +
             Entry("b2", 3, 4, std::string("\x02\x00hi", 4)) + Entry("b1", 4, 2, "\x0a\xff") +
             Entry("q", 1, 4, U32(0xFFFFFFFFu)) + Entry("k", 1, 4, U32(5)) + Entry("c", 1, 4, U32(6)) +
             Entry("yy", 1, 4, U32(7)) + Entry("a0", 1, 4, U32(8))},
        {"a key given again in another case",
         R"({"records": [{"key": "Coins", "type": "int", "value": 1}, {"key": "x", "type": "int", "value": 2},
           {"key": "COINS", "type": "string", "value": ""}]})",
         U32(2) + Entry("Coins", 3, 2, std::string("\x00\x00", 2)) + Entry("x", 1, 4, U32(2))},
        {"nested databases count their payloads",
         R"({"records": [{"key": "n", "type": "db", "records": [{"key": "b", "type": "int", "value": 3},
           {"key": "a", "type": "string", "value": "xy"}]}, {"key": "f", "type": "float", "value": 1.0}]})",
         U32(2) +
             Entry("n", 5, 4 + 4 + 4,
                   U32(2) + Entry("b", 1, 4, U32(3)) + Entry("a", 3, 4, std::string("\x02\x00xy", 4))) +
             Entry("f", 2, 4, U32(0x3F800000u))},
    };
    const kesto_test::TempDir dir;
    for (const Case& c : cases) {
        const std::string spec = dir / "order.json", out = dir / "order.db";
        ASSERT_TRUE(larktool::WriteFileBytes(spec, c.json)) << c.what;
        // Built with --plain so that the file can be compared with the unmasked bytes written out
        // above.
        ASSERT_EQ(larktool::RunDb({"build", spec, out, "--plain"}), 0) << c.what;
        std::string got;
        ASSERT_TRUE(larktool::ReadFileBytes(out, got)) << c.what;
        EXPECT_EQ(got, c.bytes) << c.what;
    }
}

// The db verb reads files without loading a database; what it shows is what
// the database loads: repeated keys in other cases, types it does not know,
// empty blobs, nested databases, keys cut at a zero byte.
TEST(DbVerb, TheDumpShowsWhatTheDatabaseLoads) {
    // In the first file "KEY" repeats "Key" as an empty blob, "other" has the unknown type 9, and
    // "e" has type none but carries two bytes. In the second, "n" states a size of 0 although a
    // nested database follows, so a reader has to go by the nested count, and "B" and "b" are one
    // key with two types.
    const std::string files[] = {
        U32(4) + Entry("Key", 1, 4, U32(1)) + Entry("other", 9, 3, "abc") + Entry("KEY", 4, 0, "") +
            Entry("e", 0, 2, "zz"),
        U32(2) + Entry(std::string("cut\0here", 8), 3, 3, std::string("\x01\x00q", 3)) +
            Entry("n", 5, 0, U32(2) + Entry("B", 1, 4, U32(2)) + Entry("b", 2, 4, U32(0x40000000u))),
        U32(0),
    };
    for (const std::string& file : files) {
        kesto::stream::MemLinkStream stream(file.data(), static_cast<uint32_t>(file.size()), "db");
        tamsa::RecordDB db;
        // The database has to accept the file first; otherwise there would be nothing to hold the
        // dump against.
        ASSERT_EQ(db.Load(stream), 1);
        std::string text;
        ASSERT_TRUE(
            larktool::DbBytesToJsonText(reinterpret_cast<const uint8_t*>(file.data()), file.size(), text));
        EXPECT_EQ(text, larktool::DbToJsonText(db));
    }
    // Descriptions come back through both paths alike.
    for (const char* spec : {kSpec, R"({"records": [{"key": "w", "type": "blob", "entities": [
            {"tag": "WLEV", "head": 4, "version": 1, "fields": {"Id": 7}}]}, {"key": "t", "type": "string",
            "value": "line\nbreak"}, {"key": "T", "type": "int", "value": 4}]})"}) {
        Json::Value json;
        std::string error, bytes, text;
        ASSERT_TRUE(larktool::ParseJson(spec, json, error)) << error;
        // This route writes file bytes straight from the description, while DbFromJson below fills
        // a database. Reading the bytes back must give the text that the database gives, even
        // where "t" and "T" name the same key.
        ASSERT_TRUE(larktool::DbBytesFromJson(json, bytes, error)) << error;
        tamsa::RecordDB db;
        ASSERT_TRUE(larktool::DbFromJson(json, db, error)) << error;
        ASSERT_TRUE(
            larktool::DbBytesToJsonText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), text));
        EXPECT_EQ(text, larktool::DbToJsonText(db)) << spec;
    }
}

// Every cut of a file, and bytes after its end, are refused, as the database refuses them.
TEST(DbVerb, TheDumpRefusesCutAndOverlongFiles) {
    // A string, a blob and a nested database, so that cuts fall inside every part of an entry. The
    // size 8 of "n" is the nested count plus the payload of "c".
    const std::string file = U32(3) + Entry("a", 3, 4, std::string("\x02\x00xy", 4)) +
                             Entry("b", 4, 3, "\x01\x02\x03") +
                             Entry("n", 5, 8, U32(1) + Entry("c", 1, 4, U32(9)));
    std::string text;
    // The whole file must read, or the refusals below would prove nothing.
    ASSERT_TRUE(
        larktool::DbBytesToJsonText(reinterpret_cast<const uint8_t*>(file.data()), file.size(), text));
    // The file is 51 bytes long, so the cuts run from 0, an empty file, to 50, where just the last
    // byte is missing.
    for (std::size_t cut = 0; cut < file.size(); ++cut) {
        EXPECT_FALSE(larktool::DbBytesToJsonText(reinterpret_cast<const uint8_t*>(file.data()), cut, text))
            << cut;
    }
    const std::string longer = file + "x";
    EXPECT_FALSE(
        larktool::DbBytesToJsonText(reinterpret_cast<const uint8_t*>(longer.data()), longer.size(), text));
    // The header promises 1000 records and a single one follows, so the reader must stop at the
    // end of the data instead of relying on the count.
    const std::string tooMany = U32(1000) + Entry("a", 0, 0, "");
    EXPECT_FALSE(
        larktool::DbBytesToJsonText(reinterpret_cast<const uint8_t*>(tooMany.data()), tooMany.size(), text));
}

}  // namespace
