#pragma once
// The level record: the tracking level value that every tracking event sends
// as the player's level, kept in the record database "level" in the user
// folder under the int key "leveldata". Main thread only.

#include <cstdint>

namespace game {

// The value before any record was read.
constexpr std::int32_t kInitialTrackingLevelValue = 13067;

std::int32_t GetTrackingLevelValue();
// Stores the value and saves the record at once.
void SetTrackingLevelValue(std::int32_t value);
// Writes the record database; false when the file could not be written.
bool SaveLevelRecord();
// Reads the record: an int "leveldata" gives the value, any other kind 0; a
// missing file or record keeps the value.
void LoadLevelRecord();
// Back to the initial value, so each test starts clean.
void ResetLevelRecordForTests();

}  // namespace game
