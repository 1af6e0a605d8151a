// The reward helpers of the catalogue: the daily-reward stats and days with
// their icons, the encounter's random reward, money items, free gifts and the
// item drops of map templates.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/PlayerRewards.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/tests/EntityTestSupport.h"
#include "datarecords/entities/tests/FakeIcons.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"
#include "datarecords/entities/types/CEntounterTemplateEntity.h"
#include "datarecords/entities/types/CFreeGiftEntity.h"
#include "datarecords/entities/types/CMoneyItemEntity.h"
#include "datarecords/entities/types/CPlantTemplateEntity.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

// Turns each call into one line of text, so that a test can compare what was given, with all
// arguments, against a plain string: AddMoney(25, 1, 0) becomes "money 25 1 0".
class RecordingPlayer : public IPlayerRewards {
public:
    void AddMoney(int amount, int moneyType, int flag) override {
        Calls.push_back("money " + std::to_string(amount) + " " + std::to_string(moneyType) + " " +
                        std::to_string(flag));
    }
    void AddXp(int amount, int flag) override {
        Calls.push_back("xp " + std::to_string(amount) + " " + std::to_string(flag));
    }
    void AddEnergy(int amount, int flag) override {
        Calls.push_back("energy " + std::to_string(amount) + " " + std::to_string(flag));
    }
    std::vector<std::string> Calls;
};

class RewardEntitiesTest : public EntityRecordTest {
protected:
    void SetUp() override {
        EntityRecordTest::SetUp();
        // A fixed seed makes the tests that draw hundreds of times give the same result in every
        // run.
        kesto::core::RandomSeedWith(12345);
        ClearManagers();
    }
    void TearDown() override {
        ClearManagers();
        EntityRecordTest::TearDown();
    }
    // The managers are shared instances that outlive a test: CreateInstance gives the same object
    // on each call. They are cleared before and after each test so that no ids leak into the next
    // one.
    static void ClearManagers() {
        CDailyRewardsAddingStatsManager::CreateInstance()->Clear();
        CDailyRewardsDaysManager::CreateInstance()->Clear();
        CTemplateManager::CreateInstance()->Clear();
    }

    // A stat reward in its manager.
    static void AddStats(int id, const char* sprite, const char* animation) {
        auto stats = std::make_shared<CDailyRewardsAddingStatsTemplateEntity>();
        // The id is set on the entity and also used as the manager's key. Both must agree, since
        // tests look up by key and then check GetId.
        stats->SetId(id);
        stats->SetSprite(sprite);
        stats->SetAnimation(animation);
        CDailyRewardsAddingStatsManager::CreateInstance()->Insert(id, stats);
    }
    // An item template in the template manager.
    static void AddTemplate(int id, const char* sprite) {
        auto item = std::make_shared<CTemplateEntity>();
        item->SetId(id);
        item->SetSprite(sprite);
        CTemplateManager::CreateInstance()->Insert(id, item);
    }

    // The next value the generator would give, without disturbing the test's sequence.
    static int PeekNextDraw(int lo, int hi, int64_t seed) {
        // Seeds the shared generator and takes one draw from it. A value to be compared must
        // therefore be drawn before this call, or after seeding again with the same seed.
        kesto::core::RandomSeedWith(seed);
        return RandomRange(lo, hi);
    }
};

TEST_F(RewardEntitiesTest, StatRewardsGoToThePlayerByType) {
    const struct {
        int type;
        const char* call;  // empty: nothing is given
    } cases[] = {
        {0, "money 25 0 0"}, {1, "money 25 1 0"}, {2, "xp 25 0"}, {3, "energy 25 0"}, {4, ""}, {-1, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.type);
        CDailyRewardsAddingStatsTemplateEntity reward;
        reward.SetQuantity(25);
        reward.SetRewardType(static_cast<int8_t>(c.type));
        RecordingPlayer player;
        reward.GiveReward(player);
        // An empty text stands for no call at all, not for a call with empty text, so it becomes
        // an empty list. Types 0 and 1 both give money and pass the type on as the money type;
        // types outside 0 to 3 are ignored.
        EXPECT_EQ(player.Calls, std::string(c.call).empty() ? std::vector<std::string>{}
                                                            : std::vector<std::string>{c.call});
    }
}

// The animation is stored as text and parsed on request. A 0x prefix selects hexadecimal, so
// "0x1f" is 16 + 15 = 31, while "abc" has no prefix and gives 0 like other text that is no number.
TEST_F(RewardEntitiesTest, StatRewardIconsTakeTheirAnimationNumberFromTheReward) {
    CDailyRewardsAddingStatsTemplateEntity reward;
    for (const auto& c :
         std::vector<std::pair<const char*, int>>{{"12", 12}, {"x", 0}, {"0x1f", 31}, {"abc", 0}}) {
        reward.SetAnimation(c.first);
        EXPECT_EQ(reward.GetAnimationNumber(), c.second) << c.first;
    }
    // It is handed to nobody: while it is in scope, the icons that the code makes come from it and
    // are recorded in it.
    FakeIconServices services;
    reward.SetSprite("sprites/ui/coins.sprite");
    reward.SetSpriteFolder("ui");
    reward.SetAnimation("7");
    std::unique_ptr<IIconSprite> icon = CGameUtils::AllocateIconSpritePlayerFromEntity(reward);
    ASSERT_NE(icon, nullptr);
    const auto& made = static_cast<FakeIconSprite&>(*icon);
    // The leading "sprites/" is dropped and the extension changes from .sprite to .bsprite.
    EXPECT_EQ(made.File, "ui/coins.bsprite");
    EXPECT_EQ(made.Folder, "ui");
    EXPECT_EQ(made.Animation, 7);
}

TEST_F(RewardEntitiesTest, DaysCountTheirRewardsAndNameThemByNumber) {
    CDailyRewardsDaysTemplateEntity day;
    day.SetStatsReward2(5);
    day.SetItemReward1(900);
    day.SetItemReward3(901);
    // The counts are filled by this call, not by the setters. The lookups by number below read the
    // reward fields directly.
    day.CountRewards();
    EXPECT_EQ(day.GetStatsRewardCount(), 1);
    EXPECT_EQ(day.GetCount(), 2);
    EXPECT_EQ(day.GetStatsRewardId(0), 5);
    EXPECT_EQ(day.GetStatsRewardId(1), 0);
    // Numbers 1 to 3 name a slot, and an empty slot gives 0. A number outside that range, such as
    // 0 or 7, falls back to the first slot that is filled, here slot 2 with id 5.
    EXPECT_EQ(day.GetStatsRewardId(2), 5);
    EXPECT_EQ(day.GetStatsRewardId(7), 5);
    EXPECT_EQ(day.GetItemRewardId(0), 900);
    EXPECT_EQ(day.GetItemRewardId(3), 901);

    // CountRewards is not called here, so the fallback must work without the counts.
    CDailyRewardsDaysTemplateEntity onlyThird;
    onlyThird.SetStatsReward3(8);
    EXPECT_EQ(onlyThird.GetStatsRewardId(0), 8);

    AddStats(5, "s.sprite", "0");
    AddTemplate(901, "i.sprite");
    ASSERT_NE(day.GetAddingStats(2), nullptr);
    EXPECT_EQ(day.GetAddingStats(2)->GetId(), 5);
    // Slot 1 is empty, so its id is 0 and no stat reward is found.
    EXPECT_EQ(day.GetAddingStats(1), nullptr);
    EXPECT_EQ(day.GetItemTemplate(1), nullptr);  // 900 is no template
    ASSERT_NE(day.GetItemTemplate(3), nullptr);
    EXPECT_EQ(day.GetItemTemplate(3)->GetId(), 901);
}

TEST_F(RewardEntitiesTest, RandomRewardOfADayCoversEveryRewardAndNeedsOne) {
    CDailyRewardsDaysTemplateEntity day;
    day.SetStatsReward1(1);
    day.SetStatsReward2(2);
    day.SetItemReward1(900);
    day.CountRewards();
    std::set<int> seen;
    // Stat rewards are numbered 1 to 3 and item rewards 4 to 6. The empty slots 3, 5 and 6 must
    // not turn up, so the set is compared as a whole.
    for (int i = 0; i < 200; ++i) seen.insert(day.DrawRandomRewardNumber());
    EXPECT_EQ(seen, (std::set<int>{1, 2, 4}));  // stat rewards 1 and 2, item reward 1 as number 4

    // A day without rewards gives 0 and leaves the generator alone.
    CDailyRewardsDaysTemplateEntity empty;
    empty.CountRewards();
    kesto::core::RandomSeedWith(99);
    EXPECT_EQ(empty.DrawRandomRewardNumber(), 0);
    // Drawn before PeekNextDraw seeds again. It equals the first draw after seed 99 only if the
    // empty day took no draw of its own.
    const int next = RandomRange(0, 1000000);
    EXPECT_EQ(next, PeekNextDraw(0, 1000000, 99));
}

TEST_F(RewardEntitiesTest, IconsOfADayAreMadeFittedAdvancedAndReleased) {
    FakeIconServices services;
    AddStats(5, "sprites/ui/coins.sprite", "3");
    AddStats(6, "", "0");  // no picture: no icon
    AddTemplate(901, "sprites/items/gem.sprite");
    // Held by pointer so that the test can destroy the day while services is still alive to count
    // the released icons.
    auto day = std::make_unique<CDailyRewardsDaysTemplateEntity>();
    day->SetStatsReward1(5);
    day->SetStatsReward2(6);
    day->SetStatsReward3(77);  // no such reward
    day->SetItemReward2(901);
    const SIconRect rect{10, 20, 74, 84};
    day->CreateIcons(rect);
    ASSERT_EQ(day->GetIconCount(), 2);
    EXPECT_EQ(day->GetIconRewardNumber(0), 1);
    // Four slots are set but only two give icons. Icon indexes are dense, while reward numbers
    // keep the slot: item reward 2 is number 3 + 2 = 5.
    EXPECT_EQ(day->GetIconRewardNumber(1), 5);
    ASSERT_EQ(services.Icons.size(), 2u);
    EXPECT_EQ(services.Icons[0]->File, "ui/coins.bsprite");
    EXPECT_EQ(services.Icons[0]->Animation, 3);
    EXPECT_EQ(services.Icons[1]->File, "items/gem.bsprite");
    for (FakeIconSprite* icon : services.Icons) {
        EXPECT_EQ(icon->FitRect.Top, 20);
        EXPECT_EQ(icon->FitRect.Bottom, 84);
        EXPECT_EQ(icon->FitScale, services.Scale);
    }
    // Run times add up: 40 and 2 reach each icon as 42 in total.
    day->UpdateIcons(40);
    day->UpdateIcons(2);
    EXPECT_EQ(services.Icons[0]->Updated, 42);
    EXPECT_EQ(services.Icons[1]->Updated, 42);

    // Making the icons again replaces them.
    day->CreateIcons(rect);
    EXPECT_EQ(day->GetIconCount(), 2);
    // The two old icons are destroyed when the new ones are made, so calling CreateIcons
    // repeatedly does not pile them up. Each further round adds two to this count.
    EXPECT_EQ(services.Destroyed, 2);
    day->ReleaseIcons();
    EXPECT_EQ(day->GetIconCount(), 0);
    EXPECT_EQ(services.Destroyed, 4);
    day->CreateIcons(rect);
    day.reset();  // the day releases its icons
    EXPECT_EQ(services.Destroyed, 6);
}

// Each icon has a turn of 3000 time units: it rests for the first 1000 and slides down by the
// height of the rectangle during the other 2000, while the next icon follows one height above it.
TEST_F(RewardEntitiesTest, IconsTakeTurnsSlidingDownThroughTheRectangle) {
    FakeIconServices services;
    AddStats(5, "a.sprite", "0");
    AddTemplate(901, "b.sprite");
    CDailyRewardsDaysTemplateEntity day;
    day.SetStatsReward1(5);
    day.SetItemReward1(901);
    const SIconRect rect{0, 100, 60, 160};  // 60 rows high
    day.CreateIcons(rect);
    ASSERT_EQ(day.GetIconCount(), 2);

    // Draws the day at a given run time and returns the draws as text, in drawing order: "1@86c"
    // is the second icon at row 86, clipped. The second argument is a reward number, or 0 for the
    // icons whose turn it is.
    const auto drawAt = [&](int runTime, int n) {
        services.Draws.clear();
        // Making the icons anew starts their run time at 0, so each call's time is absolute and
        // not added to the one before.
        day.ReleaseIcons();
        day.CreateIcons(rect);
        // The services keep listing icons of earlier rounds, so the current pair is the last two
        // entries. For the same reason the icon index is taken modulo 2 below. Rows 130 and 131
        // differ so that mixed-up icons show in the text.
        services.Icons[services.Icons.size() - 2]->SetPos(30, 130);
        services.Icons[services.Icons.size() - 1]->SetPos(31, 131);
        day.UpdateIcons(runTime);
        day.DrawIcons(n);
        std::string out;
        for (const SFakeIconDraw& d : services.Draws) {
            out += (out.empty() ? "" : " ") + std::to_string(d.Icon % 2) + "@" +
                   std::to_string(static_cast<int>(d.Y)) + (d.Clipped ? "c" : "");
        }
        return out;
    };
    EXPECT_EQ(drawAt(0, 0), "0@130");
    EXPECT_EQ(drawAt(999, 0), "0@130");
    // 500 of the 2000 sliding units have passed, so the shift is 60 / 4 = 15 rows. The first icon
    // is at 130 + 15 = 145 and the second at 131 + 15 - 60 = 86.
    EXPECT_EQ(drawAt(1500, 0), "0@145c 1@86c");   // a quarter of the way: 15 rows down
    EXPECT_EQ(drawAt(3500, 0), "1@131");          // the second icon's turn, alone
    // 5000 is 2000 into the second turn, halfway through the slide, so the shift is 30 rows: 131 +
    // 30 = 161 and 130 + 30 - 60 = 100.
    EXPECT_EQ(drawAt(5000, 0), "1@161c 0@100c");  // half way: the first comes in from above
    EXPECT_EQ(drawAt(6000, 0), "0@130");          // the turns wrap around
    EXPECT_EQ(drawAt(5000, 1), "0@130");          // a reward number draws only its icon
    // Number 4 is item reward 1. Time 5000 lies within a slide, yet an icon asked for by number
    // stays at its own position, unclipped.
    EXPECT_EQ(drawAt(5000, 4), "1@131");
    // Stat reward 2 is not set, so no icon carries this number.
    EXPECT_EQ(drawAt(5000, 2), "");

    // The positions are restored and the clip ended after a sliding draw.
    drawAt(5000, 0);
    // The slide moves an icon only for the draw itself. If the shifted row were kept, the next
    // frame would add its shift on top of it.
    EXPECT_EQ(services.Icons[services.Icons.size() - 2]->Y, 130);
    EXPECT_EQ(services.Icons[services.Icons.size() - 1]->Y, 131);
    EXPECT_FALSE(services.Clipped);
    EXPECT_EQ(services.Draws[0].ClipTop, 100);
    EXPECT_EQ(services.Draws[0].ClipBottom, 160);

    // One icon is always drawn alone; no icon draws nothing.
    CDailyRewardsDaysTemplateEntity single;
    single.SetStatsReward1(5);
    single.CreateIcons(rect);
    // The same time at which two icons would be sliding.
    single.UpdateIcons(5000);
    services.Draws.clear();
    single.DrawIcons(0);
    EXPECT_EQ(services.Draws.size(), 1u);
    CDailyRewardsDaysTemplateEntity none;
    // CreateIcons was not called for this day, so drawing has to cope with an empty icon list. The
    // earlier single draw is still counted.
    none.DrawIcons(0);
    EXPECT_EQ(services.Draws.size(), 1u);
}

TEST_F(RewardEntitiesTest, TheDaysManagerCountsRewardsAndChoosesTheSeriesByLevel) {
    Bytes table;
    const struct {
        int id;
        int minLevel;
        int day;
    } days[] = {{1, 10, 1}, {2, 10, 2}, {3, 3, 1}, {4, 25, 1}, {5, 3, 2}};
    for (const auto& d : days) {
        CDailyRewardsDaysTemplateEntity day;
        day.SetId(d.id);
        day.SetMinLevel(static_cast<int16_t>(d.minLevel));
        day.SetDay(static_cast<int8_t>(d.day));
        day.SetStatsReward1(d.id);
        day.SetItemReward2(100 + d.id);
        // The records are simply placed one after another, so Load has to find where each one ends
        // and continue from there.
        const Bytes record = WriteRecord(day, kHeadIdSave);
        table.insert(table.end(), record.begin(), record.end());
    }
    CRecordBufferInput in(table);
    CDailyRewardsDaysManager& manager = *CDailyRewardsDaysManager::CreateInstance();
    EXPECT_EQ(manager.Load(in), 5);
    EXPECT_EQ(manager.GetMinLevels(), (std::vector<int>{3, 10, 25}));
    // The test did not call CountRewards on these days, so the counts come from loading.
    EXPECT_EQ(manager.GetItemById(4)->GetStatsRewardCount(), 1);
    EXPECT_EQ(manager.GetItemById(4)->GetCount(), 1);
    EXPECT_EQ(manager.GetSeriesMinLevel(1), 3);  // all above: the lowest
    EXPECT_EQ(manager.GetSeriesMinLevel(3), 3);
    // The series is the highest minimum level that is not above the player's level. Level 24 is
    // still below 25, so the series of level 10 applies.
    EXPECT_EQ(manager.GetSeriesMinLevel(24), 10);
    EXPECT_EQ(manager.GetSeriesMinLevel(99), 25);
    ASSERT_NE(manager.FindDay(10, 2), nullptr);
    EXPECT_EQ(manager.FindDay(10, 2)->GetId(), 2);
    // The series of level 25 has only day 1, and a missing day is not borrowed from a lower
    // series.
    EXPECT_EQ(manager.FindDay(25, 2), nullptr);
}

TEST_F(RewardEntitiesTest, AnEncounterDrawsOneOfItsRewards) {
    CEntounterTemplateEntity encounter;
    kesto::core::RandomSeedWith(7);
    EXPECT_EQ(encounter.PickRandomReward(), 0);  // empty: 0, nothing drawn
    const int next = RandomRange(0, 1000000);
    EXPECT_EQ(next, PeekNextDraw(0, 1000000, 7));

    encounter.m_rewardTemplateIds = {501, 502, 503};
    std::set<int> seen;
    for (int i = 0; i < 200; ++i) seen.insert(encounter.PickRandomReward());
    EXPECT_EQ(seen, (std::set<int>{501, 502, 503}));

    // The pick is the generator's draw from 0 to count - 1.
    const int k = PeekNextDraw(0, 3, 31);
    // The peek above used up the draw, so the same seed is set again to let the encounter make
    // that draw itself.
    kesto::core::RandomSeedWith(31);
    EXPECT_EQ(encounter.PickRandomReward(), encounter.m_rewardTemplateIds[static_cast<size_t>(k)]);
}

// Only money type 1 considers the alternative amount, and then the larger one counts: 50 and 80
// credit 80, while 50 and 20 credit 50. For types 0 and 2 the alternative is ignored, even when it
// is larger.
TEST_F(RewardEntitiesTest, MoneyItemsCreditTheLargerCoinAmount) {
    const struct {
        int type;
        int amount;
        int alternative;
        int credited;
    } cases[] = {{1, 50, 80, 80}, {1, 50, 0, 50}, {1, 50, 20, 50}, {2, 50, 80, 50}, {0, 5, 9, 5}};
    for (const auto& c : cases) {
        CMoneyItemEntity item;
        item.SetMoneyType(static_cast<int8_t>(c.type));
        item.SetAmount(c.amount);
        item.SetAlternativeAmount(c.alternative);
        EXPECT_EQ(item.GetCreditedAmount(), c.credited) << c.type << " " << c.amount << " " << c.alternative;
        EXPECT_TRUE(item.IsMoneyItem());
    }
}

TEST_F(RewardEntitiesTest, AFreeGiftMakesItsIconOnce) {
    FakeIconServices services;
    CFreeGiftEntity gift;
    gift.SetTemplateId(901);
    EXPECT_EQ(gift.GetIconSpritePlayer(), nullptr);  // no such template
    AddTemplate(901, "");
    EXPECT_EQ(gift.GetIconSpritePlayer(), nullptr);  // no picture: nothing kept
    // The failed tries must not be remembered: once a template with a picture is in place, the
    // same gift finds it.
    CTemplateManager::CreateInstance()->Clear();
    AddTemplate(901, "sprites/items/gift.sprite");
    IIconSprite* icon = gift.GetIconSpritePlayer();
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(gift.GetIconSpritePlayer(), icon);
    // The repeated call returned the kept icon, and the two failed tries made none.
    EXPECT_EQ(services.Made, 1);

    CFreeGiftEntity early, late;
    early.SetUnlockLevel(3);
    late.SetUnlockLevel(12);
    std::vector<const CFreeGiftEntity*> gifts{&late, &early};
    // The pointers start in the wrong order, so the comparison must look at the unlock levels to
    // bring level 3 to the front.
    std::sort(gifts.begin(), gifts.end(), CompareFreeGiftsByUnlockLevel);
    EXPECT_EQ(gifts.front(), &early);
}

TEST_F(RewardEntitiesTest, MapTemplatesDropItemsOnlyWithAChance) {
    CPlantTemplateEntity field;  // any map template
    field.SetItemDropChance(0.0f);
    field.SetCollectionDropChance(-5.0f);
    // A draw of 0 is not above a chance of 0, so comparing with the draw would not be enough: a
    // chance of 0 or less has to be refused separately, even when the flag is true.
    for (int i = 0; i < 50; ++i) {
        EXPECT_FALSE(field.RollItemDrop(true));
        EXPECT_FALSE(field.RollCollectionDrop(true));
    }
    field.SetItemDropChance(100.0f);
    field.SetCollectionDropChance(0.5f);
    int collectionDrops = 0;
    for (int i = 0; i < 200; ++i) {
        EXPECT_TRUE(field.RollItemDrop(false));
        // With the flag true, any chance above 0 is enough and half a percent drops each time.
        // With false the draw decides.
        EXPECT_TRUE(field.RollCollectionDrop(true));
        collectionDrops += field.RollCollectionDrop(false) ? 1 : 0;
    }
    // Only a draw of 0 lets a half-percent chance drop.
    EXPECT_LT(collectionDrops, 10);

    // A chance drops when it is not below the drawn number.
    const int drawn = PeekNextDraw(0, 100, 5);
    // Equality counts as a drop, and half a point less does not. Seed 5 has to draw a number above
    // 0 for this, since a chance of 0 is refused.
    field.SetItemDropChance(static_cast<float>(drawn));
    kesto::core::RandomSeedWith(5);
    EXPECT_TRUE(field.RollItemDrop(false));
    field.SetItemDropChance(static_cast<float>(drawn) - 0.5f);
    // Seeded again so that the second roll meets the same drawn number and only the chance
    // differs.
    kesto::core::RandomSeedWith(5);
    EXPECT_EQ(field.RollItemDrop(false), false);
}

}  // namespace
