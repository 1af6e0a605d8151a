#pragma once
// The real tracking client in the program runs of the tests: the game of a
// run gets the program's tracking adapter, the client starts over the run's
// user folder with the program's hooks, and when the run ends its records
// are read back and checked: each reads as an event of the shipped
// configuration, and no event was refused as unknown or for its count.

#include <map>

#include "game/online/TrackingServices.h"

namespace larktest {

// The program's adapter for the game being made; starts the client over the
// user folder the shell set, once a run.
game::ITrackingServices* RunTracking();
// Checks the run's records and reports (test failures) and resets the client.
void CheckRunTracking();
// How many records of each event id the last checked run left.
const std::map<int, int>& LastRunEventCounts();

}  // namespace larktest
