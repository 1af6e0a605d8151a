/*
 * Holds one unowned accessor pointer; while it is null, callers get an object that reports no
 * limit.
 */
#include "game/ads/CoppaAccessor.h"

namespace game {

namespace {

NullCoppaAccessor g_null;
ICoppaAccessor* g_accessor = nullptr;

}  // namespace

ICoppaAccessor& GetCoppaAccessor() {
    return g_accessor != nullptr ? *g_accessor : g_null;
}

void SetCoppaAccessor(ICoppaAccessor* accessor) {
    g_accessor = accessor;
}

}  // namespace game
