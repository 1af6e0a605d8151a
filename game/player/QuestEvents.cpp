/*
 * Routes quest events to one registered, unowned receiver; with none registered they are dropped,
 * so senders need no null test.
 */
#include "game/player/QuestEvents.h"

namespace game {

namespace {

class NullQuestEvents : public IQuestEvents {
public:
    void NotifyEvent(int /*kind*/, int /*objectId*/, int /*value*/) override {}
};

NullQuestEvents g_nullEvents;
IQuestEvents* g_events = nullptr;

}  // namespace

IQuestEvents& GetQuestEvents() {
    return g_events != nullptr ? *g_events : g_nullEvents;
}

void SetQuestEvents(IQuestEvents* events) {
    g_events = events;
}

}  // namespace game
