/*
 * Answers the game's feature requests by passing them to shared managers that may not exist, so
 * planning and step counting first fetch the instance and do nothing without one.
 */
#include "game/features/FeatureServices.h"

#include "game/features/MinigameMenuLayout.h"
#include "game/features/PembThread.h"

namespace game {

void NullFeatureServices::LoadNotificationOptions() {}
bool NullFeatureServices::IsOptionEnabled(int) const {
    return false;
}
void NullFeatureServices::SetOptionEnabled(int, int) {}
void NullFeatureServices::CreatePembThreadManager() {}
void NullFeatureServices::DestroyPembThreadManager() {}
void NullFeatureServices::CountPeriodicStep(std::uint32_t) {}
void NullFeatureServices::PlanPushNotifications() {}
void NullFeatureServices::SetScreenLayouts(bool) {}

void GameFeatureServices::PlanPushNotifications() {
    // The plan uses the host and options held at this moment, so both must be set before the call.
    if (const PushNotificationsMgr* planner = PushNotificationsMgr::GetInstance())
        planner->PlanNotifications(m_host, m_options);
}

void GameFeatureServices::CreatePembThreadManager() {
    CPembThreadManager::CreateInstance();
}

void GameFeatureServices::DestroyPembThreadManager() {
    CPembThreadManager::DestroyInstance();
}

void GameFeatureServices::CountPeriodicStep(std::uint32_t elapsedMs) {
    // A step that arrives without a manager is lost, not saved for one made later.
    if (CPembThreadManager* manager = CPembThreadManager::GetInstance()) manager->Update(elapsedMs);
}

void GameFeatureServices::SetScreenLayouts(bool tablet) {
    SetMinigameMenuLayout(tablet);
}

}  // namespace game
