// CPlayer: inventory items, collections, pet food, toys and the recorded
// ids; the explanation of a category's first item; the item drops the map
// elements pick from the item tables.

#include <algorithm>
#include <climits>
#include <cstdio>

#include "datarecords/entities/AchievementManager.h"
#include "datarecords/entities/EntityText.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CAchievementEntity.h"
#include "datarecords/entities/gen/CCollectionItemEntity.h"
#include "datarecords/entities/gen/CInventoryItemEntity.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"
#include "game/contracts/ItemDrops.h"
#include "game/contracts/ItemExplanation.h"
#include "game/contracts/Session.h"
#include "game/player/Player.h"
#include "game/player/ProfileAnswers.h"

namespace {

constexpr const char* kItemSound = "sfx_rewards_collect_special_items.mpc";

// A collection trade's reports.
constexpr int kQuestEventCollectionTraded = 19;
constexpr int kQuestEventAnyCollectionTraded = 18;
constexpr int kTradeAchievementKind = 990;
constexpr int kEventCollectionTraded = 13065;
constexpr int kStoryTrade = 1;
constexpr int kStoryCollection = 1;

// Callers add or subtract in 64 bits first and narrow here, so INT32_MAX + 1 stays INT32_MAX
// instead of wrapping to a negative count.
int32_t Saturate(int64_t value) {
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

struct CategoryTexts {
    int32_t category;
    const char* title;
    const char* body;
};
constexpr CategoryTexts kCategoryTexts[] = {
    {691, "STR_ITEM_EXPLAIN_TITLE_GEMSTONE", "STR_ITEM_EXPLAIN_GEMSTONE"},
    {692, "STR_ITEM_EXPLAIN_TITLE_MAGIC_PLANT", "STR_ITEM_EXPLAIN_MAGIC_PLANT"},
    {693, "STR_ITEM_EXPLAIN_TITLE_MUSHROOM", "STR_ITEM_EXPLAIN_MUSHROOM"},
    {828, "STR_ITEM_EXPLAIN_TITLE_LAND_POTION", "STR_ITEM_EXPLAIN_LAND_POTION"},
    {842, "STR_ITEM_EXPLAIN_TITLE_MAGIC_POTION", "STR_ITEM_EXPLAIN_MAGIC_POTION"},
};

bool Contains(const std::vector<int32_t>& ids, int32_t id) {
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

}  // namespace

namespace game {

// The map elements' drops, picked from the item tables while they are loaded.
class ItemTableDrops final : public IItemDrops {
public:
    // Answers -1 when the table is not loaded or has nothing to pick, so a caller must test for it
    // before using the id.
    int PickCollectionItem(int collectionId) override {
        const auto* table = CCollectibleItemTemplateManager::GetInstance();
        const auto item = table != nullptr ? table->PickRandomItem(collectionId) : nullptr;
        return item != nullptr ? item->GetId() : -1;
    }
    int PickInventoryItem(int group) override {
        const auto* table = CInventoryItemsTemplateManager::GetInstance();
        const auto item = table != nullptr ? table->PickRandomItemOfCategory(group) : nullptr;
        return item != nullptr ? item->GetId() : -1;
    }
};

// One shared instance, made on the first call. It holds no table pointer but asks for the table at
// each pick, so it can be obtained before the tables are loaded.
IItemDrops& TableItemDrops() {
    static ItemTableDrops drops;
    return drops;
}

}  // namespace game

// Inventory.

void CPlayer::AddInventoryItem(int32_t itemId, int32_t count) {
    // Refused before the map is touched, so a bad count leaves no empty entry behind.
    if (count < 1) {
        std::fprintf(stderr, "player: %d of item %d refused (spend through RemoveInventoryItems)\n", count,
                     itemId);
        return;
    }
    std::unique_ptr<CInventoryItemEntity>& entry = m_inventory[itemId];
    if (entry == nullptr) entry = std::make_unique<CInventoryItemEntity>();
    entry->SetCount(Saturate(static_cast<int64_t>(entry->GetCount()) + count));
    entry->SetItemId(itemId);
    // Has to follow SetCount: the explanation looks for a category total of exactly 1, which must
    // already include this item.
    ExplainFirstItemOfCategory(itemId);
    PlaySound(kItemSound);
}

// Runs on each addition and leaves early unless this is the only item held of its category. The
// checks go from the item's template to the total, the explained list and the category's picture;
// only when all pass is the category marked and the popup requested.
void CPlayer::ExplainFirstItemOfCategory(int32_t itemId) {
    const auto* items = CInventoryItemsTemplateManager::GetInstance();
    const auto item = items != nullptr ? items->GetItemById(itemId) : nullptr;
    if (item == nullptr) return;
    const int32_t category = item->GetCategoryId();
    // The total covers the whole category, not just this item: the first mushroom gives 1 and goes
    // on, while two added at once give 2 and stop here. Category 0 is never explained.
    if (category == 0 || GetInventoryCountOfCategory(category) != 1) return;
    if (Contains(m_record.m_explainedCategoryIds, category)) return;
    // The popup needs the category's picture: without its template there
    // is nothing to explain, and the category stays open for later.
    const auto* categories = CInventoryCategoryTemplateManager::GetInstance();
    const auto picture = categories != nullptr ? categories->GetItemById(category) : nullptr;
    if (picture == nullptr) return;
    // Marked before the popup is tried: the explanation is offered once.
    MarkCategoryExplained(category);
    game::ItemExplanation explanation;
    explanation.categoryId = category;
    // A category without a row still gets its popup, with the two text keys left as the
    // explanation object starts out.
    for (const CategoryTexts& texts : kCategoryTexts) {
        if (texts.category != category) continue;
        explanation.titleKey = texts.title;
        explanation.bodyKey = texts.body;
    }
    explanation.pictureSprite = ToBinarySpritePath(picture->GetSprite());
    // atoi gives 0 for text that does not begin with a number, so such an animation name selects
    // picture 0.
    explanation.pictureNumber = std::atoi(picture->GetAnimation().c_str());
    explanation.iconSprite = ToBinarySpritePath(item->GetSprite());
    explanation.iconFolder = item->GetSpriteFolder();
    explanation.iconAnimation = ParseEntityIdString(*item);
    m_services.session->itemExplanations.Show(explanation);
}

// Taking more than is held is no error: 5 held less 7 gives -2 and the entry goes. A caller that
// needs the full amount must check the count beforehand.
void CPlayer::RemoveInventoryItems(int32_t itemId, int32_t count) {
    auto it = m_inventory.find(itemId);
    if (it == m_inventory.end() || it->second == nullptr) return;
    const int32_t left = Saturate(static_cast<int64_t>(it->second->GetCount()) - count);
    // An emptied entry is erased rather than kept at 0, so GetInventoryItem then returns null for
    // it.
    if (left < 1) {
        m_inventory.erase(it);
        return;
    }
    it->second->SetCount(left);
}

// The map keeps ownership. The pointer dangles once RemoveInventoryItems erases the entry, so it
// should not be held across a removal.
CInventoryItemEntity* CPlayer::GetInventoryItem(int32_t itemId) const {
    auto it = m_inventory.find(itemId);
    return it != m_inventory.end() ? it->second.get() : nullptr;
}

int32_t CPlayer::GetInventoryItemCount(int32_t itemId) const {
    const CInventoryItemEntity* entry = GetInventoryItem(itemId);
    return entry != nullptr ? entry->GetCount() : 0;
}

// Items whose template is unknown are left out, as their category cannot be told. Without the item
// table the result is 0, which also keeps ExplainFirstItemOfCategory from going on.
int32_t CPlayer::GetInventoryCountOfCategory(int32_t categoryId) const {
    const auto* items = CInventoryItemsTemplateManager::GetInstance();
    if (items == nullptr) return 0;
    int64_t sum = 0;
    for (const auto& [id, entry] : m_inventory) {
        const auto item = items->GetItemById(id);
        if (entry != nullptr && item != nullptr && item->GetCategoryId() == categoryId)
            sum += entry->GetCount();
    }
    return Saturate(sum);
}

// The test before the push keeps each category in the saved list once; the result tells whether it
// was new.
bool CPlayer::MarkCategoryExplained(int32_t categoryId) {
    std::vector<int32_t>& explained = m_record.m_explainedCategoryIds;
    if (Contains(explained, categoryId)) return false;
    explained.push_back(categoryId);
    return true;
}

// Collections.

void CPlayer::AddCollectionItem(int32_t itemId, int soundFlag) {
    // At the cap the item is dropped without a sound or a message to the caller.
    if (GetCollectionItemCount(itemId) >= kCollectionItemCap) return;
    std::unique_ptr<CCollectionItemEntity>& entry = m_collections[itemId];
    if (entry == nullptr) entry = std::make_unique<CCollectionItemEntity>();
    entry->SetCount(entry->GetCount() + 1);
    entry->SetItemId(itemId);
    if (soundFlag == 1) PlaySound(kItemSound);
}

// Stores the count as given, without the cap AddCollectionItem applies. Unlike in the inventory, a
// count of 0 keeps its entry, which GetCollectionItemCount reads the same as none.
void CPlayer::SetCollectionItemCount(int32_t itemId, int32_t count) {
    std::unique_ptr<CCollectionItemEntity>& entry = m_collections[itemId];
    if (entry == nullptr) entry = std::make_unique<CCollectionItemEntity>();
    entry->SetCount(count);
    entry->SetItemId(itemId);
}

CCollectionItemEntity* CPlayer::GetCollectionItem(int32_t itemId) const {
    auto it = m_collections.find(itemId);
    return it != m_collections.end() ? it->second.get() : nullptr;
}

int32_t CPlayer::GetCollectionItemCount(int32_t itemId) const {
    const CCollectionItemEntity* entry = GetCollectionItem(itemId);
    return entry != nullptr ? entry->GetCount() : 0;
}

bool CPlayer::IsCollectionComplete(const CCollectionCategoryTemplateEntity& collection) const {
    const auto* items = CCollectibleItemTemplateManager::GetInstance();
    if (items == nullptr) return false;
    std::vector<CCollectibleItemTemplateManager::Item> members;
    items->GetItemsOfCollection(members, collection.GetId());
    // all_of is true for an empty range, so without this test a collection with no items would
    // count as complete.
    if (members.empty()) return false;
    return std::all_of(members.begin(), members.end(),
                       [this](const auto& item) { return GetCollectionItemCount(item->GetId()) >= 1; });
}

std::shared_ptr<CCollectionCategoryTemplateEntity> CPlayer::GetFirstCompleteCollection() const {
    const auto* collections = CCollectionCategoryTemplateManager::GetInstance();
    if (collections == nullptr) return nullptr;
    for (const auto& [id, collection] : collections->GetItems()) {
        if (collection != nullptr && IsCollectionComplete(*collection)) return collection;
    }
    return nullptr;
}

// TradeCollection checks and takes exactly the items returned here, so cutting the row also limits
// what a trade costs. IsCollectionComplete looks at the uncut list instead.
std::vector<std::shared_ptr<CCollectionItemTemplateEntity>> CPlayer::GetCollectionRowItems(
    int32_t collectionId) {
    std::vector<std::shared_ptr<CCollectionItemTemplateEntity>> items;
    if (const auto* table = CCollectibleItemTemplateManager::GetInstance())
        table->GetItemsOfCollection(items, collectionId);
    if (items.size() > kCollectionRowItems) items.resize(kCollectionRowItems);
    return items;
}

int32_t CPlayer::GetInventoryItemLimit(const CTemplateEntity& item) {
    // The limit depends on the template's class alone: spells stop at 99, everything else at 999.
    // AddInventoryItem does not enforce it, so callers such as TradeCollection compare first.
    return dynamic_cast<const CSpellInventoryItemTemplateEntity*>(&item) != nullptr ? 99 : 999;
}

// Both refusals return before anything is credited or taken. After them the order is reward, the
// caller's paid callback, quest and achievement reports, tracking, the story, and last the removal
// of the row, so code run from the callback or the reports still sees the traded items as held.
CPlayer::CollectionTrade CPlayer::TradeCollection(const CCollectionCategoryTemplateEntity& collection,
                                                  const std::function<void()>& paid) {
    const auto items = GetCollectionRowItems(collection.GetId());
    // The row is checked again here, whatever the caller saw earlier. An empty row is refused too,
    // since any_of finds nothing missing in it and the reward would be free.
    if (items.empty() || std::any_of(items.begin(), items.end(), [this](const auto& item) {
            return GetCollectionItemCount(item->GetId()) < 1;
        })) {
        return CollectionTrade::kIncomplete;
    }
    // The reward and the row it takes: one save.
    const game::SavedTogether together(GetPurse());
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    const int32_t rewardId = collection.GetRewardItemId();
    const std::shared_ptr<CTemplateEntity> reward =
        templates != nullptr && rewardId != 0 ? templates->GetItemById(rewardId) : nullptr;
    // An item reward takes the place of rubies, coins and experience; those are paid only when no
    // item is set.
    if (collection.GetRewardItemCount() > 0 && rewardId != 0) {
        // An item unknown to the tables counts as an ordinary item.
        const int32_t limit = reward != nullptr ? GetInventoryItemLimit(*reward) : 999;
        // With a limit of 999, holding 998 still trades and ends at 999, while holding 999 is
        // refused with the row untouched.
        if (GetInventoryItemCount(rewardId) >= limit) return CollectionTrade::kItemLimit;
        AddInventoryItem(rewardId, 1);
    } else {
        // A reward of 0 is no credit (a 0 credit of an empty purse would
        // report it emptied).
        if (collection.GetRubyReward() > 0) AddMoney(collection.GetRubyReward(), MONEY_RUBIES, false);
        if (collection.GetCoinReward() > 0) AddMoney(collection.GetCoinReward(), MONEY_COINS, false);
        if (collection.GetExperienceReward() > 0) AddXp(collection.GetExperienceReward(), false);
    }
    // Calling an empty std::function throws, so a caller without a callback may pass an empty one.
    if (paid) paid();
    game::Session& session = *m_services.session;
    // Two events go out per trade: one carries the collection's id, the other -1 in its place.
    session.questEvents.NotifyEvent(kQuestEventCollectionTraded, collection.GetId(), 1);
    session.questEvents.NotifyEvent(kQuestEventAnyCollectionTraded, -1, 1);
    // Optional: without the table or a matching achievement the trade goes on. With one, the added
    // progress may open popups and pay out within this call.
    if (const auto* achievements = CAchievementEntityManager::GetInstance()) {
        if (const auto achievement = achievements->FindByTargetAndKind(-1, kTradeAchievementKind))
            AddAchievementProgress(achievement->GetId(), 1);
    }
    SendEvent(kEventCollectionTraded, {collection.GetCoinReward(), collection.GetTrackingItemId(),
                                       reward != nullptr ? reward->GetTrackingItemType() : 0,
                                       reward != nullptr ? reward->GetTrackingItemId() : 0,
                                       collection.GetExperienceReward(), GetTrackingLevelValue()});
    session.socialNetworks.PostStory(kStoryTrade, kStoryCollection, {{"name", collection.GetName()}});
    // Takes one of each, so spare copies count towards the next trade: 3 held become 2.
    for (const auto& item : items)
        SetCollectionItemCount(item->GetId(), GetCollectionItemCount(item->GetId()) - 1);
    return CollectionTrade::kTraded;
}

// Pet food, toys and markers.

int32_t CPlayer::GetPetFoodCount(int32_t foodId) const {
    auto it = m_petFood.find(foodId);
    return it != m_petFood.end() ? it->second : 0;
}

// An amount of 0 is accepted: it creates the entry if there was none but plays no sound.
void CPlayer::AddPetFood(int32_t foodId, int32_t amount) {
    if (amount < 0) {
        std::fprintf(stderr, "player: %d of pet food %d refused (spend through SpendPetFood)\n", amount,
                     foodId);
        return;
    }
    int32_t& stored = m_petFood[foodId];
    stored = Saturate(static_cast<int64_t>(stored) + amount);
    if (amount > 0) PlaySound(kItemSound);
}

// All or nothing: with 3 held, spending 5 returns false and leaves the 3. Spending the last one
// keeps the entry at 0. A food never added gives false even for an amount of 0.
bool CPlayer::SpendPetFood(int32_t foodId, int32_t amount) {
    auto it = m_petFood.find(foodId);
    // A negative spend would be a credit that plays no sound and skips AddPetFood.
    if (amount < 0 || it == m_petFood.end() || it->second < amount) return false;
    it->second = Saturate(static_cast<int64_t>(it->second) - amount);
    return true;
}

bool CPlayer::UnlockToy(int32_t toyId) {
    m_unlockedToys.insert(toyId);
    // Held, the toy is saved with what paid for it (the toys are in every
    // save's set).
    if (AreSavesHeld()) {
        SaveGame();
        return true;
    }
    // With no hold in force the toys are written at once, and the caller gets the result of that
    // write.
    return SaveUnlockedToys();
}

bool CPlayer::IsPetTutorialStep() const {
    const int32_t step = GetPetTutorialStep();
    // True for steps 17, 18, 19, 21 and 22; step 20 lies inside the range but does not count.
    return step >= 17 && step <= 22 && step != 20;
}

bool CPlayer::IsIdRecorded(int32_t id) const {
    return Contains(m_record.m_recordedElementIds, id);
}

// Returns true only the first time an id is seen, so a caller can tie a one-time action to the
// result. The list never gains a duplicate here.
bool CPlayer::RecordId(int32_t id) {
    if (IsIdRecorded(id)) return false;
    m_record.m_recordedElementIds.push_back(id);
    return true;
}
