#pragma once
// The explanation of a kind of inventory item as the trade popup state over
// the current game state: the category's title and text, OK and share
// buttons that only close it, the category's picture and the item's icon.

namespace game {

class IItemExplanations;

// The shower the profile calls through the session (contracts/ItemExplanation.h).
IItemExplanations& ItemExplanationPopup();

}  // namespace game
