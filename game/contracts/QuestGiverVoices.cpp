/*
 * One shared const lookup that misses for every portrait.
 */
#include "game/contracts/QuestGiverVoices.h"

namespace game {

namespace {

class NoVoices : public IQuestGiverVoices {
public:
    // The voice string is left as passed in; only the result tells a miss.
    bool FindVoiceByPortrait(int, std::string&) const override { return false; }
};

}  // namespace

const IQuestGiverVoices& NullQuestGiverVoices() {
    static const NoVoices voices;
    return voices;
}

}  // namespace game
