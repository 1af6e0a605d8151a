#pragma once
// The player's avatar: the avatar item in use, kept from one run to the next
// in the "avatar" record database of the user folder, and the sprite that
// shows it on the player info bar. Both are process-wide: the id survives the
// bar, the sprite is made by the first ApplyAvatar and deleted with the bar.
// Main thread only.

#include <cstdint>

class CInventoryItemsTemplateEntity;

namespace game {

class SpritePlayer;

struct PlayerAvatar {
    static constexpr const char* kDatabase = "avatar";
    static constexpr const char* kKey = "avatarID";
    static constexpr std::int32_t kDefaultId = 50001;
    // The bar's default picture, hidden once an avatar is applied.
    static constexpr int kDefaultPictureElement = 6;

    // Forgets the current id and deletes the sprite.
    static void ResetForTests();
};

// Applies the first avatar item (in table order) with the id when it is 0 or
// more, or for a negative id the first avatar item the shop has no price for.
// False when no item was applied.
bool SelectAvatar(std::int32_t avatarId);
// Makes the item the current avatar: hides the info bar's default picture,
// plays the item's animation looped on the avatar sprite and stores its id in
// the "avatar" database. A failed save is logged; the avatar stays applied.
void ApplyAvatar(const CInventoryItemsTemplateEntity& item);
// -1 until an avatar is applied.
std::int32_t GetCurrentAvatarId();
// Selects the stored avatar, else the default one (50001), else the first
// unsold one; a stored record that is not an integer counts as id 0. False
// when no avatar could be applied (the current id is then unchanged).
bool RestoreAvatar();
// Null until the first ApplyAvatar and after DeleteAvatarSprite.
SpritePlayer* GetAvatarSprite();
void DeleteAvatarSprite();

}  // namespace game
