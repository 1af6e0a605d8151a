#pragma once
// Every request of every listener as it arrived, before any script or route
// saw it: held in memory for the control interface (the newest 100,000 and
// at most 64 MiB of them by default; older ones are dropped and counted), and
// written to a file on request with secrets masked. The log keeps at most the
// first MiB of a body, with the whole body's size beside it; the routes get
// the whole request.

#include <json/value.h>

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/core/Codec.h"

namespace larkserver {

enum class Listener { Http, Https, Control };
const char* ListenerName(Listener listener);

struct LoggedRequest {
    uint64_t seq = 0;  // 1, 2, ... in arrival order, across listeners
    Listener listener = Listener::Http;
    uint64_t connection = 0;  // one per TCP connection, never reused
    std::string method;
    std::string path;       // decoded, without the query
    std::string target;     // the request target as sent
    std::string query;      // raw, without '?'
    Fields queryFields;     // decoded
    Fields headers;         // as sent, in order
    std::string body;       // raw; in the log, its first kLoggedBodyBytes at most
    uint64_t bodySize = 0;  // the size of the whole body
    // Decoded, for an application/x-www-form-urlencoded body; in the log,
    // those wholly inside the body kept.
    Fields formFields;
    // The parts of a whole multipart/form-data body (one the library found
    // whole, its closing delimiter included; `body` stays empty), by name.
    // In the log, the parts' contents together are cut to kLoggedBodyBytes.
    struct FormPart {
        std::string name, filename, contentType, content;
        uint64_t contentSize = 0;  // the size of the whole content
    };
    std::vector<FormPart> parts;
    bool tls = false;
    int64_t arrivalMillis = 0;  // the server's clock
    std::string peerAddress;    // the client's address as the socket gives it; not logged
};

// The entry as the control interface gives it.
Json::Value RequestToJson(const LoggedRequest& request);
// The entry with the values of "access_token", "password", "refresh_token",
// "token", "rdata", "receipt" and "b" (in the query, a form body, a JSON body
// or a form part of that name) and of the Authorization header replaced by
// "***". A body that is neither form nor JSON shows only its length.
LoggedRequest MaskedRequest(const LoggedRequest& request);
// One line of the log file: the masked entry.
std::string MaskedLogLine(const LoggedRequest& request);

// What the log keeps of a body, and of all the parts of a form together.
constexpr std::size_t kLoggedBodyBytes = 1u << 20;
// The request as the log keeps it: its body and parts cut to `bodyBytes`,
// its form fields those wholly inside the body kept.
LoggedRequest LoggedPrefix(const LoggedRequest& request, std::size_t bodyBytes = kLoggedBodyBytes);
// Whether the body or the parts together are longer than kLoggedBodyBytes.
bool OverLoggedBytes(const LoggedRequest& request);
// About the memory an entry holds: its texts and a share for each piece.
std::size_t EntryBytes(const LoggedRequest& request);

class RequestLog {
public:
    explicit RequestLog(std::size_t capacity = 100000, std::size_t capacityBytes = 64u << 20)
        : m_capacity(capacity), m_capacityBytes(capacityBytes) {}

    // Numbers the request (its `seq` set) and keeps it, or LoggedPrefix of
    // it when its body or parts are longer; returns its sequence number.
    uint64_t Add(const std::shared_ptr<LoggedRequest>& request);
    // The entries after `since` on the listeners of `listenerMask` (bit 1 <<
    // listener), waiting up to `waitMillis` until at least `count` of them are
    // there (or Wake). `last` gets the newest sequence number given out.
    std::vector<std::shared_ptr<const LoggedRequest>> Since(uint64_t since, unsigned listenerMask,
                                                            std::size_t count, int64_t waitMillis,
                                                            uint64_t& last);
    void Clear();
    // Ends every wait (the server stops).
    void Wake();
    uint64_t Dropped() const;
    std::size_t Size() const;
    // EntryBytes of the entries kept.
    std::size_t Bytes() const;

private:
    std::size_t CountSince(uint64_t since, unsigned listenerMask) const;

    const std::size_t m_capacity;
    const std::size_t m_capacityBytes;
    std::size_t m_bytes = 0;
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::shared_ptr<const LoggedRequest>> m_entries;
    std::deque<std::size_t> m_sizes;  // EntryBytes of each entry
    uint64_t m_next = 1;
    uint64_t m_dropped = 0;
    bool m_woken = false;
};

}  // namespace larkserver
