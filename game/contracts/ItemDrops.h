#pragma once
// What a collected map element asks of the content tables when it drops an
// item: a collection item of a collection, or an inventory item of a group,
// each picked at random by the items' drop weights. The session holds the
// tables' answer (TableItemDrops); the null form picks nothing.

namespace game {

class IItemDrops {
public:
    virtual ~IItemDrops() = default;
    // The template id of the picked item; -1 when there is none to pick.
    virtual int PickCollectionItem(int collectionId) = 0;
    virtual int PickInventoryItem(int group) = 0;
};

// The null form.
IItemDrops& NullItemDrops();

}  // namespace game
