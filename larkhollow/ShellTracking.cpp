#include "larkhollow/ShellTracking.h"

#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

void ShellTracking::AddEvent(int eventId, int value) {
    TrackingManager::GetInstance()->AddEvent(eventId, {EventValue(value)});
}

void ShellTracking::OnEnterBackground() {
    TrackingManager::GetInstance()->OnPause();
}

void ShellTracking::OnEnterForeground() {
    TrackingManager::GetInstance()->OnResume();
}

}  // namespace ovot
