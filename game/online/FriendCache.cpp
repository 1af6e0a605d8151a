/*
 * Keeps one unowned cache pointer and answers with a shared null object while it is unset.
 */
#include "game/online/FriendCache.h"

namespace game {

namespace {

NullFriendCache g_null;
IFriendCache* g_cache = nullptr;

}  // namespace

IFriendCache& GetFriendCache() {
    return g_cache != nullptr ? *g_cache : g_null;
}

void SetFriendCache(IFriendCache* cache) {
    g_cache = cache;
}

}  // namespace game
