/*
 * Gives the session stable objects for quest events and the tutorial target while the quest
 * manager behind them comes and goes. Each forwarder method looks up the current manager, or the
 * null form, and passes the call on at once. The forwarders hold no state of their own.
 */
#include "game/quests/QuestAnswers.h"

#include "game/contracts/QuestEvents.h"
#include "game/contracts/TutorialTarget.h"
#include "game/quests/QuestManager.h"

namespace game {

namespace {

// The result is meant for a single call: a kept reference would dangle once the manager is
// replaced.
IQuestEvents& CurrentEvents() {
    CQuestManager* quests = CQuestManager::GetInstance();
    return quests != nullptr ? static_cast<IQuestEvents&>(*quests) : NullQuestEvents();
}

// Looked up anew for each question, so the answers follow a replaced manager without any
// registration.
const ITutorialTarget& CurrentTarget() {
    const CQuestManager* quests = CQuestManager::GetInstance();
    return quests != nullptr ? static_cast<const ITutorialTarget&>(*quests) : NullTutorialTarget();
}

class EventsForwarder final : public IQuestEvents {
public:
    void NotifyEvent(int kind, int objectId, int value) override {
        CurrentEvents().NotifyEvent(kind, objectId, value);
    }
    bool IsQuestActive(int questId) const override { return CurrentEvents().IsQuestActive(questId); }
    bool IsFirstQuestSlotFlagged() const override { return CurrentEvents().IsFirstQuestSlotFlagged(); }
    void SetQuestSlotIndicator(int slot, bool on) override {
        CurrentEvents().SetQuestSlotIndicator(slot, on);
    }
    bool GetOpenQuestProgress(int questId, int& firstTask) const override {
        return CurrentEvents().GetOpenQuestProgress(questId, firstTask);
    }
    bool HasQuestStatus(int questId) const override { return CurrentEvents().HasQuestStatus(questId); }
};

class TargetForwarder final : public ITutorialTarget {
public:
    bool HasQuestManager() const override { return CurrentTarget().HasQuestManager(); }
    int GetTutorialLayout() const override { return CurrentTarget().GetTutorialLayout(); }
    int GetTutorialElement() const override { return CurrentTarget().GetTutorialElement(); }
};

}  // namespace

IQuestEvents& QuestManagerEvents() {
    // Made at the first call and then shared, so callers may keep the reference across profile
    // loads.
    static EventsForwarder forwarder;
    return forwarder;
}

const ITutorialTarget& QuestManagerTutorialTarget() {
    static const TargetForwarder forwarder;
    return forwarder;
}

}  // namespace game
