#pragma once
// Sprite players of the pet tables' sprite references.

#include <memory>

#include "game/pets/PetItems.h"

namespace game {

class SpritePlayer;

// Plays the reference's animation; its sprite from the reference's group, or
// the sprite cache's main group when it names none.
std::unique_ptr<SpritePlayer> MakePetSpritePlayer(const PetSpriteRef& sprite, bool loop);

}  // namespace game
