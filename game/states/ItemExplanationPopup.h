#pragma once
// The explanation of a kind of inventory item as the trade popup state over
// the current game state: the category's title and text, OK and share
// buttons that only close it, the category's picture and the item's icon.
// While the session makes no trade window, the plain message popup state
// (GS_PopupState) shows the title and text instead.

#include <memory>

namespace game {

class IGameHost;
class IItemExplanations;

// The shower the profile calls through the session (contracts/ItemExplanation.h),
// over `host`'s current state.
std::unique_ptr<IItemExplanations> MakeItemExplanationPopup(IGameHost& host);

}  // namespace game
