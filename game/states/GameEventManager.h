#pragma once
// GameEventManager: the game's one event bus. The online and social layer
// and the purchase manager announce their results on it; windows and items
// that wait for them register listeners and remove them when they close; the
// quests' events travel on it (QuestNotice). The game makes it with its first
// data load and deletes it when the game ends, so a reload keeps its
// listeners.

#include "game/core/framework/EventDispatcher.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace game {

class GameEventManager : public Singleton<GameEventManager>, public common::EventDispatcher {
public:
    GameEventManager() = default;
    // Drops every listener; the instance becomes null.
    ~GameEventManager() override = default;
};

}  // namespace game
