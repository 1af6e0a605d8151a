#pragma once
// Routes: what each service answers. A route has a method, a path pattern
// whose "{name}" parts match one segment each of the path as sent (each
// segment decoded on its own), and the listeners it serves; a GET route
// answers HEAD too. Routes see the logged request and fill an Answer; they
// never touch sockets.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "server/core/RequestLog.h"

namespace larkserver {

constexpr unsigned kHttpListener = 1u << static_cast<unsigned>(Listener::Http);
constexpr unsigned kHttpsListener = 1u << static_cast<unsigned>(Listener::Https);
constexpr unsigned kServiceListeners = kHttpListener | kHttpsListener;
constexpr unsigned kControlListener = 1u << static_cast<unsigned>(Listener::Control);

struct RouteRequest {
    const LoggedRequest& logged;
    std::map<std::string, std::string> params;  // the pattern's "{name}" parts
    std::string host;  // the host the client named (Host header), or the listener's address

    const std::string* Query(const std::string& name) const { return FindField(logged.queryFields, name); }
    const std::string* Form(const std::string& name) const { return FindField(logged.formFields, name); }
    // The first header of that name, any case.
    const std::string* Header(const std::string& name) const;
};

struct Answer {
    int status = 200;
    Fields headers;
    std::string body;
    // Faults a route asks for (its own scripts), as a script's: a delay, a
    // hold until released, a close without answering.
    int64_t delayMillis = 0;
    bool hold = false;
    bool close = false;
    // An answer written below HTTP: these pieces as they are, `rawPauseMillis`
    // apart, then the connection closes (status, headers and body unused).
    std::vector<std::string> rawPieces;
    int64_t rawPauseMillis = 0;

    // Replaces every header of that name (any case).
    void SetHeader(const std::string& name, const std::string& value);
    const std::string* Header(const std::string& name) const;
    void Text(int code, std::string text, const std::string& type = "text/plain");
    void Json(int code, const Json::Value& value);
};

using RouteHandler = std::function<void(const RouteRequest&, Answer&)>;

class Router {
public:
    void Add(const std::string& method, const std::string& pattern, unsigned listeners, RouteHandler handler);
    // Answers through the first matching route; false when none matches.
    bool Dispatch(const LoggedRequest& request, const std::string& host, Answer& answer) const;
    // A route that checks its own credentials (no access token) and reads
    // bodies of up to `maxBytes`; before a token is known others get less.
    void AllowBodies(const std::string& method, const std::string& pattern, unsigned listeners,
                     std::size_t maxBytes);
    // What such a route allows a request to `target` (as sent) on `listener`; 0 when none.
    std::size_t AllowedBody(const std::string& method, const std::string& target, Listener listener) const;

private:
    struct Route {
        std::string method;
        std::vector<std::string> segments;
        unsigned listeners = 0;
        RouteHandler handler;
        std::size_t maxBytes = 0;
    };
    // Whether `route` takes `method` on `listener` to the path `segments`; its "{name}" parts in `params`.
    static bool Matches(const Route& route, const std::string& method, Listener listener,
                        const std::vector<std::string>& segments, std::map<std::string, std::string>* params);
    std::vector<Route> m_routes;
    std::vector<Route> m_bodyRoutes;
};

// Splits "/a/b/" into "a", "b", "" (the empty last segment kept).
std::vector<std::string> PathSegments(const std::string& path);
// A target in absolute form ("http://host:port/path?q", which HTTP/1.1
// servers must accept) as origin form ("/path?q"); others unchanged.
std::string OriginForm(const std::string& target);
// The decoded segments of a request target's path, split before decoding,
// so an encoded "/" (%2F) stays inside its segment: "/a%2Fb/c?q" gives "a/b", "c".
std::vector<std::string> TargetSegments(const std::string& target);

}  // namespace larkserver
