#pragma once
// What the downloaded quests show: their givers on the town map, the quest
// side window and the congratulation. The session holds the screens' answer;
// the null form shows nothing and has no state to push a congratulation over.

#include <string>

class CExternalQuestEntity;

namespace game {

class IExternalQuestScreens {
public:
    virtual ~IExternalQuestScreens() = default;
    // The own town is shown and has no giver for the quest.
    virtual bool CanPlaceGiver(const std::string& questId) const = 0;
    virtual void CreateGiver(const CExternalQuestEntity& quest) = 0;
    virtual void RemoveGivers(const std::string& questId) = 0;
    // Hands a giver on the map its updated quest.
    virtual void UpdateGiver(const CExternalQuestEntity& quest) = 0;
    virtual void RefreshSideWindow() = 0;
    virtual bool HasCurrentState() const = 0;
    virtual void PushCongratulations(const CExternalQuestEntity& quest, const std::string& text) = 0;
    // What a tap on the quest (its giver, its side icon) opens: the offer of
    // a quest not accepted yet, else its details.
    virtual void OpenQuest(const std::string& questId) = 0;
};

// The null form.
IExternalQuestScreens& NullExternalQuestScreens();

}  // namespace game
