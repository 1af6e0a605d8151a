// The daily-reward series on a steered clock and a seeded generator: when a
// day is due, the random picks, the grants and their tracking, the save
// record; and the profile's records about friends: visits, gifts sent and
// received.

#include <filesystem>
#include <set>

#include "datarecords/entities/DailyRewardsDaysManager.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CGiftDataEntity.h"
#include "datarecords/entities/types/CDailyRewardsAddingStatsTemplateEntity.h"
#include "datarecords/entities/types/CDailyRewardsDaysTemplateEntity.h"
#include "game/contracts/DailyRewardWindow.h"
#include "game/contracts/FlyingIcons.h"
#include "game/player/DailyRewards.h"
#include "game/player/SaveBlocks.h"
#include "game/player/tests/PlayerTestSupport.h"
#include "master_libs/Kesto/core/Random.h"

namespace {

using State = CDailyRewardsManager::State;
using playertest::PlayerTest;

// Ids of the stats templates that SetUp inserts, which the day entries name in their stats slots.
// They are separate from the reward types, which AddStats takes as its second argument.
constexpr int kCoins = 1, kRubies = 2, kXp = 3, kEnergy = 4;
constexpr int kItemA = 901, kItemB = 902;
// The fixture's starting time in seconds. The faked clock counts milliseconds, so it is multiplied
// by 1000 wherever it is set.
constexpr uint32_t kT = 1000000;

// Counts the calls to Show. The window is never closed, so IsShown stays true after the first
// call, and tests that collect more than once compare the count with an earlier one.
struct CountingWindow : game::IDailyRewardWindow {
    void Show() override { ++shown; }
    bool IsShown() const override { return shown > 0; }
    int shown = 0;
};

// Keeps the amount and kind of each burst in call order and drops the position and the two flags,
// so tests do not depend on where icons start.
struct RecordingIcons : game::IFlyingIconManager {
    void AddIcons(int amount, int kind, const kesto::core::Vector2f&, bool, bool) override {
        bursts.emplace_back(amount, kind);
    }
    std::vector<std::pair<int, int>> bursts;
};

class DailyRewardsTest : public PlayerTest {
protected:
    void SetUp() override {
        PlayerTest::SetUp();
        // A fixed seed makes the random picks the same on each run. It has to come before anything
        // that picks, such as the load at the end of this method.
        kesto::core::RandomSeedWith(7);
        AddStats(kCoins, CDailyRewardsAddingStatsTemplateEntity::kCoins, 100);
        AddStats(kRubies, CDailyRewardsAddingStatsTemplateEntity::kRubies, 3);
        AddStats(kXp, CDailyRewardsAddingStatsTemplateEntity::kExperience, 20);
        AddStats(kEnergy, CDailyRewardsAddingStatsTemplateEntity::kEnergy, 5);
        // The level-1 series: plain days, a random day of two stats and an
        // item, a random day of two items, a day of every kind.
        AddDay(1, 1, 1, false, {kCoins}, {});
        AddDay(2, 1, 2, false, {kCoins, kEnergy}, {kItemA});
        AddDay(3, 1, 3, true, {kRubies, kXp}, {kItemA});
        AddDay(4, 1, 4, true, {}, {kItemA, kItemB});
        // A random day with six empty slots: there is nothing to pick from, and collecting it must
        // still work.
        AddDay(5, 1, 5, true, {}, {});
        AddDay(6, 5, 1, false, {kXp}, {});
        AddDay(7, 10, 1, false, {kRubies}, {});
        // Called after the last AddDay, so that the groups cover all the days inserted above.
        CDailyRewardsDaysManager::GetInstance()->BuildGroups();
        for (int id : {kItemA, kItemB}) {
            auto item = std::make_shared<CTemplateEntity>();
            item->SetId(id);
            // Offset from the template id, 901 becoming 7901, so that an event reporting the
            // template id by mistake would not match.
            item->SetTrackingItemId(id + 7000);
            item->SetTextId("STR_ITEM_" + std::to_string(id));
            CTemplateManager::CreateInstance()->Insert(id, item);
        }
        // The clock is set before the load, so a load that looks at the time sees kT and not what
        // an earlier test left.
        playertest::g_nowMs = static_cast<int64_t>(kT) * 1000;
        m_player->Load();
        UseRewardSession();
    }
    // The template managers are singletons and outlive the fixture. Without this the days and
    // items of one test would still be there when the next inserts the same ids.
    void TearDown() override {
        CDailyRewardsDaysManager::DestroyInstance();
        CDailyRewardsAddingStatsManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        PlayerTest::TearDown();
    }
    // Copies the player's services and replaces just the session, leaving the other services of
    // the base fixture in place. It acts on the current m_player, so a test that calls MakePlayer
    // has to call it again for the window and icon fakes to be used.
    void UseRewardSession() {
        CPlayer::Services services = m_player->GetServices();
        services.session = &m_rewardSession;
        m_player->SetServices(services);
    }
    static void AddStats(int id, int kind, int amount) {
        auto stats = std::make_shared<CDailyRewardsAddingStatsTemplateEntity>();
        stats->SetId(id);
        stats->SetRewardType(static_cast<int8_t>(kind));
        stats->SetQuantity(amount);
        CDailyRewardsAddingStatsManager::CreateInstance()->Insert(id, stats);
    }
    static void AddDay(int id, int minLevel, int day, bool random, std::vector<int> stats,
                       std::vector<int> items) {
        auto entry = std::make_shared<CDailyRewardsDaysTemplateEntity>();
        entry->SetId(id);
        entry->SetMinLevel(static_cast<int16_t>(minLevel));
        entry->SetDay(static_cast<int8_t>(day));
        entry->SetRandomReward(random ? 1 : 0);
        // Pads both lists to three slots with 0, which stands for an empty slot; entries past the
        // third would be dropped. The slots are numbered 1 to 3 for stats and 4 to 6 for items,
        // and a random pick is such a number: for day 3, with {kRubies, kXp} and {kItemA}, it can
        // be 1, 2 or 4.
        stats.resize(3);
        items.resize(3);
        entry->SetStatsReward1(stats[0]);
        entry->SetStatsReward2(stats[1]);
        entry->SetStatsReward3(stats[2]);
        entry->SetItemReward1(items[0]);
        entry->SetItemReward2(items[1]);
        entry->SetItemReward3(items[2]);
        CDailyRewardsDaysManager::CreateInstance()->Insert(id, entry);
    }
    static void At(uint32_t seconds) { playertest::g_nowMs = static_cast<int64_t>(seconds) * 1000; }
    CDailyRewardsManager& Rewards() { return m_player->GetDailyRewards(); }
    // The state without the random picks (Validate repairs them).
    State Choiceless() {
        State state = Rewards().GetState();
        state.choices = {};
        return state;
    }
    // Reads the record from the file and not from the manager, so comparing it with the encoded
    // state shows that a save took place.
    std::vector<uint8_t> StoredRecord() const {
        std::vector<uint8_t> blob;
        game::save::ReadBlockFile(Path(CDailyRewardsManager::kFile), CDailyRewardsManager::kRecord, blob);
        return blob;
    }

    CountingWindow m_window;
    RecordingIcons m_icons;
    playertest::RecordingStories m_stories;
    // Built from the fakes declared just above and those of the base fixture. Members are
    // initialised in the order of their declaration, so it has to stay below the fakes it uses.
    game::Session m_rewardSession{.clock = m_clock,
                                  .dailyRewardWindow = m_window,
                                  .flyingIcons = m_icons,
                                  .itemExplanations = m_explanations,
                                  .questEvents = m_quests,
                                  .socialNetworks = m_stories};
};

// A day is 86400 seconds. Day 4 is due from exactly that long after day 3 was collected until
// 172740 seconds, a minute short of two days. One second later the series starts again at day 1.
TEST_F(DailyRewardsTest, ADayIsDueFromOneDayAfterTheCollectionUntilADayIsMissed) {
    const struct {
        uint32_t after;
        bool due;
        uint32_t day;
    } cases[] = {{86399, false, 3}, {86400, true, 4}, {172740, true, 4}, {172741, true, 1}};
    for (const auto& c : cases) {
        // The fields are the series level, the current day, the five picks, whether the day is
        // collected and the time of the last collection in seconds. Here day 3 of the level-1
        // series was collected at kT.
        Rewards().SetState({1, 3, {}, true, kT});
        At(kT + c.after);
        EXPECT_EQ(Rewards().CheckNewDay(), c.due) << c.after;
        EXPECT_EQ(Rewards().GetState().currentDay, c.day) << c.after;
        // Becoming due also clears the collected mark; when nothing is due the state keeps it.
        EXPECT_EQ(Rewards().GetState().collected, !c.due) << c.after;
    }

    // A complete series restarts a day later, at the player's level now.
    m_player->GetRecord().SetLevel(7);
    // Day 5 is the last, so there is no sixth to move on to. The new series stores the player's
    // level 7 as it is, and the lookup then finds the series that starts at level 5.
    Rewards().SetState({1, 5, {}, true, kT});
    At(kT + 86399);
    EXPECT_FALSE(Rewards().CheckNewDay());
    At(kT + 86400);
    EXPECT_TRUE(Rewards().CheckNewDay());
    EXPECT_EQ(Rewards().GetState().seriesLevel, 7u);
    EXPECT_EQ(Rewards().GetState().currentDay, 1u);
    EXPECT_EQ(Rewards().GetCurrentDay()->GetId(), 6) << "level 7 takes the level-5 series";
}

TEST_F(DailyRewardsTest, AnUncollectedRewardStaysDueAndTheNextDayCountsFromItsCollection) {
    // The last collection lies 90000 seconds back, more than a day, and day 2 has not been taken.
    // If elapsed time alone moved the series on, the repeated checks would go past day 2.
    Rewards().SetState({1, 2, {}, false, kT - 90000});
    At(kT);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(Rewards().CheckNewDay());
        EXPECT_EQ(Rewards().GetState().currentDay, 2u) << "the due day does not move on";
    }
    At(kT + 5000);
    Rewards().Collect();
    EXPECT_EQ(Rewards().GetState().lastCollection, kT + 5000);
    At(kT + 5000 + 86399);
    EXPECT_FALSE(Rewards().CheckNewDay());
    At(kT + 5000 + 86400);
    EXPECT_TRUE(Rewards().CheckNewDay());
    EXPECT_EQ(Rewards().GetState().currentDay, 3u);
}

// The day's rewards and its collection are one save of the player's set:
// the calendar's file is in every save of the player's blocks.
TEST_F(DailyRewardsTest, TheCollectionAndItsRewardsAreOneSaveOfThePlayersSet) {
    m_player->GetRecord().SetLevel(1);
    Rewards().SetState({1, 1, {}, false, kT - 90000});
    At(kT);
    // Cleared just before the collection so that exactly one save is expected for grant and
    // calendar together. Two saves would leave a moment in which the coins are stored and the day
    // still counts as uncollected.
    m_host.saves = 0;
    const int coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    Rewards().Collect();
    EXPECT_GT(m_player->GetMoney(CPlayer::MONEY_COINS), coins);
    EXPECT_EQ(m_host.saves, 1) << "the rewards were not saved with the collection";
    // A save of the player's blocks writes the calendar as it stands.
    Rewards().SetState({1, 2, {}, true, kT});
    ASSERT_TRUE(m_player->Save());
    EXPECT_EQ(StoredRecord(), game::save::EncodeDailyRewards(Rewards().GetState()));
}

TEST_F(DailyRewardsTest, AClockSetBackOrTheTutorialStampsACompleteSeries) {
    // The clock went back below the last collection.
    Rewards().SetState({9, 3, {}, false, kT + 100});
    Rewards().Validate();
    EXPECT_EQ(Choiceless(), (State{1, 5, {}, true, kT}));
    EXPECT_FALSE(Rewards().CheckNewDay());
    At(kT + 86400);
    EXPECT_TRUE(Rewards().CheckNewDay());
    EXPECT_EQ(Rewards().GetState().currentDay, 1u);

    // Every town entry during the tutorial restamps and saves.
    m_player->GetRecord().SetTutorialStep(5);
    At(kT + 90000);
    Rewards().OnTownEntered();
    EXPECT_EQ(Choiceless(), (State{1, 5, {}, true, kT + 90000}));
    EXPECT_EQ(StoredRecord(), game::save::EncodeDailyRewards(Rewards().GetState()));
    m_player->GetRecord().SetTutorialStep(CPlayer::kTutorialDone);
    At(kT + 90000 + 86400);
    Rewards().OnTownEntered();
    EXPECT_EQ(Rewards().GetState().currentDay, 1u) << "the first reward a day after the tutorial";
    EXPECT_EQ(StoredRecord(), game::save::EncodeDailyRewards(Rewards().GetState()));
}

TEST_F(DailyRewardsTest, ANewPlayerPastTheTutorialGetsDayOneOnTheFirstTownEntry) {
    // The fixture's players start without a configuration: no tutorial. One
    // starts within two days of the clock's zero, where the time since the
    // reset's zero stamp alone would not start a series.
    for (const uint32_t start : {kT, 1000u}) {
        // Both files have to go, or the player made below would load the calendar and record of
        // the one before.
        std::filesystem::remove(Path(CDailyRewardsManager::kFile));
        std::filesystem::remove(Path("gameplayer"));
        MakePlayer();
        At(start);
        m_player->Load();
        UseRewardSession();
        ASSERT_EQ(m_player->GetRecord().GetTutorialStep(), CPlayer::kTutorialDone);
        Rewards().OnTownEntered();
        // The last collection stays 0 until something is collected. With the clock at 1000 the
        // time since that 0 is far less than a day, so day 1 has to come from the player being
        // new, not from the elapsed time.
        EXPECT_EQ(Choiceless(), (State{1, 1, {}, false, 0})) << start;
        EXPECT_EQ(StoredRecord(), game::save::EncodeDailyRewards(Rewards().GetState())) << start;
        EXPECT_TRUE(Rewards().CheckNewDay()) << start;

        const int coins = m_player->GetMoney(CPlayer::MONEY_COINS);
        // The window fake lives through both rounds, so the count is compared with its value
        // before this collection.
        const int shown = m_window.shown;
        At(start + 60);
        Rewards().Collect();
        EXPECT_EQ(m_window.shown, shown + 1) << start;
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 100) << "day 1's coins, " << start;
        EXPECT_EQ(Choiceless(), (State{1, 1, {}, true, start + 60})) << start;
    }
}

TEST_F(DailyRewardsTest, RandomDaysPickEachOfTheirRewardsAndValidateRepairsEmptyPicks) {
    std::set<int> day3, day4;
    for (int i = 0; i < 200; ++i) {
        // An empty state makes CheckNewDay start a new series with new picks for its random days,
        // so each round draws again. With 200 rounds and at most three choices, missing one of
        // them is practically impossible, and the fixed seed keeps the outcome the same.
        Rewards().SetState({});
        ASSERT_TRUE(Rewards().CheckNewDay());
        day3.insert(Rewards().GetChoice(3));
        day4.insert(Rewards().GetChoice(4));
        EXPECT_EQ(Rewards().GetChoice(1), 0) << "a plain day picks nothing";
    }
    EXPECT_EQ(day3, (std::set<int>{1, 2, 4}));
    EXPECT_EQ(day4, (std::set<int>{4, 5}));

    // A pick naming an empty slot is picked again; a good one stays.
    Rewards().SetState({1, 1, {0, 0, 3, 2 + 4, 0}, false, kT});
    Rewards().Validate();
    EXPECT_NE(Rewards().GetChoice(3), 3);
    EXPECT_TRUE(Rewards().GetChoice(4) == 4 || Rewards().GetChoice(4) == 5) << int(Rewards().GetChoice(4));
    // Slot 2 of day 3 and slot 5 of day 4 are filled. Validate must leave such picks alone, or a
    // player could see the announced reward change between loads.
    Rewards().SetState({1, 1, {0, 0, 2, 5, 0}, false, kT});
    Rewards().Validate();
    EXPECT_EQ(Rewards().GetChoice(3), 2);
    EXPECT_EQ(Rewards().GetChoice(4), 5);
}

TEST_F(DailyRewardsTest, TheSeriesOfALevelIsTheHighestNotAboveIt) {
    const struct {
        uint32_t level;
        int firstDayId;
    } cases[] = {{0, 1}, {4, 1}, {5, 6}, {7, 6}, {10, 7}, {99, 7}};
    for (const auto& c : cases) {
        // Level 4 still takes the series of level 1, and level 5 the next one, so the bound is
        // inclusive. Level 0 lies below every series and falls back to the lowest.
        Rewards().SetState({c.level, 1, {}, false, kT});
        ASSERT_NE(Rewards().GetReward(1), nullptr) << c.level;
        EXPECT_EQ(Rewards().GetReward(1)->GetId(), c.firstDayId) << c.level;
    }
    EXPECT_EQ(Rewards().GetReward(6), nullptr);
    // Days count from 1, while the picks are stored from index 0. Day 0 has to give 0 and not
    // reach the element before the first.
    EXPECT_EQ(Rewards().GetChoice(0), 0);
}

TEST_F(DailyRewardsTest, CollectGrantsTheDayAndReportsItsStatsAndRandomItems) {
    const int32_t coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    const int32_t rubies = m_player->GetMoney(CPlayer::MONEY_RUBIES);
    // Raises the maximum so that the 5 energy granted below fit under it and the whole gain can be
    // checked.
    m_player->SetMaxEnergy(100);
    const int32_t energy = m_player->GetEnergy();
    const int64_t level = GetTrackingLevelValue();

    // Day 2 gives all: coins, energy (both reported) and an item (not reported).
    Rewards().SetState({1, 2, {}, false, kT});
    At(kT + 10);
    Rewards().Collect();
    EXPECT_EQ(m_window.shown, 1);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 100);
    EXPECT_EQ(m_player->GetEnergy(), energy + 5);
    EXPECT_EQ(m_player->GetInventoryItemCount(kItemA), 1);
    std::vector<std::vector<int64_t>> reported;
    // Keeps just the collection events, in order, since granting may report other events as well.
    for (const auto& e : m_tracking.events)
        if (e.first == CDailyRewardsManager::kCollectEvent) reported.push_back(e.second);
    // The fields are the rubies held before the grant, rubies gained, day, energy gained, the
    // item's tracking id, a code that differs by kind of reward, and the level. The coins' event
    // carries no amount, and the item of a plain day adds no third event.
    EXPECT_EQ(reported, (std::vector<std::vector<int64_t>>{{rubies, 0, 2, 0, 0, 0, level},
                                                           {rubies, 0, 2, 5, 0, 120434, level}}));
    EXPECT_EQ(Choiceless(), (State{1, 2, {}, true, kT + 10}));

    // A random day grants its pick only: rubies, then an item with its tracking id.
    const struct {
        // The cases run in order on one player, so the expected totals build up. The 3 rubies of
        // the first stay in the later ones, and kItemA goes from the 1 of day 2 to 2 in the second
        // case, then stays because the third grants kItemB.
        uint32_t day;
        uint8_t choice;
        std::vector<int64_t> event;
        int32_t rubies, items;
    } cases[] = {{3, 1, {rubies, 3, 3, 0, 0, 122660, level}, rubies + 3, 1},
                 {3, 4, {rubies + 3, 0, 3, 0, kItemA + 7000, 120435, level}, rubies + 3, 2},
                 {4, 5, {rubies + 3, 0, 4, 0, kItemB + 7000, 120435, level}, rubies + 3, 2}};
    for (const auto& c : cases) {
        State state{1, c.day, {}, false, kT};
        // The picks are indexed from 0, so day 3 is stored at index 2.
        state.choices[c.day - 1] = c.choice;
        Rewards().SetState(state);
        m_tracking.events.clear();
        Rewards().Collect();
        EXPECT_EQ(m_tracking.Last(CDailyRewardsManager::kCollectEvent), c.event) << int(c.choice);
        EXPECT_EQ(m_tracking.Count(CDailyRewardsManager::kCollectEvent), 1);
        EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), c.rubies);
        EXPECT_EQ(m_player->GetInventoryItemCount(kItemA), c.items);
    }
    EXPECT_EQ(m_player->GetInventoryItemCount(kItemB), 1);

    // A random day without rewards grants nothing, but the day is taken.
    m_tracking.events.clear();
    Rewards().SetState({1, 5, {}, false, kT});
    Rewards().Collect();
    EXPECT_EQ(m_tracking.Count(CDailyRewardsManager::kCollectEvent), 0);
    EXPECT_TRUE(Rewards().GetState().collected);

    // Nothing due: the series restarts at day 1, which is granted.
    const int32_t before = m_player->GetMoney(CPlayer::MONEY_COINS);
    // Day 5 was taken just above and no time has passed. Collect does not grant it twice; it
    // starts the series again, and day 1 gives its 100 coins.
    Rewards().Collect();
    EXPECT_EQ(Rewards().GetState().currentDay, 1u);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), before + 100);
}

TEST_F(DailyRewardsTest, TheSaveRecordIsEighteenLittleEndianBytes) {
    m_player->GetRecord().SetLevel(7);
    // The level-7 lookup finds a series with a day 1 alone, so day 2 has no template here. It is
    // still marked as collected, and the picks 2 and 4 are stored unchanged.
    State state{7, 2, {0, 0, 2, 4, 0}, false, kT - 86400};
    Rewards().SetState(state);
    At(kT);
    Rewards().Collect();
    // Four bytes of series level, four of current day, five picks, one collected byte and four of
    // collection time. The time is 1000000, or 0x000F4240, stored as 40 42 0F 00. Saved games
    // depend on this layout.
    const std::vector<uint8_t> expected = {0x07, 0, 0, 0, 0x02, 0,    0,    0,    0,
                                           0,    2, 4, 0, 0x01, 0x40, 0x42, 0x0F, 0x00};
    EXPECT_EQ(StoredRecord(), expected);

    // Loaded back as it was.
    Rewards().SetState({});
    Rewards().Load();
    EXPECT_EQ(Rewards().GetState(), (State{7, 2, {0, 0, 2, 4, 0}, true, kT}));

    // A shorter record loads as the reset state, and the file is kept aside.
    game::save::TakeKeptAsideSaves();
    ASSERT_TRUE(game::save::WriteBlockFile(Path(CDailyRewardsManager::kFile), CDailyRewardsManager::kRecord,
                                           std::vector<uint8_t>(expected.begin(), expected.end() - 1)));
    Rewards().Load();
    // The reset state is not all zeros: its series level is the player's level, 7 here. Day 0
    // means that no series has started.
    EXPECT_EQ(Rewards().GetState(), (State{7, 0, {}, false, 0}));
    EXPECT_FALSE(std::filesystem::exists(Path(CDailyRewardsManager::kFile)));
    EXPECT_EQ(game::save::TakeKeptAsideSaves().size(), 1u);
}

// A record that decodes but holds what the game never stores is damage:
// kept aside, the series starts afresh; the last values the game stores load.
TEST_F(DailyRewardsTest, ARecordOutsideWhatTheGameStoresIsKeptAside) {
    m_player->GetRecord().SetLevel(7);
    At(kT);
    struct Case {
        const char* what;
        State stored;
        // Kept apart from the state because a bool cannot hold 2; the test writes it into the
        // encoded record by hand.
        uint8_t collectedByte;
        bool loads;
    };
    const Case cases[] = {
        {"the last day, the last pick", {7, 5, {6, 6, 1, 4, 0}, true, kT - 60}, 1, true},
        {"a sixth day", {7, 6, {0, 0, 0, 0, 0}, true, kT - 60}, 1, false},
        {"a seventh pick", {7, 2, {0, 7, 0, 0, 0}, true, kT - 60}, 1, false},
        {"a collected byte of 2", {7, 2, {0, 0, 0, 0, 0}, true, kT - 60}, 2, false},
        {"a series level past any player level", {40000, 2, {0, 0, 0, 0, 0}, true, kT - 60}, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> record = game::save::EncodeDailyRewards(c.stored);
        // The collected byte follows the level, the day and the five picks: 4 + 4 + 5 = 13.
        record[13] = c.collectedByte;
        ASSERT_TRUE(game::save::WriteBlockFile(Path(CDailyRewardsManager::kFile),
                                               CDailyRewardsManager::kRecord, record));
        game::save::TakeKeptAsideSaves();
        Rewards().Load();
        EXPECT_EQ(game::save::TakeKeptAsideSaves().size(), c.loads ? 0u : 1u);
        // An accepted record comes back unaltered. Load checks the ranges and not the templates:
        // the level-7 series here has one day, yet day 5 with picks of 6 loads.
        EXPECT_EQ(Rewards().GetState(), c.loads ? c.stored : (State{7, 0, {}, false, 0}));
        // Removes the file kept aside and its check file, so that each case starts without
        // leftovers from the one before.
        std::filesystem::remove(Path(std::string(CDailyRewardsManager::kFile) + ".damaged"));
        std::filesystem::remove(Path(std::string(CDailyRewardsManager::kFile) + ".damaged.check"));
    }
}

TEST_F(DailyRewardsTest, AFriendsVisitRewardIsPaidOnceADayUnderItsTownsKey) {
    m_player->CollectVisitReward("vk:12");
    EXPECT_EQ(m_icons.bursts, (std::vector<std::pair<int, int>>{{25, 0}, {4, 5}, {2, 2}}));
    const struct {
        uint32_t after;
        bool available;
    } cases[] = {{0, false}, {86400, false}, {86401, true}};
    // The visit reward needs more than a day: 86400 seconds are not enough, 86401 are. The daily
    // calendar is already due at exactly 86400.
    for (const auto& c : cases) {
        At(kT + c.after);
        EXPECT_EQ(m_player->CanCollectVisitReward("vk:12"), c.available) << c.after;
    }
    EXPECT_TRUE(m_player->CanCollectVisitReward("vk:1")) << "exact keys";

    // The fake neighbours' towns are kept under their islands' names.
    const struct {
        const char* friendId;
        const char* town;
        // A real friend's id wins over the town's name, as the last row shows. For an empty id or
        // the dream land's, the town's name decides, with or without its "town_" prefix, and with
        // no name at all the key is "dreamland".
        const char* key;
    } keys[] = {{CPlayer::kDreamLandId, "town_fake_friend_3", "fairy_park"},
                {"", "fake_friend_0", "fairy_town"},
                {CPlayer::kDreamLandId, "dreamland", "dreamland"},
                {"", "", "dreamland"},
                {"vk:12", "fake_friend_4", "vk:12"}};
    for (const auto& k : keys) {
        m_host.townName = k.town;
        EXPECT_EQ(m_player->GetVisitKey(k.friendId), k.key) << k.town;
    }
    m_host.townName = "fake_friend_3";
    m_player->CollectVisitReward(CPlayer::kDreamLandId);
    // The two lists are parallel: the key at an index belongs to the time at the same index. The
    // second visit is stamped kT + 86401 because the clock still stands where the last case above
    // put it.
    EXPECT_EQ(m_player->GetRecord().m_stringList1, (std::vector<std::string>{"vk:12", "fairy_park"}));
    EXPECT_EQ(m_player->GetRecord().m_intList1, (std::vector<int32_t>{int32_t(kT), int32_t(kT + 86401)}));
    // An empty id takes its key from the town, which is still fake_friend_3, so it finds the
    // "fairy_park" entry just paid.
    EXPECT_FALSE(m_player->CanCollectVisitReward(""));
}

TEST_F(DailyRewardsTest, AGiftGoesToEachFriendOnceADayByExactKey) {
    // With no friend to give to, the answer is no, although neither key has a record. For a real
    // friend a missing record means yes.
    EXPECT_FALSE(m_player->HasDayPassedSince(""));
    EXPECT_FALSE(m_player->HasDayPassedSince(CPlayer::kDreamLandId));
    m_player->RecordGiftSent("123");
    const struct {
        const char* key;
        bool mayGift;
    } cases[] = {{"123", false}, {"91234", true}, {"12", true}};
    // "91234" contains "123" and "12" begins it, so a search by part of the key would wrongly
    // refuse both.
    for (const auto& c : cases) EXPECT_EQ(m_player->HasDayPassedSince(c.key), c.mayGift) << c.key;
    At(kT + 86401);
    EXPECT_TRUE(m_player->HasDayPassedSince("123"));

    // A failed sending frees the friend at once; a key without record waits a day.
    m_player->RecordGiftSent("123");
    m_player->ResetGiftSent("123");
    EXPECT_TRUE(m_player->HasDayPassedSince("123"));
    // Resetting sets the time of an existing key to 0, which lies more than a day back. A key not
    // yet listed is added with the present time instead, so "456" has to wait.
    m_player->ResetGiftSent("456");
    EXPECT_FALSE(m_player->HasDayPassedSince("456"));
    EXPECT_EQ(m_player->GetRecord().m_dailyEventKeys, (std::vector<std::string>{"123", "456"}));
    EXPECT_EQ(m_player->GetRecord().m_dailyEventTimes, (std::vector<int32_t>{0, int32_t(kT + 86401)}));

    // Lists of unequal length (a record from elsewhere): only pairs count.
    m_player->GetRecord().m_dailyEventKeys.push_back("789");
    // The third key has no time beside it and counts as not recorded. The next RecordGiftSent
    // first brings the lists to equal length, dropping "789", and then adds "abc"; otherwise the
    // new time would be paired with the wrong key.
    EXPECT_TRUE(m_player->HasDayPassedSince("789"));
    m_player->RecordGiftSent("abc");
    EXPECT_EQ(m_player->GetRecord().m_dailyEventKeys, (std::vector<std::string>{"123", "456", "abc"}));
    EXPECT_EQ(m_player->GetRecord().m_dailyEventTimes.size(), 3u);
}

TEST_F(DailyRewardsTest, ReceivedGiftsAreKeptInOrderAndSaved) {
    m_player->AddGift("Ann", kItemA, "vk:5");
    m_player->AddGift("Care team", kItemB, CPlayer::kCustomerCareSender);
    m_player->AddGift("Bob", 555, "vk:6");
    EXPECT_EQ(m_stories.posted, (std::vector<std::string>{"2/2&name=STR_ITEM_901"}))
        << "none for customer care";
    ASSERT_EQ(m_player->GetGifts().size(), 2u) << "an unknown template is dropped";
    EXPECT_EQ(m_player->GetGifts()[0]->GetSender(), "vk:5");
    // The first argument of AddGift is kept as the message and the third as the sender.
    EXPECT_EQ(m_player->GetGifts()[0]->GetMessage(), "Ann");
    EXPECT_EQ(m_player->GetGifts()[1]->GetTemplateId(), kItemB);
    EXPECT_FALSE(m_player->HasNewGifts());
    m_player->SetNewGifts();
    EXPECT_TRUE(m_player->HasNewGifts());

    ASSERT_TRUE(m_player->Save());
    // A new player object has none of the gifts in memory, so those found after the load come from
    // the save.
    MakePlayer();
    m_player->Load();
    ASSERT_EQ(m_player->GetGifts().size(), 2u);
    EXPECT_EQ(m_player->GetGifts()[1]->GetMessage(), "Care team");
    EXPECT_FALSE(m_player->HasNewGifts()) << "the flag is not saved";

    const CGiftDataEntity* first = m_player->GetGifts()[0].get();
    // RemoveGift finds the gift by its address and hands ownership to the caller. While taken
    // holds the object its address cannot be reused, so the second call with the same pointer
    // finds nothing and returns null.
    std::unique_ptr<CGiftDataEntity> taken = m_player->RemoveGift(first);
    EXPECT_EQ(taken.get(), first);
    EXPECT_EQ(m_player->RemoveGift(first), nullptr);
    ASSERT_EQ(m_player->GetGifts().size(), 1u);
    EXPECT_EQ(m_player->GetGifts()[0]->GetTemplateId(), kItemB);
}

}  // namespace
