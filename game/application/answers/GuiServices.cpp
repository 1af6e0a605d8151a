/*
 * Forwards each call to the inner services, fetched anew through m_inner every time, and does work
 * of its own first for screen layouts and external quests.
 */
#include "game/application/answers/GuiServices.h"

#include "game/application/QuestCompletePopupGui.h"
#include "game/quests/ExternalQuestManager.h"

void DownloadedQuestGui::DestroyFlyingIconManager() {
    m_inner().DestroyFlyingIconManager();
}

void DownloadedQuestGui::ClearFlyingIcons() {
    m_inner().ClearFlyingIcons();
}

void DownloadedQuestGui::CreateNativePopupManager() {
    m_inner().CreateNativePopupManager();
}

void DownloadedQuestGui::SetScreenLayouts(bool tablet) {
    game::CQuestCompletePopupGui::SetScreenLayout(tablet);
    m_inner().SetScreenLayouts(tablet);
}

void DownloadedQuestGui::StartExternalQuestDownloads(int quest) {
    // Without a quest manager only the inner call is made.
    if (CExternalQuestManager* quests = CExternalQuestManager::GetInstance())
        quests->RequestPendingDownloads();
    m_inner().StartExternalQuestDownloads(quest);
}

void DownloadedQuestGui::CatchUpExternalQuests(int quest) {
    if (CExternalQuestManager* quests = CExternalQuestManager::GetInstance()) {
        // The clock is reset wherever the player is, but the active quests are checked only when
        // m_inTownOrWorld agrees.
        quests->ResetUpdateClock();
        if (m_inTownOrWorld()) quests->CheckActiveQuests();
    }
    m_inner().CatchUpExternalQuests(quest);
}

int DownloadedQuestGui::GetGuidedItemId() const {
    return m_inner().GetGuidedItemId();
}
