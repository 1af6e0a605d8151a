#pragma once
// The framework's monotonic tick clock and pauses.

#include <cstdint>

namespace ovf {

// Ticks elapsed since the first call in the process (the first call answers about 0).
std::uint64_t GetTicks();
// Ticks in one second (fixed for the process, or set with the tick source).
std::uint64_t GetTicksPerSecond();
// GetTicks in milliseconds, truncated.
std::uint64_t GetMilliseconds();
// Sleeps `ms` milliseconds; 0 still gives up the processor for one microsecond.
void Sleep(int ms);
// Gives up the processor.
void Yield();
// Priority the framework's own threads start with.
int GetDefaultThreadPriority();

// Replaces the raw tick source (monotonic nanoseconds by default), for tests.
// The next GetTicks call takes a new base. Null restores the default.
using TickSource = std::uint64_t (*)();
void SetTickSource(TickSource source, std::uint64_t ticksPerSecond);

}  // namespace ovf
