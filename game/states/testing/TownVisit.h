#pragma once
// What tests of the town state do with a town: load a shipped town on the
// home island and make its town state current, and read the texts of the
// popup states on that town state's sub-state stack.

#include <memory>
#include <string>
#include <vector>

namespace game {
class CGameMap;
class GS_Shire;
}  // namespace game

namespace game::harness {

class HeadlessGame;

// Loads the shipped town `townName` into `map` (the old map goes first: one
// town map at a time) and pushes a town state in `visitMode` on the game's
// machine; the state is the machine's.
GS_Shire& EnterShippedTown(HeadlessGame& game, std::unique_ptr<CGameMap>& map, const std::string& townName,
                           int visitMode);

// The texts of the popup states on the town's sub-state stack, bottom first.
std::vector<std::string> PopupStateTexts(GS_Shire& town);

}  // namespace game::harness
