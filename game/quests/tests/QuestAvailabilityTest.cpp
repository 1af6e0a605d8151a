// Availability and activation: the active limits with waiting and retry,
// the conditions, the ruby tasks, the recount from the town map at a start,
// validation and quest time.

#include <functional>

#include "datarecords/entities/DLCTemplateManager.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/SeasonCalendar.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/onlinecore/PackCache.h"
#include "game/onlinecore/PackManager.h"
#include "game/player/Player.h"
#include "game/quests/tests/QuestTestSupport.h"

namespace {

using questtest::QuestTest;

constexpr int kOrdinaryItem = 100;  // sold for coins
constexpr int kRubyItem = 500;      // no price record
// Id of a task that the tests using it never report as done, so a quest that holds it stays open.
constexpr int kBlocker = 90;

class QuestAvailabilityTest : public QuestTest {
protected:
    // Task 1 targets an item sold for coins and task 2 one without a price, so a quest made with
    // task 1 counts as ordinary and one made with task 2 as a ruby quest.
    void SetUp() override {
        QuestTest::SetUp();
        m_market.SellForCoins({kOrdinaryItem});
        AddTask(1, 2, 1, kOrdinaryItem);
        AddTask(2, 2, 1, kRubyItem);
        AddTask(kBlocker, 6, 1, -1);
    }
    // Turns a braced list into a vector, which EXPECT_EQ can compare; a bare braced list can't be
    // an operand there.
    std::vector<int32_t> Ids(std::initializer_list<int32_t> ids) { return ids; }
};

TEST_F(QuestAvailabilityTest, LimitsHoldQuestsBackUntilAPlaceFrees) {
    MakeTown();
    // Four ordinary and three ruby quests, one more of each than there are places: 3 ordinary and
    // 2 ruby.
    for (int id = 1; id <= 4; ++id) AddQuest(id, {1});
    for (int id = 11; id <= 13; ++id) AddQuest(id, {2});
    AddCondition(1, 0, 1, 0);  // level 1
    // A ruby quest with a condition. It becomes active although both ruby places are taken, and
    // the ruby count stays at 2, so it is outside the limits.
    AddQuest(20, {2}, {1});
    m_quests->UpdateAvailableQuests(false);
    EXPECT_EQ(m_quests->GetActiveQuests(), Ids({1, 2, 3, 11, 12, 20}));
    EXPECT_EQ(m_quests->GetWaitingQuests(), Ids({4, 13}));
    EXPECT_EQ(m_quests->GetActiveOtherCount(), 3);
    EXPECT_EQ(m_quests->GetActiveRubyCount(), 2);
    EXPECT_EQ(m_host.givers, Ids({1, 2, 3, 11, 12, 20}));
    EXPECT_EQ(m_quests->GetStatuses().size(), 8u) << "waiting quests are available";

    m_quests->RetryWaitingQuests();
    EXPECT_EQ(m_quests->GetWaitingQuests(), Ids({4, 13})) << "no place yet";
    // Quest 4 is still waiting when the event arrives. The first completion frees a place, 4 moves
    // up, and the same event reaches it as well.
    m_quests->NotifyEvent(2, kOrdinaryItem, 1);  // completes 1 to 4 in turn
    EXPECT_EQ(m_quests->GetCompletionCount(4), 1) << "4 took 1's place and finished too";
    EXPECT_EQ(m_quests->GetActiveQuests(), Ids({11, 12, 20}));
    EXPECT_EQ(m_quests->GetActiveOtherCount(), 0);
    // Frees a ruby place, which 13 takes without a separate retry. It joins at the end of the
    // list, hence the order 12, 20, 13.
    m_quests->RemoveActiveQuest(11);
    EXPECT_EQ(m_quests->GetActiveQuests(), Ids({12, 20, 13}));
    EXPECT_TRUE(m_quests->GetWaitingQuests().empty());
    EXPECT_EQ(m_quests->GetActiveRubyCount(), 2);
}

TEST_F(QuestAvailabilityTest, WithoutATownQuestsWaitForARetry) {
    AddQuest(1, {1});
    // Without a town the quest is available but can't become active, so it goes to the waiting
    // list although the limits have room.
    m_quests->UpdateAvailableQuests(false);
    EXPECT_TRUE(m_quests->GetActiveQuests().empty());
    EXPECT_EQ(m_quests->GetWaitingQuests(), Ids({1}));
    MakeTown();
    m_quests->RetryWaitingQuests();
    EXPECT_EQ(m_quests->GetActiveQuests(), Ids({1}));
    EXPECT_TRUE(m_quests->GetWaitingQuests().empty());
    EXPECT_EQ(m_tracking.Count(13058), 1) << "one session, one start event";
}

TEST_F(QuestAvailabilityTest, NothingBeforeTheTutorialEnds) {
    AddQuest(1, {1});
    m_player->GetRecord().SetTutorialStep(11);
    m_quests->UpdateAvailableQuests(false);
    EXPECT_TRUE(m_quests->GetStatuses().empty());
    // The change of a single step, from 11 to 12, is what lets the quest through.
    m_player->GetRecord().SetTutorialStep(12);
    m_quests->UpdateAvailableQuests(false);
    EXPECT_EQ(m_quests->GetStatuses().size(), 1u);
}

TEST_F(QuestAvailabilityTest, FieldElevenOpensTheQuestWindow) {
    // Quest 1 alone has the flag, so exactly one window is expected although both quests start.
    AddQuest(1, {1}).SetOpenOnStart(1);
    AddQuest(2, {1});
    m_quests->UpdateAvailableQuests(false);
    EXPECT_EQ(m_host.windows, (std::vector<std::pair<int, int>>{{1, 1}}));
    const CQuestStatusEntity* status = m_quests->FindQuestStatus(1);
    ASSERT_NE(status, nullptr);
    EXPECT_EQ(status->GetNoticeTimeMs(), 8000);
    EXPECT_EQ(status->GetIntroSeen(), 0);
}

// Knows one season, number 5, from 1 to 31 January 2026. Months count from zero, so month 0 is
// January. For an unknown number it returns false and leaves the dates untouched.
class FixedSeasons : public ISeasonTable {
public:
    bool FindSeason(int id, SCalendarDate& first, SCalendarDate& last) const override {
        if (id != 5) return false;
        first = {2026, 0, 1};
        last = {2026, 0, 31};
        return true;
    }
};

// The two dates are plain functions because the calendar takes the address of a function as its
// source of today.
SCalendarDate February() {
    return {2026, 1, 10};
}
SCalendarDate January() {
    return {2026, 0, 10};
}

TEST_F(QuestAvailabilityTest, ConditionKinds) {
    // The calendar keeps a pointer to this local table, so the pointer has to be taken back before
    // the test ends.
    FixedSeasons seasons;
    CSeasonCalendar::SetSeasonTable(&seasons);
    // Pack 7 is mounted; pack 8 is listed but its download is not complete.
    std::vector<game::DLC::PackContent> cache(2);
    for (int i = 0; i < 2; ++i) {
        cache[i].name = i == 0 ? "winter" : "spring";
        cache[i].state.info.id = 7 + i;
        cache[i].state.info.version = 1;
        cache[i].state.info.kind = game::DLC::Pack::kLive;
        cache[i].state.info.packed = 1;
        cache[i].state.info.endDate = game::DLC::PackDate{2100, 1, 1};
        cache[i].state.downloaded = cache[i].state.installed = i == 0 ? 1 : 0;
        cache[i].entries = {{"a", "x", false}};
    }
    // Marks the second pack's download as incomplete, so pack 8 appears in the list of packs
    // without being mounted.
    cache[1].receivedAll = false;
    std::string error;
    // The cache must be on disk before the manager below is made over the same folder, or there
    // would be no pack to find.
    ASSERT_TRUE(game::DLC::WritePackCache(m_dir.Path() + "/", cache, error)) << error;
    auto* packs = new game::DLC::PackManager(m_dir.Path() + "/");
    ASSERT_TRUE(packs->IsPackMounted(7));
    ASSERT_EQ(packs->GetPacks().size(), 2u);
    auto dlc = std::make_shared<CDLCTemplateEntity>();
    dlc->SetId(1);
    dlc->SetPackId(7);
    // Condition kind 3 names a record of this table and not a pack: param 1 leads through record 1
    // to pack 7, and param 2 through record 2 to pack 8.
    TDLCTemplateManager::CreateInstance()->Insert(1, dlc);
    auto missing = std::make_shared<CDLCTemplateEntity>();
    missing->SetId(2);
    missing->SetPackId(8);
    TDLCTemplateManager::GetInstance()->Insert(2, missing);
    m_player->GetRecord().SetLevel(3);

    struct Case {
        const char* name;
        int kind;
        int value;
        int param;
        std::function<void()> setup;
        bool holds;
    };
    // The order of the rows matters, because what a setup changes stays for the rows after it. The
    // quest is asked about before and after its completion, and the season is left in January by
    // the time the later rows run.
    const Case cases[] = {
        {"level reached", 0, 3, 0, nullptr, true},
        {"level not reached", 0, 4, 0, nullptr, false},
        {"quest never completed", 1, 0, 1, nullptr, false},
        {"quest completed", 1, 0, 1, [this] { m_quests->NotifyEvent(7, -1, 1); }, true},
        {"season over", 2, 0, 5, [] { CSeasonCalendar::SetTodaySource(&February); }, false},
        {"season on", 2, 0, 5, [] { CSeasonCalendar::SetTodaySource(&January); }, true},
        {"unknown season", 2, 0, 9, nullptr, true},
        {"pack present", 3, 0, 1, nullptr, true},
        {"pack absent", 3, 0, 2, nullptr, false},
        {"camera", 4, 0, 0, [this] { m_host.camera = true; }, true},
        {"other kind", 9, 0, 0, nullptr, false},
    };
    // Task 3 is of kind 7 with a count of 1, so the single event sent by the "quest completed" row
    // finishes quest 1.
    AddTask(3, 7, 1, -1);
    AddQuest(1, {3});
    m_quests->UpdateAvailableQuests(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup) c.setup();
        CConditionTemplateEntity condition;
        condition.SetKind(static_cast<int8_t>(c.kind));
        condition.SetValue(c.value);
        condition.SetParam(c.param);
        EXPECT_EQ(m_quests->CheckCondition(condition), c.holds);
    }
    // The camera row has already asked the host and got yes. With the host now saying no, the
    // answer must still be yes, and the count of questions must stay at 1.
    m_host.camera = false;
    CConditionTemplateEntity camera;
    camera.SetKind(4);
    EXPECT_TRUE(m_quests->CheckCondition(camera)) << "the answer is kept";
    EXPECT_EQ(m_host.cameraAsks, 1);

    // These settings are shared beyond the fixture, so they are taken back here; otherwise the
    // season table would be left pointing at a destroyed local.
    CSeasonCalendar::SetTodaySource(nullptr);
    CSeasonCalendar::SetSeasonTable(nullptr);
    TDLCTemplateManager::DestroyInstance();
    game::DLC::PackManager::DestroyInstance();
}

TEST_F(QuestAvailabilityTest, ABuyTaskNeedsItsItemOnSale) {
    // Kinds 0 and 10 are both buy tasks. The quest holds one of each, so putting just the first
    // item on sale must not be enough.
    AddTask(3, 0, 1, 300);
    AddTask(4, 10, 1, 301);
    AddQuest(1, {3, 4});
    m_market.onSale.insert(300);
    m_quests->UpdateAvailableQuests(false);
    EXPECT_TRUE(m_quests->GetStatuses().empty());
    m_market.onSale.insert(301);
    m_quests->UpdateAvailableQuests(false);
    EXPECT_EQ(m_quests->GetStatuses().size(), 1u);
    EXPECT_GT(m_market.removals, 0) << "conditional entries go before the look-up";
}

TEST_F(QuestAvailabilityTest, AQuestWithoutItsTemplatesIsNeverOffered) {
    // In quests 1 to 3 the id 999, which has no record, stands in a different place each: a task,
    // a condition and the Int1 field.
    AddQuest(1, {1, 999});
    AddQuest(2, {1}, {999});
    AddQuest(3, {1}).SetInt1(999);
    AddQuest(4, {1});
    m_quests->UpdateAvailableQuests(false);
    // Repeats the update, so that a quest turned down the first time is not let in by a later
    // pass.
    m_quests->UpdateAvailableQuests(false);
    ASSERT_EQ(m_quests->GetStatuses().size(), 1u);
    EXPECT_NE(m_quests->FindQuestStatus(4), nullptr);
}

TEST_F(QuestAvailabilityTest, RubyTasksByKind) {
    constexpr int kPlot = 336;
    struct Case {
        const char* name;
        int kind;
        int object;
        std::function<void()> setup;
        bool ruby;
    };
    using Market = questtest::FakeMarket;
    // Unlocks a house and prices it in one step. A price on its own, as for 701 below, leaves the
    // house locked.
    auto house = [this](int id, int currency) {
        m_market.unlocked[16].push_back(id);
        Market::Price(id, currency, 0, 10, 16);
    };
    // The rows build on each other, since prices and unlocked houses stay in the market. The plot
    // gets its coin price in the first "plots cost coins" row and keeps it for the next, where the
    // seed alone makes the task a ruby task. Likewise house 702 joins 700, and one coin house is
    // enough to turn the answer.
    const Case cases[] = {
        {"an item sold for coins", 2, kOrdinaryItem, nullptr, false},
        {"an item without a price", 2, kRubyItem, nullptr, true},
        {"free, regularly rubies", 10, 600, [] { Market::Price(600, 0, 1, 0); }, true},
        {"priced in rubies", 0, 601, [] { Market::Price(601, 1, 0, 5); }, true},
        {"no plot, and plots cost rubies", 1, kOrdinaryItem, nullptr, true},
        {"plots cost coins", 16, kOrdinaryItem, [this] { m_market.SellForCoins({kPlot}); }, false},
        {"plots cost coins, the seed rubies", 16, kRubyItem, nullptr, true},
        {"every unlocked house costs rubies", 8, -1,
         [house] {
             house(700, 1);
             Market::Price(701, 0, 0, 10, 16);  // locked
         },
         true},
        {"one unlocked house costs coins", 8, -1, [house] { house(702, 0); }, false},
        {"a paid lottery play", 31, 100002, nullptr, true},
        {"a free lottery play", 31, 100001, nullptr, false},
        {"pet food sold for rubies", 35, -1, [] { Market::Price(800, 1, 1, 3, 302); }, true},
        {"pet food sold for coins", 36, -1, [] { Market::Price(801, 0, 0, 30, 302); }, false},
        {"a minigame without its building", 23, kRubyItem, nullptr, true},
        {"a kind without rubies", 12, kRubyItem, nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.setup) c.setup();
        CTaskTemplateEntity task;
        task.SetKind(static_cast<int8_t>(c.kind));
        task.SetTargetObjectId(c.object);
        EXPECT_EQ(m_quests->IsRubyTask(task), c.ruby);
    }
}

TEST_F(QuestAvailabilityTest, AStartRecountsWhatStandsInTheTown) {
    MakeTown();
    // Quest 1 needs three and finds three, while quest 2 needs three and finds one. Quest 3 shares
    // the task of quest 1 but has no recount flag, so it shows that the flag decides and not the
    // task.
    PlaceDecorations(kDecoration, 3);
    PlaceDecorations(kOtherDecoration, 1);
    AddTask(3, 12, 3, kDecoration);
    AddTask(4, 12, 3, kOtherDecoration);
    AddQuest(1, {3}).SetRecountOnMap(1);
    AddQuest(2, {4}).SetRecountOnMap(1);
    AddQuest(3, {3});
    m_quests->UpdateAvailableQuests(true);
    EXPECT_EQ(Progress(1), (std::vector<int32_t>{0})) << "a restoring start counts nothing";
    // Clears the quests started by the restoring update, so that the next update starts them anew
    // and recounts.
    m_quests->Reset();
    m_quests->UpdateAvailableQuests(false);
    EXPECT_EQ(m_quests->GetCompletionCount(1), 1) << "three stand already";
    EXPECT_EQ(Progress(2), (std::vector<int32_t>{1}));
    EXPECT_EQ(Progress(3), (std::vector<int32_t>{0})) << "no recount flag";
    // Brings the total to three. The quest is already running, so it takes the explicit recount
    // below to notice them.
    PlaceDecorations(kOtherDecoration, 2);
    m_quests->RecountAllQuestsFromMap();
    EXPECT_EQ(m_quests->GetCompletionCount(2), 1);
}

TEST_F(QuestAvailabilityTest, ValidationDropsGoneAndOutOfSeasonQuests) {
    FixedSeasons seasons;
    CSeasonCalendar::SetSeasonTable(&seasons);
    CSeasonCalendar::SetTodaySource(&January);
    MakeTown();
    AddCondition(1, 2, 0, 5);
    // The blocker task keeps the quests open, so what disappears below was dropped by the
    // validation and not completed.
    AddQuest(1, {1, kBlocker});
    AddQuest(2, {1, kBlocker}, {1});
    AddQuest(3, {1, kBlocker});
    m_quests->UpdateAvailableQuests(false);
    ASSERT_EQ(m_quests->GetStatuses().size(), 3u);
    // One entry for a quest with two tasks. Validation must keep the 1 and add a zero for the
    // second task, giving 1 and 0.
    m_quests->FindQuestStatus(3)->m_taskProgress = {1};
    // Takes away the template of quest 1, while the change to February ends the season that quest
    // 2 depends on.
    TQuestTemplateManager::GetInstance()->GetTable().erase(1);
    CSeasonCalendar::SetTodaySource(&February);
    m_quests->ValidateStatuses();
    EXPECT_EQ(m_quests->FindQuestStatus(1), nullptr);
    EXPECT_EQ(m_quests->FindQuestStatus(2), nullptr);
    EXPECT_EQ(Progress(3), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(m_quests->GetActiveQuests(), Ids({3}));
    // Quests 1 and 3 took ordinary places. Dropping 1 must give its place back, or the limit would
    // stay partly used by a quest that no longer exists.
    EXPECT_EQ(m_quests->GetActiveOtherCount(), 1);
    CSeasonCalendar::SetTodaySource(nullptr);
    CSeasonCalendar::SetSeasonTable(nullptr);
}

TEST_F(QuestAvailabilityTest, ActiveQuestsAccumulateGameTime) {
    MakeTown();
    AddQuest(1, {1});
    // Sets the starting point of the measurement to the present, so that time from before the
    // quest is not counted.
    m_quests->ResetQuestClock();
    m_quests->UpdateAvailableQuests(false);
    // Two steps of 30 and 12 seconds: the sum of 42 shows that each call adds just the time since
    // the previous one.
    questtest::g_nowMs += 30000;
    m_quests->AccumulateQuestTime();
    questtest::g_nowMs += 12000;
    m_quests->AccumulateQuestTime();
    EXPECT_FLOAT_EQ(m_quests->GetQuestTime(1), 42.0f);
    EXPECT_FLOAT_EQ(m_quests->GetQuestTime(2), 0.0f);
    m_quests->NotifyEvent(2, kOrdinaryItem, 1);
    // The finish event carries the accumulated time in whole seconds at index 11.
    EXPECT_EQ(m_tracking.Last(13059).at(11), 42) << "time active";
}

}  // namespace
