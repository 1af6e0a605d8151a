#pragma once
// The level record: the tracking level value that every tracking event sends
// as the player's level, kept in the record database "level" in the user
// folder under the int key "leveldata". Main thread only.

#include <cstdint>
#include <string>

namespace tamsa {
class RecordDB;
}

namespace game {

// The value before any record was read.
constexpr std::int32_t kInitialTrackingLevelValue = 13067;

std::int32_t GetTrackingLevelValue();
// Stores the value and saves the record at once.
void SetTrackingLevelValue(std::int32_t value);
// Writes the record database; false when the file could not be written.
bool SaveLevelRecord();
// The record database's path, and its one record. The game reads it through
// the save layer, which keeps a damaged file aside.
std::string GetLevelRecordPath();
constexpr const char* kLevelRecordKey = "leveldata";
// Takes the value from the read database: an int "leveldata" gives the
// value, any other kind 0; an empty database keeps the value.
void ApplyLevelRecord(const tamsa::RecordDB& database);
// Back to the initial value, so each test starts clean.
void ResetLevelRecordForTests();

}  // namespace game
