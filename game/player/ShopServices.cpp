/*
 * Gives the null shop its empty rebuild, which changes nothing.
 */
#include "game/player/ShopServices.h"

namespace game {

void NullShopServices::RebuildShopCategories() {}

}  // namespace game
