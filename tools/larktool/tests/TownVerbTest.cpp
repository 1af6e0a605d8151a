// The town verb: a description written as the game's town database and
// dumped back, and descriptions it refuses.

#include <gtest/gtest.h>

#include "datarecords/entities/gen/CDecorationEntity.h"
#include "datarecords/entities/gen/CHouseEntity.h"
#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "datarecords/entities/gen/COSPSaveGameEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "datarecords/entities/rw/EntityRWRegistry.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/tamsa/RecordDB.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "tools/larktool/JsonFile.h"
#include "tools/larktool/TownVerb.h"
#include "webtools/Codecs.h"

namespace {

// The two elements have different tags and set different fields, so the reads below also show that
// the elements keep their order and types.
const char* kTown = R"({
  "town": {"TownName": "Brook", "MapWidth": 30, "MapHeight": 30},
  "elements": [
    {"tag": "HOUS", "fields": {"ElementId": 5, "TemplateId": 2001, "TileX": 4, "TileY": 6,
                               "ConstructionStep": 3, "ProductionStart": 1234.0}},
    {"tag": "DECO", "fields": {"ElementId": 6, "TemplateId": 1001, "TileX": 9}}],
  "expansions": [{"StartX": 0, "StartY": 0, "SizeX": 20, "SizeY": 15}]})";

TEST(TownVerb, BuildsTheDatabaseTheGameReadsAndDumpsItBack) {
    const kesto_test::TempDir dir;
    const std::string spec = dir / "town.json", out = dir / "town";
    ASSERT_TRUE(larktool::WriteFileBytes(spec, kTown));
    ASSERT_EQ(larktool::RunTown({"build", spec, out}), 0);

    // The file is read back through the database and entity classes and not through the verb's own
    // dump, so a mistake shared by build and dump would still show.
    tamsa::RecordDB db(out);
    ASSERT_EQ(db.Load(), 1) << "masked as the game's loader expects";
    const tamsa::Record::Blob& blob = db.Get("gamemap").GetBlob();
    CRecordBufferInput in(blob.data(), static_cast<int>(blob.size()));
    CMapStateEntity town;
    // The town and its elements lie back to back in one blob, and each read continues where the
    // last one ended. The reads must therefore follow the order of writing: town, house,
    // decoration.
    ASSERT_TRUE(CEntityRWRegistry::GetInstance().Read(in, town, kHeadIdSave));
    EXPECT_EQ(town.GetTownName(), "Brook");
    EXPECT_EQ(town.GetMapWidth(), 30);
    CHouseEntity house;
    ASSERT_TRUE(CEntityRWRegistry::GetInstance().Read(in, house, kHeadIdOne)) << "elements use head id 1";
    EXPECT_EQ(house.GetElementId(), 5);
    EXPECT_EQ(house.GetConstructionStep(), 3);
    EXPECT_EQ(house.GetProductionStart(), 1234.0);
    // Takes the decoration without naming its class beforehand, leaving the registry to find the
    // type from the record.
    EXPECT_NE(CEntityRWRegistry::GetInstance().ReadEntity(in), nullptr);
    // Nothing follows the second element, so the expansion is not part of this record.
    EXPECT_EQ(in.Tell(), in.Size());
    EXPECT_FALSE(db.Get("groundmap").GetBlob().empty());

    testing::internal::CaptureStdout();
    ASSERT_EQ(larktool::RunTown({"dump", out}), 0);
    const std::string dumped = testing::internal::GetCapturedStdout();
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(dumped, json, error)) << error;
    EXPECT_EQ(json["town"]["TownName"].asString(), "Brook");
    // This has to stop the test on failure: indexing a non-const Json::Value adds absent entries
    // as null, so the lines below would hide a short array.
    ASSERT_EQ(json["elements"].size(), 2u);
    EXPECT_EQ(json["elements"][0]["tag"].asString(), "HOUS");
    EXPECT_EQ(json["expansions"][0]["SizeY"].asInt(), 15);

    // The dump builds the same bytes again.
    const std::string again = dir / "again.json", rebuilt = dir / "rebuilt";
    ASSERT_TRUE(larktool::WriteFileBytes(again, dumped));
    ASSERT_EQ(larktool::RunTown({"build", again, rebuilt}), 0);
    std::string a, b;
    ASSERT_TRUE(larktool::ReadFileBytes(out, a));
    ASSERT_TRUE(larktool::ReadFileBytes(rebuilt, b));
    // Comparing the bytes also covers fields not checked in the JSON above, such as
    // ProductionStart: a dump that dropped it would make the rebuilt file differ.
    EXPECT_EQ(a, b);
}

TEST(TownVerb, RefusesMalformedDescriptions) {
    // All of these are valid JSON, so the refusal has to come from TownFromJson: a root that is no
    // object, elements that are no array, an element without a tag, an unknown tag, a town that is
    // a number and an unknown expansion field.
    const char* cases[] = {
        R"([])",
        R"({"elements": {}})",
        R"({"elements": [{"fields": {}}]})",
        R"({"elements": [{"tag": "NOPE", "fields": {}}]})",
        R"({"town": 3})",
        R"({"expansions": [{"Nope": 1}]})",
    };
    for (const char* text : cases) {
        // Adds the description to any failure message, since the checks in the loop do not name
        // the case themselves.
        SCOPED_TRACE(text);
        Json::Value json;
        std::string error;
        ASSERT_TRUE(larktool::ParseJson(text, json, error));
        tamsa::RecordDB db;
        EXPECT_FALSE(larktool::TownFromJson(json, db, error));
        EXPECT_FALSE(error.empty());
    }
}

// The cloud form, written as the online session writes "townData": the
// town's record as one "OSSG" record, in Base64.
TEST(TownVerb, DumpsTheCloudFormOfATown) {
    COSPSaveGameEntity save;
    auto town = std::make_unique<CMapStateEntity>();
    town->SetTownName("Brook");
    // `town` is null after the move, so its fields have to be set first; the same goes for the
    // lantern and the ground below.
    save.m_entity1 = std::move(town);
    // The save carries its own name and number beside the town. They come back as the dump's
    // top-level "name" and "level", apart from "TownName" inside "town".
    save.SetString1("Brook");
    save.SetInt1(12);
    auto lantern = std::make_unique<CDecorationEntity>();
    lantern->SetElementId(4);
    lantern->SetTemplateId(7101);
    lantern->SetTileX(12);
    lantern->SetTileY(8);
    save.m_mapElements.Append(std::move(lantern));
    auto ground = std::make_unique<CLandExpansionEntity>();
    ground->SetSizeX(20);
    save.m_landExpansions.Append(std::move(ground));
    CRecordBufferOutput out;
    ASSERT_TRUE(CEntityRWRegistry::GetInstance().Write(out, save, 0));
    std::string text;
    // A line width of 0 gives one unbroken line of Base64.
    ovwebtools::Base64Encode(out.Bytes().data(), out.Bytes().size(), text, 0);
    const kesto_test::TempDir dir;
    const std::string file = dir / "townData";
    // The added line feed checks that a text file's usual last newline does not spoil the
    // decoding.
    ASSERT_TRUE(larktool::WriteFileBytes(file, text + "\n"));

    testing::internal::CaptureStdout();
    // The command is the same as for a database file, so the dump has to tell the two forms apart
    // by content.
    ASSERT_EQ(larktool::RunTown({"dump", file}), 0);
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ParseJson(testing::internal::GetCapturedStdout(), json, error)) << error;
    EXPECT_EQ(json["name"].asString(), "Brook");
    EXPECT_EQ(json["level"].asInt(), 12);
    EXPECT_EQ(json["town"]["TownName"].asString(), "Brook");
    ASSERT_EQ(json["elements"].size(), 1u);
    EXPECT_EQ(json["elements"][0]["tag"].asString(), "DECO");
    EXPECT_EQ(json["elements"][0]["fields"]["TemplateId"].asInt(), 7101);
    EXPECT_EQ(json["elements"][0]["fields"]["TileX"].asInt(), 12);
    EXPECT_EQ(json["expansions"][0]["SizeX"].asInt(), 20);

    // Neither a database nor Base64 of one town record.
    const char* refused[] = {"not base64!", "", "QUJD"};
    // The last text is well-formed Base64 for three bytes, so it gets past the decoder and has to
    // be refused when the record is read.
    for (const char* bad : refused) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(larktool::CloudTownToJson(bad, json, error));
    }
}

TEST(TownVerb, DumpRefusesADatabaseWithoutTown) {
    tamsa::RecordDB db;
    Json::Value json;
    std::string error;
    // A database that nothing was loaded into has no "gamemap" record to read, and this must come
    // back as an error text and not as an empty town.
    EXPECT_FALSE(larktool::TownToJson(db, json, error));
    EXPECT_FALSE(error.empty());
}

}  // namespace
