#pragma once
// The real tracking client in the program runs of the tests: the game of a
// run gets the program's tracking adapter, the client starts over the run's
// user folder with the program's hooks, and when the run ends its records
// are read back and checked: each reads as an event of the shipped
// configuration, none is an error event, the first is the client's launch
// event, each stored aggregate counts within its batch size, and no event
// was refused as unknown or for its count.

#include <json/value.h>

#include <cstddef>
#include <map>
#include <vector>

#include "game/onlinecore/TrackingServices.h"

namespace larktest {

// What the last run left: its records, read back at its end, and the
// aggregates still waiting in memory.
struct RunRecords {
    std::vector<Json::Value> events;
    std::size_t waiting = 0;
};

// The program's adapter for the game being made; starts the client over the
// user folder the shell set, once a run.
game::ITrackingServices* RunTracking();
// Checks the run's records and reports (test failures) and resets the client.
void CheckRunTracking();
const RunRecords& LastRunRecords();
// How many records of each event id the last checked run left.
const std::map<int, int>& LastRunEventCounts();

}  // namespace larktest
