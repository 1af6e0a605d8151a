#pragma once
// An event file read back through the tracking client's own reader, from its
// first record to its end or to the record where reading stopped. Uses the
// client (started when it is not) and its event wrapper, whose reading state
// starts over afterwards (its last token kept).

#include <json/value.h>

#include <string>
#include <vector>

namespace ovot_test {

// The JSON form of every record of the file at `path` in order; an error
// event stands where a record could not be read (reading stops after one
// of those that end the file).
std::vector<Json::Value> ReadBackRecords(const std::string& path);

// The error event's id ("error_tracker_id", a number or, in a batched error
// event, its text), or 0 for an event.
int ReadErrorOf(const Json::Value& event);

}  // namespace ovot_test
