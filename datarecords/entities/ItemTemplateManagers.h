#pragma once
// The template tables of the player's items: inventory items (spells,
// avatars, potions ...) and their categories, collectibles and their
// collections. Besides lookups by id they list the items of a collection or
// a kind and pick one item of a collection or a category at random, weighted
// by the items' drop weights.

#include <memory>
#include <vector>

#include "datarecords/entities/ContentManager.h"
#include "datarecords/entities/gen/CCollectionCategoryTemplateEntity.h"
#include "datarecords/entities/gen/CCollectionItemTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemCategoryTemplateEntity.h"
#include "datarecords/entities/gen/CInventoryItemsTemplateEntity.h"

// "collectionitemtemplate.data"
class CCollectibleItemTemplateManager
    : public ContentManager<CCollectibleItemTemplateManager, CCollectionItemTemplateEntity> {
public:
    using Item = std::shared_ptr<CCollectionItemTemplateEntity>;
    // Appends, in id order, the collectibles of the collection.
    void GetItemsOfCollection(std::vector<Item>& out, int collectionId) const;
    // One collectible of the collection, weighted by drop weight; null when
    // none can be picked. Always takes one random draw.
    Item PickRandomItem(int collectionId) const;

private:
    friend class Singleton<CCollectibleItemTemplateManager>;
    CCollectibleItemTemplateManager() = default;
};

// "collectioncategorytemplate.data"
class CCollectionCategoryTemplateManager
    : public ContentManager<CCollectionCategoryTemplateManager, CCollectionCategoryTemplateEntity> {
public:
    // Appends every collection in id order.
    void GetAllCategories(std::vector<std::shared_ptr<CCollectionCategoryTemplateEntity>>& out) const;

private:
    friend class Singleton<CCollectionCategoryTemplateManager>;
    CCollectionCategoryTemplateManager() = default;
};

// "spellinventoryitemtemplate.data" and "avataritemstemplate.data"
class CInventoryItemsTemplateManager
    : public ContentManager<CInventoryItemsTemplateManager, CInventoryItemsTemplateEntity> {
public:
    using Item = std::shared_ptr<CInventoryItemsTemplateEntity>;
    // One item of the category, weighted by drop weight; null for category 0
    // or when none can be picked. Draws only when the category has items.
    Item PickRandomItemOfCategory(int categoryId) const;
    // Appends, in id order, the spell items / the avatar items.
    void GetSpellItems(std::vector<Item>& out) const;
    void GetAvatarItems(std::vector<Item>& out) const;
    // The first spell item of the spell, in id order; null when none.
    Item FindSpellItem(int spellId) const;

private:
    friend class Singleton<CInventoryItemsTemplateManager>;
    CInventoryItemsTemplateManager() = default;
};

// "inventoryitemcategorytemplate.data"
class CInventoryCategoryTemplateManager
    : public ContentManager<CInventoryCategoryTemplateManager, CInventoryItemCategoryTemplateEntity> {
    friend class Singleton<CInventoryCategoryTemplateManager>;
    CInventoryCategoryTemplateManager() = default;
};

namespace item_tables {

// The index of the weighted pick among `weights` (in table order) with one
// draw r of RandomRange(1, total), total being the weights' float sum
// truncated: the first running sum at or above r. -1 when none qualifies.
// The draw is taken even for an empty list.
int PickWeighted(const std::vector<float>& weights);

}  // namespace item_tables
