#include "platform/device/PhysicalMemory.h"

#include <unistd.h>

namespace platform {

bool QueryPhysicalMemory(std::uint64_t& bytes) {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || pageSize <= 0) return false;
    bytes = static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(pageSize);
    return true;
}

}  // namespace platform
