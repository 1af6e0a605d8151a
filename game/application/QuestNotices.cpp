/*
 * Carries quest events from the session to the quest manager by way of the game's event bus.
 * NotifyEvent wraps its three numbers in a QuestNotice and dispatches it; Deliver unwraps the
 * notice and passes the same numbers to QuestManagerEvents. While a bus exists,
 * ListenForQuestNotices must have registered the listener on it, because NotifyEvent then calls no
 * manager itself.
 */
#include "game/application/QuestNotices.h"

#include <boost/make_shared.hpp>

#include "game/contracts/QuestEvents.h"
#include "game/quests/QuestAnswers.h"
#include "game/states/GameEventManager.h"

namespace game {

namespace {

class QuestsOnTheBus final : public IQuestEvents {
public:
    // The bus is looked up for each event, so one event may take the direct path and the next the
    // bus.
    void NotifyEvent(int kind, int objectId, int value) override {
        if (GameEventManager* bus = GameEventManager::GetInstance()) {
            bus->Dispatch(boost::make_shared<QuestNotice>(kind, objectId, value));
        } else {
            QuestManagerEvents().NotifyEvent(kind, objectId, value);
        }
    }
    bool IsQuestActive(int questId) const override { return QuestManagerEvents().IsQuestActive(questId); }
    bool IsFirstQuestSlotFlagged() const override { return QuestManagerEvents().IsFirstQuestSlotFlagged(); }
    void SetQuestSlotIndicator(int slot, bool on) override {
        QuestManagerEvents().SetQuestSlotIndicator(slot, on);
    }
    bool GetOpenQuestProgress(int questId, int& firstTask) const override {
        return QuestManagerEvents().GetOpenQuestProgress(questId, firstTask);
    }
    bool HasQuestStatus(int questId) const override { return QuestManagerEvents().HasQuestStatus(questId); }
};

// The quest manager's registration: one listener object for every bus.
struct QuestListener {
    static void Deliver(common::EventDispatcher::EventPtr event) {
        // The cast gives null for an event of another type and for an empty pointer, and both are
        // dropped.
        if (const auto* notice = dynamic_cast<const QuestNotice*>(event.get()))
            QuestManagerEvents().NotifyEvent(notice->kind, notice->objectId, notice->value);
    }
} g_listener;

}  // namespace

IQuestEvents& BusQuestEvents() {
    static QuestsOnTheBus events;
    return events;
}

void ListenForQuestNotices() {
    if (GameEventManager* bus = GameEventManager::GetInstance())
        bus->RegisterEventCallback(QuestNotice::kId, &g_listener, &QuestListener::Deliver, false);
}

}  // namespace game
