#pragma once
// Every request of every listener as it arrived, before any script or route
// saw it: held in memory for the control interface (the newest 100,000 by
// default; older ones are dropped and counted), and written to a file on
// request with secrets masked.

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
    std::string path;    // decoded, without the query
    std::string target;  // the request target as sent
    std::string query;   // raw, without '?'
    Fields queryFields;  // decoded
    Fields headers;      // as sent, in order
    std::string body;    // raw
    Fields formFields;   // decoded, for an application/x-www-form-urlencoded body
    // The parts of a whole multipart/form-data body (one the library found
    // whole, its closing delimiter included; `body` stays empty), by name.
    struct FormPart {
        std::string name, filename, contentType, content;
    };
    std::vector<FormPart> parts;
    bool tls = false;
    int64_t arrivalMillis = 0;  // the server's clock
};

// The entry as the control interface gives it.
Json::Value RequestToJson(const LoggedRequest& request);
// One line of the log file: the entry with the values of "access_token",
// "password", "refresh_token", "token", "rdata", "receipt" and "b" (in the query,
// a form body or a JSON body) and of the Authorization header replaced by
// "***". A body that is neither form nor JSON shows only its length.
std::string MaskedLogLine(const LoggedRequest& request);

class RequestLog {
public:
    explicit RequestLog(std::size_t capacity = 100000) : m_capacity(capacity) {}

    // Numbers and keeps the request; returns its sequence number.
    uint64_t Add(std::shared_ptr<LoggedRequest> request);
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

private:
    std::size_t CountSince(uint64_t since, unsigned listenerMask) const;

    const std::size_t m_capacity;
    mutable std::mutex m_lock;
    std::condition_variable m_arrived;
    std::deque<std::shared_ptr<const LoggedRequest>> m_entries;
    uint64_t m_next = 1;
    uint64_t m_dropped = 0;
    bool m_woken = false;
};

}  // namespace larkserver
