// The lottery's prizes over real template tables, the real player profile
// (its toys kept in the test's own user folder) and a town map holding one
// pet building: the weighted draw, the pond kinds' weight lists, the toy
// rule, items that name nothing, values and the value-window pick, the
// credit per type with its event and the win text with its pile sound.

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "datarecords/entities/EntityFactory.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormat.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/minigames/lottery/LotteryPrizes.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/testing/TempDir.h"
#include "master_libs/Kesto/testing/UserFolderShell.h"

namespace {

namespace lottery = game::Lottery;

constexpr int kGnome = 4011;  // an inventory item without a shop price
constexpr int kShell = 3701;  // a collectible of collection 37
constexpr int kCollection = 37;
constexpr int kEmptyCollection = 38;
constexpr int kBall = 801;      // a toy the pet building takes
constexpr int kRope = 802;      // a toy no building takes
constexpr int kMissing = 9999;  // names no template
constexpr int kKennel = 700;    // the pet building's template

// Stands in for the player's purse: it keeps each change as it came and tracks only the two
// balances the tests read back, rubies and inventory counts. Coins and other money read as 0, and
// every change is accepted.
class RecordingPurse : public game::IPurse {
public:
    std::int32_t GetMoney(std::int32_t type) const override { return type == 1 ? rubies : 0; }
    int GetInventoryItemCount(int itemId) const override {
        const auto it = items.find(itemId);
        return it != items.end() ? it->second : 0;
    }
    bool Apply(const game::PurseChange& change) override {
        changes.push_back(change);
        // Money id 1 is rubies; coins come with id 0 and leave this balance alone.
        if (change.entry == game::PurseEntry::kMoney && change.id == 1) rubies += change.amount;
        if (change.entry == game::PurseEntry::kInventoryItem) items[change.id] += change.amount;
        return true;
    }
    // Starts above 0 so that a balance read before a credit differs from one read after it: 3
    // rubies won must be reported as 43.
    int rubies = 40;
    std::map<int, int> items;
    std::vector<game::PurseChange> changes;
};

// The HUD's news of a first item in the inventory.
struct ItemNews : game::NoTownHudServices {
    void MarkNewInventoryItem() override { ++marks; }
    int marks = 0;
};

// Keeps every tracking event with its values in the order sent, so a test can check both the count
// and the content.
class RecordingEvents : public game::IPopupServices {
public:
    bool OpenShop(int, int, int, int) override { return false; }
    void SendTrackingEvent(int eventId, const std::vector<std::int64_t>& values) override {
        events.emplace_back(eventId, values);
    }
    std::vector<std::pair<int, std::vector<std::int64_t>>> events;
};

// Builds the tables, the player and the town map anew for each test. The reward-item table starts
// empty; each test fills in what it draws from.
class LotteryPrizesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(m_dir.Path().empty());
        m_shell = std::make_unique<kesto_test::UserFolderShell>(m_dir.Path() + "/");
        kesto::System::SetShell(m_shell.get());
        // A fixed seed makes the draws of each test repeatable, so the checks on sets of winners
        // do not change from run to run.
        kesto::core::RandomSeedWith(11);
        auto* templates = CTemplateManager::CreateInstance();
        for (int id : {kGnome, kBall, kRope}) {
            auto t = std::make_shared<CTemplateEntity>();
            t->SetId(id);
            t->SetTextId("STR_ITEM_" + std::to_string(id));
            t->SetTrackingItemType(3);
            // The tracking id is the item id plus 1, so a credit that reports the plain item id
            // fails the event check.
            t->SetTrackingItemId(id + 1);
            templates->Insert(id, t);
        }
        auto kennel = std::make_shared<CPetBuildingTemplateEntity>();
        kennel->SetId(kKennel);
        // The list holds the ball but not the rope; this alone decides which of the two toys can
        // be received.
        kennel->m_petIntList1 = {kBall};
        templates->Insert(kKennel, kennel);
        auto* collectibles = CCollectibleItemTemplateManager::CreateInstance();
        // The only collectible here. It belongs to collection 37, so a prize naming collection 38
        // finds nothing to give.
        auto shell = std::make_shared<CCollectionItemTemplateEntity>();
        shell->SetId(kShell);
        shell->SetCollectionId(kCollection);
        shell->SetTrackingItemType(4);
        shell->SetTrackingItemId(kShell + 1);
        collectibles->Insert(kShell, shell);
        TMinigameRewardItemManager::CreateInstance();
        CPlayer::ResetForTests();
        m_player = std::make_unique<CPlayer>();
        m_map = std::make_unique<game::CGameMap>(m_town, 800.0f, 600.0f);
        std::unique_ptr<CEntity> entity = CreateEntityByTag(MakeEntityTag("PETS"));
        auto* record = dynamic_cast<CMapElementEntity*>(entity.get());
        ASSERT_NE(nullptr, record);
        // The map element refers to the kennel by template id, which is how the building's toy
        // list belongs to the town.
        record->SetTemplateId(kKennel);
        record->SetElementId(1);
        m_map->AddElement(std::make_unique<game::CMapElement>(*record, m_map.get()), false);
    }
    void TearDown() override {
        // The map and the player go before the template tables they were set up over. The shell is
        // detached last, while m_shell still exists, because fixture members are destroyed only
        // after TearDown.
        m_map.reset();
        m_player.reset();
        TMinigameRewardItemManager::DestroyInstance();
        CCollectibleItemTemplateManager::DestroyInstance();
        CTemplateManager::DestroyInstance();
        StringMgr::DestroyInstance();
        kesto::System::SetShell(nullptr);
    }
    // `weights` is indexed by pond kind and may be short: {1} is winnable at the free pond only,
    // {0, 1} at the silver pond only. `itemId` is a template id, or a collection id for collection
    // prizes.
    static void AddItem(int id, int type, int itemId, int amount, int level, std::vector<int32_t> weights) {
        auto item = std::make_shared<CMinigameRewardItemEntity>();
        item->SetId(id);
        item->SetPrizeType(type);
        item->SetPrizeId(itemId);
        item->SetAmount(amount);
        item->SetPrizeLevel(static_cast<int8_t>(level));
        item->m_pondFlags = std::move(weights);
        TMinigameRewardItemManager::GetInstance()->Insert(id, item);
    }
    // The raw pointer stays usable because the table shares ownership of the item until TearDown.
    static const CMinigameRewardItemEntity* Item(int id) {
        return TMinigameRewardItemManager::GetInstance()->GetItemById(id).get();
    }
    static std::vector<int> EligibleIds(int pond) {
        std::vector<int> ids;
        for (const CMinigameRewardItemEntity* item : lottery::EligibleItems(pond))
            ids.push_back(item->GetId());
        return ids;
    }
    // The prize types (or item ids) won in `n` draws.
    static std::set<int> Winners(int pond, int n) {
        std::set<int> won;
        for (int i = 0; i < n; ++i) {
            const lottery::Prize prize = lottery::DrawPrize(pond);
            // One set holds both sorts of prize: an item goes in by its positive id, any other by
            // its negated type. The gnome is 4011, coins are -6.
            won.insert(prize.entity != nullptr ? prize.entity->GetId() : -prize.type);
        }
        return won;
    }

    kesto_test::TempDir m_dir;
    std::unique_ptr<kesto_test::UserFolderShell> m_shell;
    game::Session m_town;
    std::unique_ptr<CPlayer> m_player;
    std::unique_ptr<game::CGameMap> m_map;
};

TEST_F(LotteryPrizesTest, TheDrawWalksTheWeightsOfThePondInIdOrder) {
    AddItem(1, lottery::kCoins, 0, 100, 1, {1, 0});
    AddItem(2, lottery::kRubies, 0, 2, 3, {0, 5});
    AddItem(3, lottery::kEnergy, 0, 4, 5, {3, 0});
    const std::vector<const CMinigameRewardItemEntity*> items = {Item(1), Item(2), Item(3)};
    // The free pond's weights are 1, 0 and 3, running to 1, 1 and 4. r = 0 looks for 1 and stops
    // at item 1; r = 1 to 3 look for 2 to 4, pass over item 2 and stop at item 3; r = 4 looks for
    // 5, which is never reached, and 0 stands for the null result.
    const struct {
        int r;
        int won;
    } cases[] = {{0, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.r);
        const CMinigameRewardItemEntity* won = lottery::PickByWeight(items, lottery::kFreePond, c.r);
        EXPECT_EQ(c.won, won != nullptr ? won->GetId() : 0);
    }
    // Seeded draws reach both weighted items and never the one weighted 0.
    EXPECT_EQ((std::set<int>{-lottery::kCoins, -lottery::kEnergy}), Winners(lottery::kFreePond, 200));
    // Only item 2 has a weight at index 1, so this draw has one possible result and its fields can
    // be checked exactly.
    const lottery::Prize prize = lottery::DrawPrize(lottery::kSilverPond);
    EXPECT_EQ(lottery::kRubies, prize.type);
    EXPECT_EQ(2, prize.amount);
    EXPECT_EQ(3, prize.level);
    // A weight list of two entries never wins the golden pond.
    AddItem(4, lottery::kExperience, 0, 7, 2, {0, 0, 2});
    // Items 1 to 3 have no entry at index 2 and must be left out without reading past their lists;
    // item 4 has its only weight there.
    EXPECT_EQ(std::vector<int>{4}, EligibleIds(lottery::kGoldenPond));
    EXPECT_EQ(std::set<int>{-lottery::kExperience}, Winners(lottery::kGoldenPond, 100));
}

TEST_F(LotteryPrizesTest, OnlyToysAPetBuildingTakesAndNotYetUnlockedAreDrawn) {
    EXPECT_TRUE(lottery::CanReceiveToy(kBall));
    EXPECT_FALSE(lottery::CanReceiveToy(kRope)) << "no pet building takes it";
    AddItem(1, lottery::kPetToy, kBall, 1, 5, {1});
    AddItem(2, lottery::kPetToy, kRope, 1, 5, {1});
    AddItem(3, lottery::kInventoryItem1, kGnome, 1, 2, {1});
    // All three carry weight 1 at this pond, so the rope is missing because of the toy rule and
    // not because of its weight.
    EXPECT_EQ((std::vector<int>{1, 3}), EligibleIds(lottery::kFreePond));
    EXPECT_EQ((std::set<int>{kBall, kGnome}), Winners(lottery::kFreePond, 100));
    // An ASSERT, because the checks after it mean nothing unless the ball was really unlocked.
    ASSERT_TRUE(m_player->UnlockToy(kBall));
    EXPECT_FALSE(lottery::CanReceiveToy(kBall)) << "already unlocked";
    // With the ball unlocked and the rope refused, the gnome is the only item left, so a hundred
    // draws must all give it.
    EXPECT_EQ(std::set<int>{kGnome}, Winners(lottery::kFreePond, 100));
    // TearDown resets the map again, which does nothing to an empty pointer.
    m_map.reset();
    EXPECT_FALSE(lottery::CanReceiveToy(kRope)) << "no town map";
}

TEST_F(LotteryPrizesTest, ItemsThatNameNothingAreNeverWonAndAnEmptyPondStillPays) {
    // Items 1 to 3 have a weight at the free pond but point at a missing template, a collection
    // without collectibles and a missing toy. Their weight must not bring them into the draw.
    AddItem(1, lottery::kInventoryItem2, kMissing, 1, 2, {1});
    AddItem(2, lottery::kCollectionItem, kEmptyCollection, 1, 2, {1});
    AddItem(3, lottery::kPetToy, kMissing, 1, 2, {1});
    AddItem(4, lottery::kCollectionItem, kCollection, 1, 4, {0, 1});
    EXPECT_TRUE(EligibleIds(lottery::kFreePond).empty());
    // Two ways to an empty pond: at the free pond the weighted items name nothing, at the golden
    // pond no weight list reaches index 2. Both must end in the same energy fallback.
    for (int pond : {lottery::kFreePond, lottery::kGoldenPond}) {
        SCOPED_TRACE(pond);
        const lottery::Prize prize = lottery::DrawPrize(pond);
        EXPECT_EQ(lottery::kEnergy, prize.type);
        EXPECT_EQ(lottery::kFallbackEnergy, prize.amount);
        EXPECT_EQ(lottery::kFallbackLevel, prize.level);
    }
    // A collection's prize is one of its collectibles.
    const lottery::Prize shell = lottery::DrawPrize(lottery::kSilverPond);
    // The table names collection 37, yet the prize must carry the collectible 3701, the only one
    // in it. Item 4 is the silver pond's only winnable item, so one draw is enough.
    EXPECT_EQ(lottery::kCollectionItem, shell.type);
    ASSERT_NE(nullptr, shell.entity);
    EXPECT_EQ(kShell, shell.entity->GetId());
}

TEST_F(LotteryPrizesTest, ValuesAndTheValueWindowPick) {
    // The currencies share one scale: 1000 coins, 10 rubies, 20 experience and 10 energy all come
    // to 0.8, so a ruby is worth 0.08. An item without a shop price counts as 1000 whatever its
    // amount.
    const struct {
        int type;
        int amount;
        float value;
    } values[] = {{lottery::kCoins, 1000, 0.8f},
                  {lottery::kRubies, 10, 0.8f},
                  {lottery::kExperience, 20, 0.8f},
                  {lottery::kEnergy, 10, 0.8f},
                  {lottery::kInventoryItem1, 0, 1000.0f}};
    for (const auto& v : values) {
        SCOPED_TRACE(v.type);
        // Unnamed fields keep their defaults: no entity and level -1.
        lottery::Prize prize{.amount = v.amount, .type = v.type};
        if (v.type == lottery::kInventoryItem1)
            prize.entity = CTemplateManager::GetInstance()->GetItemById(kGnome).get();
        EXPECT_FLOAT_EQ(v.value, lottery::GetPrizeValue(prize));
    }
    AddItem(1, lottery::kCoins, 0, 1000, 1, {1});             // 0.8
    // 50 rubies at 0.08 each are 4.0; the 60 of item 5 are 4.8 by the same rate.
    AddItem(2, lottery::kRubies, 0, 50, 3, {1});              // 4.0
    AddItem(3, lottery::kInventoryItem1, kGnome, 1, 3, {1});  // 1000, no shop price
    AddItem(4, lottery::kEnergy, 0, 5, 4, {0, 1});            // other pond
    AddItem(5, lottery::kRubies, 0, 60, 6, {1});              // 4.8, above the levels
    // Levels 1 to 4 and values 0 to 10 leave two candidates. The gnome's 1000 is too high, item 4
    // has weight 0 at this pond and item 5 has level 6.
    std::set<int> picked;
    for (int i = 0; i < 100; ++i)
        picked.insert(lottery::PickPrizeInValueRange(0, 1, 0.0f, 4, 10.0f, -1).type);
    EXPECT_EQ((std::set<int>{lottery::kCoins, lottery::kRubies}), picked) << "uniform among 1 and 2";
    // The preferred item is returned whenever it fits, else the pick goes on.
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(kGnome, lottery::PickPrizeInValueRange(0, 1, 0.0f, 4, 2000.0f, kGnome).entity->GetId());
    // The preferred gnome is over the value limit of 10, so the pick falls back to the window.
    // Starting at level 3 shuts out the coins of level 1, which leaves the 50 rubies.
    EXPECT_EQ(lottery::kRubies, lottery::PickPrizeInValueRange(0, 3, 0.0f, 4, 10.0f, kGnome).type);
    // Nothing in the window: 6 energy at level 5.
    const lottery::Prize none = lottery::PickPrizeInValueRange(0, 1, 5.0f, 4, 10.0f, -1);
    // The window from 5 to 10 lies above the 0.8 of the coins and the 4.0 of the rubies and below
    // the gnome's 1000, so the fallback is returned.
    EXPECT_EQ(lottery::kEnergy, none.type);
    EXPECT_EQ(6, none.amount);
    EXPECT_EQ(5, none.level);
    EXPECT_EQ(nullptr, none.entity);
}

TEST_F(LotteryPrizesTest, EachTypeIsCreditedSilentlyWithTheWinEventAndALogLine) {
    const CTemplateEntity* gnome = CTemplateManager::GetInstance()->GetItemById(kGnome).get();
    const CTemplateEntity* ball = CTemplateManager::GetInstance()->GetItemById(kBall).get();
    const CTemplateEntity* shell = CCollectibleItemTemplateManager::GetInstance()->GetItemById(kShell).get();
    using game::PurseEntry;
    // One row per way of crediting: the prize, the change the purse must receive, and the event
    // values that depend on the prize. Item rows give no amount and must still credit 1.
    const struct {
        lottery::Prize prize;
        int pond;
        // Several prize types share an entry: coins and rubies are both kMoney and differ only in
        // the id, 0 against 1.
        PurseEntry entry;
        int id;
        int amount;
        // coins, energy, item tracking type and id, rubies and experience won
        std::vector<std::int64_t> won;
    } cases[] = {
        {{.entity = gnome, .type = 2}, 0, PurseEntry::kInventoryItem, kGnome, 1, {0, 0, 3, kGnome + 1, 0, 0}},
        {{.entity = shell, .type = 4},
         1,
         PurseEntry::kCollectionItem,
         kShell,
         1,
         {0, 0, 4, kShell + 1, 0, 0}},
        {{.amount = 30, .type = 5}, 2, PurseEntry::kExperience, 0, 30, {0, 0, 0, 0, 0, 30}},
        {{.amount = 1500, .type = 6}, 0, PurseEntry::kMoney, 0, 1500, {1500, 0, 0, 0, 0, 0}},
        {{.amount = 3, .type = 7}, 1, PurseEntry::kMoney, 1, 3, {0, 0, 0, 0, 3, 0}},
        {{.entity = ball, .type = 8}, 2, PurseEntry::kPetToy, kBall, 1, {0, 0, 3, kBall + 1, 0, 0}},
        {{.amount = 6, .type = 9}, 0, PurseEntry::kEnergy, 0, 6, {0, 6, 0, 0, 0, 0}},
    };
    // The credit line is checked at info level, so the threshold is set to that level for the test
    // and the earlier one is put back near the end.
    const kesto::LogLevel threshold = kesto::GetLogThreshold();
    kesto::SetLogThreshold(kesto::LogLevel::kInfo);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.prize.type);
        // Fresh recorders for each row, so one change, one event and a starting balance of 40
        // rubies hold for every prize type.
        RecordingPurse purse;
        RecordingEvents events;
        ItemNews news;
        game::Session session{.popupServices = events, .purse = purse, .townHudServices = news};
        lottery::Controller play{.prize = c.prize, .pondKind = c.pond, .price = 12};
        testing::internal::CaptureStderr();
        play.CreditPrize(session);
        // Only an inventory item is news, and only the first of it.
        EXPECT_EQ(news.marks, c.entry == PurseEntry::kInventoryItem ? 1 : 0);
        const std::string log = testing::internal::GetCapturedStderr();
        // One line a run can add up.
        const std::string line = "credit lottery: kind " + std::to_string(static_cast<int>(c.entry)) +
                                 ", id " + std::to_string(c.id) + ", amount " + std::to_string(c.amount) +
                                 "\n";
        // The line must give the same entry, id and amount as the change the purse got, for
        // example "kind" with the entry's number, "id 1, amount 3" for three rubies.
        EXPECT_NE(std::string::npos, log.find(line)) << log;
        // The first and the last match being at the same place means that there is exactly one
        // credit line.
        EXPECT_EQ(log.find("credit "), log.rfind("credit ")) << log;
        EXPECT_TRUE(play.credited);
        ASSERT_EQ(1u, purse.changes.size());
        const game::PurseChange& change = purse.changes[0];
        EXPECT_EQ(c.entry, change.entry);
        EXPECT_EQ(c.id, change.id);
        EXPECT_EQ(c.amount, change.amount);
        // The credit must be marked silent, whatever the type of the prize.
        EXPECT_TRUE(change.silent);
        EXPECT_EQ(game::PurseReason::kReward, change.reason);
        ASSERT_EQ(1u, events.events.size());
        EXPECT_EQ(lottery::kWinEvent, events.events[0].first);
        const std::vector<std::int64_t>& v = events.events[0].second;
        ASSERT_EQ(10u, v.size());
        // The balance must be read after the purse has applied the change: 43 for the row with 3
        // rubies, 40 for the others.
        EXPECT_EQ(purse.rubies, v[0]) << "rubies after the credit";
        // Gathers the values that depend on the prize, in the order of `won`. Indices 5 and 7, the
        // pond and the price, are checked on their own below.
        const std::vector<std::int64_t> values = {v[1], v[2], v[3], v[4], v[6], v[8]};
        EXPECT_EQ(c.won, values);
        EXPECT_EQ(lottery::kPondTrackingIds[c.pond], v[5]);
        EXPECT_EQ(12, v[7]) << "the play's price";
        // The first credit left one such item in the same purse, so crediting it again brings the
        // count to 2 and must not mark it as new.
        if (c.entry == PurseEntry::kInventoryItem) {
            lottery::Controller again{.prize = c.prize, .pondKind = c.pond, .price = 12};
            testing::internal::CaptureStderr();
            again.CreditPrize(session);
            // Ends the capture and drops the text; the line's form was checked for the first
            // credit.
            testing::internal::GetCapturedStderr();
            EXPECT_EQ(news.marks, 1) << "a second one is no news";
        }
    }
    // No prize: nothing credited, no event, no line, yet credited.
    RecordingPurse purse;
    RecordingEvents events;
    game::Session session{.popupServices = events, .purse = purse};
    // A default controller holds a prize of type kNoPrize, the case that must leave purse and
    // events untouched.
    lottery::Controller nothing;
    testing::internal::CaptureStderr();
    nothing.CreditPrize(session);
    // Checked while the threshold still stands at info, so a credit line would have shown up here.
    EXPECT_EQ(std::string::npos, testing::internal::GetCapturedStderr().find("credit "));
    kesto::SetLogThreshold(threshold);
    EXPECT_TRUE(nothing.credited);
    EXPECT_TRUE(purse.changes.empty() && events.events.empty());
}

TEST_F(LotteryPrizesTest, TheWinTextNamesThePrizeAndPlaysItsPile) {
    // Created only in this test; the fixture's TearDown destroys it.
    StringMgr* strings = StringMgr::CreateInstance();
    // Supplies the grouping that turns 1500 into "1,500" in the expected texts.
    strings->SetNumberFormat(&game::LanguageNumberFormat());
    strings->LoadFromText(
        "STR_UI_DESC_WIN#$#You won %item%!\n#$#STR_UI_QUEST_COINS#$#Coins\n#$#STR_ENERGY#$#Energy\n"
        "#$#STR_ITEM_4011#$#Garden gnome\n#$#");
    // The rows cover what shapes the text: Japanese drops the space between number and name, an
    // item shows its name without a number, and a prize of no type leaves "%item%" in place.
    // Sounds are expected only for the coins that are not silent; the silent row and the item play
    // none.
    const struct {
        int language;
        lottery::Prize prize;
        bool silent;
        const char* text;
        std::vector<std::string> sounds;
    } cases[] = {
        {StringMgr::LANG_EN,
         {.amount = 1500, .type = 6},
         false,
         "You won 1,500 Coins!",
         {"sfx_frog_coins_pile.mpc"}},
        {StringMgr::LANG_JP,
         {.amount = 1500, .type = 6},
         false,
         "You won 1,500Coins!",
         {"sfx_frog_coins_pile.mpc"}},
        {StringMgr::LANG_EN, {.amount = 6, .type = 9}, true, "You won 6 Energy!", {}},
        {StringMgr::LANG_EN,
         {.entity = CTemplateManager::GetInstance()->GetItemById(kGnome).get(), .type = 1},
         false,
         "You won Garden gnome!",
         {}},
        {StringMgr::LANG_EN, {.type = 0}, false, "You won %item%!", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // The language is set before the text is built, because the spacing depends on the current
        // one.
        strings->SetLanguage(c.language);
        std::vector<std::string> played;
        lottery::Controller play{.prize = c.prize};
        // The injected player notes file names, so the choice of the pile sound is tested without
        // a sound manager.
        EXPECT_EQ(c.text,
                  lottery::BuildPrizeText(play, c.silent, [&](const char* f) { played.push_back(f); }));
        EXPECT_EQ(c.sounds, played);
    }
    strings->SetLanguage(StringMgr::LANG_EN);
    strings->SetNumberFormat(nullptr);
}

}  // namespace
