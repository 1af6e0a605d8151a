/*
 * Puts a game into a freshly loaded town, map first and town state second, and reads popup texts
 * back from that state's sub-states.
 */
#include "game/states/testing/TownVisit.h"

#include "game/contracts/Session.h"
#include "game/map/GameMap.h"
#include "game/states/GS_PopupState.h"
#include "game/states/GS_Shire.h"
#include "game/states/GameStateMachine.h"
#include "game/states/testing/HeadlessGame.h"

namespace game::harness {

GS_Shire& EnterShippedTown(HeadlessGame& game, std::unique_ptr<CGameMap>& map, const std::string& townName,
                           int visitMode) {
    // Without this reset the old map would outlive the construction of the new one, because
    // assignment frees it last.
    map.reset();
    map = std::make_unique<CGameMap>(game.Machine().GetSession(), 960.0f, 640.0f);
    map->SetTownFile(townName, true);
    map->SetIsland(1, 3);
    map->LoadTown();
    auto* town = new GS_Shire(game.Machine().GetSession(), 0);
    // Set before the push, so the state enters the machine in its mode.
    if (visitMode != 0) town->SetVisitMode(visitMode);
    game.Machine().PushState(town);
    return *town;
}

std::vector<std::string> PopupStateTexts(GS_Shire& town) {
    std::vector<std::string> texts;
    for (const auto& state : town.GetSubStates().GetStates()) {
        if (const auto* popup = dynamic_cast<const GS_PopupState*>(state.get()))
            texts.push_back(popup->GetText());
    }
    return texts;
}

}  // namespace game::harness
