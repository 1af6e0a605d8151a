// Records of the town, template, player and economy types: which pair each
// member travels under, the defaults a record leaves in place, the pairs a
// type does not know, and the write orders that depart from the rule.

#include <gtest/gtest.h>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/CatalogueTestSupport.h"
#include "datarecords/entities/tests/EntityTestSupport.h"

namespace {

using CatalogueRecordTest = EntityRecordTest;

// The cast keeps the bit pattern, so a negative value such as -1 becomes the four bytes FF FF FF
// FF.
Bytes I32(int32_t v) {
    return U32(static_cast<uint32_t>(v));
}

// A tag the factory does not know gives the text "no type" instead of a null dereference, so a
// missing type shows up as a readable mismatch in the comparison.
std::string FreshFields(const std::string& tag) {
    std::unique_ptr<CEntity> entity = MakeByTag(tag);
    return entity ? DecodeFields(WriteRecord(*entity, kHeadIdSave)) : "no type";
}

// The last `n` fields of a decoded record.
std::string Tail(const std::string& fields, int n) {
    // `n` must be at least 1. With 0 the position stays at the end and substr(pos + 1) throws
    // out_of_range, which is why the caller handles "whole record" itself.
    size_t pos = fields.size();
    // Each round steps back over one blank, starting at pos - 1 so that the blank just found is
    // not found again. For "a=1 b=2 c=3" and n = 2 the position goes 11, 7, 3 and the result is
    // "b=2 c=3". With fewer than n fields rfind runs out and the whole text is returned.
    for (int i = 0; i < n && pos != std::string::npos && pos > 0; ++i) pos = fields.rfind(' ', pos - 1);
    return pos == std::string::npos ? fields : fields.substr(pos + 1);
}

// Each row wraps its body in a record of its tag, lets the registry create the entity and compares
// only the members named in the row. An empty body shows pure defaults. Where a tag has several
// rows, they set a pair that lands in a member against one that is skipped, or one order of pairs
// against another.
TEST_F(CatalogueRecordTest, ReadsEachPairIntoItsMemberAndKeepsTheDefaultsOfAbsentOnes) {
    // The tag array holds four letters and the terminator, so a longer tag does not compile.
    const struct {
        char tag[5];
        Bytes body;
        const char* members;   // members to look at after the read
        const char* expected;  // as FieldsText shows them
    } cases[] = {
        // A collection item without its weight keeps 20.
        {"COIT",
         {},
         "DropWeight IconSprite IconAnimation IconSpriteFolder",
         "DropWeight=20 IconSprite=debug.sprite IconAnimation=0 IconSpriteFolder=main"},
        // 2/3 is no field of "CLSK": its fourth member travels as 2/7.
        {"CLSK", Concat({Key(2, 3), I32(5)}), "Int1 Int2 Int3 Int4", "Int1=0 Int2=0 Int3=0 Int4=0"},
        {"CLSK", Concat({Key(2, 7), I32(5)}), "Int4", "Int4=5"},
        // "CUSM" carries its first member on index 1 and its second on 0.
        {"CUSM", Concat({Key(2, 0), I32(7), Key(2, 1), I32(9)}), "Int1 Int2", "Int1=9 Int2=7"},
        {"CUST", Concat({Key(1, 0), U16(4), Key(1, 1), U16(6)}), "Short1", "Short1=6"},
        // A creature's hits are 0/0; its orientation and mirror bytes 0/1 and 0/2.
        {"CREA", Concat({Key(0, 0), {3}, Key(0, 1), {4}, Key(0, 2), {5}}), "Hits Orientation Mirrored",
         "Hits=3 Orientation=4 Mirrored=5"},
        // A decoration carries the same two bytes as 0/0 and 0/1.
        {"DECO", Concat({Key(0, 0), {4}, Key(0, 1), {5}}), "Orientation Mirrored",
         "Orientation=4 Mirrored=5"},
        {"DECT", {}, "BonusPercent BonusRadius", "BonusPercent=10 BonusRadius=8"},
        {"ELRW", Concat({Key(2, 2), I32(3)}), "Id Quantity", "Id=3 Quantity=1"},
        {"DRAS",
         {},
         "Sprite Animation SpriteFolder TextKey",
         "Sprite=debug.sprite Animation=0 SpriteFolder=main TextKey=DAILY_STATS_REWARD_type_quantity"},
        {"DRDT", {}, "Day String1", "Day=1 String1=DAILY_REWARD_LEVx_DAYy"},
        // 2/7, 5/3 and 5/4 belong to no member of an external quest.
        {"EXQT", Concat({Key(2, 7), I32(5), Key(5, 3), Str("x"), Key(5, 4), Str("y"), Key(2, 8), I32(11)}),
         "QuestBIID RewardItemId IconFile IsFresh", "QuestBIID=11 RewardItemId=0 IconFile= IsFresh=1"},
        // The player record skips the pairs it has no member for.
        {"GPLA",
         Concat({Key(2, 16), I32(5), Key(6, 6), Hex("02 04 00 00 00 01 00"), I32(9), Key(2, 6), I32(1450),
                 Key(2, 7), I32(5), Key(2, 8), I32(12), Key(2, 10), I32(3), Key(2, 0), I32(700), Key(1, 0),
                 U16(4)}),
         "Coins Rubies Currency2 Currency4 XP Level IntList1",
         "Coins=1450 Rubies=5 Currency2=12 Currency4=3 XP=700 Level=4 IntList1=[]"},
        {"HXTL", Concat({Key(0, 0), {3}, Key(2, 3), I32(1), Key(2, 2), I32(256)}), "Kind IslandId TemplateId",
         "Kind=3 IslandId=1 TemplateId=256"},
        {"HEXA",
         {},
         "Int2 WorldSprite WorldAnimation WorldSpriteFolder",
         "Int2=1 WorldSprite=debug.sprite WorldAnimation=0 WorldSpriteFolder=main"},
        {"JTTE", {}, "UpgradeLevel", "UpgradeLevel=-1"},
        {"JTUT",
         {},
         "UpgradeDuration Sprite4 Animation4 SpriteFolder4",
         "UpgradeDuration=-1 Sprite4=debug.sprite Animation4=0 SpriteFolder4=main"},
        // A house numbers the element members from 2/1; "JTTE" numbering is skipped.
        {"HOUS", Concat({Key(2, 0), I32(7), Key(2, 1), I32(8)}), "ElementId TemplateId",
         "ElementId=8 TemplateId=0"},
        {"JTTE", Concat({Key(2, 0), I32(7), Key(2, 1), I32(8)}), "ElementId TemplateId",
         "ElementId=7 TemplateId=8"},
        {"LNGT", Concat({Key(2, 0), I32(4)}), "Id Font0Name String1 Font0Sprite Font5Name FontScale",
         "Id=4 Font0Name=debug.sprite String1=0 Font0Sprite=main Font5Name=debug.sprite FontScale=1"},
        // The level-up popup numbers its own member 0 and the inherited one 1.
        {"LPOP", Concat({Key(2, 0), I32(12)}), "Level PopupType", "Level=12 PopupType=-1"},
        {"LPOP", Concat({Key(2, 1), I32(0)}), "Level PopupType", "Level=0 PopupType=0"},
        {"LVUP", {}, "MaxEnergy XpRequired", "MaxEnergy=1 XpRequired=0"},
        {"MELE", Concat({Key(2, 1), I32(5301)}), "ElementId TemplateId", "ElementId=0 TemplateId=5301"},
        {"OSSG",
         {},
         "Entity1 MapElements LandExpansions Int1",
         "Entity1=null MapElements=[] LandExpansions=[] Int1=1"},
        {"POTI", Concat({Key(2, 0), I32(1), Key(2, 5), I32(9), Key(2, 1), I32(2)}), "Int1 Int2",
         "Int1=1 Int2=2"},
        {"POTT", {}, "Byte1", "Byte1=1"},
        {"PPOP", {}, "PopupType", "PopupType=-1"},
        // The time-based building template stores 2/14 and 2/23 in one member.
        {"TBBT", Concat({Key(2, 23), I32(30)}), "ProductionMinutes", "ProductionMinutes=30"},
        {"TBBT", Concat({Key(2, 14), I32(10), Key(2, 23), I32(30)}), "ProductionMinutes",
         "ProductionMinutes=30"},
        {"TBBT", Concat({Key(2, 23), I32(30), Key(2, 14), I32(10)}), "ProductionMinutes",
         "ProductionMinutes=10"},
        {"TKTM", {}, "TargetCount TargetObjectId", "TargetCount=1 TargetObjectId=-1"},
        {"TRCD", {}, "TerrainMask RequiredCells", "TerrainMask=1 RequiredCells=1"},
    };
    for (const auto& c : cases) {
        // The trace carries the body as well as the tag because tags such as "CLSK" and "TBBT"
        // occur in several rows.
        SCOPED_TRACE(std::string(c.tag) + " " + ToHex(c.body));
        const Bytes record = Record(kHeadIdSave, c.tag, c.body);
        CRecordBufferInput in(record);
        std::unique_ptr<CEntity> entity = Registry().ReadEntity(in);
        // A null entity ends the whole test here, rows still to come included, because the lines
        // below dereference it.
        ASSERT_NE(entity, nullptr);
        // The reader has to stand exactly at the end, also after pairs the type has no member for.
        // A skipped pair must therefore still move past its value: in the first "CLSK" row with a
        // body, the four bytes behind 2/3 are consumed though no member takes them.
        EXPECT_EQ(in.Tell(), in.Size());
        EXPECT_EQ(FieldsText(*entity, c.members), c.expected);
    }
}

// Writing leaves nothing out for being at its default: zeros, empty strings and empty lists appear
// as pairs too. The expected text also fixes the order of the pairs, which does not follow their
// numbers, as in "CUSM" with 2/1 before 2/0.
TEST_F(CatalogueRecordTest, FreshEntitiesWriteEveryMemberWithItsDefault) {
    // Types with many members are compared by their last fields only. The count has to match the
    // number of fields in the expected text, for example 3 for "2/45=0 6/1=[] 6/2=[]".
    const struct {
        const char* tag;
        int tailFields;        // 0: the whole record
        const char* expected;  // the decoded fields
    } cases[] = {
        {"EXPR", 0, "2/0=1000 2/1=1 2/2=0 2/3=0"},
        {"BUIL", 9, "2/13=1 2/14=-1 2/17=60 2/19=0 5/10=debug.sprite 5/11=0 5/12=main 2/21=1 6/0=[]"},
        {"PROD", 7, "2/8=0 2/9=1 3/2=0 2/7=0 1/4=0 0/0=0 6/0=[]"},
        {"PFBT", 3, "2/45=0 6/1=[] 6/2=[]"},
        {"JTTT", 4, "2/19=0 2/20=0 6/0=[] 6/1=[]"},
        {"JTTE", 2, "2/5=0 2/6=-1"},
        {"DECO", 0, "2/0=0 2/1=0 2/2=0 2/3=0 0/0=0 4/0=0 0/1=0 1/0=0 1/1=0"},
        {"CREA", 0, "2/0=0 2/1=0 2/2=0 2/3=0 0/1=0 4/0=0 0/2=0 1/0=0 1/1=0 0/0=0"},
        {"LPOP", 0, "2/1=-1 2/0=0"},
        {"CLSK", 0, "2/0=0 2/1=0 2/2=0 2/7=0"},
        {"CUSM", 0, "2/1=0 2/0=0 1/0=0 1/1=0"},
        {"TRCD", 0, "0/0=1 0/1=1 5/0= 2/0=0"},
        {"TBBT", 5, "2/14=2000 2/18=0 2/19=1 3/2=0 6/0=[]"},
        {"ELRW", 0, "2/2=0 5/0= 2/0=0 2/1=1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        const std::string fields = FreshFields(c.tag);
        EXPECT_EQ(c.tailFields == 0 ? fields : Tail(fields, c.tailFields), c.expected);
    }
    std::unique_ptr<CEntity> price = MakeByTag("EXPR");
    // The first row above shows that this type writes four int pairs and nothing of variable
    // length, so the size does not change with the values.
    EXPECT_EQ(price->GetRecordSize(), 33);

    // A fresh external quest is fresh and unseen; the pairs of no member are never written.
    const std::string quest = FreshFields("EXQT");
    // The three pairs are searched as one piece of text, which checks that they stand next to each
    // other in this order as well as their values.
    EXPECT_NE(quest.find("0/0=1 2/11=0 0/1=0"), std::string::npos) << quest;
    // The closing "=" ends the index, so a search for one index cannot match a longer one that
    // begins with the same digits.
    for (const char* absent : {"2/7=", "5/3=", "5/4="})
        EXPECT_EQ(quest.find(absent), std::string::npos) << absent;
    EXPECT_NE(quest.find("5/5=/redir/?from=BRMR&op=IPHO&game=BRMR&ctg=FBOOK"), std::string::npos);

    // A fresh time-based building template carries its own 2000 minutes under both pairs.
    const std::string timed = FreshFields("TBBT");
    // The table above covers 2/14 in the tail of the record; this finds the same member a second
    // time under 2/23.
    EXPECT_NE(timed.find("2/23=2000"), std::string::npos) << timed;
    // A fresh "BUIL" record holds 60 at 2/17, and no field of this type may show that value. The
    // blank after it keeps a number such as 600 from matching and works because the last field is
    // the list 6/0.
    EXPECT_EQ(timed.find("=60 "), std::string::npos) << timed;

    // An inventory template's float starts at 10.
    EXPECT_NE(FreshFields("INVT").find("3/0=10 "), std::string::npos);
}

TEST_F(CatalogueRecordTest, TimeBasedBuildingIsLaidOutLikeACommunityBuilding) {
    // Drops the values and keeps the pairs in written order, so "2/0=5 0/1=0" becomes "2/0 0/1".
    // Fields are split at blanks, so a value containing a blank would add a false piece.
    const auto pairsOnly = [](const std::string& fields) {
        std::string out;
        for (size_t pos = 0; pos < fields.size();) {
            size_t end = fields.find(' ', pos);
            if (end == std::string::npos) end = fields.size();
            const std::string field = fields.substr(pos, end - pos);
            out += (out.empty() ? "" : " ") + field.substr(0, field.find('='));
            // For the last field `end` is the size of the text, so `pos` passes it and the loop
            // stops.
            pos = end + 1;
        }
        return out;
    };
    // Equality alone would also hold if neither tag were known, since both sides would then read
    // "no type". The literal sequence below rules that out.
    EXPECT_EQ(pairsOnly(FreshFields("TBBU")), pairsOnly(FreshFields("COMM")));
    EXPECT_EQ(pairsOnly(FreshFields("TBBU")), "2/0 2/1 2/2 2/3 0/1 4/1 0/3 1/0 1/1 4/0 0/0 0/2");
}

// The body is read into an existing player and written again, so a value must survive both
// directions under the same pair.
TEST_F(CatalogueRecordTest, PlayerValuesTravelAsOrdinaryMembers) {
    std::unique_ptr<CEntity> player = MakeByTag("GPLA");
    const Bytes body =
        Concat({Key(2, 6), I32(1450), Key(2, 7), I32(5), Key(2, 8), I32(12), Key(2, 10), I32(3), Key(2, 0),
                I32(700), Key(1, 0), U16(4), Key(6, 2), Hex("05 07 00 00 00 01 00"), Str("daily"), Key(6, 3),
                Hex("02 04 00 00 00 01 00"), I32(86400)});
    const Bytes record = Record(kHeadIdSave, "GPLA", body);
    CRecordBufferInput in(record);
    ASSERT_TRUE(Registry().Read(in, *player, kHeadIdSave));
    const Bytes written = WriteRecord(*player, kHeadIdSave);
    const std::string fields = DecodeFields(written);
    for (const char* pair :
         {"2/6=1450", "2/7=5", "2/8=12", "2/10=3", "2/0=700", "1/0=4", "6/2=[daily]", "6/3=[86400]"})
        EXPECT_NE(fields.find(pair), std::string::npos) << pair;
    // Indices without a member are never written.
    for (const char* absent : {"2/1=", "2/2=", "2/4=", "2/5=", "2/16=", "6/5=", "6/6=", "6/7="})
        EXPECT_EQ(fields.find(absent), std::string::npos) << absent;
    // The lists close the record in index order, and 6/8 follows 6/4 directly because the indices
    // between them have no member. Lists absent from the body are written empty.
    EXPECT_EQ(Tail(fields, 6), "6/0=[] 6/1=[] 6/2=[daily] 6/3=[86400] 6/4=[] 6/8=[]");
}

// All three reads go into the same quest object, so each result also shows what became of the
// names left by the read before it.
TEST_F(CatalogueRecordTest, ReadingIntoAnEntityReplacesItsListsWhileOneRecordAppends) {
    std::unique_ptr<CEntity> quest = MakeByTag("EXQT");
    const Bytes ten =
        Record(kHeadIdSave, "EXQT",
               Concat({Key(6, 0), Hex("05 1E 00 00 00 0A 00"), Str("EN"), Str("FR"), Str("SP"), Str("IT"),
                       Str("DE"), Str("BR"), Str("JP"), Str("KR"), Str("CN"), Str("RU")}));
    CRecordBufferInput tenIn(ten);
    ASSERT_TRUE(Registry().Read(tenIn, *quest, kHeadIdSave));
    EXPECT_EQ(FieldText(*quest, "QuestName"), "[EN,FR,SP,IT,DE,BR,JP,KR,CN,RU]");

    const Bytes list = Concat({Key(6, 0), Hex("05 09 00 00 00 03 00"), Str("a"), Str("b"), Str("c")});
    const Bytes again = Record(kHeadIdSave, "EXQT", list);
    CRecordBufferInput againIn(again);
    ASSERT_TRUE(Registry().Read(againIn, *quest, kHeadIdSave));
    // None of the ten earlier names is left, so a read empties the list before it fills it.
    EXPECT_EQ(FieldText(*quest, "QuestName"), "[a,b,c]");

    // The same list pair stands twice in one record. The emptying happens once per read and not
    // once per pair, so the second list is added behind the first and gives six names.
    const Bytes twice = Record(kHeadIdSave, "EXQT", Concat({list, list}));
    CRecordBufferInput twiceIn(twice);
    ASSERT_TRUE(Registry().Read(twiceIn, *quest, kHeadIdSave));
    EXPECT_EQ(FieldText(*quest, "QuestName"), "[a,b,c,a,b,c]");
}

TEST_F(CatalogueRecordTest, ARunOfLandExpansionsEndsAtTheFirstRecordThatDoesNotRead) {
    // The pairs stand out of numeric order, and 2/1 is StartX while 2/0 is StartY, so 3 and 4
    // would come out swapped if the numbering were taken as x before y.
    const Bytes first = Record(kHeadIdSave, "LDEX", Concat({Key(2, 1), I32(3), Key(2, 0), I32(4)}));
    const Bytes second = Record(kHeadIdSave, "LDEX", Concat({Key(2, 2), I32(5), Key(2, 3), I32(6)}));
    const Bytes broken = Record(kHeadIdSave, "ZZZZ", Concat({Key(2, 2), I32(7)}));  // a tag no type has
    // A readable record follows the broken one to show that the run is not resumed after it.
    const Bytes run = Concat({first, second, broken, first});
    CRecordBufferInput in(run);
    std::vector<std::string> read;
    // ReadEntity returns null for the record it cannot read, and that null is the only end signal
    // the loop uses.
    while (std::unique_ptr<CEntity> entity = Registry().ReadEntity(in))
        read.push_back(FieldsText(*entity, "StartX StartY SizeX SizeY"));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read[0], "StartX=3 StartY=4 SizeX=0 SizeY=0");
    // The zeros show that each record gets its own entity: 3 and 4 from the first one do not carry
    // over.
    EXPECT_EQ(read[1], "StartX=0 StartY=0 SizeX=5 SizeY=6");
}

TEST_F(CatalogueRecordTest, AnInventoryEntryWithNoItemsLeftStillReadsAndWritesBack) {
    const Bytes record = Record(kHeadIdSave, "INIT", Concat({Key(2, 0), I32(827), Key(2, 1), I32(0)}));
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> entry = Registry().ReadEntity(in);
    ASSERT_NE(entry, nullptr);
    // Comparing the complete bytes shows that the zero at 2/1 is written out and not dropped, and
    // that the type adds no further pair.
    EXPECT_EQ(ToHex(WriteRecord(*entry, kHeadIdSave)), ToHex(record));
}

}  // namespace
