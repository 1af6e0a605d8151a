#pragma once
// The character popup's voice lines from the quest-giver table.

#include <string>

#include "game/contracts/QuestGiverVoices.h"

class TableQuestGiverVoices final : public game::IQuestGiverVoices {
public:
    bool FindVoiceByPortrait(int portrait, std::string& voice) const override;
};
