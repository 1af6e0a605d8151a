/*
 * Draws lottery prizes from the reward table, values them, pays them out and words the result.
 * DrawPrize filters the table through EligibleItems, picks by weight and turns the winning row
 * into a Prize; PickPrizeInValueRange instead picks evenly among rows within level and value
 * limits. Both fall back to a fixed energy prize when nothing fits. Controller::CreditPrize later
 * books the controller's prize in the session's purse and reports it, and BuildPrizeText puts the
 * same prize into the win message.
 */
#include "game/minigames/lottery/LotteryPrizes.h"

#include <algorithm>
#include <memory>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/ItemTemplateManagers.h"
#include "datarecords/entities/MinigameTables.h"
#include "datarecords/entities/TemplateManager.h"
#include "datarecords/entities/TrackingLevel.h"
#include "datarecords/entities/gen/CPetBuildingTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/features/NumberFormat.h"
#include "game/input/SoundMgr.h"
#include "game/map/GameMap.h"
#include "game/map/MapElement.h"
#include "game/player/Player.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {
namespace Lottery {

namespace {

constexpr std::uint32_t kPetBuildingCode = MakeEntityTag("PETS");
// Experience counts as 50 coins a point.
constexpr int kCoinsPerExperience = 50;

// A pond kind without an entry in the row's list weighs 0, which keeps the row out of that pond's
// draws.
int WeightAt(const CMinigameRewardItemEntity& item, int pondKind) {
    const auto& weights = item.m_pondFlags;
    if (pondKind < 0 || static_cast<std::size_t>(pondKind) >= weights.size()) return 0;
    return weights[static_cast<std::size_t>(pondKind)];
}

// These types carry a template entity; the others carry an amount. The range test relies on the
// numeric order of the prize types, with kPetToy standing apart from the run.
bool IsItemType(std::int32_t type) {
    return (type >= kInventoryItem1 && type <= kCollectionItem) || type == kPetToy;
}

// Hands out a plain pointer without ownership, so a Prize that stores it depends on the template
// staying loaded.
const CTemplateEntity* TemplateOf(int id) {
    const CTemplateManager* templates = CTemplateManager::GetInstance();
    return templates != nullptr ? templates->GetItemById(id).get() : nullptr;
}

bool HasCollectibles(int collectionId) {
    const CCollectibleItemTemplateManager* collectibles = CCollectibleItemTemplateManager::GetInstance();
    if (collectibles == nullptr) return false;
    std::vector<CCollectibleItemTemplateManager::Item> items;
    collectibles->GetItemsOfCollection(items, collectionId);
    return !items.empty();
}

// The prize the item stands for; a collection's item is drawn here.
Prize MakePrize(const CMinigameRewardItemEntity& item) {
    Prize prize;
    prize.type = item.GetPrizeType();
    prize.level = static_cast<std::int8_t>(item.GetPrizeLevel());
    // A collection row names a collection, not an item, so two calls for the same row can give
    // different prizes.
    if (prize.type == kCollectionItem) {
        const CCollectibleItemTemplateManager* collectibles = CCollectibleItemTemplateManager::GetInstance();
        prize.entity =
            collectibles != nullptr ? collectibles->PickRandomItem(item.GetPrizeId()).get() : nullptr;
    } else if (IsItemType(prize.type)) {
        prize.entity = TemplateOf(item.GetPrizeId());
    } else {
        prize.amount = item.GetAmount();
    }
    return prize;
}

Prize Fallback() {
    return Prize{.amount = kFallbackEnergy, .type = kEnergy, .level = kFallbackLevel};
}

// Whether the item names something that exists (items, collections, toys).
bool Exists(const CMinigameRewardItemEntity& item) {
    // Amount prizes name no template and therefore pass. Collections are tested for at least one
    // item, so that the later random pick has something to choose from.
    const std::int32_t type = item.GetPrizeType();
    if (type == kCollectionItem) return HasCollectibles(item.GetPrizeId());
    if (IsItemType(type)) return TemplateOf(item.GetPrizeId()) != nullptr;
    return true;
}

std::string Replacement(const Prize& prize, const std::string& separator) {
    const StringMgr* strings = StringMgr::GetInstance();
    // Without a string manager the key itself stands in for the text.
    const auto text = [strings](const char* key) {
        return strings != nullptr ? strings->GetString(kesto::String(key)) : std::string(key);
    };
    switch (prize.type) {
        case kExperience:
            return std::to_string(prize.amount) + separator + text("STR_UI_QUEST_XP");
        case kCoins:
            return FormatNumber(prize.amount) + separator + text("STR_UI_QUEST_COINS");
        case kRubies:
            return std::to_string(prize.amount) + separator + text("STR_UI_SHOP_COINS");
        case kEnergy:
            return std::to_string(prize.amount) + separator + text("STR_ENERGY");
        default:
            return prize.entity != nullptr ? text(prize.entity->GetTextId().c_str()) : std::string();
    }
}

}  // namespace

// Walks the running sum until it passes r. With weights 5, 3 and 2, r from 0 to 4 gives the first
// item, 5 to 7 the second, 8 and 9 the third, and 10 gives null. A weight of 0 adds nothing, so
// such an item is not picked. The 64-bit sum leaves room for many large weights.
const CMinigameRewardItemEntity* PickByWeight(const std::vector<const CMinigameRewardItemEntity*>& items,
                                              int pondKind, int r) {
    long long sum = 0;
    for (const CMinigameRewardItemEntity* item : items) {
        sum += WeightAt(*item, pondKind);
        if (sum >= static_cast<long long>(r) + 1) return item;
    }
    return nullptr;
}

// The pointers refer to rows the table owns, so the list is for immediate use. A toy has one more
// test than other rows: the player must be able to receive it.
std::vector<const CMinigameRewardItemEntity*> EligibleItems(int pondKind) {
    std::vector<const CMinigameRewardItemEntity*> eligible;
    const TMinigameRewardItemManager* table = TMinigameRewardItemManager::GetInstance();
    if (table == nullptr) return eligible;
    for (const auto& [id, item] : table->GetItems()) {
        if (item == nullptr || WeightAt(*item, pondKind) <= 0 || !Exists(*item)) continue;
        if (item->GetPrizeType() == kPetToy && !CanReceiveToy(item->GetPrizeId())) continue;
        eligible.push_back(item.get());
    }
    return eligible;
}

Prize DrawPrize(int pondKind) {
    const std::vector<const CMinigameRewardItemEntity*> eligible = EligibleItems(pondKind);
    long long total = 0;
    // Summed over the same list that PickByWeight walks, so that a number drawn below the total
    // meets an item.
    for (const CMinigameRewardItemEntity* item : eligible) total += WeightAt(*item, pondKind);
    // A pond where nothing may be won still pays.
    if (total <= 0) return Fallback();
    // RandomRange is given int bounds, so the 64-bit total is capped at the largest int.
    const int r = RandomRange(0, static_cast<int>(std::min<long long>(total, 0x7FFFFFFF)));
    const CMinigameRewardItemEntity* won = PickByWeight(eligible, pondKind, r);
    return won != nullptr ? MakePrize(*won) : Fallback();
}

float GetPrizeValue(const Prize& prize) {
    switch (prize.type) {
        case kNoPrize:
        case kInventoryItem1:
        case kInventoryItem2:
        case kInventoryItem3:
        case kCollectionItem:
        case kPetToy:
            // Item prizes are valued by template id, with id 0 when there is no entity, as for
            // kNoPrize.
            return CPlayer::GetItemMoneyValue(prize.entity != nullptr ? prize.entity->GetId() : 0);
        case kExperience:
            // Experience is first turned into coins: 10 points are valued like 500 coins.
            return CPlayer::GetMoneyValue(false, prize.amount * kCoinsPerExperience);
        case kCoins:
            return CPlayer::GetMoneyValue(false, prize.amount);
        case kRubies:
        case kEnergy:
            // Energy is valued one for one like rubies.
            return CPlayer::GetMoneyValue(true, prize.amount);
        default:
            return 0.0f;
    }
}

// A toy can be won when the player has not unlocked it yet and a pet building on the map lists it.
// Without a map the answer is no; without a player only the unlocked test is skipped.
bool CanReceiveToy(int toyId) {
    const CPlayer* player = CPlayer::GetInstance();
    if (player != nullptr && player->IsToyUnlocked(toyId)) return false;
    const CGameMap* map = CGameMap::GetInstance();
    if (map == nullptr) return false;
    std::vector<CMapElement*> buildings;
    map->GetElementsByTypeCode(kPetBuildingCode, buildings);
    for (const CMapElement* building : buildings) {
        const auto* t = dynamic_cast<const CPetBuildingTemplateEntity*>(building->GetTemplateEntity());
        // The cast gives null for an element whose template is of another class, and that element
        // is passed over.
        if (t != nullptr &&
            std::find(t->m_petIntList1.begin(), t->m_petIntList1.end(), toyId) != t->m_petIntList1.end())
            return true;
    }
    return false;
}

// Limits are inclusive, and the pond weight only decides whether a row takes part, not how likely
// it is. A preferred id wins at once, but only after its row has passed the same filters;
// otherwise the choice is random.
Prize PickPrizeInValueRange(int pondKind, int minLevel, float minValue, int maxLevel, float maxValue,
                            int preferredId) {
    Prize choice;
    int count = 0;
    const TMinigameRewardItemManager* table = TMinigameRewardItemManager::GetInstance();
    if (table != nullptr) {
        for (const auto& [id, item] : table->GetItems()) {
            if (item == nullptr || WeightAt(*item, pondKind) == 0) continue;
            const int level = item->GetPrizeLevel();
            if (level < minLevel || level > maxLevel) continue;
            // The prize is made before its value is checked, because a collection's value depends
            // on the item just drawn.
            const Prize candidate = MakePrize(*item);
            // An item that names nothing cannot be won.
            if (IsItemType(candidate.type) && candidate.entity == nullptr) continue;
            const float value = GetPrizeValue(candidate);
            if (value < minValue || value > maxValue) continue;
            // The entity can be used directly: a toy is an item type, and item types without an
            // entity were skipped above.
            if (candidate.type == kPetToy && !CanReceiveToy(candidate.entity->GetId())) continue;
            ++count;
            if (preferredId >= 0 && candidate.entity != nullptr && candidate.entity->GetId() == preferredId)
                return candidate;
            // Keeps the candidate with a chance of 1 in count, which gives an even pick without
            // storing a list. With three candidates the first survives with 1 x 1/2 x 2/3 = 1/3,
            // the same as the others.
            if (RandomRange(0, count) == 0) choice = candidate;
        }
    }
    return count > 0 ? choice : Fallback();
}

// Builds one purse change from the prize, applies it and sends the win event. It does not look at
// credited itself, so the caller has to keep it to one call per prize.
void Controller::CreditPrize(Session& session) {
    const int pondTracking = pondKind >= 0 && pondKind < 3 ? kPondTrackingIds[pondKind] : 0;
    const std::int32_t type = prize.type;
    // Types outside this range, such as kNoPrize, touch neither purse nor tracking, yet still end
    // up marked as credited.
    if (type >= kInventoryItem1 && type <= kEnergy) {
        IPurse& purse = session.purse;
        PurseChange change{.reason = PurseReason::kReward, .amount = prize.amount, .silent = true};
        switch (type) {
            case kCollectionItem:
                change.entry = PurseEntry::kCollectionItem;
                break;
            case kExperience:
                change.entry = PurseEntry::kExperience;
                break;
            case kCoins:
                change.entry = PurseEntry::kMoney;
                // Both currencies share the kMoney entry and differ by id: 0 for coins, 1 for
                // rubies.
                change.id = 0;
                break;
            case kRubies:
                change.entry = PurseEntry::kMoney;
                change.id = 1;
                break;
            case kPetToy:
                change.entry = PurseEntry::kPetToy;
                break;
            case kEnergy:
                change.entry = PurseEntry::kEnergy;
                break;
            // What is left of the range here is the inventory item types.
            default:
                change.entry = PurseEntry::kInventoryItem;
                break;
        }
        if (IsItemType(type)) {
            // An item prize is one piece, whatever amount the Prize holds, and its id comes from
            // the entity.
            change.amount = 1;
            change.id = prize.entity != nullptr ? prize.entity->GetId() : 0;
        }
        // The first of an item in the inventory is news for the HUD's menu.
        const bool firstItem =
            type >= kInventoryItem1 && type <= kInventoryItem3 && purse.GetInventoryItemCount(change.id) == 0;
        // An item prize without an entity is not booked. The log and the HUD mark follow only a
        // successful Apply, and firstItem had to be read before it, since the purse would already
        // hold the new item afterwards.
        if ((!IsItemType(type) || prize.entity != nullptr) && purse.Apply(change)) {
            LogCredit("lottery", change);
            if (firstItem) session.townHudServices.MarkNewInventoryItem();
        }
        const CTemplateEntity* item = IsItemType(type) ? prize.entity : nullptr;
        const std::int64_t itemType = item != nullptr ? item->GetTrackingItemType() : 0;
        const std::int64_t itemId = item != nullptr ? item->GetTrackingItemId() : 0;
        // Sent whether or not the purse accepted the change. The balance is read after Apply, so a
        // ruby win is already in it. Amount fields that do not match the prize's type are 0.
        session.popupServices.SendTrackingEvent(
            kWinEvent,
            {purse.GetMoney(1), type == kCoins ? prize.amount : 0, type == kEnergy ? prize.amount : 0,
             itemType, itemId, pondTracking, type == kRubies ? prize.amount : 0, price,
             type == kExperience ? prize.amount : 0, GetTrackingLevelValue()});
    }
    credited = true;
}

// Null means the prize has no pile sound, and BuildPrizeText then plays nothing.
const char* PileSound(std::int32_t prizeType) {
    switch (prizeType) {
        case kExperience:
            return "sfx_frog_stars_pile.mpc";
        case kCoins:
            return "sfx_frog_coins_pile.mpc";
        case kRubies:
            return "sfx_frog_rubies_pile.mpc";
        case kEnergy:
            return "sfx_frog_energy_pile.mpc";
        default:
            return nullptr;
    }
}

// Does nothing when there is no sound manager.
void PlayThroughSoundMgr(const char* file) {
    if (SoundMgr* sound = SoundMgr::GetInstance())
        sound->PlaySound(kesto::String(file), kesto::stream::StreamManager::GetMainGroup());
}

std::string BuildPrizeText(const Controller& controller, bool silent, const SoundPlayer& play) {
    const Prize& prize = controller.prize;
    const char* pile = PileSound(prize.type);
    // An empty player is allowed and leaves the text silent, just like the flag.
    if (!silent && pile != nullptr && play) play(pile);
    const StringMgr* strings = StringMgr::GetInstance();
    std::string text = strings != nullptr ? strings->GetString(kesto::String(kWinTextKey)) : std::string();
    // A type outside the prize range gets the text as it stands, without a replacement.
    if (prize.type < kInventoryItem1 || prize.type > kEnergy) return text;
    const std::string separator = strings != nullptr && strings->IsCJKLanguage() ? "" : " ";
    const std::string::size_type at = text.find("%item%");
    // 6 is the length of "%item%", and only its first occurrence is replaced. For 3 rubies it
    // becomes "3", the separator and the currency's name; CJK languages get no space between them.
    if (at != std::string::npos) text.replace(at, 6, Replacement(prize, separator));
    return text;
}

}  // namespace Lottery
}  // namespace game
