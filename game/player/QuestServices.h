#pragma once
// What the player profile reports to the quest manager: quest events, the
// reset of a new player and the activation of quests once the tutorial is
// done. The null form stands in until the quest manager exists.

#include <cstdint>

namespace game {

class IQuestEvents {
public:
    virtual ~IQuestEvents() = default;
    virtual void NotifyEvent(int32_t kind, int32_t object, int32_t value) = 0;
    virtual void Reset() = 0;
    virtual void UpdateAvailableQuests() = 0;
};

class NullQuestEvents : public IQuestEvents {
public:
    void NotifyEvent(int32_t, int32_t, int32_t) override {}
    void Reset() override {}
    void UpdateAvailableQuests() override {}
};

}  // namespace game
