/*
 * Keeps the registered voice lookup and answers with one that finds nothing while none is set.
 */
#include "game/features/QuestGiverVoices.h"

namespace game {

namespace {

class NullQuestGiverVoices : public IQuestGiverVoices {
public:
    bool FindVoiceByPortrait(int, std::string&) const override { return false; }
};

const NullQuestGiverVoices g_nullVoices;
const IQuestGiverVoices* g_voices = nullptr;

}  // namespace

const IQuestGiverVoices& GetQuestGiverVoices() {
    return g_voices != nullptr ? *g_voices : g_nullVoices;
}

void SetQuestGiverVoices(const IQuestGiverVoices* voices) {
    // References handed out earlier still point to the previous lookup.
    g_voices = voices;
}

}  // namespace game
