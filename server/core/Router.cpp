#include "server/core/Router.h"

#include <strings.h>

#include "server/core/Codec.h"
#include "server/core/DataStore.h"

namespace larkserver {

namespace {

const std::string* FindHeader(const Fields& headers, const std::string& name) {
    for (const auto& [key, value] : headers)
        if (strcasecmp(key.c_str(), name.c_str()) == 0) return &value;
    return nullptr;
}

bool IsParam(const std::string& segment) {
    return segment.size() > 2 && segment.front() == '{' && segment.back() == '}';
}

}  // namespace

const std::string* RouteRequest::Header(const std::string& name) const {
    return FindHeader(logged.headers, name);
}

void Answer::SetHeader(const std::string& name, const std::string& value) {
    for (auto it = headers.begin(); it != headers.end();)
        it = strcasecmp(it->first.c_str(), name.c_str()) == 0 ? headers.erase(it) : it + 1;
    headers.emplace_back(name, value);
}

const std::string* Answer::Header(const std::string& name) const {
    return FindHeader(headers, name);
}

void Answer::Text(int code, std::string text, const std::string& type) {
    status = code;
    body = std::move(text);
    SetHeader("Content-Type", type);
}

void Answer::Json(int code, const Json::Value& value) {
    Text(code, WriteJson(value), "application/json");
}

std::vector<std::string> PathSegments(const std::string& path) {
    std::vector<std::string> segments;
    std::size_t start = path.empty() || path[0] != '/' ? 0 : 1;
    while (true) {
        const std::size_t slash = path.find('/', start);
        segments.push_back(
            path.substr(start, slash == std::string::npos ? std::string::npos : slash - start));
        if (slash == std::string::npos) break;
        start = slash + 1;
    }
    return segments;
}

void Router::Add(const std::string& method, const std::string& pattern, unsigned listeners,
                 RouteHandler handler) {
    m_routes.push_back({method, PathSegments(pattern), listeners, std::move(handler)});
}

std::string OriginForm(const std::string& target) {
    std::size_t after = 0;
    if (strncasecmp(target.c_str(), "http://", 7) == 0) {
        after = 7;
    } else if (strncasecmp(target.c_str(), "https://", 8) == 0) {
        after = 8;
    } else {
        return target;
    }
    const std::size_t path = target.find_first_of("/?", after);
    if (path == std::string::npos) return "/";
    return target[path] == '/' ? target.substr(path) : "/" + target.substr(path);
}

std::vector<std::string> TargetSegments(const std::string& target) {
    const std::string origin = OriginForm(target);
    std::vector<std::string> segments = PathSegments(origin.substr(0, origin.find('?')));
    for (std::string& segment : segments) segment = UrlDecode(segment, false);
    return segments;
}

bool Router::Matches(const Route& route, const std::string& method, Listener listener,
                     const std::vector<std::string>& segments, std::map<std::string, std::string>* params) {
    if (!(route.listeners & (1u << static_cast<unsigned>(listener)))) return false;
    if (route.method != method && !(route.method == "GET" && method == "HEAD")) return false;
    if (route.segments.size() != segments.size()) return false;
    for (std::size_t i = 0; i < segments.size(); ++i) {
        if (IsParam(route.segments[i]) && !segments[i].empty()) {
            if (params != nullptr)
                (*params)[route.segments[i].substr(1, route.segments[i].size() - 2)] = segments[i];
        } else if (route.segments[i] != segments[i]) {
            return false;
        }
    }
    return true;
}

bool Router::Dispatch(const LoggedRequest& request, const std::string& host, Answer& answer) const {
    const std::vector<std::string> segments = TargetSegments(request.target);
    for (const Route& route : m_routes) {
        RouteRequest routed{request, {}, host};
        if (!Matches(route, request.method, request.listener, segments, &routed.params)) continue;
        DataStore::TakeStorageFailure();
        route.handler(routed, answer);
        // A route that failed because the data file or the disk did answers
        // that the service is unavailable for now, in words of ours.
        if (DataStore::TakeStorageFailure() && answer.status >= 500) {
            answer = Answer();
            answer.Text(503, kStorageFailure);
        }
        return true;
    }
    return false;
}

void Router::AllowBodies(const std::string& method, const std::string& pattern, unsigned listeners,
                         std::size_t maxBytes) {
    m_bodyRoutes.push_back({method, PathSegments(pattern), listeners, {}, maxBytes});
}

std::size_t Router::AllowedBody(const std::string& method, const std::string& target,
                                Listener listener) const {
    if (m_bodyRoutes.empty()) return 0;
    const std::vector<std::string> segments = TargetSegments(target);
    for (const Route& route : m_bodyRoutes)
        if (Matches(route, method, listener, segments, nullptr)) return route.maxBytes;
    return 0;
}

}  // namespace larkserver
