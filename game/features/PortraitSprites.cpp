/*
 * The null form ignores the picture and returns null, leaving nothing to own.
 */
#include "game/features/PortraitSprites.h"

namespace game {

kesto::Pellis::ASprite* NullPortraitSprites::CreatePortraitSprite(const std::uint8_t*, std::size_t,
                                                                  const std::string&) {
    return nullptr;
}

}  // namespace game
