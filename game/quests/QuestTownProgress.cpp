#include "game/quests/QuestTownProgress.h"

#include "game/quests/ExternalQuestManager.h"
#include "game/quests/QuestManager.h"

namespace game {

bool CQuestTownProgress::HasQuestManager() const {
    return CQuestManager::GetInstance() != nullptr;
}

void CQuestTownProgress::OnTownEntered() {
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->RefreshSideGui();
}

void CQuestTownProgress::UpdateQuestTimers(int) {
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->AccumulateQuestTime();
}

void CQuestTownProgress::CheckQuests() {
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->CompleteFinishedQuests();
}

void CQuestTownProgress::RefreshQuestSlotIndicator() {
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->RefreshQuestSlotIndicator();
}

void CQuestTownProgress::UpdateExternalQuests(int) {
    if (CExternalQuestManager* quests = CExternalQuestManager::GetInstance()) quests->Update();
}

}  // namespace game
