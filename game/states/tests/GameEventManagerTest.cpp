// The game event manager: one bus, made and deleted with the game's data.

#include <gtest/gtest.h>

#include <boost/make_shared.hpp>

#include "game/contracts/GameHost.h"
#include "game/states/GameEventManager.h"
#include "game/states/StateServices.h"

namespace {

using game::GameEventManager;

// Takes one event bus through its life by way of the services that own it: made, made again,
// dispatched to with and without a listener, then destroyed twice. The instance is global, so the
// steps build on each other and must stay in this order.
struct Listener {
    void OnEvent(game::common::EventDispatcher::EventPtr event) { seen.push_back(event->type()); }
    std::vector<int> seen;
};

TEST(GameEventManagerTest, MadeOnceDeliversAndForgetsItsInstance) {
    game::GameStateServices services{game::NullGameHost()};
    services.CreateGameEventManager();
    GameEventManager* bus = GameEventManager::GetInstance();
    ASSERT_NE(bus, nullptr);
    services.CreateGameEventManager();
    EXPECT_EQ(GameEventManager::GetInstance(), bus);

    // Nobody listens: the event is dropped.
    bus->Dispatch(boost::make_shared<game::common::GameEvent<211>>());

    Listener listener;
    bus->RegisterEventCallback(
        211, &listener, [&](game::common::EventDispatcher::EventPtr event) { listener.OnEvent(event); },
        false);
    bus->Dispatch(boost::make_shared<game::common::GameEvent<211>>());
    // No callback is registered for 207, so `seen` holds a single 211; the 211 sent before the
    // registration is not delivered late either.
    bus->Dispatch(boost::make_shared<game::common::GameEvent<207>>());
    EXPECT_EQ(listener.seen, std::vector<int>{211});

    services.DestroyGameEventManager();
    EXPECT_EQ(GameEventManager::GetInstance(), nullptr);
    // With no instance left, destroying again must do nothing.
    services.DestroyGameEventManager();
    EXPECT_FALSE(GameEventManager::HasInstance());
}

}  // namespace
