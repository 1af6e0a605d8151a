// The player's items: inventory entries and the first-of-category
// explanation, collections with their cap and completion, the weighted
// picks of the item tables, pet food, toys and recorded ids.

#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "game/contracts/ItemDrops.h"
#include "game/contracts/ItemExplanation.h"
#include "game/input/SoundEngine.h"
#include "game/input/SoundMgr.h"
#include "game/player/ProfileAnswers.h"
#include "game/player/SaveBlocks.h"
#include "game/player/tests/PlayerTestSupport.h"
#include "master_libs/Kesto/core/Random.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Kesto/testing/MemoryFiles.h"

namespace {

using playertest::PlayerTest;

// Stands in for the audio device: each emitter created raises started, so the tests read that
// counter as the number of sounds begun. Loading and playing succeed whatever the data holds.
struct CountingEngine : game::NullSoundEngine {
    game::SoundDataHandle LoadDataSource(int, const game::SoundMemoryBlock&, int, int) override {
        return {0};
    }
    game::SoundEmitterHandle CreateEmitter(game::SoundDataHandle, std::uint32_t) override {
        return {started++};
    }
    bool Play(game::SoundEmitterHandle, bool, float) override { return true; }
    int started = 0;
};

// The player over item tables: inventory items 101 (category 691), 102
// (691), 103 (700, a category without texts), 104 (category 0), 105 (999, no
// category template); collections 1 (items 11, 12, 13) and 2 (none).
class PlayerItemsTest : public PlayerTest {
protected:
    // The template tables are process-wide singletons, so they are filled here for each test and
    // destroyed in TearDown; otherwise one test's rows would leak into the next. The base SetUp
    // runs first because the last step already needs m_player.
    void SetUp() override {
        PlayerTest::SetUp();
        kesto::stream::StreamManager::ResetForTests();
        m_files = std::make_shared<kestotest::MemoryFiles>();
        // The item sound has to be found under this path for an emitter to be created. The bytes
        // themselves do not matter, as the counting engine ignores them.
        m_files->files[kesto::String("sounds/sfx_rewards_collect_special_items.mpc")] = {1, 2, 3};
        kesto::stream::StreamManager::GetInstance().AddFactory(kesto::stream::StreamManager::GetMainGroup(),
                                                               m_files);
        m_sound = std::make_unique<game::SoundMgr>(&m_engine);
        auto* items = CInventoryItemsTemplateManager::CreateInstance();
        for (auto [id, category] : {std::pair{101, 691}, {102, 691}, {103, 700}, {104, 0}, {105, 999}}) {
            auto item = std::make_shared<CInventoryItemsTemplateEntity>();
            item->SetId(id);
            item->SetCategoryId(category);
            item->SetSprite("sprites/icons/item.sprite");
            item->SetSpriteFolder("items");
            item->SetAnimation("3");
            items->Insert(id, item);
        }
        auto* categories = CInventoryCategoryTemplateManager::CreateInstance();
        for (int id : {691, 700}) {
            auto category = std::make_shared<CInventoryItemCategoryTemplateEntity>();
            category->SetId(id);
            category->SetSprite("sprites/icons/category.sprite");
            category->SetAnimation("7");
            categories->Insert(id, category);
        }
        auto* collectibles = CCollectibleItemTemplateManager::CreateInstance();
        // Equal weights of 1 for the three members of collection 1; no item is ever given to
        // collection 2, which serves as the empty case.
        for (int id : {11, 12, 13}) AddCollectible(*collectibles, id, 1, 1.0f);
        auto* collections = CCollectionCategoryTemplateManager::CreateInstance();
        for (int id : {1, 2}) {
            auto collection = std::make_shared<CCollectionCategoryTemplateEntity>();
            collection->SetId(id);
            collections->Insert(id, collection);
        }
        m_player->Load();
    }
    void TearDown() override {
        CInventoryItemsTemplateManager::DestroyInstance();
        CInventoryCategoryTemplateManager::DestroyInstance();
        CCollectibleItemTemplateManager::DestroyInstance();
        CCollectionCategoryTemplateManager::DestroyInstance();
        m_sound.reset();
        kesto::stream::StreamManager::ResetForTests();
        PlayerTest::TearDown();
    }
    // Adds one row to the collectible table. Tests also call it to extend the table after SetUp,
    // as with item 21 of collection 3.
    static void AddCollectible(CCollectibleItemTemplateManager& table, int id, int collection, float weight) {
        auto item = std::make_shared<CCollectionItemTemplateEntity>();
        item->SetId(id);
        item->SetCollectionId(collection);
        item->SetDropWeight(weight);
        table.Insert(id, item);
    }

    std::shared_ptr<kestotest::MemoryFiles> m_files;
    CountingEngine m_engine;
    // Declared after m_engine, whose address it holds, so it is destroyed before the engine even
    // without the explicit reset in TearDown.
    std::unique_ptr<game::SoundMgr> m_sound;
};

// Amounts for the same id merge into one entry (2 + 3 = 5), and the sound plays once per call, not
// once per unit. An entry lives only while its count is above 0.
TEST_F(PlayerItemsTest, InventoryEntriesAddUpAndGoWhenEmptied) {
    m_player->AddInventoryItem(101, 2);
    m_player->AddInventoryItem(101, 3);
    ASSERT_NE(m_player->GetInventoryItem(101), nullptr);
    EXPECT_EQ(m_player->GetInventoryItem(101)->GetItemId(), 101);
    EXPECT_EQ(m_player->GetInventoryItemCount(101), 5);
    EXPECT_EQ(m_engine.started, 2) << "each arrival plays the item sound";

    // Refused: a count below 1 neither adds, takes nor sounds.
    for (int count : {0, -4}) m_player->AddInventoryItem(101, count);
    EXPECT_EQ(m_player->GetInventoryItemCount(101), 5);
    EXPECT_EQ(m_engine.started, 2);

    struct Removal {
        int take;
        int left;  // 0: the entry is gone
    };
    // The rows run in sequence on the same entry: 5 - 2 leaves 3, then 3 - 3 empties it.
    for (Removal r : std::vector<Removal>{{2, 3}, {3, 0}}) {
        m_player->RemoveInventoryItems(101, r.take);
        EXPECT_EQ(m_player->GetInventoryItemCount(101), r.left) << "taking " << r.take;
    }
    EXPECT_EQ(m_player->GetInventoryItem(101), nullptr) << "taking exactly the count erases the entry";
    m_player->AddInventoryItem(102, 2);
    m_player->RemoveInventoryItems(102, 9);
    EXPECT_EQ(m_player->GetInventoryItem(102), nullptr) << "taking more than held erases the entry";
    m_player->RemoveInventoryItems(77, 1);
    EXPECT_EQ(m_player->GetInventoryItem(77), nullptr) << "a missing entry stays missing";

    // The category count skips entries without a template.
    m_player->AddInventoryItem(101, 1);
    m_player->AddInventoryItem(102, 4);
    m_player->AddInventoryItem(555, 8);
    // Items 101 and 102 share category 691, giving 1 + 4 = 5. The 8 units of 555 have no template,
    // so they count neither here nor under category 0.
    EXPECT_EQ(m_player->GetInventoryCountOfCategory(691), 5);
    EXPECT_EQ(m_player->GetInventoryCountOfCategory(0), 0);
}

// An explanation shows when an addition brings the count to exactly one and the item's category
// has a template and is not yet marked. Showing it marks the category in the player's record, so a
// second item of that category stays quiet.
TEST_F(PlayerItemsTest, TheFirstItemOfACategoryIsExplainedOnce) {
    m_player->AddInventoryItem(101, 1);
    ASSERT_EQ(m_explanations.shown.size(), 1u);
    const game::ItemExplanation& shown = m_explanations.shown[0];
    EXPECT_EQ(shown.categoryId, 691);
    EXPECT_EQ(shown.titleKey, "STR_ITEM_EXPLAIN_TITLE_GEMSTONE");
    EXPECT_EQ(shown.bodyKey, "STR_ITEM_EXPLAIN_GEMSTONE");
    // The template holds "sprites/icons/category.sprite"; the explanation receives it without the
    // leading folder and with the bsprite extension. The animation texts "7" and "3" arrive as
    // numbers.
    EXPECT_EQ(shown.pictureSprite, "icons/category.bsprite");
    EXPECT_EQ(shown.pictureNumber, 7);
    EXPECT_EQ(shown.iconSprite, "icons/item.bsprite");
    EXPECT_EQ(shown.iconFolder, "items");
    EXPECT_EQ(shown.iconAnimation, 3);

    // Spent and found again: the category stays explained.
    m_player->RemoveInventoryItems(101, 1);
    m_player->AddInventoryItem(102, 1);
    EXPECT_EQ(m_explanations.shown.size(), 1u);
    // Marking reports whether the category was new, so false confirms that showing the explanation
    // had already marked it.
    EXPECT_FALSE(m_player->MarkCategoryExplained(691));

    // A category without texts of its own is explained with empty texts.
    m_player->AddInventoryItem(103, 1);
    ASSERT_EQ(m_explanations.shown.size(), 2u);
    EXPECT_EQ(m_explanations.shown[1].categoryId, 700);
    EXPECT_TRUE(m_explanations.shown[1].titleKey.empty());
    EXPECT_TRUE(m_explanations.shown[1].bodyKey.empty());

    // Category 0 and a category without template: nothing, and unmarked.
    m_player->AddInventoryItem(104, 1);
    m_player->AddInventoryItem(105, 1);
    EXPECT_EQ(m_explanations.shown.size(), 2u);
    // Marks are kept in the order in which the categories were explained; 0 and 999 leave no
    // trace.
    EXPECT_EQ(m_player->GetRecord().m_explainedCategoryIds, (std::vector<int32_t>{691, 700}));
    // Five additions were made, 101 to 105, and the removal in between made no sound.
    EXPECT_EQ(m_engine.started, 5) << "the sound plays whether or not an explanation shows";
}

// Adding two at once takes the count from 0 to 2 without passing 1, so nothing is explained. The
// chance is not lost, because the category is left unmarked.
TEST_F(PlayerItemsTest, TwoFirstItemsAtOnceWaitForACountOfExactlyOne) {
    m_player->AddInventoryItem(101, 2);
    EXPECT_TRUE(m_explanations.shown.empty());
    EXPECT_TRUE(m_player->GetRecord().m_explainedCategoryIds.empty()) << "the category is not marked";
    m_player->RemoveInventoryItems(101, 2);
    m_player->AddInventoryItem(102, 1);
    EXPECT_EQ(m_explanations.shown.size(), 1u) << "a later count of exactly one explains it";
}

// AddCollectionItem always adds a single copy; its second argument is the sound flag, not an
// amount. The limit of 99 applies only to adding, and SetCollectionItemCount writes whatever it is
// given.
TEST_F(PlayerItemsTest, CollectiblesStopAtNinetyNineAndCompleteCollections) {
    m_player->SetCollectionItemCount(11, 98);
    m_player->AddCollectionItem(11, 1);
    EXPECT_EQ(m_player->GetCollectionItemCount(11), 99);
    EXPECT_EQ(m_engine.started, 1);
    m_player->AddCollectionItem(11, 1);
    EXPECT_EQ(m_player->GetCollectionItemCount(11), 99) << "the cap refuses silently";
    EXPECT_EQ(m_engine.started, 1);
    m_player->SetCollectionItemCount(11, 150);
    EXPECT_EQ(m_player->GetCollectionItemCount(11), 150) << "a set count knows no cap";
    m_player->AddCollectionItem(12, 2);
    // One copy despite the argument 2, which only silences the sound.
    EXPECT_EQ(m_player->GetCollectionItemCount(12), 1);
    EXPECT_EQ(m_engine.started, 1) << "sound flag 2 adds silently";
    ASSERT_NE(m_player->GetCollectionItem(12), nullptr);
    EXPECT_EQ(m_player->GetCollectionItem(12)->GetItemId(), 12);

    const auto* collections = CCollectionCategoryTemplateManager::GetInstance();
    // Items 11 and 12 are held but 13 is missing, so collection 1 is still open.
    EXPECT_FALSE(m_player->IsCollectionComplete(*collections->GetItemById(1)));
    EXPECT_EQ(m_player->GetFirstCompleteCollection(), nullptr);
    // A collection without items must not count as complete, although "all its items are held"
    // would be trivially true; otherwise GetFirstCompleteCollection could return it.
    EXPECT_FALSE(m_player->IsCollectionComplete(*collections->GetItemById(2))) << "an empty collection";
    // The last missing item completes collection 1: each of 11, 12 and 13 now has a count of at
    // least 1.
    m_player->AddCollectionItem(13, 0);
    EXPECT_TRUE(m_player->IsCollectionComplete(*collections->GetItemById(1)));
    ASSERT_NE(m_player->GetFirstCompleteCollection(), nullptr);
    EXPECT_EQ(m_player->GetFirstCompleteCollection()->GetId(), 1);
    m_player->SetCollectionItemCount(12, 0);
    EXPECT_EQ(m_player->GetFirstCompleteCollection(), nullptr) << "a count of 0 is not held";
}

// The picker truncates the sum of the weights to a whole total, draws from 1 up to but not
// including it, and takes the first index whose running sum reaches the draw. With weights 1 and 2
// the total is 3, so draw 1 gives index 0 and draw 2 gives index 1. With weights 1 and 1 the only
// draw is 1, so index 1 never comes up.
TEST_F(PlayerItemsTest, WeightedPicksFollowTheDraw) {
    struct Case {
        std::vector<float> weights;
        // The index picked for each draw value RandomRange(1, total) can give.
        std::vector<std::pair<int, int>> drawToPick;
    };
    const std::vector<Case> cases = {
        {{1.0f, 1.0f}, {{1, 0}}},          // total 2: r is 1, never 2
        {{1.0f, 2.0f}, {{1, 0}, {2, 1}}},  // sums 0, 1, 3
        {{0.5f}, {{0, 0}}},                // total 0: r 0 picks the lone item
        {{}, {{0, -1}}},                   // nothing to pick
    };
    for (const Case& c : cases) {
        std::set<int> seen;
        for (int seed = 1; seed <= 40; ++seed) {
            // The seed is set twice. The first time reveals the draw the picker is about to get;
            // the second rewinds the generator so that PickWeighted receives the same one. This
            // holds only while the picker makes that draw first and with the same bounds.
            kesto::core::RandomSeedWith(seed);
            const int total = [&] {
                float sum = 0.0f;
                for (float w : c.weights) sum += w;
                // Truncation matters: a lone weight of 0.5 gives a total of 0, and the draw is
                // then 0.
                return static_cast<int>(sum);
            }();
            const int r = kesto::core::Random(1, total);
            kesto::core::RandomSeedWith(seed);
            const int picked = item_tables::PickWeighted(c.weights);
            bool known = false;
            for (auto [draw, pick] : c.drawToPick) {
                if (draw != r) continue;
                known = true;
                EXPECT_EQ(picked, pick) << c.weights.size() << " weights, draw " << r;
            }
            // A draw missing from the table fails here instead of passing unnoticed, since the
            // loop above compares nothing for it.
            EXPECT_TRUE(known) << "draw " << r << " outside the expected values";
            seen.insert(picked);
        }
        // Each listed draw leads to a different index, so the number of distinct picks must equal
        // the number of rows. The -1 of the empty list counts as one outcome.
        EXPECT_EQ(seen.size(), c.drawToPick.size()) << "every outcome occurs over the seeds";
    }
}

// Picks see only the members of the requested collection or category and give null when there are
// none.
TEST_F(PlayerItemsTest, TablePicksKeepToTheirCollectionOrCategory) {
    auto* collectibles = CCollectibleItemTemplateManager::GetInstance();
    // The only member of collection 3. Its weight truncates to a total of 0, yet it must still be
    // picked.
    AddCollectible(*collectibles, 21, 3, 0.5f);
    std::vector<CCollectibleItemTemplateManager::Item> members;
    collectibles->GetItemsOfCollection(members, 1);
    ASSERT_EQ(members.size(), 3u);
    // Members come in ascending id order, so the third is 13.
    EXPECT_EQ(members[2]->GetId(), 13);
    for (int seed = 1; seed <= 10; ++seed) {
        kesto::core::RandomSeedWith(seed);
        const auto pick = collectibles->PickRandomItem(1);
        ASSERT_NE(pick, nullptr);
        EXPECT_EQ(pick->GetCollectionId(), 1);
        EXPECT_EQ(collectibles->PickRandomItem(3)->GetId(), 21);
        EXPECT_EQ(collectibles->PickRandomItem(9), nullptr);
    }
    const auto* items = CInventoryItemsTemplateManager::GetInstance();
    // Category 0 is never picked from, although item 104 carries it.
    EXPECT_EQ(items->PickRandomItemOfCategory(0), nullptr);
    EXPECT_EQ(items->PickRandomItemOfCategory(12345), nullptr);
    // An empty category takes no draw: the next draw is the seed's first.
    kesto::core::RandomSeedWith(5);
    items->PickRandomItemOfCategory(12345);
    // The first word after an empty pick must equal the first word after a fresh seeding. If the
    // empty pick consumed a draw, every later random result for the same seed would shift.
    const uint32_t next = kesto::core::RandomWord();
    kesto::core::RandomSeedWith(5);
    EXPECT_EQ(kesto::core::RandomWord(), next);
    EXPECT_EQ(items->PickRandomItemOfCategory(700)->GetId(), 103);
    // The map elements' drops pick from the same tables.
    EXPECT_EQ(game::TableItemDrops().PickCollectionItem(3), 21);
    EXPECT_EQ(game::TableItemDrops().PickInventoryItem(700), 103);
    // The drop interface returns ids, so "nothing to pick" is -1 here where the tables return
    // null.
    EXPECT_EQ(game::TableItemDrops().PickInventoryItem(0), -1);
}

// Three stores with different rules for repeats and empties. Pet food stays stored at 0, unlike an
// inventory entry; unlocking a toy again still reports success; recording an id again reports
// false.
TEST_F(PlayerItemsTest, PetFoodToysAndRecordedIds) {
    m_player->AddPetFood(7, 3);
    m_player->AddPetFood(7, -1);
    EXPECT_EQ(m_player->GetPetFoodCount(7), 3) << "a negative amount is refused";
    EXPECT_EQ(m_engine.started, 1);
    // Spending is all or nothing: asking for 4 of 3 fails and leaves the 3 untouched. A negative
    // amount is refused too, as subtracting it would add food.
    EXPECT_FALSE(m_player->SpendPetFood(7, 4));
    EXPECT_FALSE(m_player->SpendPetFood(8, 0)) << "a food not stored";
    EXPECT_FALSE(m_player->SpendPetFood(7, -2));
    EXPECT_EQ(m_player->GetPetFoodCount(7), 3);
    EXPECT_TRUE(m_player->SpendPetFood(7, 3));
    EXPECT_EQ(m_player->GetPetFood().count(7), 1u) << "an emptied food stays stored";
    EXPECT_EQ(m_player->GetPetFoodCount(7), 0);

    EXPECT_FALSE(m_player->IsToyUnlocked(4));
    EXPECT_TRUE(m_player->UnlockToy(4));
    EXPECT_TRUE(m_player->UnlockToy(4));
    EXPECT_TRUE(m_player->IsToyUnlocked(4));
    // Saved at once: a fresh profile reads the toy back without a game save.
    MakePlayer();
    // Toys have their own load, separate from Load, so the fresh player sees the unlocked toy
    // though Save was never called. The double unlock left a single entry.
    m_player->LoadUnlockedToys();
    EXPECT_TRUE(m_player->IsToyUnlocked(4));
    EXPECT_EQ(m_player->GetUnlockedToys().size(), 1u);

    EXPECT_TRUE(m_player->RecordId(42));
    EXPECT_FALSE(m_player->RecordId(42));
    EXPECT_TRUE(m_player->IsIdRecorded(42));
    EXPECT_EQ(m_player->GetRecord().m_recordedElementIds, (std::vector<int32_t>{42}));

    // The minigame id is static, so it belongs to no particular player and a new player does not
    // reset it. The 0 expected here is its value before any set in this process.
    EXPECT_EQ(CPlayer::GetCurrentMinigameId(), 0);
    CPlayer::SetCurrentMinigameId(9);
    EXPECT_EQ(CPlayer::GetCurrentMinigameId(), 9);
}

// Saves with one player and loads into a fresh one, so the values can only come from the saved
// blocks.
TEST_F(PlayerItemsTest, TheStoresComeBackFromTheirBlocks) {
    // Two single additions rather than one of 2: the first brings the count to exactly one and so
    // marks category 691, which the last check expects to find after loading.
    m_player->AddInventoryItem(101, 1);
    m_player->AddInventoryItem(101, 1);
    m_player->SetCollectionItemCount(12, 5);
    m_player->AddPetFood(7, 6);
    m_player->RecordId(42);
    ASSERT_TRUE(m_player->Save());
    MakePlayer();
    m_player->Load();
    EXPECT_EQ(m_player->GetInventoryItemCount(101), 2);
    EXPECT_EQ(m_player->GetCollectionItemCount(12), 5);
    EXPECT_EQ(m_player->GetPetFoodCount(7), 6);
    EXPECT_TRUE(m_player->IsIdRecorded(42));
    EXPECT_EQ(m_player->GetRecord().m_explainedCategoryIds, (std::vector<int32_t>{691}));
}

}  // namespace
