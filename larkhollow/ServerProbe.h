#pragma once
// Once at start, on a thread of its own: whether the online services the
// game plays against (--server) take a connection at all. When they do not,
// one line says so ("playing offline: no server at URL"), in place of a
// line for every request that then fails. The wait counts real seconds and
// ends at kTimeoutMs; the main thread never waits for it but at the end.

#include <string>
#include <thread>

namespace app {

class ServerProbe {
public:
    static constexpr int kTimeoutMs = 3000;

    // Starts the probe of `url` ("https://HOST[:PORT]" or "http://...").
    explicit ServerProbe(std::string url);
    // Waits for the probe's end.
    ~ServerProbe();
    ServerProbe(const ServerProbe&) = delete;
    ServerProbe& operator=(const ServerProbe&) = delete;

    // Whether a connection to the host and port of `url` is taken within
    // `timeoutMs`; false for an address that does not read.
    static bool Reachable(const std::string& url, int timeoutMs);

private:
    std::thread m_thread;
};

}  // namespace app
