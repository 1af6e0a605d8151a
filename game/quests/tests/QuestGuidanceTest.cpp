// The guidance highlights: the ids that switch menu flags, islands and the
// options window, the task kinds that guide the world map and the shop
// window, the lowest-flag rule, and a completion that clears it all.

#include "datarecords/entities/gen/CQuestStatusEntity.h"
#include "game/contracts/QuestEvents.h"
#include "game/contracts/TutorialTarget.h"
#include "game/quests/QuestAnswers.h"
#include "game/quests/tests/QuestTestSupport.h"

namespace {

using questtest::QuestTest;

class QuestGuidanceTest : public QuestTest {
protected:
    // Collects the flags in index order, so one comparison also shows that no other flag was
    // switched along with the expected one.
    std::vector<bool> Flags() const {
        std::vector<bool> flags;
        for (int i = 0; i < CQuestManager::kMenuFlags; ++i) flags.push_back(m_quests->GetMenuHighlight(i));
        return flags;
    }
};

TEST_F(QuestGuidanceTest, IdsSwitchTheirMarks) {
    MakeTown();
    struct Case {
        int id;
        std::vector<bool> flags;
        int island;    // when on; off is 0 where the id moves it
        int menuItem;  // highlighted when on; -1 none
        bool options;
    };
    const Case cases[] = {
        {440, {true, false, false, false, false}, -1, 0, false},
        {558, {false, true, false, false, false}, -1, 1, false},
        {655, {false, false, true, false, false}, -1, 2, false},
        {1075, {false, false, false, true, false}, 2, 3, false},
        {1079, {false, false, false, true, false}, 3, 3, false},
        {1087, {false, false, false, false, true}, -1, 4, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        // A fresh host before each half means the recorded calls belong to that one HighlightTask.
        // Its island starts at -1, so -1 afterwards means the island was not touched.
        m_host = questtest::FakeHost{};
        m_quests->HighlightTask(c.id, true);
        EXPECT_EQ(Flags(), c.flags);
        EXPECT_EQ(m_host.island, c.island);
        EXPECT_EQ(m_host.menuItems, c.menuItem < 0 ? std::vector<int>{} : std::vector<int>{c.menuItem});
        EXPECT_EQ(m_host.options, c.options ? std::vector<bool>{true} : std::vector<bool>{});

        m_host = questtest::FakeHost{};
        m_quests->HighlightTask(c.id, false);
        // Switching off undoes what the id switched on. For 1079 that is flag 3 cleared, island 3
        // back to 0 and the menu item set to -1; for 1087 the options window gets false.
        EXPECT_EQ(Flags(), std::vector<bool>(5, false));
        EXPECT_EQ(m_host.island, c.island < 0 ? -1 : 0);
        EXPECT_EQ(m_host.menuItems, c.menuItem < 0 ? std::vector<int>{} : std::vector<int>{-1});
        EXPECT_EQ(m_host.options, c.options ? std::vector<bool>{false} : std::vector<bool>{});
    }
    EXPECT_EQ(CQuestManager::GetTaskHintText(463), std::string("STR_UI_CLICK_EMPTY_PLOT"));
    EXPECT_EQ(CQuestManager::GetTaskHintText(464), nullptr);
}

TEST_F(QuestGuidanceTest, TheLowestFlagDecidesTheMenuItem) {
    m_quests->SetMenuHighlight(2, true);
    EXPECT_TRUE(m_host.menuItems.empty()) << "no town map";
    MakeTown();
    m_quests->SetMenuHighlight(2, true);
    m_quests->SetMenuHighlight(0, true);
    m_quests->SetMenuHighlight(3, true);
    // Each call reports the lowest flag that is on, not the one just set: 2 alone gives 2, adding
    // 0 gives 0, and adding 3 still gives 0.
    EXPECT_EQ(m_host.menuItems, (std::vector<int>{2, 0, 0})) << "flag 0, the shop, is the lowest";
    m_quests->SetMenuHighlight(0, false);
    EXPECT_EQ(m_host.menuItems, (std::vector<int>{2, 0, 0, -1}))
        << "cleared; nothing else until the next refresh";
    // Flags 2 and 3 stayed on while the menu showed nothing; the refresh looks for the lowest
    // again and finds 2.
    m_quests->RefreshQuestSlotIndicator();
    EXPECT_EQ(m_host.menuItems, (std::vector<int>{2, 0, 0, -1, 2}));
    // There are five flags, 0 to 4. An index outside them is ignored and sends nothing to the
    // host.
    m_quests->SetMenuHighlight(7, true);
    EXPECT_EQ(m_host.menuItems.size(), 5u) << "no such flag";
}

TEST_F(QuestGuidanceTest, IslandOffWinsOverTheOtherId) {
    MakeTown();
    m_quests->HighlightTask(1075, true);
    m_quests->HighlightTask(1079, false);
    // The off call resets the island to 0 even though it was 1075 that moved it to 2 and 1079 was
    // never on. The ids share one island mark, and the last call decides.
    EXPECT_EQ(m_host.island, 0);
}

TEST_F(QuestGuidanceTest, TaskKindsGuideTheWorldAndTheShopWindow) {
    // These ids have no mark of their own; what HighlightTask does with them follows from the
    // task's kind in the table, 14 for the world map and 25 for the shop window.
    AddTask(30, 14, 1, -1);
    AddTask(31, 25, 1, -1);
    const game::ITutorialTarget& target = game::QuestManagerTutorialTarget();
    ASSERT_TRUE(target.HasQuestManager());
    struct Screen {
        bool tablet;
        bool wide;
        int layout;
    };
    // The layout depends on the screen, and tablet is decided before wide: the first row has both
    // set and gets 38. The element is 120 on all three.
    for (const Screen& s : {Screen{true, true, 38}, Screen{false, true, 39}, Screen{false, false, 35}}) {
        m_host.tablet = s.tablet;
        m_host.wide = s.wide;
        m_quests->HighlightTask(31, true);
        EXPECT_EQ(target.GetTutorialLayout(), s.layout);
        EXPECT_EQ(target.GetTutorialElement(), 120);
    }
    m_quests->HighlightTask(31, false);
    EXPECT_EQ(target.GetTutorialLayout(), -1);
    EXPECT_EQ(target.GetTutorialElement(), -1);
    m_quests->HighlightTask(30, true);
    m_quests->HighlightTask(30, false);
    // The value is still 1 after the off call, so switching off does not touch the world guidance.
    EXPECT_EQ(m_host.worldGuidance, 1);
}

TEST_F(QuestGuidanceTest, ACompletedQuestClearsEveryGuidance) {
    MakeTown();
    // Here 1087 is a real task that the event below completes, and also an id with marks of its
    // own: flag 4 and the options window.
    AddTask(1087, 2, 1, 100);
    AddTask(31, 25, 1, -1);
    AddTask(32, 2, 2, 100);
    AddQuest(440, {1087});
    AddQuest(441, {31, 32});
    m_quests->UpdateAvailableQuests(false);
    m_quests->HighlightTask(440, true);
    m_quests->HighlightTask(1087, true);
    m_quests->HighlightTask(31, true);
    m_quests->HighlightTask(1075, true);
    ASSERT_EQ(Flags(), (std::vector<bool>{true, false, false, true, true}));
    // Drops what the setup recorded, so the last entry checked below can only come from the
    // completion.
    m_host.options.clear();
    // The event finishes 1087, and with it quest 440, while task 32 reaches 1 of 2. Quest 441
    // stays open, yet the shop guidance of its task 31 is cleared too.
    m_quests->NotifyEvent(2, 100, 1);
    EXPECT_EQ(m_quests->GetCompletionCount(440), 1);
    // 1075 names neither an available quest nor one of its tasks: its flag
    // stays, while the HUD's highlights are cleared.
    EXPECT_EQ(Flags(), (std::vector<bool>{false, false, false, true, false}));
    EXPECT_EQ(m_host.island, 0);
    EXPECT_EQ(game::QuestManagerTutorialTarget().GetTutorialLayout(), -1);
    // Has to be an ASSERT, since back() on an empty vector is undefined.
    ASSERT_FALSE(m_host.options.empty());
    EXPECT_FALSE(m_host.options.back());
    EXPECT_GT(m_host.menuClears, 0);
    EXPECT_GT(m_host.tutorialClears, 0);
    EXPECT_GT(m_host.plantShopClears, 0);
    EXPECT_EQ(m_quests->FindQuestStatus(441)->GetNoticeTimeMs(), 8000);
}

TEST_F(QuestGuidanceTest, PlotsAskForTheFirstFlagAndTheOpenQuestsFirstTask) {
    MakeTown();
    AddTask(1, 2, 3, 100);
    AddQuest(440, {1});
    const game::IQuestEvents& events = *m_quests;
    // Starting at -1 shows that the 0 read below was really written by the call and is not a
    // leftover.
    int first = -1;
    EXPECT_FALSE(events.GetOpenQuestProgress(440, first)) << "not offered yet";
    EXPECT_FALSE(events.HasQuestStatus(440));
    m_quests->UpdateAvailableQuests(false);
    EXPECT_TRUE(events.HasQuestStatus(440));
    ASSERT_TRUE(events.GetOpenQuestProgress(440, first));
    EXPECT_EQ(first, 0);
    m_quests->NotifyEvent(2, 100, 1);
    ASSERT_TRUE(events.GetOpenQuestProgress(440, first));
    EXPECT_EQ(first, 1);
    EXPECT_FALSE(events.GetOpenQuestProgress(441, first));
    EXPECT_FALSE(events.IsFirstQuestSlotFlagged());
    m_quests->HighlightTask(558, true);
    // Id 558 raises flag 1, and the question is about flag 0 alone, which 440 raises.
    EXPECT_FALSE(events.IsFirstQuestSlotFlagged());
    m_quests->HighlightTask(440, true);
    EXPECT_TRUE(events.IsFirstQuestSlotFlagged());
    m_quests->SetQuestSlotIndicator(0, false);
    EXPECT_FALSE(events.IsFirstQuestSlotFlagged()) << "the plant shop lowers it";
    m_quests->SetQuestSlotIndicator(0, true);
    EXPECT_TRUE(events.IsFirstQuestSlotFlagged());
    // The value 2 brings the task from 1 to its target of 3, so the quest completes and stops
    // answering as open.
    m_quests->NotifyEvent(2, 100, 2);
    ASSERT_EQ(m_quests->GetCompletionCount(440), 1);
    EXPECT_FALSE(events.GetOpenQuestProgress(440, first)) << "a completed quest is not open";
    EXPECT_FALSE(events.HasQuestStatus(440)) << "its status goes with the completion";
}

}  // namespace
