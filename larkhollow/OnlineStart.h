#pragma once
// The online client's start in the program: its initialisation (operation
// 501, the bootstrap) queued once the game names its client id. A failed
// start is logged once, with its reason (the bootstrap's HTTP status or the
// transfer's error), and tried again while the network is reachable, after
// a wait that grows with each failure (from 2 s, doubled, jittered, at most
// 5 minutes). The client's answer comes on one of its threads and is handed
// to the main loop; everything else runs there.

#include <cstdint>
#include <functional>
#include <string>

#include "webtools/Backoff.h"

namespace zephra {
class Zephra;
}

namespace app {

// The reason of a failed start: "HTTP 503", "cannot connect (0x80000015)", ...
std::string DescribeStartFailure(int result);

class OnlineStart {
public:
    struct Hooks {
        // The main loop's clock, in milliseconds.
        std::function<std::int64_t()> nowMs;
        // Whether the network may be reached; empty: always.
        std::function<bool()> reachable;
        // Runs work on the main loop; false once the loop has stopped.
        std::function<bool(std::function<void()>)> post;
        // One line of the program's log.
        std::function<void(const std::string& line)> log;
        // On the main loop, after each start that succeeded.
        std::function<void()> started;
        // The retries' jitter; empty: drawn from the system.
        ovwebtools::Backoff::Draw jitter;
    };

    // Must outlive the client's queued start: the program destroys the client first.
    OnlineStart(zephra::Zephra& client, Hooks hooks);
    OnlineStart(const OnlineStart&) = delete;
    OnlineStart& operator=(const OnlineStart&) = delete;

    // Starts the client for `clientId` unless it is started or starting
    // (the game names its id at every data load).
    void Begin(const std::string& clientId);
    // The main loop's turn: starts a retry that is due, when the network
    // may be reached.
    void Tick();
    // Failed starts in a row.
    int Failures() const { return m_backoff.Failures(); }
    bool IsRetryPending() const { return m_retryAtMs >= 0; }
    std::int64_t RetryAtMs() const { return m_retryAtMs; }

private:
    static void Done(int operation, const std::string& response, int result, void* self);
    void Start();
    void Finished(int result);

    zephra::Zephra& m_client;
    Hooks m_hooks;
    std::string m_clientId;
    ovwebtools::Backoff m_backoff;
    std::int64_t m_retryAtMs = -1;
    bool m_starting = false;
    bool m_logged = false;
};

}  // namespace app
