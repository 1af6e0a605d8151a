#include "larkhollow/ShellNotifications.h"

#include "app/AppController.h"
#include "app/ShellState.h"

namespace app {
namespace {

// The flag of `controller`'s shell state that `flag` points to.
using ShellFlag = bool ShellState::*;

std::function<bool(int&)> Reads(ShellFlag flag) {
    return [flag](int& kind) {
        AppController* controller = AppController::SharedInstance();
        if (controller == nullptr || !(controller->GetShellState().*flag)) return false;
        kind = controller->GetShellState().notificationType;
        return true;
    };
}

std::function<void()> Clears(ShellFlag flag) {
    return [flag] {
        if (AppController* controller = AppController::SharedInstance())
            controller->GetShellState().*flag = false;
    };
}

}  // namespace

void AddNotificationHooks(Game::Services& services) {
    services.openedFromNotification = Reads(&ShellState::launchedFromNotification);
    services.clearOpenedFromNotification = Clears(&ShellState::launchedFromNotification);
    services.resumedFromNotification = Reads(&ShellState::notificationWhileInactive);
    services.clearResumedFromNotification = Clears(&ShellState::notificationWhileInactive);
}

}  // namespace app
