#pragma once
// What the game object's files and its answers share: the clock and the
// warning log of the game's own lines, the block files of the user folder,
// the current town state, and the answers more than one of them hand out.

#include <cstdint>
#include <vector>

class Game;
class GameMapQueries;
class GamePurchaseServices;

namespace game {
class FontMgrServices;
class GS_Shire;
class PetSceneView;
}  // namespace game

std::uint64_t NowMs();
// The game's own lines are about something gone wrong: warnings.
void Log(const char* text);
// The blob of a block file in the user folder; false when there is none. A
// damaged file is kept aside (`why` says what follows), so the defaults
// saved next do not write over it.
bool ReadUserBlock(const char* file, const char* record, std::vector<std::uint8_t>& blob, const char* why);
// The town's current state, when it is a town state.
game::GS_Shire* CurrentTown(Game& game);

extern game::FontMgrServices g_fonts;
extern GamePurchaseServices g_purchaseServices;
extern game::PetSceneView g_petScene;
extern const GameMapQueries g_mapQueries;
