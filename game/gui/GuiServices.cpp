/*
 * Each service call is accepted and ignored, and the guidance query answers -1, so callers need no
 * check for missing windows.
 */
#include "game/gui/GuiServices.h"

namespace game {

void NullGuiServices::DestroyFlyingIconManager() {}
void NullGuiServices::ClearFlyingIcons() {}
void NullGuiServices::CreateNativePopupManager() {}
void NullGuiServices::SetScreenLayouts(bool) {}
void NullGuiServices::StartExternalQuestDownloads(int) {}
void NullGuiServices::CatchUpExternalQuests(int) {}
int NullGuiServices::GetGuidedItemId() const {
    return -1;
}

}  // namespace game
