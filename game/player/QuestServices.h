#pragma once
// What the player profile asks of the quest manager beyond its event hook
// (QuestEvents.h): the reset of a new player and the activation of the
// quests whose conditions are met once the tutorial is done. The null form
// stands in until the quest manager exists.

namespace game {

class IQuestProgress {
public:
    virtual ~IQuestProgress() = default;
    virtual void Reset() = 0;
    virtual void UpdateAvailableQuests() = 0;
};

class NullQuestProgress : public IQuestProgress {
public:
    void Reset() override {}
    void UpdateAvailableQuests() override {}
};

}  // namespace game
