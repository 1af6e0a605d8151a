/*
 * Starts the online client and repeats failed starts after a growing wait. Begin makes the first
 * try and Tick the later ones, both through Start. The client answers in Done on its own thread,
 * which posts to the main loop, where Finished either reports success or sets the time of the next
 * try. The state is therefore changed on the main loop alone and needs no lock.
 */
#include "larkhollow/OnlineStart.h"

#include <cstdio>
#include <utility>

#include "lib/zephra/source/Zephra.h"
#include "webtools/ErrorCodes.h"

namespace app {

namespace {

// The least first wait: the back-off draws up to half of it more.
constexpr int kFirstRetryMs = 1000;
constexpr int kLongestRetryMs = 300000;

const char* TransferFailure(std::uint32_t code) {
    switch (code) {
        case ovwebtools::kErrorHostNotResolved:
            return "cannot resolve the server's host";
        case ovwebtools::kErrorConnectFailed:
            return "cannot connect";
        case ovwebtools::kErrorTls:
            return "TLS failed (certificate or handshake)";
        case ovwebtools::kErrorTimeout:
            return "timed out";
        case ovwebtools::kErrorConnectionClosed:
            return "connection closed before a complete answer";
        case ovwebtools::kErrorSendFailed:
            return "cannot send";
        case ovwebtools::kErrorUrlRefused:
            return "address refused";
        case ovwebtools::kErrorBodyTooLarge:
            return "answer too long";
        case ovwebtools::kErrorCancelled:
            return "cancelled";
        default:
            return "transfer failed";
    }
}

}  // namespace

// The tests go from ranges to single codes: 503 gives "HTTP 503". Transfer codes have the top bit
// set and are negative as int, so they are compared unsigned. A small negative such as -4 becomes
// 0xfffffffc, above the transfer range, and reaches its own test.
std::string DescribeStartFailure(int result) {
    char text[96];
    if (result >= 100 && result < 1000) {
        std::snprintf(text, sizeof text, "HTTP %d", result);
    } else if (static_cast<std::uint32_t>(result) >= ovwebtools::kErrorInvalidHandle &&
               static_cast<std::uint32_t>(result) < 0x80001000u) {
        std::snprintf(text, sizeof text, "%s (0x%08x)", TransferFailure(static_cast<std::uint32_t>(result)),
                      static_cast<unsigned>(result));
    } else if (result == -4) {
        std::snprintf(text, sizeof text, "the bootstrap answer names no locator (-4)");
    } else if (result == zephra::Zephra::kNotInitialized) {
        std::snprintf(text, sizeof text, "no device identity (-21)");
    } else {
        std::snprintf(text, sizeof text, "result %d", result);
    }
    return text;
}

// The jitter is read from m_hooks, since the parameter has been moved from by then. This needs
// m_hooks declared before m_backoff.
OnlineStart::OnlineStart(zephra::Zephra& client, Hooks hooks)
    : m_client(client),
      m_hooks(std::move(hooks)),
      m_backoff(kFirstRetryMs, kLongestRetryMs, m_hooks.jitter) {}

void OnlineStart::Begin(const std::string& clientId) {
    m_clientId = clientId;
    // The new id is kept even when nothing starts here, so a waiting retry uses the latest one. A
    // pending retry is not brought forward.
    if (m_starting || m_retryAtMs >= 0 || m_client.IsInitializedOrInitializing()) return;
    Start();
}

void OnlineStart::Start() {
    // Cleared so that Tick does not start a second try while this one runs; -1 means no retry is
    // due.
    m_retryAtMs = -1;
    m_starting = true;
    const int queued = m_client.Initialize(m_clientId, 1, &OnlineStart::Done, this);
    if (queued != 0) {
        m_starting = false;
        // Another start runs (-23): its answer is the client's, not ours.
        if (queued != zephra::Zephra::kInitializing) Finished(queued);
    }
}

void OnlineStart::Done(int, const std::string&, int result, void* self) {
    auto* start = static_cast<OnlineStart*>(self);
    // Runs on the client's thread, so it touches nothing but the post hook. If the loop has
    // stopped, Finished does not run.
    start->m_hooks.post([start, result] { start->Finished(result); });
}

void OnlineStart::Finished(int result) {
    m_starting = false;
    if (result == 0) {
        // The count must be read before Succeeded. After two failures the line says 3 tries, the
        // successful one included.
        if (m_backoff.Failures() > 0 && m_hooks.log)
            m_hooks.log("the online client started after " + std::to_string(m_backoff.Failures() + 1) +
                        " tries");
        m_backoff.Succeeded();
        m_logged = false;
        if (m_hooks.started) m_hooks.started();
        return;
    }
    const int wait = m_backoff.Failed();
    // Only the first failure of a row is logged; a success clears the flag, so a later row is
    // logged again.
    if (!m_logged && m_hooks.log) {
        m_hooks.log("the online client did not start: " + DescribeStartFailure(result) +
                    "; it tries again while the network is reachable");
        m_logged = true;
    }
    // With the clock at 10000 and a wait of 1500, Tick starts the next try from 11500 on.
    m_retryAtMs = m_hooks.nowMs() + wait;
}

void OnlineStart::Tick() {
    if (m_retryAtMs < 0 || m_hooks.nowMs() < m_retryAtMs) return;
    // The due time is left as it is, so the try starts at the first tick with a network, and the
    // wait without one counts as no failure.
    if (m_hooks.reachable && !m_hooks.reachable()) return;
    Start();
}

}  // namespace app
