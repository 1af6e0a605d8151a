/*
 * Filters the item tables and draws weighted random items from them. The pick methods gather
 * candidates and their weights in parallel, let PickWeighted choose a position and use it to index
 * the candidates. The Get methods append to the caller's vector without clearing it, so results of
 * several calls can be collected.
 */
#include "datarecords/entities/ItemTemplateManagers.h"

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/gen/CSpellInventoryItemTemplateEntity.h"

namespace item_tables {

int PickWeighted(const std::vector<float>& weights) {
    // Running sums from 0.0: the leading 0.0 never yields an item, and a
    // total below 1 still draws (0 or below), so a lone light item is picked.
    std::vector<float> sums{0.0f};
    for (float w : weights) sums.push_back(sums.back() + w);
    const int total = static_cast<int>(sums.back());
    // The weights 2, 3 and 5 give the sums 0, 2, 5 and 10. A draw of 5 then picks index 1 and a
    // draw of 6 picks index 2.
    const int r = RandomRange(1, total);
    for (std::size_t k = 1; k < sums.size(); ++k) {
        // The first sum to reach the draw wins. An item of weight 0 repeats the sum before it, so
        // it is not chosen when the draw is 1 or more. The 1 taken off undoes the shift made by
        // the leading 0.0.
        if (sums[k] >= static_cast<float>(r)) return static_cast<int>(k) - 1;
    }
    // An empty weight list ends here, after RandomRange has already been called.
    return -1;
}

}  // namespace item_tables

void CCollectibleItemTemplateManager::GetItemsOfCollection(std::vector<Item>& out, int collectionId) const {
    for (const auto& [id, item] : GetItems()) {
        if (item != nullptr && item->GetCollectionId() == collectionId) out.push_back(item);
    }
}

CCollectibleItemTemplateManager::Item CCollectibleItemTemplateManager::PickRandomItem(
    int collectionId) const {
    std::vector<Item> candidates;
    GetItemsOfCollection(candidates, collectionId);
    std::vector<float> weights;
    for (const Item& item : candidates) weights.push_back(item->GetDropWeight());
    // A collection without items still goes through PickWeighted and comes back as -1, which
    // becomes null below.
    const int k = item_tables::PickWeighted(weights);
    return k >= 0 ? candidates[static_cast<std::size_t>(k)] : nullptr;
}

void CCollectionCategoryTemplateManager::GetAllCategories(
    std::vector<std::shared_ptr<CCollectionCategoryTemplateEntity>>& out) const {
    for (const auto& [id, collection] : GetItems()) {
        if (collection != nullptr) out.push_back(collection);
    }
}

CInventoryItemsTemplateManager::Item CInventoryItemsTemplateManager::PickRandomItemOfCategory(
    int categoryId) const {
    // Category 0 is refused before the table is searched, even if items carry that number.
    if (categoryId == 0) return nullptr;
    std::vector<Item> candidates;
    std::vector<float> weights;
    for (const auto& [id, item] : GetItems()) {
        if (item == nullptr || item->GetCategoryId() != categoryId) continue;
        candidates.push_back(item);
        weights.push_back(item->GetFloat1());
    }
    // Unlike PickRandomItem, this returns before PickWeighted, so an empty category does not
    // advance the generator.
    if (candidates.empty()) return nullptr;
    const int k = item_tables::PickWeighted(weights);
    return k >= 0 ? candidates[static_cast<std::size_t>(k)] : nullptr;
}

void CInventoryItemsTemplateManager::GetSpellItems(std::vector<Item>& out) const {
    for (const auto& [id, item] : GetItems()) {
        if (item != nullptr && item->IsSpell()) out.push_back(item);
    }
}

void CInventoryItemsTemplateManager::GetAvatarItems(std::vector<Item>& out) const {
    for (const auto& [id, item] : GetItems()) {
        if (item != nullptr && item->IsAvatar()) out.push_back(item);
    }
}

CInventoryItemsTemplateManager::Item CInventoryItemsTemplateManager::FindSpellItem(int spellId) const {
    for (const auto& [id, item] : GetItems()) {
        if (item == nullptr || !item->IsSpell()) continue;
        // The spell id is read through the derived class, so an item must both report itself as a
        // spell and be of that class to match. The first match in table order is returned.
        const auto* spell = dynamic_cast<const CSpellInventoryItemTemplateEntity*>(item.get());
        if (spell != nullptr && spell->GetSpellId() == spellId) return item;
    }
    return nullptr;
}
