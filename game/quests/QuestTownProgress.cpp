/*
 * Forwards the town screen's progress calls to the quest manager, the downloaded-quest manager and
 * the player profile. The class keeps no pointer to them: each call fetches the instance again, so
 * a manager may appear or go away between calls. When the instance is null, an action does nothing
 * and a question is answered with false.
 */
#include "game/quests/QuestTownProgress.h"

#include "game/player/DailyRewards.h"
#include "game/player/Player.h"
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

void CQuestTownProgress::UpdateAvailableQuests() {
    // False marks an ordinary pass; CQuestManager::Load passes true while it restores a save.
    if (CQuestManager* quests = CQuestManager::GetInstance()) quests->UpdateAvailableQuests(false);
}

void CQuestTownProgress::UpdateExternalQuests(int) {
    if (CExternalQuestManager* quests = CExternalQuestManager::GetInstance()) quests->Update();
}

bool CQuestTownProgress::HasNewGifts() const {
    const CPlayer* player = CPlayer::GetInstance();
    return player != nullptr && player->HasNewGifts();
}

void CQuestTownProgress::ClearNewGifts() {
    if (CPlayer* player = CPlayer::GetInstance()) player->ClearNewGifts();
}

void CQuestTownProgress::CheckNewDay() {
    if (CPlayer* player = CPlayer::GetInstance()) player->GetDailyRewards().OnTownEntered();
}

bool CQuestTownProgress::IsDailyRewardAvailable() const {
    // The pointer is not const, unlike in HasNewGifts, because CheckNewDay may change the rewards
    // although this method is const.
    CPlayer* player = CPlayer::GetInstance();
    return player != nullptr && player->GetDailyRewards().CheckNewDay();
}

void CQuestTownProgress::ShowDailyRewardWindow() {
    if (CPlayer* player = CPlayer::GetInstance()) player->GetDailyRewards().Collect();
}

}  // namespace game
