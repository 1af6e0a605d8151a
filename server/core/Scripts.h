#pragma once
// Scripted answers: what a test tells the server to do with the requests that
// match, before any route sees them. A script matches on listener, method,
// path pattern and query or form fields, a number of times; then it answers
// (status, headers, body) or leaves the answer to the route, after its
// faults: a delay, a hold until released, a close without answering, a cut
// after N body bytes, a body sent at N bytes per second.
//
// The JSON form (control interface, POST /scripts):
//   {"listener": "http" | "https" | "any",   default "any" (both services listeners)
//    "method": "GET",                        default any method
//    "path": "/locate*",                     required; '*' matches any run of bytes
//    "match": {"service": "auth"},           decoded query or form fields, all must match
//    "times": 2,                             default: every matching request
//    "status": 503, "headers": {"Retry-After": "1"}, "body": "...",
//                                            with "status" the script answers; without, the route does
//    "delay_ms": 200, "hold": true, "close": true,
//    "cut_after": 10, "bytes_per_second": 100}
// Unknown members are refused, so a misspelt fault never passes silently.

#include <json/value.h>

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "server/core/RequestLog.h"

namespace larkserver {

struct Script {
    int id = 0;
    unsigned listenerMask = 0;  // bit 1 << Listener
    std::string method;         // empty: any
    std::string path;
    Fields match;
    int64_t times = -1;  // answers left; -1: no limit
    int64_t used = 0;
    // The answer; without one the route answers.
    bool answers = false;
    int status = 200;
    Fields headers;
    std::string body;
    // Faults, in this order: delay, hold, then close or the answer (cut or slow).
    int64_t delayMillis = 0;
    bool hold = false;
    bool close = false;
    int64_t cutAfter = -1;       // body bytes sent before the connection closes; -1: all
    int64_t bytesPerSecond = 0;  // 0: at once
};

// Reads a script's JSON form; false with the reason in `error`.
bool ReadScript(const Json::Value& json, Script& script, std::string& error);
Json::Value ScriptToJson(const Script& script);

class ScriptBook {
public:
    // Returns the script's id (1, 2, ...).
    int Add(Script script);
    bool Remove(int id);
    void Clear();
    std::vector<Script> List() const;
    // The oldest script with uses left that matches `request`, one use taken.
    std::optional<Script> Take(const LoggedRequest& request);

private:
    mutable std::mutex m_lock;
    std::vector<Script> m_scripts;
    int m_next = 1;
};

}  // namespace larkserver
