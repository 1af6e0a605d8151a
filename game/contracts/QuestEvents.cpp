#include "game/contracts/QuestEvents.h"

namespace game {

namespace {

class NoQuests : public IQuestEvents {
public:
    void NotifyEvent(int /*kind*/, int /*objectId*/, int /*value*/) override {}
};

}  // namespace

IQuestEvents& NullQuestEvents() {
    static NoQuests events;
    return events;
}

}  // namespace game
