// The event hook and completion: task matching and progress, the friend-town
// filter, rewards and tracking, the congratulations or the silent path, the
// child-protection rule, the skip price and the reward list.

#include <climits>

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/contracts/Session.h"
#include "game/player/Player.h"
#include "game/player/PlayerHost.h"
#include "game/quests/QuestText.h"
#include "game/quests/QuestTownProgress.h"
#include "game/quests/tests/QuestTestSupport.h"

namespace {

using questtest::QuestTest;

// A task that nothing reports: it keeps a quest from completing.
constexpr int kBlocker = 90;

// The arguments of one NotifyEvent call, in the order the call takes them. An object of -1 still
// counts for a task whose own object is 0, as two of the rows below show.
struct Event {
    int kind;
    int object;
    int value;
};

// One row of the table: a task with this kind, target and object begins at start, receives the
// events in order and must end at expected.
struct EventCase {
    const char* name;
    int kind;
    int target;
    int object;
    int start;
    std::vector<Event> events;
    int expected;
};

class QuestEventTest : public QuestTest {
protected:
    void SetUp() override {
        QuestTest::SetUp();
        // The blocker is in the task table before each test body runs, so a quest can list it
        // straight away. Its kind is 6, and no test here sends an event of that kind.
        AddTask(kBlocker, 6, 1, -1);
    }
    void MakeAvailable() { m_quests->UpdateAvailableQuests(false); }
    // Writes the progress straight into the status, without an event, so no completion check runs.
    // The values follow the order of the quest's task list. The quest must already be available:
    // with no status the ASSERT fails and returns from this helper, but the calling test carries
    // on.
    void SetProgress(int questId, std::vector<int32_t> progress) {
        CQuestStatusEntity* status = m_quests->FindQuestStatus(questId);
        ASSERT_NE(status, nullptr);
        status->m_taskProgress = std::move(progress);
    }
};

TEST_F(QuestEventTest, EventKindsAdvanceTheirTasks) {
    // The rows separate adding from setting. Kind 2 with target 0 stops at 1 after two events, so
    // a zero target is treated as one. Kind 4 replaces 7 with 5 while the target of 10 is not
    // reached, yet leaves a 10 alone. Kind 33 goes from 0 to 250 past a target of 100, so the sum
    // is not cut to the target; it is held only at INT_MAX, where INT_MAX - 1 plus 100 would
    // overflow.
    const EventCase cases[] = {
        {"target 0 counts as 1", 2, 0, 0, 0, {{2, 5, 1}, {2, 5, 1}}, 1},
        {"kind 4 sets while below the target", 4, 10, 0, 7, {{4, 1, 5}}, 5},
        {"kind 4 leaves a done task", 4, 10, 0, 10, {{4, 1, 5}}, 10},
        {"kind 17 sets the value", 17, 3, -1, 2, {{17, -1, 1}}, 1},
        {"object 0 accepts any object", 2, 5, 0, 0, {{2, 100, 1}, {2, 200, 1}, {2, -1, 1}}, 3},
        {"the object must match", 2, 5, 100, 0, {{2, 100, 1}, {2, 101, 1}}, 1},
        {"a larger value is added whole", 33, 100, -1, 0, {{33, -1, 250}}, 250},
        {"kind 22 counts twice per item", 22, 5, 0, 0, {{22, 7, 1}, {22, -1, 1}}, 2},
        {"another kind leaves it", 1, 5, 0, 0, {{2, 0, 1}, {3, 0, 1}}, 0},
        {"progress stops at the top", 33, INT_MAX, -1, INT_MAX - 1, {{33, -1, 100}}, INT_MAX},
    };
    int id = 1;
    for (const EventCase& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        AddTask(id, c.kind, c.target, c.object);
        // The blocker as second task keeps the quest open even when the first reaches its target.
        // Completion would remove the status, and there would be no progress left to compare.
        AddQuest(id, {id, kBlocker});
        MakeAvailable();
        SetProgress(id, {c.start, 0});
        for (const Event& e : c.events) m_quests->NotifyEvent(e.kind, e.object, e.value);
        EXPECT_EQ(Progress(id), (std::vector<int32_t>{c.expected, 0}));
        // Both the quest table and the manager are emptied, or the next row's events would also
        // meet this row's quest. The tasks are left in their table, which is why each row takes a
        // new id.
        TQuestTemplateManager::GetInstance()->Clear();
        m_quests->Reset();
    }
}

// Task 1 asks for object 100 and task 2 accepts any object, so a single event with object 100
// counts for both. Quest 2 lists the blocker first to show that progress lands at the task's
// position in the quest's list, here index 1.
TEST_F(QuestEventTest, OneEventAdvancesEveryQuestThatCountsIt) {
    AddTask(1, 2, 2, 100);
    AddTask(2, 2, 3, 0);
    AddQuest(1, {1, kBlocker});
    AddQuest(2, {kBlocker, 2});
    MakeAvailable();
    m_quests->NotifyEvent(2, 100, 1);
    EXPECT_EQ(Progress(1), (std::vector<int32_t>{1, 0}));
    EXPECT_EQ(Progress(2), (std::vector<int32_t>{0, 1}));
}

TEST_F(QuestEventTest, QuestsAfterTheFirstChangeAreCompletedByTheSameEvent) {
    AddTask(1, 7, 1, -1);  // done by hand
    AddTask(2, 2, 5, 100);
    AddQuest(1, {1});
    AddQuest(2, {2});
    MakeAvailable();
    // Quest 1 now has its task done but has not been checked. The event below is of kind 2, so it
    // does not touch the kind 7 task itself.
    SetProgress(1, {1});
    m_quests->NotifyEvent(2, 100, 1);
    // Quest 1 comes before the change: it waits for the periodic check.
    EXPECT_EQ(m_quests->GetCompletionCount(1), 0);
    // The walk changed quest 2 only after it had passed quest 1, and a quest is checked for
    // completion only once something has changed.
    EXPECT_EQ(Progress(2), (std::vector<int32_t>{1}));

    AddQuest(3, {1});
    MakeAvailable();
    // Quest 3 shares the finished task with quest 1 but stands after quest 2, so the walk reaches
    // it when the change has already been made.
    SetProgress(3, {1});
    m_quests->NotifyEvent(2, 100, 1);
    // Quest 3 comes after it; its completion restarts the walk, which then
    // completes quest 1 as well.
    EXPECT_EQ(m_quests->GetCompletionCount(3), 1);
    EXPECT_EQ(m_quests->GetCompletionCount(1), 1);
    // Progress goes from 1 to 2, not to 3: the restarted walk checks for completion but does not
    // count the same event a second time.
    EXPECT_EQ(Progress(2), (std::vector<int32_t>{2}));
}

TEST_F(QuestEventTest, AFriendsTownDropsAllButFourKinds) {
    MakeTown(1);
    AddTask(1, 2, 5, 0);
    AddTask(2, 13, 5, -1);
    AddTask(3, 4, 5, -1);
    AddQuest(1, {1, 2, 3, kBlocker});
    m_quests->Load();
    MakeAvailable();
    // Clears any save left pending by the setup, so that the next check speaks for the dropped
    // event alone.
    m_quests->FlushPendingSave();
    m_quests->NotifyEvent(2, 100, 1);
    EXPECT_FALSE(m_quests->IsSavePending()) << "a dropped event saves nothing";
    m_quests->NotifyEvent(13, -1, 1);
    m_quests->NotifyEvent(4, -1, 3);
    EXPECT_TRUE(m_quests->IsSavePending());
    // Kind 2 was dropped, kind 13 added its 1, and kind 4 set its task to 3.
    EXPECT_EQ(Progress(1), (std::vector<int32_t>{0, 1, 3, 0}));
    // The filter looks at the visit at the time of the event: with mode 0 the same kind 2 event
    // that was dropped above now counts.
    m_visit.mode = 0;
    m_quests->NotifyEvent(2, 100, 1);
    EXPECT_EQ(Progress(1), (std::vector<int32_t>{1, 1, 3, 0}));
}

TEST_F(QuestEventTest, CompletionPaysTracksAndCongratulates) {
    AddTask(1, 2, 1, 100, 0, 11);
    AddTask(2, 33, 10, -1, 0, 12);
    // The rewards are 300 coins, 2 rubies and 5 mana; the fourth is zero. Each task's last
    // argument, 11 and 12, and the quest's 77 come back in the tracking row checked below.
    AddQuest(1, {1, 2}, {}, {300, 2, 5, 0}).SetTrackingValue(77);
    AddCondition(1, 1, 1, 1);  // quest 1 completed
    AddQuest(2, {kBlocker}, {1});
    MakeAvailable();
    // Quest 2 waits for its condition, so only quest 1 has a status. This makes its later
    // appearance a result of the completion.
    ASSERT_EQ(m_quests->GetStatuses().size(), 1u);
    const int32_t coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    const int32_t rubies = m_player->GetMoney(CPlayer::MONEY_RUBIES);
    const int32_t mana = m_player->GetResource(CPlayer::RES_MANA);

    m_quests->NotifyEvent(2, 100, 1);
    EXPECT_EQ(m_quests->GetCompletionCount(1), 0) << "one task is still open";
    m_quests->NotifyEvent(33, -1, 10);

    EXPECT_EQ(m_quests->GetCompletionCount(1), 1);
    EXPECT_EQ(m_quests->FindQuestStatus(1), nullptr);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_COINS), coins + 300 + 10 * 0);
    EXPECT_EQ(m_player->GetMoney(CPlayer::MONEY_RUBIES), rubies + 2);
    EXPECT_EQ(m_player->GetResource(CPlayer::RES_MANA), mana + 5);
    // The balances in the row are those after the payment (rubies + 2, coins + 300), so the
    // rewards must be paid before the row is sent.
    EXPECT_EQ(m_tracking.Last(13059), (std::vector<int64_t>{rubies + 2, coins + 300, 300, 0, 77, 11, 12, 0, 0,
                                                            0, 2, 0, 0, GetTrackingLevelValue()}));
    EXPECT_EQ(m_host.stories, (std::vector<std::string>{"&name=quest1"}));
    ASSERT_EQ(m_host.congratulations.size(), 1u);
    EXPECT_EQ(m_host.congratulations[0].first, 1);
    EXPECT_EQ(m_host.congratulations[0].second, "STR_QUEST_DESC_CONGRATULATIONS");
    // The next quest comes when the player closes the congratulations.
    EXPECT_EQ(m_quests->FindQuestStatus(2), nullptr);
    // Runs the callback that the host was given with the congratulations, as closing the window
    // would. This is the step that offers quest 2.
    m_host.closers[0]();
    EXPECT_NE(m_quests->FindQuestStatus(2), nullptr);
}

// What the game's save would write at each save the profile asks for.
struct CompletionAtSave : game::NullPlayerHost {
    CompletionAtSave(const CQuestManager& q, const CPlayer& p) : quests(q), player(p) {}
    // Reads the live quest manager and player at the moment of the save, so a save made between
    // the completion and the payment would show up as {1, coins}.
    void SaveGame() override {
        held.emplace_back(quests.GetCompletionCount(1), player.GetMoney(CPlayer::MONEY_COINS));
    }
    const CQuestManager& quests;
    const CPlayer& player;
    std::vector<std::pair<int, int>> held;  // (completions, coins)
};

// A completion and its rewards are one save of the player's set, made once
// both are in place.
TEST_F(QuestEventTest, ACompletionIsSavedOnceWithItsRewards) {
    AddTask(1, 33, 10, -1, 0, 11);
    AddQuest(1, {1}, {}, {300, 2, 5, 0});
    MakeAvailable();
    const int coins = m_player->GetMoney(CPlayer::MONEY_COINS);
    // The host is swapped in only after the quest has become available, so saves made during the
    // setup are not recorded.
    CompletionAtSave saves(*m_quests, *m_player);
    CPlayer::Services services = m_player->GetServices();
    services.host = &saves;
    m_player->SetServices(services);
    m_quests->NotifyEvent(33, -1, 10);
    // The recorder is a local while the player belongs to the fixture. It has to be taken out
    // before the test ends, or the player would keep a pointer to a destroyed object.
    services.host = nullptr;
    m_player->SetServices(services);
    EXPECT_EQ(m_quests->GetCompletionCount(1), 1);
    // A single entry with both values rules out two faults at once: a second save would add an
    // entry, and an early one would hold the old coins.
    EXPECT_EQ(saves.held, (std::vector<std::pair<int, int>>{{1, coins + 300}}));
}

TEST_F(QuestEventTest, WithoutAStateTheNextQuestComesAtOnce) {
    m_host.state = false;
    AddTask(1, 2, 1, 100);
    AddQuest(1, {1});
    AddCondition(1, 1, 1, 1);
    AddQuest(2, {kBlocker}, {1});
    MakeAvailable();
    m_quests->NotifyEvent(2, 100, 1);
    EXPECT_EQ(m_quests->GetCompletionCount(1), 1);
    EXPECT_TRUE(m_host.congratulations.empty());
    // There is no congratulations window whose closing could offer quest 2, so the completion
    // itself has to do it.
    EXPECT_NE(m_quests->FindQuestStatus(2), nullptr) << "the quest waiting for quest 1";
}

TEST_F(QuestEventTest, TheTownScreenChecksQuestsThroughItsProgressSeam) {
    m_host.state = false;
    AddTask(1, 2, 3, 100);
    AddQuest(1, {1});
    MakeAvailable();
    // Done without an event (a recount or a skip): only the periodic check finds it.
    SetProgress(1, {3});
    // It is built without being given a manager and looks for the current one at each call, which
    // is why the same object answers differently once the manager is gone.
    game::CQuestTownProgress progress;
    const game::Session session{.townProgress = progress};
    game::ITownProgress& town = session.townProgress;
    EXPECT_TRUE(town.HasQuestManager());
    const int refreshes = m_host.sideBarRefreshes;
    town.OnTownEntered();
    EXPECT_GT(m_host.sideBarRefreshes, refreshes);
    // Entering the town refreshes the side bar but does not complete the finished quest;
    // CheckQuests does that.
    EXPECT_EQ(m_quests->GetCompletionCount(1), 0);
    town.CheckQuests();
    EXPECT_EQ(m_quests->GetCompletionCount(1), 1);
    // Without a manager the calls find nothing to do.
    m_quests.reset();
    EXPECT_FALSE(town.HasQuestManager());
    town.CheckQuests();
    town.UpdateQuestTimers(16);
    EXPECT_FALSE(game::NullTownProgress().HasQuestManager());
}

TEST_F(QuestEventTest, ChildProtectionCountsSocialTasksDoneOnly) {
    struct Case {
        const char* name;
        bool coppa;
        int otherProgress;
        bool completes;
    };
    const Case cases[] = {
        {"limited, the other task done", true, 1, true},
        {"limited, the other task open", true, 0, false},
        {"not limited", false, 1, false},
    };
    // With the limit on, the kind 13 task is passed over: progress {0, 1} completes and {0, 0}
    // does not. With the limit off, {0, 1} stays open because the invitation is missing.
    AddTask(1, 13, 1, -1);  // invite friends
    AddTask(2, 2, 1, 100);
    int id = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ++id;
        m_host.coppa = c.coppa;
        AddQuest(id, {1, 2});
        MakeAvailable();
        SetProgress(id, {0, c.otherProgress});
        EXPECT_EQ(m_quests->CompleteQuestIfDone(id, false), c.completes);
        EXPECT_EQ(m_quests->GetCompletionCount(id), c.completes ? 1 : 0);
    }
    EXPECT_TRUE(m_host.congratulations.empty()) << "a social completion runs silently";
}

TEST_F(QuestEventTest, PhotoReportsReachTheHook) {
    AddTask(1, 28, 2, 0);
    AddTask(2, 34, 2, 0);
    AddQuest(1, {1, 2, kBlocker});
    MakeAvailable();
    ReportPhotoSharedToQuests();
    ReportPhotoSavedToQuests();
    ReportPhotoSavedToQuests();
    // One share and two saves give 1 and 2, so the two reports feed different kinds, 28 and 34.
    // The blocker keeps the status readable although the second task has reached its target.
    EXPECT_EQ(Progress(1), (std::vector<int32_t>{1, 2, 0}));
}

TEST_F(QuestEventTest, SkipPriceIsTheShareLeftRoundedUp) {
    AddTask(1, 2, 10, 100, 25);
    AddTask(2, 2, 0, 100, 25);
    const CQuestTemplateEntity& quest = AddQuest(1, {1, 2});
    EXPECT_EQ(m_quests->GetTaskSkipPrice(quest, 0), 0) << "no status yet";
    MakeAvailable();
    SetProgress(1, {3, 0});
    // Of 10 steps 7 are left, a share of 17.5. Adding 9, the target less one, before the integer
    // division turns that into 18. The second argument is the task's position in the quest, not
    // its id.
    EXPECT_EQ(m_quests->GetTaskSkipPrice(quest, 0), 18);  // (25 * 7 + 9) / 10
    EXPECT_EQ(m_quests->GetTaskSkipPrice(quest, 1), 0) << "target 0";
    EXPECT_EQ(m_quests->GetTaskSkipPrice(quest, 2), 0) << "no such task";
}

TEST_F(QuestEventTest, TargetZeroIsDoneForTheWindowButNotForTheHook) {
    AddTask(1, 2, 0, 100);
    AddQuest(1, {1, kBlocker});
    MakeAvailable();
    SetProgress(1, {0, 1});
    EXPECT_TRUE(m_quests->AreAllTasksDone(1));
    // The two checks treat a zero target differently. For AreAllTasksDone a progress of 0 reaches
    // a target of 0; for CompleteQuestIfDone the target counts as 1, so 0 is not enough although
    // the blocker was set to done by hand.
    EXPECT_FALSE(m_quests->CompleteQuestIfDone(1, true));
    EXPECT_FALSE(m_quests->IsQuestInProgress(1));
}

TEST_F(QuestEventTest, RewardListNumbersThePositiveRewardsThenTheElement) {
    auto reward = std::make_shared<CElementRewardEntity>();
    reward->SetId(7);
    reward->SetElementId(2001);
    reward->SetQuantity(1);
    TElementRewardManager::GetInstance()->Insert(7, reward);
    CQuestTemplateEntity& quest = AddQuest(1, {kBlocker}, {}, {300, 2, 0, 50});
    quest.SetInt1(7);
    // Each pair is a type and its value. The zero third reward takes no index, and the fourth, 50,
    // comes before the second, 2. The element follows as -1 with its element id, and an index past
    // the end gives 8 with the quest's Int1.
    const std::vector<std::pair<int32_t, int32_t>> expected = {{0, 300}, {5, 50}, {1, 2}, {-1, 2001}, {8, 7}};
    for (int i = 0; i < static_cast<int>(expected.size()); ++i)
        EXPECT_EQ(m_quests->GetRewardEntry(quest, i), expected[i]) << i;
    // The table shares this object, so the change reaches the manager without another Insert. With
    // quantity 0 the element drops out and index 3 is already past the end.
    reward->SetQuantity(0);
    EXPECT_EQ(m_quests->GetRewardEntry(quest, 3), (std::pair<int32_t, int32_t>{8, 7}));
    quest.SetInt1(0);
    EXPECT_EQ(m_quests->GetRewardEntry(quest, 3), (std::pair<int32_t, int32_t>{8, 0}));
}

// The element reward is the manager's to grant: once per completion, with
// or without a congratulation to show it, and never for an element no table
// knows.
TEST_F(QuestEventTest, TheElementRewardIsGrantedOnceWithOrWithoutTheCongratulation) {
    CInventoryItemsTemplateManager* items = CInventoryItemsTemplateManager::CreateInstance();
    auto item = std::make_shared<CInventoryItemsTemplateEntity>();
    item->SetId(5001);
    items->Insert(5001, item);
    // Element 5001 is in the item table and 5999 is not, so the last row must grant nothing
    // although its quest completes like the others.
    const struct {
        bool state;
        int element;
        int32_t granted;
    } cases[] = {{true, 5001, 3}, {false, 5001, 3}, {true, 5999, 0}};
    AddTask(1, 2, 1, 100);
    int id = 10;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.state) + " " + std::to_string(c.element));
        ++id;
        // Only this case's quest is in the table.
        TQuestTemplateManager::GetInstance()->Clear();
        RestartManager();
        m_host.state = c.state;
        auto reward = std::make_shared<CElementRewardEntity>();
        reward->SetId(id);
        reward->SetElementId(c.element);
        reward->SetQuantity(3);
        TElementRewardManager::GetInstance()->Insert(id, reward);
        // Int1 names the element reward row; quest and reward use the same id here.
        AddQuest(id, {1}).SetInt1(id);
        MakeAvailable();
        // The first two rows grant the same element, so the test compares the difference and not
        // the total.
        const int32_t before = m_player->GetInventoryItemCount(c.element);
        m_quests->NotifyEvent(2, 100, 1);
        // The second event and the direct check both come after the completion. Neither may pay
        // again: the difference stays 3, not 6.
        m_quests->NotifyEvent(2, 100, 1);
        EXPECT_FALSE(m_quests->CompleteQuestIfDone(id, true));
        EXPECT_EQ(m_quests->GetCompletionCount(id), 1);
        EXPECT_EQ(m_player->GetInventoryItemCount(c.element) - before, c.granted);
    }
    CInventoryItemsTemplateManager::DestroyInstance();
}

// Only the first %s takes the name, and %% becomes a single sign. Other specifiers and a lone % at
// the end come out unchanged, so a text containing %n or %d never asks for arguments that were not
// passed.
TEST(QuestTextTest, OnlyTheNameAndPercentSignsAreFilledIn) {
    const struct {
        const char* format;
        const char* out;
    } cases[] = {
        {"Well done: %s!", "Well done: Harvest!"},
        {"%s and %s", "Harvest and %s"},
        {"100%% %s", "100% Harvest"},
        {"%d %n %x", "%d %n %x"},
        {"ends in %", "ends in %"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(game::quests::FormatWithName(c.format, "Harvest"), c.out) << c.format;
}

}  // namespace
