#pragma once
// The explanation of a kind of inventory item as the trade popup state over
// the current game state: the category's title and text, OK and share
// buttons that only close it, the category's picture and the item's icon.

namespace game {

// Registers the shower the profile calls (player/ItemExplanation.h); the
// game object calls it once at start-up. UnregisterItemExplanationPopup
// restores the null form.
void RegisterItemExplanationPopup();
void UnregisterItemExplanationPopup();

}  // namespace game
