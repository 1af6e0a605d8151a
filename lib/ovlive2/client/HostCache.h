#pragma once
// The process-wide cache of looked-up hosts, shared by both builds of the
// older community client: four entries, never removed, appended by the
// host-lookup threads. An entry is published before the count that makes it
// visible is raised, so readers look only below the count.

#include <cstdint>

namespace ovlive {

struct HostEntry {
    char name[1024];
    uint32_t address;  // IPv4, network order
};

constexpr int kHostCacheEntries = 4;

void ClearHostCache();
// The entry for `name`, or nullptr.
const HostEntry* FindHost(const char* name);
// False when the cache is full (the host is then looked up again each time).
bool AddHost(const char* name, uint32_t address);
int HostCacheCount();

}  // namespace ovlive
