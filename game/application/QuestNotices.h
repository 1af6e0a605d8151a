#pragma once
// The quests' events on the game's event bus (GameEventManager): the
// session's questEvents put each event on the bus as a QuestNotice, and the
// game's listener hands the notices to the quest manager that exists now, so
// other parts may listen too and a reload, which makes a new quest manager,
// keeps the listeners. While there is no bus (a shell's state services that
// make none) an event goes to the quest manager at once. The queries of
// IQuestEvents have answers and stay direct calls.

namespace game {

class IQuestEvents;

// The session's questEvents in the program.
IQuestEvents& BusQuestEvents();
// Registers the quest manager's listener on the bus unless it is registered;
// nothing without a bus.
void ListenForQuestNotices();

}  // namespace game
