// The pet types: kind queries of the pet templates, the pet level of a pet
// building, the level ranges of the per-kind pet tables (valid only within
// 0-10, dropped on load otherwise), the statistic scaling and the pet
// building's member-wise copy; the sleep start and the item use times,
// whole past 32 bits and as older 32-bit records meant them.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CPetAvatarTemplateEntity.h"
#include "datarecords/entities/types/CPetBuildingEntity.h"
#include "datarecords/entities/types/CPetInTownTemplateEntity.h"
#include "datarecords/entities/types/CPetLevelStatsEntity.h"
#include "datarecords/entities/types/CPetLevelUpImageTemplateEntity.h"
#include "datarecords/entities/types/CPetPhotoTemplateEntity.h"

namespace {

using PetEntityTest = EntityRecordTest;

// Checks pet entities by setting members or hand-building records, passing them through the
// registry and asking the result for levels, validity or times. Times are kept as 64-bit values,
// while the record also carries a 32-bit member or list for older readers, so both ways of saving
// are read back. The two table classes load whole runs of records and keep only valid entries
// under the id a callback supplies. Their instances outlive a test, so each is cleared before and
// after use.
class AvatarTable : public ContentManager<AvatarTable, CPetAvatarTemplateEntity> {};
// Passing the class itself as the first argument makes this a different ContentManager from the
// one above, so the two tables do not share a type.
class LevelStatsTable : public ContentManager<LevelStatsTable, CPetLevelStatsEntity> {};

// Only "PETA" answers as an animation and only "PETT" as a toy. The other tags guard against a
// query that says yes to every pet template, and "ACHT" and "WHPU" go through the same checks.
TEST_F(PetEntityTest, PetTemplatesAnswerTheirKindQueries) {
    const struct {
        const char* tag;
        bool animation;
        bool toy;
    } cases[] = {
        {"PETA", true, false},  {"PETT", false, true},  {"PETZ", false, false}, {"PETU", false, false},
        {"PETF", false, false}, {"PETY", false, false}, {"PETW", false, false}, {"PETX", false, false},
        {"PETM", false, false}, {"PETI", false, false}, {"ACHT", false, false}, {"WHPU", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::unique_ptr<CEntity> entity = MakeByTag(c.tag);
        ASSERT_NE(entity, nullptr);
        auto* t = dynamic_cast<CTemplateEntity*>(entity.get());
        ASSERT_NE(t, nullptr);
        EXPECT_EQ(t->IsPetAnimation(), c.animation);
        EXPECT_EQ(t->IsToy(), c.toy);
        // Joined with OR, so a single true answer fails the check; the trace above names the tag
        // but not which query it was.
        EXPECT_FALSE(t->IsMapTemplate() || t->IsBuilding() || t->IsPetBuilding() || t->IsInventoryItem());
        EXPECT_EQ(t->GetSortingValue(), 0);
    }
}

// The level is the number of thresholds that the experience has reached, a threshold itself
// included. 0 is the first one, so 0 to 206 give level 1 and 207 gives level 2. Negative values
// reach none, and nothing goes beyond level 10 however large the experience is.
TEST_F(PetEntityTest, PetLevelCountsTheExperienceThresholdsReached) {
    const struct {
        int experience;
        int level;
    } cases[] = {
        {std::numeric_limits<int>::min(), 0},
        {-2, 0},
        {-1, 0},
        {0, 1},
        {206, 1},
        {207, 2},
        {5453, 4},
        {5454, 5},
        {47178, 9},
        {47179, 10},
        {std::numeric_limits<int>::max(), 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.experience);
        CPetBuildingEntity building;
        building.SetExperience(c.experience);
        EXPECT_EQ(building.GetPetLevel(), c.level);
    }
    // A new building starts below the first threshold, so it has level 0 until experience is set.
    EXPECT_EQ(CPetBuildingEntity().GetExperience(), -1);
}

TEST_F(PetEntityTest, APetBuildingWithAnEmptyNameReadsItEmpty) {
    const Bytes record = Record(4, "PETS", Concat({Key(5, 0), Str(""), Key(2, 1), U32(300)}));
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    auto& building = static_cast<CPetBuildingEntity&>(*read);
    // A string of length 0 in the record counts as a value and replaces the default; only a
    // building that never read the field keeps "MY PET".
    EXPECT_EQ(building.GetName(), "");
    // The pair 2/1 is the experience: 300 lies past the threshold 207, which gives level 2.
    EXPECT_EQ(building.GetPetLevel(), 2);
    EXPECT_EQ(CPetBuildingEntity().GetName(), "MY PET");
}

// Game time at the shipped time ratio (12) in 2027 is past 32 bits.
TEST_F(PetEntityTest, ASleepStartPastThirtyTwoBitsSurvivesTheRecord) {
    // The first time is far above 2147483647 and does not fit in 32 unsigned bits either; the
    // other three fit. The negative one makes sure that the sign is kept.
    for (const std::int64_t start :
         {std::int64_t{21600000000}, std::int64_t{1700000000}, std::int64_t{0}, std::int64_t{-5}}) {
        SCOPED_TRACE(start);
        CPetBuildingEntity building;
        building.SetSleepStart(start);
        const Bytes record = WriteRecord(building, kHeadIdSave);
        CRecordBufferInput in(record);
        std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
        ASSERT_NE(read, nullptr);
        const auto& back = static_cast<CPetBuildingEntity&>(*read);
        EXPECT_EQ(back.GetSleepStart(), start);
        // The 32-bit member keeps the time within its range for older readers.
        EXPECT_EQ(back.GetInt4(), start > std::numeric_limits<int>::max() ? std::numeric_limits<int>::max()
                                                                          : static_cast<int>(start));
    }
}

TEST_F(PetEntityTest, ASleepStartSavedInThirtyTwoBitsOnlyReadsAsItWasMeant) {
    // The records below hold only the 32-bit pair 2/5, so the reader has to build the 64-bit start
    // from it. A value that fits is taken over unchanged, while the maximum 2147483647 may stand
    // for any later time and reads as 0.
    const struct {
        std::uint32_t saved;
        std::int64_t start;
    } cases[] = {
        {1700000123u, 1700000123},  // a time that fitted is taken as it is
        {37u, 37},
        {0u, 0},
        {0x7fffffffu, 0},  // the maximum stood for a later time: long past
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.saved);
        const Bytes record = Record(4, "PETS", Concat({Key(2, 5), U32(c.saved), Key(2, 1), U32(0)}));
        CRecordBufferInput in(record);
        std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(static_cast<CPetBuildingEntity&>(*read).GetSleepStart(), c.start);
    }
}

TEST_F(PetEntityTest, ItemUseTimesPastThirtyTwoBitsSurviveTheRecord) {
    // Held in 64 bits so that kMax + 1 below is 2147483648, the first time that no longer fits,
    // and not an overflow.
    constexpr std::int64_t kMax = std::numeric_limits<int32_t>::max();
    const std::vector<std::int64_t> toys = {21600000123, 1700000000, 0, -5, kMax + 1};
    // This is 12884901895, whose low 32 bits are just 7. A writer that cut the number off would
    // store 7, while the expected stamp is the 32-bit maximum.
    const std::vector<std::int64_t> foods = {4294967296 * 3 + 7};
    CPetBuildingEntity building;
    building.SetToyUseTimes(toys);
    building.SetFoodUseTimes(foods);
    const Bytes record = WriteRecord(building, kHeadIdSave);
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    auto& back = static_cast<CPetBuildingEntity&>(*read);
    // Order and length have to match as well, so the times that fit must come back in their places
    // between those that do not.
    EXPECT_EQ(back.GetToyUseTimes(), toys);
    EXPECT_EQ(back.GetFoodUseTimes(), foods);
    // The 32-bit lists keep the times within their range for older readers.
    EXPECT_EQ(back.ToyUseStamps(), (std::vector<int32_t>{INT32_MAX, 1700000000, 0, -5, INT32_MAX}));
    EXPECT_EQ(back.FoodUseStamps(), (std::vector<int32_t>{INT32_MAX}));
}

TEST_F(PetEntityTest, ItemUseStampsSavedInThirtyTwoBitsOnlyReadAsTheyWere) {
    // Toy stamps (6/7) of 2 entries; food stamps (6/5) of 1 beside a word
    // list (6/10) of the wrong length, which is passed over.
    const Bytes record = Record(4, "PETS",
                                Concat({Key(6, 7), Hex("02 08 00 00 00 02 00"), U32(0x7fffffffu), U32(37),
                                        Key(6, 5), Hex("02 04 00 00 00 01 00"), U32(1700000123u), Key(6, 10),
                                        Hex("02 04 00 00 00 01 00"), U32(9)}));
    // In each list the header gives the element kind 2, the byte size and the count: 02, then 8
    // bytes, then 2 entries for the toys. The single word under 6/10 does not match the single
    // food stamp in length, so it must not influence the result.
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> read = Registry().ReadEntity(in);
    ASSERT_NE(read, nullptr);
    const auto& back = static_cast<CPetBuildingEntity&>(*read);
    // Unlike the sleep start, a saved maximum is kept here as 2147483647 and not turned into 0.
    EXPECT_EQ(back.GetToyUseTimes(), (std::vector<std::int64_t>{0x7fffffff, 37}));
    // The stamp from 6/5 stands, and the 9 from the word list shows up nowhere.
    EXPECT_EQ(back.GetFoodUseTimes(), (std::vector<std::int64_t>{1700000123}));
}

TEST_F(PetEntityTest, APetBuildingCopiesEveryMember) {
    CPetBuildingEntity building;
    building.SetTemplateId(41);
    building.SetName("Rex");
    building.m_intList1 = {1, 2};
    building.m_intList8 = {8};
    CPetBuildingEntity copy(building);
    // Changing the copy's list must leave the source alone; the check on the source further down
    // would find 1, 2, 3 if the two shared their storage.
    copy.m_intList1.push_back(3);
    EXPECT_EQ(copy.GetTemplateId(), 41);
    EXPECT_EQ(copy.GetName(), "Rex");
    EXPECT_EQ(copy.m_intList8, std::vector<int32_t>{8});
    EXPECT_EQ(building.m_intList1, (std::vector<int32_t>{1, 2}));
    CPetBuildingEntity assigned;
    assigned = building;
    // The written records stand for the whole state, so a member that assignment forgot shows up
    // here without being named, provided its value differs from the default.
    EXPECT_EQ(ToHex(WriteRecord(assigned, kHeadIdSave)), ToHex(WriteRecord(building, kHeadIdSave)));
}

TEST_F(PetEntityTest, PetBuildingTemplateSkipsTheIndicesItDoesNotUse) {
    const Bytes record =
        Record(4, "PETB",
               Concat({Key(5, 25), Str("a"), Key(5, 34), Str("b"), Key(6, 3), Hex("02 04 00 00 00 01 00"),
                       U32(9), Key(6, 5), Hex("02 00 00 00 00 00 00"), Key(2, 21), U32(44)}));
    CRecordBufferInput in(record);
    CPetBuildingTemplateEntity pet;
    ASSERT_TRUE(Registry().Read(in, pet, kHeadIdSave));
    // The id comes last in the record, behind two strings and two lists the type has no use for.
    // It reads as 44 only if each of those was skipped by its full length.
    EXPECT_EQ(pet.GetId(), 44);
    EXPECT_TRUE(pet.GetDefaultPetNameKey().empty());
    EXPECT_TRUE(pet.m_petIntList3.empty() && pet.m_petIntList4.empty());
    // The map template's list 6/2 is written before the building's own lists.
    const std::string pairs = FieldPairs(WriteRecord(pet, kHeadIdSave));
    // The text is cut from the first list to the end, so this also shows that no other field
    // follows the lists. 6/3 and 6/5 are missing on writing just as they are ignored on reading.
    EXPECT_EQ(pairs.substr(pairs.find("6/")), "6/2 6/0 6/1 6/4 6/6 6/7");
}

// Validity and coverage are separate questions. An entry is valid when both ends lie within 0 to
// 10, even if they are reversed, as in 5..3, which covers nothing. An invalid entry still covers
// the part of its range inside 0 to 10: -1..4 covers 0 to 4, and 2..11 covers 2 to 10.
TEST_F(PetEntityTest, LevelRangesCoverTheirLevelsWithinZeroToTen) {
    // (min, max): whether the entry is valid and which of levels -1..11 it covers.
    const struct {
        int min;
        int max;
        bool valid;
        const char* covers;  // one character per level -1..11
    } cases[] = {
        {0, 10, true, "-xxxxxxxxxxx-"},   {3, 5, true, "----xxx------"},    {5, 3, true, "-------------"},
        {10, 10, true, "-----------x-"},  {-1, 4, false, "-xxxxx-------"},  {2, 11, false, "---xxxxxxxxx-"},
        {11, 20, false, "-------------"}, {-5, -1, false, "-------------"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.min) + ".." + std::to_string(c.max));
        CPetAvatarTemplateEntity avatar;
        avatar.SetMinLevel(c.min);
        avatar.SetMaxLevel(c.max);
        CPetInTownTemplateEntity town;
        town.SetMinLevel(c.min);
        town.SetMaxLevel(c.max);
        CPetLevelUpImageTemplateEntity portrait;
        portrait.SetMinLevel(c.min);
        portrait.SetMaxLevel(c.max);
        CPetPhotoTemplateEntity photo;
        photo.SetMinLevel(c.min);
        photo.SetMaxLevel(c.max);
        EXPECT_EQ(avatar.IsValid(), c.valid);
        EXPECT_EQ(town.IsValid(), c.valid);
        EXPECT_EQ(portrait.IsValid(), c.valid);
        EXPECT_EQ(photo.IsValid(), c.valid);
        std::string covers;
        // The loop goes one level past each end, so character 0 stands for level -1 and character
        // 12 for level 11; both have to be '-' in every case.
        for (int level = -1; level <= 11; ++level) {
            const bool all = avatar.CoversLevel(level) && town.CoversLevel(level) &&
                             portrait.CoversLevel(level) && photo.CoversLevel(level);
            const bool any = avatar.CoversLevel(level) || town.CoversLevel(level) ||
                             portrait.CoversLevel(level) || photo.CoversLevel(level);
            // The four classes answer separately, and "all" equals "any" only when they agree.
            // Without this check a single class that covers too much would be hidden, since the
            // text is built from "all".
            EXPECT_EQ(all, any);
            covers += all ? 'x' : '-';
        }
        EXPECT_EQ(covers, c.covers);
    }

    // Defaults: the portrait starts at level 1, the others at 0.
    EXPECT_FALSE(CPetLevelUpImageTemplateEntity().CoversLevel(0));
    EXPECT_TRUE(CPetLevelUpImageTemplateEntity().CoversLevel(1));
    EXPECT_TRUE(CPetInTownTemplateEntity().CoversLevel(0));
    EXPECT_TRUE(CPetAvatarTemplateEntity().CoversLevel(10));

    // The statistics have one level instead of a range, so the values at and just outside both
    // limits are enough.
    for (int level : {-1, 0, 10, 11}) {
        CPetLevelStatsEntity stats;
        stats.SetLevel(level);
        EXPECT_EQ(stats.IsValid(), level >= 0 && level <= 10) << level;
    }
}

TEST_F(PetEntityTest, TablesDropEntriesWhoseLevelsLeaveTheRange) {
    Bytes avatars;
    // The ranges 4..11 and -1..2 leave the limits and are dropped. That leaves the ids 1 and 4 and
    // the second entry with id 2, which makes the 3 that LoadTable returns.
    const struct {
        int id;
        int min;
        int max;
    } entries[] = {{1, 0, 3}, {2, 4, 11}, {3, -1, 2}, {4, 4, 10}, {2, 5, 6}};
    for (const auto& e : entries) {
        CPetAvatarTemplateEntity avatar;
        avatar.SetId(e.id);
        avatar.SetMinLevel(e.min);
        avatar.SetMaxLevel(e.max);
        const Bytes record = WriteRecord(avatar, kHeadIdSave);
        // A table is simply one record after another with nothing between them, so the bytes can
        // be appended as they are.
        avatars.insert(avatars.end(), record.begin(), record.end());
    }
    AvatarTable& table = *AvatarTable::CreateInstance();
    table.Clear();
    CRecordBufferInput in(avatars);
    // The callback supplies the key under which an entry is stored, so the table itself does not
    // need to know how the type names its id.
    EXPECT_EQ(table.LoadTable(in, [](const CPetAvatarTemplateEntity& a) { return a.GetId(); }), 3);
    EXPECT_EQ(table.GetItemById(1)->GetMaxLevel(), 3);
    EXPECT_EQ(table.GetItemById(2)->GetMinLevel(), 5);  // the dropped entry does not take its id
    // An id that was never stored gives null, which is how callers can tell a dropped entry from a
    // present one.
    EXPECT_EQ(table.GetItemById(3), nullptr);
    EXPECT_EQ(table.GetItemById(4)->GetMaxLevel(), 10);
    table.Clear();

    const Bytes stats = Concat({Record(4, "PETW", Concat({Key(2, 9), U32(7), Key(2, 1), U32(11)})),
                                Record(4, "PETW", Concat({Key(2, 9), U32(8), Key(2, 1), U32(10)}))});
    LevelStatsTable& statsTable = *LevelStatsTable::CreateInstance();
    statsTable.Clear();
    CRecordBufferInput statsIn(stats);
    // The entry with id 7 has level 11 and is dropped; id 8 with level 10 lies right on the limit
    // and stays, hence the count of 1.
    EXPECT_EQ(statsTable.LoadTable(statsIn, [](const CPetLevelStatsEntity& s) { return s.GetId(); }), 1);
    EXPECT_EQ(statsTable.GetItemById(8)->GetLevel(), 10);
    statsTable.Clear();
}

TEST_F(PetEntityTest, PhotoAndLevelStatsRecordsUseTheirOwnPairs) {
    const Bytes record = Record(4, "PETI",
                                Concat({Key(5, 1), Str("pets"), Key(5, 11), Str("cat.png"), Key(2, 0), U32(3),
                                        Key(2, 17), U32(2), Key(2, 1), U32(6)}));
    CRecordBufferInput in(record);
    CPetPhotoTemplateEntity photo;
    ASSERT_TRUE(Registry().Read(in, photo, kHeadIdSave));
    EXPECT_EQ(photo.GetPhotoFolder(), "pets");
    EXPECT_EQ(photo.GetPhotoFile(), "cat.png");
    EXPECT_EQ(photo.GetPetKind(), 3);
    // In this type 2/17 is the lowest level and 2/0 the pet kind. The "PETY" record below uses
    // 2/17 for the kind, so the two numberings must not be mixed.
    EXPECT_EQ(photo.GetMinLevel(), 2);
    EXPECT_EQ(photo.GetMaxLevel(), 6);

    const Bytes onlyKind = Record(4, "PETY", Concat({Key(2, 17), U32(3)}));
    CRecordBufferInput kindIn(onlyKind);
    CPetInTownTemplateEntity town;
    ASSERT_TRUE(Registry().Read(kindIn, town, kHeadIdSave));
    EXPECT_EQ(town.GetPetKind(), 3);
    // The record names only the kind, so everything else keeps the value it was constructed with,
    // including the full level range 0 to 10.
    EXPECT_EQ(town.GetTownSprite(), "debug.sprite");
    EXPECT_EQ(town.GetTownAnimation(), "0");
    EXPECT_EQ(town.GetTownSpriteFolder(), "main");
    EXPECT_TRUE(town.CoversLevel(0) && town.CoversLevel(10));

    CPetLevelStatsEntity stats;
    // This fixes the write order, which starts with the id under 2/9 and does not follow the
    // indices. Moving a field would change the bytes of every such record.
    EXPECT_EQ(FieldPairs(WriteRecord(stats, kHeadIdSave)),
              "2/9 5/4 5/5 5/8 5/3 2/15 5/6 5/7 2/21 2/22 2/23 2/1 2/2 2/3 2/4 2/5 2/6 2/7 2/8 6/0");
}

// The product is rounded to the nearest whole number with halves going up: 1.5 x 3 = 4.5 gives 5,
// 0.5 x 1 gives 1, and 0.25 x 1 gives 0. A product too large for an int becomes the int maximum,
// and a factor that is not a number gives 0.
TEST_F(PetEntityTest, StatisticsScaleByTheUpgradeFactor) {
    const struct {
        float factor;
        int amount;
        int scaled;
    } cases[] = {
        {1.0f, 0, 0},
        {1.0f, 1, 1},
        {1.0f, 7, 7},
        {1.0f, 21600, 21600},
        {1.5f, 3, 5},
        {0.5f, 3, 2},
        {0.5f, 1, 1},
        {0.25f, 1, 0},
        {2.0f, 0, 0},
        {1.1f, 10, 11},
        {1e30f, 5, std::numeric_limits<int>::max()},
        {std::numeric_limits<float>::quiet_NaN(), 5, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.factor) + " x " + std::to_string(c.amount));
        EXPECT_EQ(ScalePetStat(c.factor, c.amount), c.scaled);
    }
}

}  // namespace
