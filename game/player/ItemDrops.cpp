/*
 * Keeps one process-wide pointer to the registered drops; GetItemDrops falls back to a static null
 * object while it is null, so callers need no check.
 */
#include "game/player/ItemDrops.h"

namespace game {

namespace {

class NullItemDrops : public IItemDrops {
public:
    int PickCollectionItem(int /*collectionId*/) override { return -1; }
    int PickInventoryItem(int /*group*/) override { return -1; }
};

NullItemDrops g_nullDrops;
IItemDrops* g_drops = nullptr;

}  // namespace

IItemDrops& GetItemDrops() {
    return g_drops != nullptr ? *g_drops : g_nullDrops;
}

void SetItemDrops(IItemDrops* drops) {
    g_drops = drops;
}

}  // namespace game
