#pragma once
// The level value that tracking events carry. Setting it also saves it at
// once as the record "leveldata" of the record database "level" in the user
// folder, so the next session's first events carry it too.

// Stores the value and saves it; a failed save is not reported (the value
// is still held for this session).
void SetTrackingLevelValue(int value);
// The value last set (0 before any).
int GetTrackingLevelValue();
