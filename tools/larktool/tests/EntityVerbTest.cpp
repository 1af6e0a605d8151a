/*
 * Runs larktool's entity verb over JSON descriptions of records and checks that build and dump
 * undo each other. A description travels through files in a temporary folder: build turns it into
 * record bytes, dump prints those as JSON on stdout, and the fixture hands back the parsed JSON
 * together with the bytes. The round trips compare both, since equal JSON alone would not show a
 * change in the bytes. The failure tests call the converters directly to look at their error text,
 * and the last one also checks the exit codes for a damaged file and an unknown command.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <set>

#include "datarecords/entities/Entity.h"
#include "datarecords/entities/EntityTypeInfo.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

// Every field of each record is given, so a dump prints exactly this back.
const char* kFullSpec = R"({"records": [
  {"tag": "WLEV", "head": 4, "version": 1, "fields": {"Id": 7, "Threshold": 9, "WaveIds": [3, 1, 2]}},
  {"tag": "MAPI", "head": 1, "version": 1, "fields": {"Int1": -5, "Int2": 2147483647}},
  {"tag": "LDEX", "head": 2, "version": 1, "fields": {"StartY": 1, "StartX": 2, "SizeX": 3, "SizeY": 4}}
]})";

// Only some fields: the rest keep their defaults, which the dump then lists.
const char* kPartialSpec = R"({"records": [
  {"tag": "OSSG", "fields": {
     "String1": "town",
     "Entity1": {"tag": "PLAN", "fields": {"PlantTime": 1000.5, "State": 2}},
     "MapElements": [{"tag": "DECO", "fields": {"TemplateId": 5301, "CreationTime": 12.25}},
                     {"tag": "MELE", "fields": {}}],
     "LandExpansions": [{"tag": "LDEX", "fields": {"SizeX": 4}}]}},
  {"tag": "COMT", "fields": {"ProductionMinutes": 45, "Name": {"hex": "c3a96c"}, "CollectionDropChance": 0.1}},
  {"tag": "MKTP", "fields": {"NameKey": "big_red_barn", "PriceFloat": 2.5}},
  {"tag": "PETS", "fields": {"Name": "", "IntList8": [1, -1]}}
]})";

// gtest makes a new fixture for each test, and with it a new folder object, so the fixed file
// names used below do not clash between tests.
class EntityVerb : public ::testing::Test {
protected:
    std::string Path(const std::string& name) const { return m_dir / name; }

    // Builds the description into a file and dumps it back through the verb.
    Json::Value BuildAndDump(const std::string& specText, std::string& bytes) {
        // A second call in the same test overwrites both files. The bytes are handed out through
        // the parameter, so a caller can still compare the first build with the second.
        const std::string spec = Path("spec.json"), out = Path("out.data");
        // These are EXPECT and not ASSERT because gtest's ASSERT macros return without a value,
        // which a function returning JSON does not allow. After a failure the helper runs on, and
        // the JSON it returns may be null.
        EXPECT_TRUE(larktool::WriteFileBytes(spec, specText));
        EXPECT_EQ(larktool::RunEntity({"build", spec, out}), 0);
        EXPECT_TRUE(larktool::ReadFileBytes(out, bytes));
        // Capture starts after the build, so nothing build prints can mix with the JSON. It has to
        // be ended before another one starts, as gtest allows a single stdout capture at a time.
        testing::internal::CaptureStdout();
        EXPECT_EQ(larktool::RunEntity({"dump", out}), 0);
        const std::string dumped = testing::internal::GetCapturedStdout();
        Json::Value json;
        std::string error;
        EXPECT_TRUE(larktool::ParseJson(dumped, json, error)) << error;
        return json;
    }

private:
    kesto_test::TempDir m_dir;
};

TEST_F(EntityVerb, FullDescriptionDumpsBackUnchanged) {
    std::string bytes;
    const Json::Value dumped = BuildAndDump(kFullSpec, bytes);
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(kFullSpec, spec, error));
    // jsoncpp compares objects by member name, so the order of fields in the text does not matter,
    // but the order of array items does: WaveIds must come back as 3, 1, 2.
    EXPECT_EQ(dumped, spec);
    // The worm level is the 31-byte record plus its three wave ids.
    ASSERT_GE(bytes.size(), 43u);
    // A record opens with its head id in one byte, followed by the four letters of its tag. The
    // size above is 31 + 3 * 4 = 43, four bytes for each wave id.
    EXPECT_EQ(static_cast<uint8_t>(bytes[0]), 4);
    EXPECT_EQ(bytes.substr(1, 4), "WLEV");
}

// The verbs find their readers again after a test of the same process
// emptied the registry.
TEST_F(EntityVerb, RecordsConvertAfterTheRegistryWasEmptied) {
    std::string before, after;
    const Json::Value first = BuildAndDump(kFullSpec, before);
    CEntityRWRegistry::ResetForTests();
    EXPECT_EQ(BuildAndDump(kFullSpec, after), first);
    EXPECT_EQ(after, before);
}

TEST_F(EntityVerb, DumpOfABuiltFileBuildsTheSameBytes) {
    std::string first;
    const Json::Value dumped = BuildAndDump(kPartialSpec, first);
    const Json::Value& records = dumped["records"];
    ASSERT_EQ(records.size(), 4u);
    EXPECT_EQ(records[0]["fields"]["Entity1"]["fields"]["State"], 2);
    EXPECT_EQ(records[0]["fields"]["MapElements"][0]["tag"], "DECO");
    EXPECT_EQ(records[0]["fields"]["Int1"], 1);  // a default
    EXPECT_EQ(records[1]["fields"]["ProductionMinutes"], 45);
    EXPECT_EQ(records[1]["fields"]["Name"]["hex"], "c3a96c");
    EXPECT_EQ(records[3]["fields"]["Name"], "");

    std::string second;
    // The dump lists defaults that the first description left out, so the two descriptions differ
    // as text. Equal bytes show that a default written out builds the same as one left out.
    const Json::Value again = BuildAndDump(larktool::WriteJson(dumped), second);
    EXPECT_EQ(again, dumped);
    EXPECT_EQ(second, first);
}

TEST_F(EntityVerb, EveryTypeDumpsByFieldName) {
    // One record of every type with its defaults; the dump names each member
    // once, by its schema name, and builds back to the same bytes.
    int count = 0;
    const CEntityTypeInfo* const* types = GetAllEntityTypes(count);
    Json::Value spec(Json::objectValue);
    spec["records"] = Json::Value(Json::arrayValue);
    for (int i = 0; i < count; ++i) {
        Json::Value record(Json::objectValue);
        // Only the tag is set; head, version and fields are left for the builder to fill in.
        record["tag"] = EntityTagText(types[i]->Tag);
        spec["records"].append(record);
    }
    std::string first;
    const Json::Value dumped = BuildAndDump(larktool::WriteJson(spec), first);
    const Json::Value& records = dumped["records"];
    // Asserted, because the loop below indexes the records by type number. The cast avoids
    // comparing signed with unsigned.
    ASSERT_EQ(records.size(), static_cast<unsigned>(count));
    for (int i = 0; i < count; ++i) {
        const CEntityTypeInfo& info = *types[i];
        SCOPED_TRACE(EntityTagText(info.Tag));
        EXPECT_EQ(records[i]["tag"], EntityTagText(info.Tag));
        std::set<std::string> names;
        for (int f = 0; f < info.FieldCount; ++f) names.insert(info.Fields[f].Name);
        const std::vector<std::string> dumpedNames = records[i]["fields"].getMemberNames();
        // Sets drop the order, so schema order and the order of the JSON members need not agree. A
        // field missing from the dump fails, and so does one too many.
        EXPECT_EQ(std::set<std::string>(dumpedNames.begin(), dumpedNames.end()), names);
    }
    std::string second;
    EXPECT_EQ(BuildAndDump(larktool::WriteJson(dumped), second), dumped);
    EXPECT_EQ(second, first);
}

TEST_F(EntityVerb, BadDescriptionsFailWithAMessage) {
    // Each text is well-formed JSON, so the refusal has to come from the conversion and not from
    // the parser. A null json marks the case whose text is put together in the loop, around a name
    // of 70000 characters.
    const struct {
        const char* what;
        const char* json;
    } cases[] = {
        {"no records", R"({})"},
        {"unknown tag", R"({"records": [{"tag": "ZZZZ"}]})"},
        {"short tag", R"({"records": [{"tag": "WLE"}]})"},
        {"unknown field", R"({"records": [{"tag": "WLEV", "fields": {"Nope": 1}}]})"},
        {"wrong kind", R"({"records": [{"tag": "WLEV", "fields": {"Id": "seven"}}]})"},
        {"byte out of range", R"({"records": [{"tag": "MELE", "fields": {"Orientation": 300}}]})"},
        {"list of strings for ints", R"({"records": [{"tag": "WLEV", "fields": {"WaveIds": ["a"]}}]})"},
        {"wrong element class",
         R"({"records": [{"tag": "OSSG", "fields": {"LandExpansions": [{"tag": "MELE"}]}}]})"},
        {"unregistered head id", R"({"records": [{"tag": "WLEV", "head": 3}]})"},
        {"wrong version", R"({"records": [{"tag": "WLEV", "version": 2}]})"},
        {"string too long", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = c.json != nullptr ? c.json
                                             : R"({"records": [{"tag": "TMPL", "fields": {"Name": ")" +
                                                   std::string(70000, 'n') + R"("}}]})";
        Json::Value json;
        // Declared inside the loop, so a message left by an earlier case cannot satisfy the check
        // for a non-empty error.
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(text, json, error));
        std::vector<uint8_t> bytes;
        EXPECT_FALSE(larktool::EntitiesFromJson(json, bytes, error));
        EXPECT_FALSE(error.empty());
    }
}

TEST_F(EntityVerb, DumpOfADamagedFileStopsAtTheDamage) {
    Json::Value spec;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(kFullSpec, spec, error));
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(larktool::EntitiesFromJson(spec, bytes, error)) << error;
    // One byte after three whole records. 4 is also the head id that opens the WLEV record, so a
    // fourth record seems to begin and then the data ends.
    bytes.push_back(0x04);
    Json::Value json;
    EXPECT_FALSE(larktool::EntitiesToJson(bytes, json, error));
    // The call reports failure, yet the records read before the damage stay in the output.
    EXPECT_EQ(json["records"].size(), 3u);
    EXPECT_NE(error.find("does not read"), std::string::npos);

    const std::string file = Path("damaged.data");
    ASSERT_TRUE(larktool::WriteFileBytes(file, std::string(bytes.begin(), bytes.end())));
    testing::internal::CaptureStdout();
    EXPECT_EQ(larktool::RunEntity({"dump", file}), 1);
    testing::internal::GetCapturedStdout();
    // The exit codes differ: 1 for a file that does not convert, 2 for a command the verb does not
    // know.
    EXPECT_EQ(larktool::RunEntity({"frobnicate"}), 2);
}

}  // namespace
