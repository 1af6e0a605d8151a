// The postman over a real town map: the game's actors make him for both
// kinds; asking first, a tap asks the town the postman's question, yes
// takes what he brings, later leaves him walking, and an answer after he
// left reaches nobody; acting at once, a tap takes it at once. The
// quest-giver table is searched by its portrait number texts.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "datarecords/entities/QuestTables.h"
#include "game/actors/ActorServices.h"
#include "game/actors/PostMan.h"
#include "game/actors/tests/WorkerTestSupport.h"
#include "game/contracts/TownActors.h"
#include "game/map/TownInput.h"

namespace actorstest {
namespace {

using game::CWorkerPostMan;
using game::ITownActors;

// The town state as the postman asks it: the questions are kept.
class AskingTown : public QuietTown {
public:
    bool PushQuestion(const std::string& title, const std::string& text, const std::string& yes,
                      const std::string& later, std::function<void()> onYes,
                      std::function<void()> onLater) override {
        asked.push_back({title, text, yes, later});
        yesAnswers.push_back(std::move(onYes));
        laterAnswers.push_back(std::move(onLater));
        return true;
    }
    std::vector<std::vector<std::string>> asked;
    std::vector<std::function<void()>> yesAnswers;
    std::vector<std::function<void()>> laterAnswers;
};

class PostManTest : public WorkersTest {
protected:
    void SetUp() override {
        WorkersTest::SetUp();
        m_map->SetTownInput(&m_town);
    }
    void TearDown() override {
        m_map->SetTownInput(nullptr);
        WorkersTest::TearDown();
    }
    // A postman of the kind from the game's actors, on the map.
    CWorkerPostMan* Make(int kind) {
        std::unique_ptr<game::CWorker> made(
            game::ActorTownActors().MakePostman(*m_map, kind, [this, kind] { accepted.push_back(kind); }));
        auto* postman = dynamic_cast<CWorkerPostMan*>(made.get());
        EXPECT_NE(postman, nullptr);
        m_map->AddWorker(std::move(made));
        return postman;
    }
    bool OnMap(const game::CWorker* worker) const {
        for (const auto& w : m_map->GetWorkers())
            if (w.get() == worker) return true;
        return false;
    }

    AskingTown m_town;
    std::vector<int> accepted;
};

TEST_F(PostManTest, TheGiftPostmanAsksFirstAndWalksOnWhenToldLater) {
    CWorkerPostMan* postman = Make(ITownActors::kGiftPostman);
    ASSERT_NE(postman, nullptr);
    EXPECT_FALSE(postman->ActsAtOnce());
    EXPECT_TRUE(postman->IsGiftGiver()) << "he carries the gift bubble";
    EXPECT_FALSE(postman->AmIAssignedToQuest(0));
    EXPECT_FALSE(postman->AmIAssignedToQuest(-1));

    postman->OnPress();
    ASSERT_EQ(m_town.asked.size(), 1u);
    EXPECT_EQ(m_town.asked[0], (std::vector<std::string>{CWorkerPostMan::kTitleKey, CWorkerPostMan::kTextKey,
                                                         CWorkerPostMan::kYesKey, CWorkerPostMan::kLaterKey}))
        << "without texts loaded the keys stand in";
    EXPECT_TRUE(accepted.empty()) << "asking takes nothing yet";

    m_town.laterAnswers[0]();
    EXPECT_TRUE(accepted.empty());
    ASSERT_TRUE(OnMap(postman)) << "later: he keeps walking";
    Run(30, 16);
    ASSERT_TRUE(OnMap(postman));

    postman->OnPress();
    ASSERT_EQ(m_town.asked.size(), 2u) << "he can be asked again";
    m_town.yesAnswers[1]();
    EXPECT_EQ(accepted, (std::vector<int>{ITownActors::kGiftPostman}));

    // An answer that comes after he left the map reaches nobody.
    m_map->RemoveWorker(postman);
    m_town.yesAnswers[0]();
    EXPECT_EQ(accepted.size(), 1u);
}

TEST_F(PostManTest, TheRewardPostmanHandsItOutAtATapAndMayLeaveInIt) {
    CWorkerPostMan* postman = Make(ITownActors::kRewardPostman);
    ASSERT_NE(postman, nullptr);
    EXPECT_TRUE(postman->ActsAtOnce());
    // The maker takes him off the map in the callback, as the town does.
    game::CWorker* leaving = nullptr;
    leaving = m_map->AddWorker(std::unique_ptr<game::CWorker>(
        game::ActorTownActors().MakePostman(*m_map, ITownActors::kRewardPostman, [this, &leaving] {
            accepted.push_back(9);
            m_map->RemoveWorker(leaving);
        })));
    leaving->OnPress();
    EXPECT_EQ(accepted, (std::vector<int>{9}));
    EXPECT_FALSE(OnMap(leaving));
    EXPECT_TRUE(m_town.asked.empty()) << "acting at once asks nothing";

    postman->OnPress();
    EXPECT_EQ(accepted, (std::vector<int>{9, ITownActors::kRewardPostman}));
    // Acting at once with no callback does nothing.
    CWorkerPostMan silent(*m_map, nullptr, nullptr, true);
    silent.OnPress();
    EXPECT_EQ(accepted.size(), 2u);
    EXPECT_TRUE(m_town.asked.empty());
    EXPECT_EQ(game::ActorTownActors().MakePostman(*m_map, 2, [] {}), nullptr) << "no third kind";
}

TEST(FindQuestGiverByIdText, ReadsPortraitNumbersAsDecimalOrHexadecimalFirstInIdOrder) {
    TQuestGiverManager::CreateInstance();
    TQuestGiverManager& givers = *TQuestGiverManager::GetInstance();
    for (const auto& [id, text] :
         std::vector<std::pair<int, std::string>>{{7, "16"}, {3, "0x10"}, {9, "5"}, {12, ""}}) {
        auto giver = std::make_shared<CQuestGiverEntity>();
        giver->SetId(id);
        giver->SetPortraitAnimation(text);
        givers.Insert(id, giver);
    }
    struct Case {
        int number;
        int expectedId;  // 0: none
    };
    for (const Case& c : {Case{16, 3}, Case{5, 9}, Case{0, 12}, Case{4, 0}}) {
        const auto found = game::FindQuestGiverByIdText(givers, c.number);
        EXPECT_EQ(found != nullptr ? found->GetId() : 0, c.expectedId) << c.number;
    }
    TQuestGiverManager::DestroyInstance();
}

}  // namespace
}  // namespace actorstest
