#include "webtools/MainLoop.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include "webtools/Log.h"

namespace ovwebtools {

namespace {

std::atomic<std::thread::id> g_mainLoop{std::thread::id()};

}  // namespace

void SetMainLoopThread() {
    g_mainLoop = std::this_thread::get_id();
}

void ClearMainLoopThread() {
    g_mainLoop = std::thread::id();
}

bool IsMainLoopThread() {
    const std::thread::id main = g_mainLoop.load();
    return main != std::thread::id() && main == std::this_thread::get_id();
}

bool MainLoopWaitsAreFatal() {
#if !defined(NDEBUG) || defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return true;
#else
    return false;
#endif
}

void CheckNetworkWaitAllowed(const char* caller) {
    if (!IsMainLoopThread()) return;
    const char* name = caller != nullptr ? caller : "?";
    Log(kLogFatal, "%s waits for the network on the main loop's thread", name);
    if (!MainLoopWaitsAreFatal()) return;
    std::fprintf(stderr, "ovwebtools: %s waits for the network on the main loop's thread\n", name);
    std::fflush(stderr);
    std::abort();
}

}  // namespace ovwebtools
