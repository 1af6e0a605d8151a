/*
 * Gives the game's sources a clock, logging, save-block reading and a town lookup, and defines
 * four objects once so that users such as Game::MakeSession() refer to the same ones.
 */
#include "game/application/GameShared.h"

#include <cstdint>
#include <string>
#include <vector>

#include "game/actors/PetSceneView.h"
#include "game/application/Game.h"
#include "game/application/answers/MapQueries.h"
#include "game/application/answers/PurchaseServices.h"
#include "game/fonts/FontMgrServices.h"
#include "game/player/SaveBlocks.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"
#include "master_libs/Kesto/System.h"

using kesto::SystemImpl;

std::uint64_t NowMs() {
    const std::int64_t now = SystemImpl::CurrentTimeMillis();
    // A clock at or below zero gives 0; cast directly, -1 would become 18446744073709551615, a
    // time far in the future.
    return now > 0 ? static_cast<std::uint64_t>(now) : 0;
}

void Log(const char* text) {
    kesto::LogLine(kesto::LogLevel::kWarning, text);
}

bool ReadUserBlock(const char* file, const char* record, std::vector<std::uint8_t>& blob, const char* why) {
    const std::string path = kesto::System::GetUserFolder(file);
    const game::save::BlockRead read = game::save::ReadBlockFile(path, record, blob);
    // A damaged file is handed to KeepDamagedSave() with the reason, yet the result is still
    // false; only kLoaded returns true.
    if (read == game::save::BlockRead::kDamaged) game::save::KeepDamagedSave(path, why);
    return read == game::save::BlockRead::kLoaded;
}

game::GS_Shire* CurrentTown(Game& game) {
    return game::FindTownState(game.GetStateMachine());
}

game::FontMgrServices g_fonts;
GamePurchaseServices g_purchaseServices;
game::PetSceneView g_petScene;
const GameMapQueries g_mapQueries;
