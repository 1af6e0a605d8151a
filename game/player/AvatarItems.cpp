/*
 * Keeps one global, non-owned item source; while none is set, callers get the empty g_nullItems.
 */
#include "game/player/AvatarItems.h"

namespace game {

namespace {
NullAvatarItems g_nullItems;
IAvatarItems* g_items = nullptr;
}  // namespace

IAvatarItems& GetAvatarItemSource() {
    return g_items != nullptr ? *g_items : g_nullItems;
}

void SetAvatarItemSource(IAvatarItems* items) {
    g_items = items;
}

}  // namespace game
