#pragma once
// The element factory's makers of every kind a town record may hold (houses,
// timed and community buildings, the bakery, the worker-driven buildings,
// creatures, treasures, wild and special elements). The game registers them
// once at start-up, before any town is built.

namespace game {

// Registers every maker; a code that already has one keeps it.
void RegisterTownElementKinds();

}  // namespace game
