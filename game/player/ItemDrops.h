#pragma once
// What a collected map element asks of the content tables when it drops an
// item: a collection item of a collection, or an inventory item of a group,
// each picked at random by the items' drop weights. The tables register
// themselves; the null form picks nothing.

#include <memory>

namespace game {

class IItemDrops {
public:
    virtual ~IItemDrops() = default;
    // The template id of the picked item; -1 when there is none to pick.
    virtual int PickCollectionItem(int collectionId) = 0;
    virtual int PickInventoryItem(int group) = 0;
};

// The registered tables, or the null form.
IItemDrops& GetItemDrops();
// `drops` (not owned) pick from now on; null restores the null form.
void SetItemDrops(IItemDrops* drops);
// The drops picked from the item tables (null picks while they are not loaded);
// the profile registers them.
std::unique_ptr<IItemDrops> MakeTableItemDrops();

}  // namespace game
