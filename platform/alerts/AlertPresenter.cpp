#include "platform/alerts/AlertPresenter.h"

namespace platform {

namespace {

AlertPresenter* g_scriptedTarget = nullptr;

}  // namespace

AlertPresenter* GetScriptedAlertTarget() {
    return g_scriptedTarget;
}

void SetScriptedAlertTarget(AlertPresenter* presenter) {
    g_scriptedTarget = presenter;
}

}  // namespace platform
