#pragma once
// What the character popup asks of the quest-giver templates: the voice line
// of the first quest giver (in id order) whose portrait number is the
// portrait shown. The session holds the lookup; the null form finds none.

#include <string>

namespace game {

class IQuestGiverVoices {
public:
    virtual ~IQuestGiverVoices() = default;
    // False when no quest giver has the portrait.
    virtual bool FindVoiceByPortrait(int portrait, std::string& voice) const = 0;
};

// The null form.
const IQuestGiverVoices& NullQuestGiverVoices();

}  // namespace game
