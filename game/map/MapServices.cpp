/*
 * Gives every map service an inert answer, so the game object can make its usual calls with no
 * town map: actions return at once, populations are 0 and windows are null. The false town state
 * goes with a sub-state type of -1.
 */
#include "game/map/MapServices.h"

namespace game {

void NullMapServices::CreateWonderManager() {}
void NullMapServices::DestroyWonderManager() {}
void NullMapServices::DestroyWorkerFairyManager() {}
void NullMapServices::ProcessPendingClicks() {}

int NullMapServices::GetPopulation() const {
    return 0;
}

int NullMapServices::GetLastReportedPopulation() const {
    return 0;
}

void NullMapServices::ClearOnceShownFlag() {}

bool NullMapServices::HasTownState() const {
    return false;
}

int NullMapServices::GetTownSubStateType() const {
    return -1;
}

void NullMapServices::SetTownSubStateFlags(bool, bool) {}

CGui* NullMapServices::GetMinigameWindow() {
    return nullptr;
}

void NullMapServices::OfferMinigameResume() {}

CGui* NullMapServices::GetCountdownWindow() {
    return nullptr;
}

void NullMapServices::SpawnMinigameGivers() {}

}  // namespace game
