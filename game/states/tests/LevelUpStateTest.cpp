// The level-up state on the headless game: which unlocked items it shows,
// when its window appears, and its OK.

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/types/CMarketPriceEntity.h"
#include "datarecords/entities/types/CTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/GUIStack.h"
#include "game/gui/LevelUpGui.h"
#include "game/gui/PopupGui.h"
#include "game/market/Market.h"
#include "game/onlinecore/SocialNetworks.h"
#include "game/prices/MarketPriceManager.h"
#include "game/states/CompositeGameState.h"
#include "game/states/GS_LevelUpState.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/HeadlessGame.h"
#include "game/states/tests/StateFakes.h"
#include "game/states/tests/SubStateFixture.h"

namespace levelup_test {

using game::GS_LevelUpState;
using game::GUIStack;
using game::LevelUpPrice;
using game::harness::HeadlessGame;

struct Item : CTemplateEntity {
    explicit Item(bool isAvatar = false) : avatar(isAvatar) {}
    bool IsAvatar() const override { return avatar; }
    bool avatar;
};

// Each case feeds one item's price list to LevelUpPriority in the order written, because the
// result depends on that order: coins 700 then rubies 5 gives 700, while rubies 5 then coins 700
// gives 1000000005.
TEST(LevelUpItemsTest, PrioritiesFollowTheLargestPriceWithRubiesAbove) {
    struct Case {
        const char* name;
        std::vector<LevelUpPrice> prices;
        std::uint64_t priority;
    };
    // The numbers fit a running maximum in which the raw price is compared first and a ruby price
    // gains 1000000000 only once it has won. So 5 rubies lose to a running 700, and 0 rubies stay
    // at 0 instead of becoming 1000000000. The negative price wins because -1 widened to 64
    // unsigned bits is the largest value there is.
    const Case cases[] = {
        {"none", {}, 0},
        {"coins", {{0, 500}}, 500},
        {"rubies", {{1, 5}}, 1000000005},
        {"the larger of two coin prices", {{0, 300}, {0, 700}}, 700},
        {"rubies after a larger coin price do not count", {{0, 700}, {1, 5}}, 700},
        {"coins after rubies: compared with the ruby priority", {{1, 5}, {0, 700}}, 1000000005},
        {"other kinds are skipped", {{5, 999}, {2, 999}}, 0},
        {"a negative price is a huge unsigned one",
         {{0, -1}},
         static_cast<std::uint64_t>(static_cast<std::int64_t>(-1))},
        {"zero does not raise", {{1, 0}}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(game::LevelUpPriority(c.prices), c.priority);
    }
}

TEST(LevelUpItemsTest, TheTopThreeRubiesFirstThenHigherPricesAndNeverAvatarsOrUnpricedItems) {
    // With these prices the priorities are 1000000040 for dearRubies, 1000000003 for rubies, 5000
    // for dearCoins, 900 for midCoins and 100 for cheapCoins. The avatar's 900 rubies would lead
    // the list if avatars were not left out, and midCoins is the first to fall outside the three
    // places.
    Item cheapCoins, dearCoins, rubies, dearRubies, avatar(true), unpriced, midCoins;
    const std::vector<std::pair<const CTemplateEntity*, std::vector<LevelUpPrice>>> candidates = {
        {&cheapCoins, {{0, 100}}}, {&dearCoins, {{0, 5000}}}, {&avatar, {{1, 900}}},    {&rubies, {{1, 3}}},
        {&unpriced, {}},           {&midCoins, {{0, 900}}},   {&dearRubies, {{1, 40}}},
    };
    const std::vector<const CTemplateEntity*> expected = {&dearRubies, &rubies, &dearCoins};
    EXPECT_EQ(game::ChooseLevelUpItems(candidates), expected);
    // Fewer than three: all of them, in priority order; equal priorities keep their order.
    Item first, second;
    EXPECT_EQ(game::ChooseLevelUpItems({{&first, {{0, 10}}}, {&second, {{0, 10}}}}),
              (std::vector<const CTemplateEntity*>{&first, &second}));
    // An avatar is dropped even when it is the sole candidate, so the result can be empty.
    EXPECT_TRUE(game::ChooseLevelUpItems({{&avatar, {{0, 10}}}}).empty());
}

using Tool = game::harness::IdleTool;

class LevelUpStateTest : public game::harness::SubStateTest {
protected:
    // Asks the shared window stack whether it holds the window at any depth, which is a separate
    // question from the state's own IsShown.
    bool OnStack(const game::CGui* window) { return GUIStack::GetInstance()->Contains(window); }
};

TEST_F(LevelUpStateTest, TheWindowShowsAfter2000MsOfFramesWhileCurrentAndComesBackAfterACover) {
    int refreshes = 0;
    GS_LevelUpState* state = GS_LevelUpState::Push(*m_game, 7, [&refreshes] { ++refreshes; });
    ASSERT_NE(state, nullptr);
    // The pushed state is looked for on top only after an update. That update is also the first
    // frame of the delay, which is why the count below starts at 1.
    m_game->Update();
    ASSERT_EQ(Top(), state);
    game::CLevelUpGui* window = state->GetWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window->GetLevel(), 7);
    EXPECT_EQ(window->GetUnlockedCount(), 0);  // no shop: nothing unlocked

    // Covered halfway: the time under the cover does not count.
    int frames = 1;
    // Rounds the division up, since a part step still takes a whole frame. With 17 ms steps, 2000
    // ms needs 118 frames: 117 reach 1989 ms and 118 reach 2006 ms.
    const int needed =
        (GS_LevelUpState::kShowDelayMs + HeadlessGame::kStepMillis - 1) / HeadlessGame::kStepMillis;
    for (; frames < needed / 2; ++frames) m_game->Update();
    auto* cover = new Tool();
    m_map->PushSubState(cover, false, 0, true);
    // A full delay's worth of frames passes under the cover, so the window would be showing by now
    // if covered time counted.
    for (int i = 0; i < needed; ++i) m_game->Update();
    EXPECT_FALSE(state->IsShown());
    cover->PopState(true);
    m_game->Update();  // the pop, then the state's first frame again
    ASSERT_EQ(Top(), state);
    EXPECT_EQ(state->GetWindow(), window);  // reused
    // The increment counts the frame that resumed the state. With 118 needed, 59 frames ran before
    // the cover, one on the return and 58 run here, and the window must still be hidden before
    // each of them.
    for (++frames; frames < needed; ++frames) {
        EXPECT_FALSE(state->IsShown());
        m_game->Update();
    }
    EXPECT_TRUE(state->IsShown());
    EXPECT_TRUE(OnStack(window));

    // A tool pushed now, even asking to cancel, waits under it; a cover on
    // top takes the window off and its pop brings it back.
    auto* tool = new Tool();
    m_map->PushSubState(tool, true, 0, false);
    m_game->Update();
    EXPECT_EQ(Top(), state);
    auto* shop = new Tool();
    // Pushing straight onto the sub-state machine puts the shop on top at once, so the window's
    // removal and return are checked with no update between.
    m_map->GetSubStates().PushState(shop);
    EXPECT_FALSE(OnStack(window));
    m_map->GetSubStates().PopState(false);
    EXPECT_TRUE(OnStack(window));

    // The callback runs within the click itself, while the state leaves at the next update. The
    // second check of the count shows that leaving does not call it again.
    window->OnButtonClicked(game::CLevelUpGui::kContinueZone);
    EXPECT_EQ(refreshes, 1);
    m_game->Update();
    EXPECT_EQ(Top(), tool);
    EXPECT_TRUE(GUIStack::GetInstance()->GetWindows().empty());
    EXPECT_EQ(refreshes, 1);
}

// A shop where template 10 has three price records and template 20 one,
// all unlocked at level 7, and template 30 one unlocked at level 8.
TEST_F(LevelUpStateTest, EachTemplateUnlockedAtTheLevelIsListedOnceWhateverItsPriceRecords) {
    CTemplateManager::CreateInstance();
    TMarketPriceManager::CreateInstance();
    struct Record {
        int id;
        int templateId;
        int currency;
        int price;
        int level;
    };
    // Template 10 outranks template 20 in whatever order its records are read: its priority is 900
    // if a coin price comes first and 1000000004 if the rubies do, against 300.
    const Record records[] = {
        {101, 10, 0, 500, 7}, {102, 10, 1, 4, 7},  {103, 10, 0, 900, 7},
        {201, 20, 0, 300, 7}, {301, 30, 0, 50, 8},
    };
    for (const int id : {10, 20, 30}) {
        auto item = std::make_shared<Item>();
        item->SetId(id);
        CTemplateManager::GetInstance()->Insert(id, item);
    }
    int order = 0;
    for (const Record& r : records) {
        auto price = std::make_shared<CMarketPriceEntity>();
        price->SetId(r.id);
        price->SetTemplateId(r.templateId);
        price->SetCurrency(r.currency);
        price->SetPrice(r.price);
        // The regular pair repeats the current one, so the outcome does not hang on which of the
        // two is read.
        price->SetRegularCurrency(r.currency);
        price->SetRegularPrice(r.price);
        price->SetSortOrder(++order);
        // The sort index carries the unlock level, and this is what keeps template 30 out at level
        // 7.
        price->SetSortIndex(static_cast<std::int16_t>(r.level));
        TMarketPriceManager::GetInstance()->Insert(r.id, price);
    }
    game::Session session;
    (new CMarket(session))->LoadTemplate();

    std::vector<int> ids;
    {
        // The state is built directly, without a push, and its scope ends before the managers are
        // destroyed. Ids are copied out because the item pointers should not be used after that.
        const GS_LevelUpState state(7, {});
        for (const CTemplateEntity* item : state.GetUnlocked()) ids.push_back(item->GetId());
    }
    // Torn down in the reverse order of creation, the market before the tables it was loaded from.
    CMarket::DestroyInstance();
    TMarketPriceManager::DestroyInstance();
    CTemplateManager::DestroyInstance();
    // Template 10 ranks first by its ruby price, then 20; 30 belongs to level 8.
    EXPECT_EQ(ids, (std::vector<int>{10, 20}));
}

// The social networks' stories, one line each.
struct StoryNetworks : game::ISocialNetworks {
    bool IsSupported(int) const override { return true; }
    bool IsLoggedIn(int) const override { return true; }
    bool Login(int) override { return true; }
    void ShareTemplate(int, int) override {}
    void ShareCustom(int, const std::array<std::string, 5>&, int) override {}
    // Flattens a story to action, object and the joined values, so level 12 becomes "3 3 &lvl=12".
    void PostStory(int action, int object, const game::StoryValues& values) override {
        std::string query;
        for (const auto& [name, value] : values) query += "&" + name + "=" + value;
        stories.push_back(std::to_string(action) + " " + std::to_string(object) + " " + query);
    }
    std::vector<std::string> stories;
};

// The first resume tells the online layer the level and posts the level's
// story (action 3 on object 3); a resume after a cover does neither again.
TEST_F(LevelUpStateTest, TheFirstResumeTellsTheOnlineLayerTheLevelAndSharesItOnce) {
    statefakes::FakeOnlineManager online;
    StoryNetworks networks;
    game::Session session{.onlineManager = online, .socialNetworks = networks};
    m_game->UseSession(session);
    GS_LevelUpState* state = GS_LevelUpState::Push(*m_game, 12, {});
    ASSERT_NE(state, nullptr);
    m_game->Update();
    ASSERT_EQ(Top(), state);
    EXPECT_EQ(online.levels, std::vector<std::int16_t>{12});
    EXPECT_EQ(networks.stories, std::vector<std::string>{"3 3 &lvl=12"});
    // The cover makes the state resume a second time, and both lists must still hold one entry
    // afterwards.
    auto* cover = new Tool();
    m_map->PushSubState(cover, false, 0, true);
    m_game->Update();
    cover->PopState(true);
    m_game->Update();
    ASSERT_EQ(Top(), state);
    EXPECT_EQ(online.levels.size(), 1u);
    EXPECT_EQ(networks.stories.size(), 1u);
}

// Push needs a current state to attach to and returns null without one, so callers have to check
// the result.
TEST_F(LevelUpStateTest, WithoutACurrentStateNothingIsPushed) {
    m_game->Machine().PopAllStates();
    EXPECT_EQ(GS_LevelUpState::Push(*m_game, 3, {}), nullptr);
}

}  // namespace levelup_test
