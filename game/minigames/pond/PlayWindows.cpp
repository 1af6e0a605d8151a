/*
 * Null-tolerant access to the text manager, the town state and the window stack, so that callers
 * need no checks of their own.
 */
#include "game/minigames/pond/PlayWindows.h"

#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/StringMgr.h"
#include "game/gui/GUIStack.h"
#include "game/states/GS_Shire.h"
#include "game/states/TownServices.h"

namespace game {
namespace Lottery {

const std::string& Text(const char* key) {
    // Static because the function returns a reference, which must stay valid after the call.
    static const std::string none;
    const StringMgr* texts = StringMgr::GetInstance();
    return texts != nullptr ? texts->GetString(kesto::String(key)) : none;
}

GS_Shire* Town(Session& session) {
    return FindTownState(session.gameHost.GetStateMachine());
}

namespace {

GUIStack* Stack() {
    return GUIStack::HasInstance() ? GUIStack::GetInstance() : nullptr;
}

bool TakeOff(CGui* window) {
    GUIStack* stack = Stack();
    // Only a window on the stack is removed, so hiding twice, as GS_Pond does on suspend and
    // destruction, changes nothing.
    if (stack == nullptr || window == nullptr || !stack->Contains(window)) return false;
    stack->RemoveGui(window);
    return true;
}

}  // namespace

void ShowWindow(CGui* window) {
    GUIStack* stack = Stack();
    if (stack != nullptr && window != nullptr && !stack->Contains(window)) stack->AddGui(window);
}

void HideWindow(CGui* window) {
    TakeOff(window);
}

}  // namespace Lottery
}  // namespace game
