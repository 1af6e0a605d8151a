#pragma once
// The size of the machine's physical memory, as the phone's hardware query
// gives it: a 64-bit byte count.

#include <cstdint>

namespace platform {

// False when the system cannot tell.
bool QueryPhysicalMemory(std::uint64_t& bytes);

}  // namespace platform
