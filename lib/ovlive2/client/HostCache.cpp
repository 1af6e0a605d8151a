/*
 * Keeps a fixed array of host names and addresses that is searched from the start. Writers take a
 * mutex, while readers take none and rely on the atomic count alone.
 */
#include "lib/ovlive2/client/HostCache.h"

#include <atomic>
#include <cstdio>
#include <cstring>
#include <mutex>

namespace ovlive {
namespace {

HostEntry g_entries[kHostCacheEntries];
std::atomic<int> g_count{0};
std::mutex g_addMutex;  // two lookup threads may finish at once

}  // namespace

void ClearHostCache() {
    std::lock_guard<std::mutex> lock(g_addMutex);
    g_count.store(0, std::memory_order_release);
}

const HostEntry* FindHost(const char* name) {
    if (name == nullptr) return nullptr;
    const int count = g_count.load(std::memory_order_acquire);
    for (int i = 0; i < count; ++i) {
        if (std::strcmp(g_entries[i].name, name) == 0) return &g_entries[i];
    }
    return nullptr;
}

bool AddHost(const char* name, uint32_t address) {
    std::lock_guard<std::mutex> lock(g_addMutex);
    const int count = g_count.load(std::memory_order_relaxed);
    for (int i = 0; i < count; ++i) {
        // A known name keeps its first address; the new one is dropped and the call still
        // succeeds.
        if (std::strcmp(g_entries[i].name, name) == 0) return true;
    }
    if (count >= kHostCacheEntries) return false;
    std::snprintf(g_entries[count].name, sizeof g_entries[count].name, "%s", name);
    g_entries[count].address = address;
    // Release pairs with the acquire in FindHost, so a reader that sees the new count sees the
    // filled entry.
    g_count.store(count + 1, std::memory_order_release);
    return true;
}

int HostCacheCount() {
    return g_count.load(std::memory_order_acquire);
}

}  // namespace ovlive
