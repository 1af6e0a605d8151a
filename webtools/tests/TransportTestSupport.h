#pragma once
// What the transport's tests share: waiting for a connection or pumping it,
// a port nothing listens on.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "server/testing/ServerFixture.h"
#include "webtools/ErrorCodes.h"
#include "webtools/OvWebTools.h"
#include "webtools/UrlConnection.h"

namespace webtools_test {

// Waits (at most 20 s) while the connection runs; false when it still does.
inline bool WaitWhileRunning(const ovwebtools::UrlConnection& connection, int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (connection.IsRunning()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// Pumps an instance without an update thread (at most 20 s) while the
// connection runs; false when it still does or a pump fails.
inline bool PumpWhileRunning(ovwebtools::OvWebTools& tools, const ovwebtools::UrlConnection& connection,
                             int seconds = 20) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    do {
        if (tools.Update() != ovwebtools::kOk) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (connection.IsRunning() && std::chrono::steady_clock::now() < until);
    return !connection.IsRunning();
}

// A loopback port that refuses connections.
inline int ClosedPort() {
    return larkserver_test::ServerFixture::closedPort();
}

// The threads of this process whose name begins with `prefix` (the system
// keeps 15 bytes of a name).
inline std::size_t CountThreadsNamed(const std::string& prefix) {
    std::size_t count = 0;
    std::error_code error;
    for (auto it = std::filesystem::directory_iterator("/proc/self/task", error);
         it != std::filesystem::directory_iterator(); it.increment(error)) {
        std::ifstream comm(it->path() / "comm");
        std::string name;
        std::getline(comm, name);
        if (name.rfind(prefix, 0) == 0) ++count;
    }
    return count;
}

inline std::string ClosedPortUrl() {
    return "http://127.0.0.1:" + std::to_string(ClosedPort()) + "/closed";
}

}  // namespace webtools_test
