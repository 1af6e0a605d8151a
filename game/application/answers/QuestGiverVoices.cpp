/*
 * Walks the quest-giver table and takes the first giver whose portrait animation, read as a
 * number, equals the portrait. The voice is written only on a match, so on false the caller's
 * string is unchanged.
 */
#include "game/application/answers/QuestGiverVoices.h"

#include <string>

#include "datarecords/entities/QuestTables.h"
#include "game/core/graphics/GameFiles.h"

bool TableQuestGiverVoices::FindVoiceByPortrait(int portrait, std::string& voice) const {
    const TQuestGiverManager* givers = TQuestGiverManager::GetInstance();
    if (givers == nullptr) return false;
    for (const auto& [id, giver] : givers->GetItems()) {
        if (game::StringToInt(giver->GetPortraitAnimation().c_str()) != portrait) continue;
        voice = giver->GetProposalSound();
        return true;
    }
    return false;
}
