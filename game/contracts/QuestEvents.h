#pragma once
// The quests' one event hook as the town map and its elements raise it:
// an event kind (2 a building collected, 8 population, 10 construction
// finished, ...), the object (a template id, or -1) and a value. The session
// holds the game's answer, which puts each event on the game's event bus as a
// QuestNotice for the quest manager and any other listener; the null form
// drops the events.

#include "game/core/framework/EventDispatcher.h"

namespace game {

// An event of NotifyEvent as it travels on the game's event bus.
class QuestNotice : public common::Event {
public:
    static constexpr int kId = 600;
    QuestNotice(int eventKind, int eventObject, int eventValue)
        : kind(eventKind), objectId(eventObject), value(eventValue) {}
    int type() const override { return kId; }

    int kind;
    int objectId;
    int value;
};

class IQuestEvents {
public:
    virtual ~IQuestEvents() = default;
    virtual void NotifyEvent(int kind, int objectId, int value) = 0;
    // Whether the quest is among the active quests; none without a quest manager.
    virtual bool IsQuestActive(int /*questId*/) const { return false; }
    // The first of the four quest-slot indicator flags.
    virtual bool IsFirstQuestSlotFlagged() const { return false; }
    // Raises or lowers flag `slot` (0 to 3); a lowered flag's HUD mark goes.
    virtual void SetQuestSlotIndicator(int /*slot*/, bool /*on*/) {}
    // True when the quest has a saved status that is active and not
    // completed; `firstTask` is then the first entry of its task progress (0
    // for an empty list).
    virtual bool GetOpenQuestProgress(int /*questId*/, int& /*firstTask*/) const { return false; }
    // True when the quest has a saved status (offered and not completed).
    virtual bool HasQuestStatus(int /*questId*/) const { return false; }
};

// The null form.
IQuestEvents& NullQuestEvents();

}  // namespace game
