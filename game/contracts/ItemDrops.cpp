/*
 * Hands out one shared picker that answers -1 for any collection or group, which callers must not
 * take for a template id.
 */
#include "game/contracts/ItemDrops.h"

namespace game {

namespace {

class NoDrops : public IItemDrops {
public:
    int PickCollectionItem(int /*collectionId*/) override { return -1; }
    int PickInventoryItem(int /*group*/) override { return -1; }
};

}  // namespace

IItemDrops& NullItemDrops() {
    static NoDrops drops;
    return drops;
}

}  // namespace game
