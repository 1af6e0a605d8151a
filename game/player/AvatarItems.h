#pragma once
// The avatar items: the inventory item templates whose avatar flag is set,
// in table order. The game answers from its item table once it loaded it;
// until then the null form lists none.

#include <memory>
#include <vector>

class CInventoryItemsTemplateEntity;

namespace game {

using AvatarItemList = std::vector<std::shared_ptr<CInventoryItemsTemplateEntity>>;

class IAvatarItems {
public:
    virtual ~IAvatarItems() = default;
    // Appends every avatar item template to `out`, in table order.
    virtual void GetAvatarItems(AvatarItemList& out) const = 0;
};

class NullAvatarItems : public IAvatarItems {
public:
    void GetAvatarItems(AvatarItemList&) const override {}
};

// The registered item table, or the null form.
IAvatarItems& GetAvatarItemSource();
// `items` (not owned) answers from now on; null restores the null form.
void SetAvatarItemSource(IAvatarItems* items);

}  // namespace game
