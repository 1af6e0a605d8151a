/*
 * Pushes a new pet state onto the current town, giving it the town's own session and its status
 * and HUD windows; without a current town the visit does nothing.
 */
#include "game/application/answers/PetScreen.h"

#include "game/application/Game.h"
#include "game/application/GameShared.h"
#include "game/petroom/GS_Pets.h"
#include "game/states/GS_Shire.h"

void GamePetScreen::Visit(game::CPetBuilding& building) {
    game::GS_Shire* town = CurrentTown(m_game);
    if (town == nullptr) return;
    town->PushSubState(new game::GS_Pets(town->GetSession(), building,
                                         {town->GetPlayerStatusWindow(), town->GetHudWindow()}),
                       true, 0, false);
}
