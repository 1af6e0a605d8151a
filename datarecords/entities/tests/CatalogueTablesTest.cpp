// Tables and saved states of the catalogue: records laid out by hand as the
// tables hold them (each type's own numbering of the pairs it inherits), the
// achievement searches, the mine upgrade lookup, the season table and the
// choice of a whack-a-worm level, and the share link of a downloaded quest.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/ExpansionPriceManager.h"
#include "datarecords/entities/MineralSourceUpgradeManager.h"
#include "datarecords/entities/SeasonManager.h"
#include "datarecords/entities/ShareLink.h"
#include "datarecords/entities/WormLevelManager.h"
#include "datarecords/entities/gen/CAchievementSaveEntity.h"
#include "datarecords/entities/gen/CAvatarEntity.h"
#include "datarecords/entities/gen/CCommunityBuildingEntity.h"
#include "datarecords/entities/gen/CMineralSourceEntity.h"
#include "datarecords/entities/gen/CMinigameRewardItemEntity.h"
#include "datarecords/entities/gen/CQuestCompletePopupInfoEntity.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "datarecords/entities/gen/CResourceBuildingTemplateEntity.h"
#include "datarecords/entities/gen/CWhackAWormEntity.h"
#include "datarecords/entities/gen/CWonderEntity.h"
#include "datarecords/entities/gen/CWorkshopEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/types/CExternalQuestEntity.h"
#include "datarecords/entities/types/CSpellEntity.h"

namespace {

using CatalogueTablesTest = EntityRecordTest;

// Reads `record` into a fresh entity of its tag.
template <class T>
std::unique_ptr<T> ReadAs(const Bytes& record) {
    // The tag inside the record decides which type is created; T only states which one the caller
    // expects.
    CRecordBufferInput in(record);
    std::unique_ptr<CEntity> entity = CEntityRWRegistry::GetInstance().ReadEntity(in);
    // The cast gives null both for a failed read and for an entity of another type, so one check
    // covers the two cases.
    T* typed = dynamic_cast<T*>(entity.get());
    if (typed == nullptr) return nullptr;
    // Ownership moves only after the cast has succeeded. On a mismatch `entity` still owns the
    // object and frees it on return.
    entity.release();
    return std::unique_ptr<T>(typed);
}

// The bytes of one 8-byte field holding a double.
Bytes DoubleBits(double value) {
    // The low half goes first. For 1000.0, whose bits are 0x408F400000000000, the halves are
    // 0x00000000 and then 0x408F4000. Copying with memcpy takes the bits as they are, without
    // converting the value.
    uint64_t bits = 0;
    static_assert(sizeof bits == sizeof value);
    std::memcpy(&bits, &value, sizeof bits);
    return Concat({U32(static_cast<uint32_t>(bits)), U32(static_cast<uint32_t>(bits >> 32))});
}

// Each record sets one or two pairs and leaves the rest out, so the other getters show what a
// fresh entity starts with. The nonzero defaults matter most, since a member that was merely
// zeroed would fail here.
TEST_F(CatalogueTablesTest, RecordsKeepTheDefaultsOfTheFieldsTheyLeaveOut) {
    auto achievement = ReadAs<CAchievementEntity>(Record(4, "ACHT", Concat({Key(2, 15), U32(12)})));
    ASSERT_NE(achievement, nullptr);
    EXPECT_EQ(achievement->GetTarget(), 12);
    EXPECT_EQ(achievement->GetTier1RewardAmount(), 1);
    EXPECT_EQ(achievement->GetTier2RewardAmount(), 1);
    EXPECT_EQ(achievement->GetTier3RewardAmount(), 1);
    EXPECT_EQ(achievement->GetNotificationStep(), 10);
    EXPECT_TRUE(achievement->m_tierThresholds.empty() && achievement->m_rewardItems.empty());

    // Months count from 0 and days from 1, so these defaults span 1 January 2011 to 1 January
    // 2013. The season calendar test relies on the same span for its season 5.
    auto season = ReadAs<CSeasonTemplateEntity>(Record(4, "SEAS", Concat({Key(2, 0), U32(5)})));
    ASSERT_NE(season, nullptr);
    EXPECT_EQ(season->GetId(), 5);
    EXPECT_EQ(season->GetStartYear(), 2011);
    EXPECT_EQ(season->GetStartMonth(), 0);
    EXPECT_EQ(season->GetStartDay(), 1);
    EXPECT_EQ(season->GetEndYear(), 2013);
    EXPECT_EQ(season->GetEndMonth(), 0);
    EXPECT_EQ(season->GetEndDay(), 1);

    auto popup = ReadAs<CQuestCompletePopupInfoEntity>(Record(4, "QCPI", Concat({Key(2, 0), U32(8)})));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetInt1(), 8);
    EXPECT_EQ(popup->GetPopupType(), -1);
    // The variable now holds a new entity from a second record, so Int1 is back at 0 and the 8
    // from before is gone. Together the two records show that 2/0 and 2/1 feed separate members.
    popup = ReadAs<CQuestCompletePopupInfoEntity>(Record(4, "QCPI", Concat({Key(2, 1), U32(2)})));
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->GetPopupType(), 2);
    EXPECT_EQ(popup->GetInt1(), 0);

    auto mine = ReadAs<CMineralSourceEntity>(Record(4, "MINE", Concat({Key(0, 1), {1}, Key(2, 1), U32(77)})));
    ASSERT_NE(mine, nullptr);
    EXPECT_EQ(mine->GetOrientation(), 1);  // 0/1 here, 0/0 in a plain element record
    EXPECT_EQ(mine->GetTemplateId(), 77);
    EXPECT_EQ(mine->GetUpgradeLevel(), -1);
    EXPECT_EQ(mine->GetCollectable(), 0);
}

// Each record mixes a pair its type lacks with one it has, or sets the two against each other in
// separate records. The foreign value must neither land in a member nor disturb the reading of the
// pairs behind it.
TEST_F(CatalogueTablesTest, PairsATypeDoesNotUseArePassedOver) {
    // The avatar's shorts travel as 1/16 and 1/17 only.
    auto avatar = ReadAs<CAvatarEntity>(Record(4, "AVAR", Concat({Key(1, 0), U16(9), Key(1, 17), U16(4)})));
    ASSERT_NE(avatar, nullptr);
    EXPECT_EQ(avatar->GetShort1(), 0);
    EXPECT_EQ(avatar->GetShort2(), 4);

    // The prize item has no int at 2/1 or 2/4.
    auto prize = ReadAs<CMinigameRewardItemEntity>(
        Record(4, "MGRI", Concat({Key(2, 1), U32(5), Key(2, 4), U32(6), Key(2, 3), U32(7)})));
    ASSERT_NE(prize, nullptr);
    // The 7 stands behind two foreign ints, so it arrives only if both were stepped over with
    // their full length.
    EXPECT_EQ(prize->GetAmount(), 7);
    EXPECT_EQ(prize->GetId(), 0);
    EXPECT_EQ(prize->GetPrizeType(), 0);
    EXPECT_EQ(prize->GetPrizeId(), 0);

    // The workshop template's inherited byte is 0/0; 0/1 belongs to no field.
    auto workshop = ReadAs<CResourceBuildingTemplateEntity>(Record(4, "REST", Concat({Key(0, 1), {7}})));
    ASSERT_NE(workshop, nullptr);
    // The default is 2, so a 7 here would mean that 0/1 had been taken for the inherited byte.
    EXPECT_EQ(workshop->GetByte1(), 2);
    workshop = ReadAs<CResourceBuildingTemplateEntity>(Record(4, "REST", Concat({Key(0, 0), {7}})));
    ASSERT_NE(workshop, nullptr);
    EXPECT_EQ(workshop->GetByte1(), 7);

    // The whack-a-worm result carries the minigame entity's members at 2/2, 2/3 and 0/0.
    auto worm = ReadAs<CWhackAWormEntity>(
        Record(4, "MINW", Concat({Key(2, 2), U32(5), Key(2, 0), U32(6), Key(0, 0), {3}})));
    ASSERT_NE(worm, nullptr);
    EXPECT_EQ(worm->GetInt1(), 5);
    // 2/0 belongs to the type's own member, while the inherited int sits at 2/2. Had the inherited
    // one kept a numbering from 0, the 5 and the 6 would end up in the wrong members.
    EXPECT_EQ(worm->GetWormInt1(), 6);
    EXPECT_EQ(worm->GetId(), 3);
    EXPECT_EQ(worm->GetTemplateId(), 0);
}

TEST_F(CatalogueTablesTest, SavedStatesWriteInTheirOrderAndKeepTheirTimes) {
    CQuestStatusEntity status;
    // The byte pair 0/0 is written between the int and the list, so the order is neither by kind
    // nor by number.
    EXPECT_EQ(FieldPairs(WriteRecord(status, kHeadIdSave)), "2/0 0/0 6/0");

    auto progress =
        ReadAs<CAchievementSaveEntity>(Record(4, "ACEN", Concat({Key(2, 1), U32(7), Key(2, 2), U32(3)})));
    ASSERT_NE(progress, nullptr);
    EXPECT_EQ(progress->GetAchievementId(), 7);
    EXPECT_EQ(progress->GetProgress(), 3);
    EXPECT_EQ(progress->GetInt1(), 0);

    // Game times travel as the bits of a 64-bit float.
    auto wonder = ReadAs<CWonderEntity>(
        Record(4, "WOND", Concat({Key(4, 1), DoubleBits(1000.0), Key(4, 0), DoubleBits(5.5)})));
    ASSERT_NE(wonder, nullptr);
    // Exact comparison is fine for these doubles, because the bits are carried over and nothing is
    // computed from them.
    EXPECT_EQ(wonder->GetProductionStart(), 1000.0);
    EXPECT_EQ(wonder->GetCreationTime(), 5.5);
    auto workshop = ReadAs<CWorkshopEntity>(Record(4, "WORK", Concat({Key(4, 1), DoubleBits(86400.25)})));
    ASSERT_NE(workshop, nullptr);
    EXPECT_EQ(workshop->GetLastUpdate(), 86400.25);
    const Bytes written = WriteRecord(*workshop, kHeadIdSave);
    // The search includes the key, so the right bits under another pair would not pass.
    EXPECT_NE(ToHex(written).find(ToHex(Concat({Key(4, 1), DoubleBits(86400.25)}))), std::string::npos);
    // The production start is 4/0 here but 4/1 in a wonder, where 4/0 is the creation time. The
    // index cannot be carried over from one type to the other.
    auto community =
        ReadAs<CCommunityBuildingEntity>(Record(4, "COMM", Concat({Key(4, 0), DoubleBits(3600.5)})));
    ASSERT_NE(community, nullptr);
    EXPECT_EQ(community->GetProductionStart(), 3600.5);
    // The setter replaces the value that was read, so the record written next must hold 7200.75
    // under the same pair.
    community->SetProductionStart(7200.75);
    EXPECT_NE(
        ToHex(WriteRecord(*community, kHeadIdSave)).find(ToHex(Concat({Key(4, 0), DoubleBits(7200.75)}))),
        std::string::npos);
}

// The production start of wonders and community buildings and the last update
// of workshops are one kind of value, a game time in seconds, and every stored
// byte of them comes back, whatever the bytes are.
TEST_F(CatalogueTablesTest, TimeMembersAreGameTimesThatKeepEveryByte) {
    // The expressions inside decltype are not evaluated, so no entity is built. A getter returning
    // float or an integer type would stop the compilation.
    static_assert(std::is_same_v<decltype(CWonderEntity().GetProductionStart()), double>);
    static_assert(std::is_same_v<decltype(CWorkshopEntity().GetLastUpdate()), double>);
    static_assert(std::is_same_v<decltype(CCommunityBuildingEntity().GetProductionStart()), double>);
    // These patterns are the ones that comparing numbers would miss: a NaN is unequal even to
    // itself, and -0.0 equals 0.0. Quieting the signalling NaN would turn its high half from
    // 7FF40000 into 7FFC0000, so the value must pass through without being altered by a
    // conversion.
    const Bytes patterns[] = {
        Concat({U32(0x89ABCDEFu), U32(0x01234567u)}),  // an integer time as old saves may hold it
        Concat({U32(0x00000001u), U32(0x7FF40000u)}),  // a signalling NaN with a payload
        Concat({U32(0xFFFFFFFFu), U32(0xFFFFFFFFu)}),
        DoubleBits(-0.0),
    };
    // The index is the second half of the 4/x pair that holds the time in each type.
    const struct {
        char tag[5];
        int index;
    } members[] = {{"WOND", 1}, {"WORK", 1}, {"COMM", 0}, {"TBBU", 0}};
    for (const auto& member : members) {
        for (const Bytes& bits : patterns) {
            SCOPED_TRACE(std::string(member.tag) + " " + ToHex(bits));
            const Bytes field = Concat({Key(4, member.index), bits});
            const Bytes record = Record(4, member.tag, field);
            CRecordBufferInput in(record);
            std::unique_ptr<CEntity> entity = CEntityRWRegistry::GetInstance().ReadEntity(in);
            ASSERT_NE(entity, nullptr);
            // Bytes are compared instead of getter results, with the key in front, so the check is
            // on what is stored and under which pair.
            EXPECT_NE(ToHex(WriteRecord(*entity, kHeadIdSave)).find(ToHex(field)), std::string::npos);
        }
    }
}

// The searches share one rule: go through the rows by ascending id and return the first that fits.
// The tests fill the manager through records, as a table file would.
TEST_F(CatalogueTablesTest, AchievementSearchesTakeTheFirstMatchInIdOrder) {
    Bytes table;
    const struct {
        int id;
        int item;
        int kind;
        int target;
    } rows[] = {{30, 5, 2, 9}, {10, 6, 1, 9}, {20, 5, 1, 8}};
    // The ids are out of order in the table (30, 10, 20), so a search in load order would return
    // 30 where 10 is expected.
    for (const auto& r : rows) {
        CAchievementEntity a;
        a.SetId(r.id);
        a.SetItemId(r.item);
        a.SetKind(r.kind);
        a.SetTarget(r.target);
        const Bytes record = WriteRecord(a, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
    CAchievementEntityManager& manager = *CAchievementEntityManager::CreateInstance();
    // The instance is shared by the whole process, so rows from an earlier load have to go before
    // the searches can be checked.
    manager.Clear();
    CRecordBufferInput in(table);
    ASSERT_EQ(manager.Load(in), 3);
    // A wanted value of -1 matches any target or item, with the kind still checked: item -1 and
    // kind 2 pass over 10 and 20 and give 30. For item 5 and kind 1, row 10 fails on the item and
    // 20 is returned. Item 6 with kind 2 finds nothing, because row 10 is of kind 1.
    const struct {
        bool byItem;
        int wanted;
        int kind;
        int id;  // 0: none
    } cases[] = {
        {false, 9, 1, 10},
        {false, 9, 2, 30},
        {false, 9, -1, 10},
        {false, -1, 1, 10},
        {false, 8, 2, 0},
        {false, -1, -1, 10},
        {true, 5, 1, 20},
        {true, -1, 2, 30},
        {true, 6, 2, 0},
        // Kind -1: the table's first achievement, whatever the target or item asked.
        {false, 8, -1, 10},
        {true, 5, -1, 10},
        {true, 7, -1, 10},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.wanted) + "/" + std::to_string(c.kind));
        std::shared_ptr<CAchievementEntity> found = c.byItem ? manager.FindByItemAndKind(c.wanted, c.kind)
                                                             : manager.FindByTargetAndKind(c.wanted, c.kind);
        EXPECT_EQ(found ? found->GetId() : 0, c.id);
    }
    manager.Clear();
}

// Two rows share number 1. Id 3 wins over id 7 though it comes later in the table, so 300 coins
// are expected and not 700.
TEST_F(CatalogueTablesTest, ExpansionPricesAreFoundByExpansionNumberInIdOrder) {
    Bytes table;
    const struct {
        int id;
        int number;
        int coins;
    } rows[] = {{7, 1, 700}, {3, 1, 300}, {5, 0, 500}};
    for (const auto& r : rows) {
        CExpansionPriceEntity price;
        price.SetId(r.id);
        price.SetIndex(r.number);
        price.SetCoins(r.coins);
        const Bytes record = WriteRecord(price, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
    CExpansionPriceEntityManager& manager = *CExpansionPriceEntityManager::CreateInstance();
    manager.Clear();
    CRecordBufferInput in(table);
    // This loader is told which value to key the rows by; the lookup by expansion number then
    // depends on the id order that this gives.
    ASSERT_EQ(manager.LoadTable(in, [](const CExpansionPriceEntity& e) { return e.GetId(); }), 3);
    const struct {
        int number;
        int coins;  // 0: none
    } cases[] = {{0, 500}, {1, 300}, {2, 0}, {-1, 0}};
    for (const auto& c : cases) {
        const std::shared_ptr<CExpansionPriceEntity> found = FindExpansionPriceEntry(manager, c.number);
        EXPECT_EQ(found ? found->GetCoins() : 0, c.coins) << "expansion " << c.number;
    }
    CExpansionPriceEntityManager::DestroyInstance();
}

// A row is identified by level and mine together, and rows 9 and 4 share both.
TEST_F(CatalogueTablesTest, MineUpgradeDataIsFoundByLevelAndTemplate) {
    Bytes table;
    const struct {
        int id;
        int mine;
        int level;
        int target;
    } rows[] = {{9, 500, 1, 90}, {4, 500, 1, 40}, {5, 500, 2, 50}, {6, 501, 1, 60}};
    for (const auto& r : rows) {
        CMineralSourceUpgradeEntity u;
        u.SetId(r.id);
        u.SetMineTemplateId(r.mine);
        u.SetLevel(r.level);
        u.SetUpgradeTarget(r.target);
        const Bytes record = WriteRecord(u, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
    MineralSourceUpgradeDataTemplateManager& manager =
        *MineralSourceUpgradeDataTemplateManager::CreateInstance();
    manager.Clear();
    CRecordBufferInput in(table);
    ASSERT_EQ(manager.Load(in), 4);
    // The level comes first and the template second. Both are plain numbers, so swapped arguments
    // would still compile and simply find nothing.
    ASSERT_NE(manager.GetUpgradeData(1, 500), nullptr);
    EXPECT_EQ(manager.GetUpgradeData(1, 500)->GetUpgradeTarget(), 40);  // the smaller id of two
    EXPECT_EQ(manager.GetUpgradeData(2, 500)->GetId(), 5);
    EXPECT_EQ(manager.GetUpgradeData(1, 501)->GetId(), 6);
    EXPECT_EQ(manager.GetUpgradeData(3, 500), nullptr);
    // Level 2 and mine 501 both occur in the table, but not in one row, so a match on either value
    // alone is not enough.
    EXPECT_EQ(manager.GetUpgradeData(2, 501), nullptr);
    manager.Clear();

    const CMineralSourceUpgradeEntity fresh;
    EXPECT_EQ(fresh.GetUpgradePrice(), 1000);
    EXPECT_EQ(fresh.GetStepsPerCollection(), 100);
}

// The calendar takes its day from a plain function without arguments, so the day under test is
// passed through this global. It has to be set before each query.
SCalendarDate g_today;
SCalendarDate FixedToday() {
    return g_today;
}

// Two seasons are loaded: number 3 with explicit dates and a name, number 5 with nothing but its
// id. The calendar gets the table and a controlled day, and each row then asks for both seasons on
// one day.
TEST_F(CatalogueTablesTest, TheSeasonTableTellsTheCalendarWhenASeasonIsActive) {
    Bytes table;
    CSeasonTemplateEntity season;
    season.SetId(3);
    season.SetStartYear(2012);
    // Month 11 is December, so season 3 runs from 24 to 26 December 2012.
    season.SetStartMonth(11);
    season.SetStartDay(24);
    season.SetEndYear(2012);
    season.SetEndMonth(11);
    season.SetEndDay(26);
    season.SetString1("winter");
    table = WriteRecord(season, kHeadIdSave);
    const Bytes defaults = Record(4, "SEAS", Concat({Key(2, 0), U32(5)}));
    table.insert(table.end(), defaults.begin(), defaults.end());
    TSeasonManager& seasons = *TSeasonManager::CreateInstance();
    seasons.Clear();
    CRecordBufferInput in(table);
    ASSERT_EQ(seasons.Load(in), 2);
    CSeasonCalendar::SetSeasonTable(&seasons);
    CSeasonCalendar::SetTodaySource(&FixedToday);

    // Both the first and the last day belong to a season: 24 and 26 December are active, 23 and 27
    // are not. The row {2012, 10, 25} has a day number between 24 and 26 but lies in November, so
    // comparing days without the month would fail there.
    const struct {
        int year;
        int month;
        int day;
        bool active3;
        bool active5;  // 1 January 2011 to 1 January 2013
    } cases[] = {
        {2012, 11, 23, false, true}, {2012, 11, 24, true, true},  {2012, 11, 26, true, true},
        {2012, 11, 27, false, true}, {2012, 10, 25, false, true}, {2010, 11, 31, false, false},
        {2011, 0, 1, false, true},   {2013, 0, 1, false, true},   {2013, 0, 2, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "-" + std::to_string(c.month) + "-" + std::to_string(c.day));
        g_today.Year = c.year;
        g_today.Month = c.month;
        g_today.Day = c.day;
        EXPECT_EQ(IsSeasonActive(3), c.active3);
        EXPECT_EQ(IsSeasonActive(5), c.active5);
        // An id missing from the table counts as active, unlike a known season outside its dates.
        EXPECT_TRUE(IsSeasonActive(4));  // no season has this id
        // Season 5 has no name: only season 3 is named, and only on its days.
        EXPECT_EQ(ActiveSeasonNames(),
                  c.active3 ? std::vector<std::string>{"winter"} : std::vector<std::string>{});
    }
    // Both settings are static and would outlive this test. Resetting them keeps later tests off
    // the fixed day, and the calendar lets go of the table before the table is emptied.
    CSeasonCalendar::SetTodaySource(nullptr);
    CSeasonCalendar::SetSeasonTable(nullptr);
    seasons.Clear();
}

// The rows show the rule: take the smallest threshold strictly above the progress and below 10000,
// and on a tie the smaller id. If there is none, take the largest threshold. Progress 10 in "5 10
// 20" skips the equal 10 and gives level 3. In "10000 20000" neither counts as a candidate, so the
// larger one, level 2, is chosen.
TEST_F(CatalogueTablesTest, AWormLevelIsChosenByProgress) {
    const struct {
        const char* thresholds;  // by ascending id
        int progress;
        int id;  // chosen level id, 0: none
    } cases[] = {
        {"5 10 20", 7, 2},         {"5 10 20", 25, 3},   {"5 10 20", 0, 1},  {"5 10 20", 10, 3},
        {"20 10 5", 7, 2},         {"10 10 30", 0, 1},   {"30 30 5", 40, 1}, {"10000 20000", 0, 2},
        {"10000 50 20000", 60, 3}, {"9999 10000", 0, 1}, {"", 0, 0},         {"-3", -10, 1},
    };
    CWormLevelEntityTemplateManager& levels = *CWormLevelEntityTemplateManager::CreateInstance();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.thresholds) + " at " + std::to_string(c.progress));
        // Levels of the previous row would otherwise take part in the choice.
        levels.Clear();
        Bytes table;
        int id = 0;
        // strtol skips the blank before a number and leaves `end` behind its last digit, which is
        // where the next round starts. The text must end with a digit: after a trailing blank
        // nothing would be converted, `end` would stay at `p` and the loop would not finish. The
        // empty text skips the loop and gives an empty table.
        for (const char* p = c.thresholds; *p != '\0';) {
            char* end = nullptr;
            const long threshold = std::strtol(p, &end, 10);
            CWormLevelEntity level;
            // Ids are given by position from 1, so the expected id is the place of the threshold
            // in the text and 0 is free to mean that none was chosen.
            level.SetId(++id);
            level.SetThreshold(static_cast<int>(threshold));
            const Bytes record = WriteRecord(level, kHeadIdSave);
            table.insert(table.end(), record.begin(), record.end());
            p = end;
        }
        CRecordBufferInput in(table);
        levels.Load(in);
        std::shared_ptr<CWormLevelEntity> chosen = levels.SelectLevel(c.progress);
        EXPECT_EQ(chosen ? chosen->GetId() : 0, c.id);
    }
    levels.Clear();
}

TEST_F(CatalogueTablesTest, ASpellsAnimationIsANumber) {
    CSpellEntity spell;
    EXPECT_EQ(spell.GetAnimationNumber(), 0);
    spell.SetAnimation("0x1a");
    // The prefix selects base 16: 0x1a is 1 * 16 + 10 = 26. Without a prefix the text is read as
    // decimal, as "12" shows below.
    EXPECT_EQ(spell.GetAnimationNumber(), 26);
    spell.SetAnimation("12");
    EXPECT_EQ(spell.GetAnimationNumber(), 12);
}

TEST_F(CatalogueTablesTest, ShareLinksAreBuiltOnTheConfiguredHost) {
    // With no host set the link begins at its path. This relies on the host being empty when the
    // test starts, which is why it is emptied again at the end.
    EXPECT_EQ(CExternalQuestEntity().GetShareLink(), "/redir/?from=BRMR&op=IPHO&game=BRMR&ctg=FBOOK");

    SetShareLinkHost("https://links.example.org");
    CExternalQuestEntity quest;
    EXPECT_EQ(quest.GetShareLink(), "https://links.example.org/redir/?from=BRMR&op=IPHO&game=BRMR&ctg=FBOOK");
    EXPECT_FALSE(quest.SharePromotedGame(0));  // no codes yet
    quest.m_promotedGameCodes = {"ABCD", "tab&ctg=X y"};
    // With two codes the valid indices are 0 and 1, so 2 is the first one past the end. A refused
    // call returns false and leaves the link as it was.
    EXPECT_FALSE(quest.SharePromotedGame(2));
    EXPECT_FALSE(quest.SharePromotedGame(-1));
    EXPECT_EQ(quest.GetShareLink(), "https://links.example.org/redir/?from=BRMR&op=IPHO&game=BRMR&ctg=FBOOK");
    EXPECT_TRUE(quest.SharePromotedGame(0));
    // Only the `game` parameter takes the code; `from` keeps its value.
    EXPECT_EQ(quest.GetShareLink(), "https://links.example.org/redir/?from=BRMR&op=IPHO&game=ABCD&ctg=FBOOK");
    // A downloaded code cannot add parameters of its own.
    EXPECT_TRUE(quest.SharePromotedGame(1));
    // Inside the code "&" becomes %26, "=" becomes %3D and the blank %20, so the whole code stays
    // one parameter value. It replaces ABCD from the call before instead of being added to it.
    EXPECT_EQ(quest.GetShareLink(),
              "https://links.example.org/redir/?from=BRMR&op=IPHO&game=tab%26ctg%3DX%20y&ctg=FBOOK");
    quest.m_promotedGameCodes[0].clear();
    // The index is valid here, but an empty code is refused like a missing one.
    EXPECT_FALSE(quest.SharePromotedGame(0));
    SetShareLinkHost("");
    EXPECT_EQ(GetShareLinkHost(), "");
}

}  // namespace
