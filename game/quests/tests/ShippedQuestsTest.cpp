// The shipped quest tables played through: every quest names templates that
// exist, and the starter chain (build a stand, collect from it three times,
// earn coins) opens the next quests one after another.

#include <algorithm>

#include "datarecords/entities/QuestTables.h"
#include "datarecords/entities/record/RecordBuffer.h"
#include "game/quests/tests/QuestTestSupport.h"
#include "master_libs/Kesto/testing/TestData.h"
#include "tools/larktool/EntityVerb.h"
#include "tools/larktool/JsonFile.h"

namespace {

// Fills one table from a JSON file by turning it into record bytes first, so LoadTable reads
// records and not JSON. The table must already exist, which is why the base SetUp runs before it.
// A failed ASSERT ends this helper but not the SetUp that called it.
template <class Manager, class Entity>
void LoadShipped(const char* name) {
    Json::Value json;
    std::string error;
    ASSERT_TRUE(larktool::ReadJsonFile(kesto_test::DataPath(std::string("tables/") + name), json, error))
        << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(larktool::EntitiesFromJson(json, bytes, error)) << error;
    CRecordBufferInput input(bytes);
    Manager::GetInstance()->LoadTable(input, [](const Entity& e) { return e.GetId(); });
}

class ShippedQuestsTest : public questtest::QuestTest {
protected:
    void SetUp() override {
        QuestTest::SetUp();
        LoadShipped<TQuestTemplateManager, CQuestTemplateEntity>("questtemplate.json");
        LoadShipped<TTaskTemplateManager, CTaskTemplateEntity>("tasktemplate.json");
        LoadShipped<TConditionTemplateManager, CConditionTemplateEntity>("conditiontemplate.json");
        LoadShipped<TElementRewardManager, CElementRewardEntity>("elementreward.json");
        m_market.SellForCoins({2001});
        // Put on sale by hand, as SellForCoins would price it in currency 0. Its record has
        // currency 1 and price 8.
        m_market.onSale.insert(1002);
        questtest::FakeMarket::Price(1002, 1, 1, 8);
        MakeTown();
    }
    // Keeps the order in which the statuses are iterated; the tests compare whole lists, so they
    // expect ascending ids.
    std::vector<int32_t> Available() const {
        std::vector<int32_t> ids;
        for (const auto& [id, status] : m_quests->GetStatuses()) ids.push_back(id);
        return ids;
    }
    void CloseCongratulations() {
        // The callbacks are taken out before they run, because one of them may push another
        // congratulation, which appends to the host's list and would invalidate the loop. Such a
        // new callback waits for the next call.
        auto closers = std::move(m_host.closers);
        // A moved-from vector has no specified content, so it is emptied explicitly.
        m_host.closers.clear();
        for (auto& close : closers) close();
    }
};

TEST_F(ShippedQuestsTest, EveryQuestNamesExistingTemplates) {
    const auto& quests = TQuestTemplateManager::GetInstance()->GetItems();
    // On an empty table the loop below would pass without checking anything.
    ASSERT_GE(quests.size(), 6u);
    for (const auto& [id, quest] : quests) {
        for (int32_t task : quest->m_taskIds)
            EXPECT_NE(TTaskTemplateManager::GetInstance()->GetItemById(task), nullptr) << id << " " << task;
        for (int32_t condition : quest->m_conditionIds)
            EXPECT_NE(TConditionTemplateManager::GetInstance()->GetItemById(condition), nullptr) << id;
        // The reward is optional: 0 or less means there is no id to look up.
        if (quest->GetInt1() > 0) {
            EXPECT_NE(TElementRewardManager::GetInstance()->GetItemById(quest->GetInt1()), nullptr) << id;
        }
    }
    for (int id : {440, 463, 558, 655, 1075, 1079, 1087, 1353, 50244})
        EXPECT_NE(TTaskTemplateManager::GetInstance()->GetItemById(id), nullptr) << id;
}

TEST_F(ShippedQuestsTest, TheStarterChainOpensQuestAfterQuest) {
    // Starts the manager without a load, so the chain begins from a state with nothing completed.
    m_quests->UpdateAvailableQuests(false);
    EXPECT_EQ(Available(), (std::vector<int32_t>{1}));
    EXPECT_EQ(m_host.windows, (std::vector<std::pair<int, int>>{{1, 1}}));

    m_quests->NotifyEvent(10, 2001, 1);  // the stand is built
    EXPECT_EQ(m_quests->GetCompletionCount(1), 1);
    // The follow-up quests are checked after the window is closed, so its callback must run before
    // each look at the list.
    CloseCongratulations();
    EXPECT_EQ(Available(), (std::vector<int32_t>{2, 4}));
    EXPECT_EQ(m_quests->GetActiveRubyCount(), 1) << "the fountain is paid in rubies";

    // Three separate events of 1 have to add up. Quest 2 then leaves the list, 3 joins it, and 4
    // stays because nothing here has advanced it.
    for (int i = 0; i < 3; ++i) m_quests->NotifyEvent(2, 2001, 1);
    EXPECT_EQ(m_quests->GetCompletionCount(2), 1);
    CloseCongratulations();
    EXPECT_EQ(Available(), (std::vector<int32_t>{3, 4}));

    m_quests->NotifyEvent(33, -1, 500);
    EXPECT_EQ(m_quests->GetCompletionCount(3), 1);
    CloseCongratulations();
    // More quests may be open by now than the test names, so it looks for single ids instead of
    // comparing the whole list. The player is still at level 1 from the base SetUp, which keeps
    // quest 5 out.
    const std::vector<int32_t> after = Available();
    for (int id : {4, 6, 440, 558, 1075, 1087})
        EXPECT_NE(std::find(after.begin(), after.end(), id), after.end()) << id;
    EXPECT_EQ(std::count(after.begin(), after.end(), 5), 0) << "level 3 is not reached";
}

}  // namespace
