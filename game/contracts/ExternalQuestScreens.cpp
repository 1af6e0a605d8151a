/*
 * Supplies a shared quest-screens object that ignores commands and answers no to both queries.
 */
#include "game/contracts/ExternalQuestScreens.h"

namespace game {

namespace {

class NoScreens : public IExternalQuestScreens {
public:
    // False for any quest id, so a caller that asks before creating a giver creates none.
    bool CanPlaceGiver(const std::string&) const override { return false; }
    void CreateGiver(const CExternalQuestEntity&) override {}
    void RemoveGivers(const std::string&) override {}
    void UpdateGiver(const CExternalQuestEntity&) override {}
    void RefreshSideWindow() override {}
    bool HasCurrentState() const override { return false; }
    void PushCongratulations(const CExternalQuestEntity&, const std::string&) override {}
    void OpenQuest(const std::string&) override {}
};

}  // namespace

IExternalQuestScreens& NullExternalQuestScreens() {
    static NoScreens screens;
    return screens;
}

}  // namespace game
