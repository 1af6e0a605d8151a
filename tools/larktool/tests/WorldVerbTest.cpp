// larktool's world verb: world databases from and to their description.
#include <gtest/gtest.h>

#include <string>

#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/WorldVerb.h"

namespace {

// Text that does not parse marks the test failed without ending it, because the ASSERT macros
// cannot be used in a function that returns a value.
Json::Value Parse(const std::string& text) {
    Json::Value json;
    std::string error;
    EXPECT_TRUE(larktool::ParseJson(text, json, error)) << error;
    return json;
}

TEST(WorldVerb, AWorldBuildsAndDumpsBack) {
    // The second tile leaves out Row, TemplateId and others. As the dump must equal this text,
    // fields that were not given must not turn up there with default values.
    const std::string spec = R"({"world": {"Width": 28, "Height": 20, "HomeIslandId": 1},
        "tiles": [{"Column": 14, "Row": 14, "TemplateId": 256, "Kind": 3, "IslandId": 1},
                  {"Column": 2, "KindTime": 12.5, "EncounterId": 4, "EncounterElements": [1, 2],
                   "ClearedElements": [2]}]})";
    kesto_test::TempDir dir;
    const std::string source = dir.Put("spec.json", spec);
    ASSERT_EQ(larktool::RunWorld({"build", source, dir / "defaulthexmap"}), 0);
    // Loading the file directly checks the stored form on its own, before the dump relies on it.
    tamsa::RecordDB db(dir / "defaulthexmap");
    ASSERT_EQ(db.Load(), 1) << "the database is masked as the game reads it";
    EXPECT_EQ(db.Get("world").GetType(), tamsa::Record::TYPE_BLOB);
    testing::internal::CaptureStdout();
    ASSERT_EQ(larktool::RunWorld({"dump", dir / "defaulthexmap"}), 0);
    // JsonCpp treats 28 and 28.0 as different values, so the dump must also keep whole numbers
    // whole.
    EXPECT_EQ(Parse(testing::internal::GetCapturedStdout()), Parse(spec));
}

TEST(WorldVerb, DescriptionsOutsideTheFormatAreRefused) {
    const char* const bad[] = {
        R"([])",                              // not an object
        R"({"world": 3})",                    // state not an object
        R"({"tiles": {}})",                   // tiles not an array
        R"({"tiles": [5]})",                  // a tile not an object
        R"({"tiles": [{"Kind": "three"}]})",  // a field of the wrong type
        R"({"tiles": [{"Unknown": 1}]})",     // no such field
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        // Each case starts with an empty database and message, so nothing carries over from the
        // case before.
        tamsa::RecordDB db;
        std::string error;
        EXPECT_FALSE(larktool::WorldFromJson(Parse(text), db, error));
        EXPECT_FALSE(error.empty());
    }
    tamsa::RecordDB none;
    Json::Value json;
    std::string error;
    // An empty database must be reported as an error, not dumped as a world without tiles.
    EXPECT_FALSE(larktool::WorldToJson(none, json, error)) << "a database without \"world\"";
}

}  // namespace
