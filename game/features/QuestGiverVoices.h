#pragma once
// What the character popup asks of the quest-giver templates: the voice line
// of the first quest giver (in id order) whose portrait number is the
// portrait shown. The features register their lookup; the null form finds
// none.

#include <string>

namespace game {

class IQuestGiverVoices {
public:
    virtual ~IQuestGiverVoices() = default;
    // False when no quest giver has the portrait.
    virtual bool FindVoiceByPortrait(int portrait, std::string& voice) const = 0;
};

// The registered lookup, or the null form.
const IQuestGiverVoices& GetQuestGiverVoices();
// `voices` (not owned) answer from now on; null restores the null form.
void SetQuestGiverVoices(const IQuestGiverVoices* voices);

}  // namespace game
