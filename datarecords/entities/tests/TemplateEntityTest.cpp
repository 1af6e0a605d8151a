// The template base and the hand-written parts of the seeded types: kind
// queries, animation numbers, the mine flag, the double pair of the
// production time, the town's population and the shop's name keys.

#include <gtest/gtest.h>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CCommunityBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CFashionHouseTemplateEntity.h"
#include "datarecords/entities/gen/CJewelTowerEntity.h"
#include "datarecords/entities/gen/CPlantEntity.h"
#include "datarecords/entities/gen/CTimeBasedBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityFieldReader.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CMapStateEntity.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CMineralSourceTemplateEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"

namespace {

using TemplateEntityTest = EntityRecordTest;

// The parameter binds only to an array of five characters, so a tag literal that is not exactly
// four characters long fails to compile.
std::unique_ptr<CEntity> Make(const char (&tag)[5]) {
    return CreateEntityByTag(MakeEntityTag(tag));
}

// The (wire/index) pairs of a record's fields, in record order.
std::vector<std::string> Pairs(const Bytes& record) {
    // The field keys start 13 bytes into the record. The record must hold at least those 13 bytes,
    // or the length passed here goes negative.
    CRecordBufferInput in(record.data() + 13, static_cast<int>(record.size()) - 13);
    CEntityFieldReader reader(in);
    std::vector<std::string> pairs;
    while (!reader.AtEnd()) {
        uint8_t wire = 0;
        int index = 0;
        // Skipping the value brings the reader to the next key; otherwise the value's bytes would
        // be read as a key. A failed step drops the pairs gathered so far and returns the one
        // entry "damaged", so a broken record cannot match on its readable start.
        if (!reader.ReadFieldKey(wire, index) || !reader.SkipField(wire, index)) return {"damaged"};
        pairs.push_back(std::to_string(wire) + "/" + std::to_string(index));
    }
    return pairs;
}

// Cuts at each space: for "2/0 2/1" the first piece ends at 3, the next starts at 4 and runs to
// the end of the text. Empty text gives no entry, and two spaces in a row give an empty one.
std::vector<std::string> Split(const std::string& text) {
    std::vector<std::string> out;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find(' ', start);
        if (end == std::string::npos) end = text.size();
        out.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return out;
}

TEST_F(TemplateEntityTest, KindQueries) {
    // Queries answered true (and the sorting value), per registered class.
    const struct {
        const char* tag;
        // Names stand in the order of the add calls below, separated by one space, because the
        // joined answers are compared with this text as a whole.
        const char* yes;
        int sorting;
    } cases[] = {
        {"TMPL", "", 0},
        {"MTMP", "map", 0},
        {"BUIL", "map building", 1},
        {"PROD", "map building production", 1},
        {"FFHT", "map building production fashion", 1},
        {"PFBT", "map building bakery", 1},
        {"COMT", "map building community", 1},
        {"WONT", "map building wonder", 1},
        {"REST", "map building", 1},
        {"TBBT", "map building", 1},
        {"STOT", "map building", 1},
        {"DECT", "map decoration", 2},
        {"JTTT", "map jewel", 0},
        {"PETB", "map petbuilding", 0},
        {"PLAT", "map", 0},
        {"SPTM", "map", 4},
        {"CRET", "map", 0},
        {"MINT", "map", 0},
        {"PATT", "map", 0},
        {"TRET", "map", 0},
        {"WILT", "map", 0},
        {"INVT", "inventory", 3},
        {"AVTT", "inventory avatar", 3},
        {"SPII", "inventory spell", 3},
        {"MOIT", "money", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::unique_ptr<CEntity> entity = MakeByTag(c.tag);
        ASSERT_NE(entity, nullptr);
        auto* t = dynamic_cast<CTemplateEntity*>(entity.get());
        ASSERT_NE(t, nullptr);
        // Null for a template outside the map branch. The production and community queries go
        // through this pointer, so such a template counts as answering no to both.
        auto* m = dynamic_cast<CMapTemplateEntity*>(t);
        std::string yes;
        const auto add = [&yes](bool answer, const char* name) {
            if (answer) yes += (yes.empty() ? "" : " ") + std::string(name);
        };
        add(t->IsMapTemplate(), "map");
        add(t->IsBuilding(), "building");
        add(m != nullptr && m->IsProductionBuilding(), "production");
        add(t->IsFashionHouse(), "fashion");
        add(t->IsBakery(), "bakery");
        add(m != nullptr && m->IsCommunityBuilding(), "community");
        add(t->IsWonder(), "wonder");
        add(t->IsDecoration(), "decoration");
        add(t->IsJewelTower(), "jewel");
        add(t->IsPetBuilding(), "petbuilding");
        add(t->IsInventoryItem(), "inventory");
        add(t->IsAvatar(), "avatar");
        add(t->IsSpell(), "spell");
        add(t->IsMoneyItem(), "money");
        // No row names seed, petanimation or toy, so a fresh entity of every listed class must
        // answer no to these three.
        add(t->IsSeedTemplate(), "seed");
        add(t->IsPetAnimation(), "petanimation");
        add(t->IsToy(), "toy");
        EXPECT_EQ(yes, c.yes);
        EXPECT_EQ(t->GetSortingValue(), c.sorting);
        // Ties the answer to the real class: IsMapTemplate must be true exactly when the cast
        // succeeded.
        EXPECT_EQ(m != nullptr, t->IsMapTemplate());
    }
}

// The minutes must be positive, not just set: 3 turns the answer to yes and -1 turns it back to
// no.
TEST_F(TemplateEntityTest, APlantTemplateIsASeedWhenItGrows) {
    CPlantTemplateEntity plant;
    EXPECT_FALSE(plant.IsSeedTemplate());
    plant.SetGrowMinutes(3);
    EXPECT_TRUE(plant.IsSeedTemplate());
    plant.SetGrowMinutes(-1);
    EXPECT_FALSE(plant.IsSeedTemplate());
}

TEST_F(TemplateEntityTest, AnimationNumbers) {
    const struct {
        const char* text;
        int number;
    } cases[] = {
        {"12", 12},    {"abc", 0},    {"0x1a", 26}, {"0x1A", 26}, {"0x?1a", 26},
        {"0x 1f", 31}, {"0x??1a", 0}, {"0x", 0},    {"0x?", 0},   {"x", 0},
        {"", 0},       {" 7", 7},     {"-3", -3},   {"5x", 0},    {"12abc", 12},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        CTemplateEntity tmpl;
        tmpl.SetAnimation(c.text);
        // The same table runs through both paths, the Animation text of a template and the
        // MapAnimation text of a map template, so the two must parse alike.
        EXPECT_EQ(ParseEntityIdString(tmpl), c.number);
        CMapTemplateEntity map;
        map.SetMapAnimation(c.text);
        EXPECT_EQ(map.GetMapAnimationNumber(), c.number);
    }
}

TEST_F(TemplateEntityTest, OnlyTheMineTemplateIsMarkedAsMine) {
    EXPECT_FALSE(CMapTemplateEntity().IsMineTemplate());
    EXPECT_FALSE(CMineralSourceTemplateGenEntity().IsMineTemplate());
    // Created by tag and passed through a write and a read, so the flag is checked on the class
    // the registry builds for the tag, not on the generated class tested above.
    std::unique_ptr<CEntity> mine = Make("MINT");
    const Bytes record = WriteRecord(*mine, kHeadIdSave);
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    EXPECT_TRUE(static_cast<CMapTemplateEntity&>(*read).IsMineTemplate());
}

TEST_F(TemplateEntityTest, CommunityBuildingCarriesItsProductionTimeTwice) {
    // Read: 2/24 and 2/15 both store the one member; the later wins.
    const Bytes record =
        Record(4, "COMT", Concat({Key(2, 24), U32(30), Key(2, 15), U32(45), Key(2, 17), U32(99)}));
    CRecordBufferInput in(record);
    CCommunityBuildingTemplateEntity building;
    ASSERT_TRUE(Registry().Read(in, building, kHeadIdSave));
    EXPECT_EQ(building.GetProductionMinutes(), 45);
    // The answer must not depend on the static type: seen as a building template, the entity also
    // reports the 45 that was read last.
    EXPECT_EQ(static_cast<CBuildingTemplateEntity&>(building).GetProductionMinutes(), 45);

    // Write: the value goes out under both pairs, never the building's own 60.
    const Bytes written = WriteRecord(building, kHeadIdSave);
    const std::vector<std::string> pairs = Pairs(written);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), "2/24"), 1);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), "2/15"), 1);
    EXPECT_EQ(std::count(pairs.begin(), pairs.end(), "2/17"), 0);

    // 2/17 (the building template's pair) belongs to no field of this type.
    const Bytes only17 = Record(4, "COMT", Concat({Key(2, 17), U32(99)}));
    CRecordBufferInput in17(only17);
    CCommunityBuildingTemplateEntity other;
    // A pair the type does not know does not fail the read; its value is passed over, so the time
    // stays 0 instead of becoming 99.
    ASSERT_TRUE(Registry().Read(in17, other, kHeadIdSave));
    EXPECT_EQ(other.GetProductionMinutes(), 0);

    CTimeBasedBuildingTemplateEntity timed;
    EXPECT_EQ(timed.GetProductionMinutes(), 2000);
    timed.SetProductionMinutes(7);
    const Bytes timedRecord = WriteRecord(timed, kHeadIdSave);
    CRecordBufferInput timedIn(timedRecord);
    std::unique_ptr<CEntity> timedRead = Registry().ReadEntity(timedIn);
    ASSERT_NE(timedRead, nullptr);
    EXPECT_EQ(static_cast<CBuildingTemplateEntity&>(*timedRead).GetProductionMinutes(), 7);
}

TEST_F(TemplateEntityTest, WriteOrdersOfTheCatalogue) {
    // Building template: inherited non-list fields, its own fields, the inherited list last.
    std::unique_ptr<CEntity> building = Make("BUIL");
    std::vector<std::string> pairs = Pairs(WriteRecord(*building, kHeadIdSave));
    // This has to stop the test on failure, since stepping back nine entries from the end needs a
    // list at least that long. The expected total is 35.
    ASSERT_EQ(pairs.size(), 11u + 16u + 8u);
    EXPECT_EQ(std::vector<std::string>(pairs.end() - 9, pairs.end()),
              Split("2/13 2/14 2/17 2/19 5/10 5/11 5/12 2/21 6/0"));

    // Plant: the nine element pairs, then 4/0, then 0/0.
    CPlantEntity plant;
    EXPECT_EQ(Pairs(WriteRecord(plant, kHeadIdSave)), Split("2/0 2/1 2/2 2/3 0/1 4/1 0/2 1/0 1/1 4/0 0/0"));
    // These nine pairs line up with the plant's first nine but are numbered lower: where the plant
    // writes 0/1, 4/1 and 0/2, this type writes 0/0, 4/0 and 0/1. The plant keeps 4/0 and 0/0 for
    // its last two fields.
    std::unique_ptr<CEntity> special = Make("SPEM");
    EXPECT_EQ(Pairs(WriteRecord(*special, kHeadIdSave)), Split("2/0 2/1 2/2 2/3 0/0 4/0 0/1 1/0 1/1"));

    // Fashion house template: the inherited list 6/2 before its own list 6/0.
    std::unique_ptr<CEntity> fashion = Make("FFHT");
    pairs = Pairs(WriteRecord(*fashion, kHeadIdSave));
    EXPECT_EQ(std::vector<std::string>(pairs.end() - 2, pairs.end()), Split("6/2 6/0"));
}

TEST_F(TemplateEntityTest, EachTypeNumbersItsInheritedFields) {
    // Bakery template: BuildSteps travels as 2/33; the building template's 2/13 is skipped.
    const Bytes record = Record(4, "PFBT", Concat({Key(2, 13), U32(5), Key(2, 33), U32(8)}));
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> bakery = Registry().ReadEntity(in);
    ASSERT_NE(bakery, nullptr);
    EXPECT_EQ(static_cast<CBuildingTemplateEntity&>(*bakery).GetBuildSteps(), 8);

    // Plant: 4/0 is its own time, the element's creation time is 4/1.
    const Bytes plantRecord =
        Record(4, "PLAN", Concat({Key(4, 0), Hex("00 00 00 00 00 40 8F 40"), Key(0, 0), {2}}));
    CRecordBufferInput plantIn(plantRecord);
    CPlantEntity plant;
    ASSERT_TRUE(Registry().Read(plantIn, plant, kHeadIdSave));
    EXPECT_EQ(plant.GetPlantTime(), 1000.0);
    EXPECT_EQ(plant.GetState(), 2);
    // Still 0 although the record held a 4/0, which shows that the value did not also land in the
    // element's time.
    EXPECT_EQ(plant.GetCreationTime(), 0.0);

    CJewelTowerEntity tower;
    EXPECT_EQ(tower.GetUpgradeLevel(), -1);
}

TEST_F(TemplateEntityTest, TownPopulationNeverGoesBelowZero) {
    CMapStateEntity state;
    state.SetPopulation(-5);
    EXPECT_EQ(state.GetPopulation(), 0);
    state.SetPopulation(12);
    EXPECT_EQ(state.GetPopulation(), 12);
    // The generated class stores -5 as given, so the floor at 0 comes from CMapStateEntity's own
    // setter.
    CMapStateGenEntity generated;
    generated.SetPopulation(-5);
    EXPECT_EQ(generated.GetPopulation(), -5);
}

TEST_F(TemplateEntityTest, MarketNameKeysAreStoredNormalized) {
    // Reading turns "Big Red-Barn" into "big_red_barn": capitals become small letters, and the
    // space and the hyphen each become an underscore.
    const Bytes record = Record(4, "MKTP", Concat({Key(5, 1), Str("Big Red-Barn"), Key(2, 11), U32(50327)}));
    CRecordBufferInput in(record);
    CMarketPriceEntity price;
    EXPECT_EQ(price.GetPackId(), -2);
    EXPECT_EQ(price.GetSortOrder(), 1000);
    ASSERT_TRUE(Registry().Read(in, price, kHeadIdAny));
    EXPECT_EQ(price.GetNameKey(), "big_red_barn");
    EXPECT_EQ(price.GetId(), 50327);
    // The setter does not normalize: the text keeps its capitals, space and hyphen. A caller that
    // wants a set key to match keys that were read has to normalize it first.
    price.SetNameKey("Kept As-Is");
    const Bytes written = WriteRecord(price, kHeadIdSave);
    const std::string text(written.begin(), written.end());
    EXPECT_NE(text.find("Kept As-Is"), std::string::npos);  // Write emits the stored text unchanged
}

}  // namespace
