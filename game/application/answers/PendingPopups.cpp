/*
 * Passes the value on as a reached level when the kind is kLevelUpPopup; other kinds, and calls
 * made while there is no popup manager, are dropped.
 */
#include "game/application/answers/PendingPopups.h"

#include <cstdint>

#include "game/features/PendingPopupServices.h"
#include "game/features/PendingPopupsManager.h"

void LevelUpPopups::AddPopup(std::int32_t kind, std::int32_t value) {
    if (kind != game::kLevelUpPopup) return;
    if (CPendingPopupsManager* popups = CPendingPopupsManager::GetInstance()) popups->AddLevelUpPopup(value);
}
