// The control interface's own routes (the list is in LarkServer.h).
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "server/core/LarkServer.h"

namespace larkserver {

namespace {

// In milliseconds, the top of the range for wait_ms on GET /log: 60001 is refused with a 400, not
// cut down to the limit.
constexpr int64_t kLongestLogWait = 60000;

// Fills in the 400 but cannot end the handler, so a caller has to return right after it.
void Refuse(Answer& answer, const std::string& why) {
    Json::Value body(Json::objectValue);
    body["error"] = why;
    answer.Json(400, body);
}

// The request's JSON object body; an empty body reads as {}.
bool BodyObject(const RouteRequest& request, Json::Value& body, Answer& answer) {
    // Thanks to this, POST /release works with no body at all: its "count" then simply counts as
    // absent.
    if (request.logged.body.empty()) {
        body = Json::Value(Json::objectValue);
        return true;
    }
    std::string error;
    // Valid JSON of another kind, such as [1], is refused too, so a caller that gets true can look
    // up members without checking the type again.
    if (!ReadJson(request.logged.body, body, error) || !body.isObject()) {
        Refuse(answer, "the body must be a JSON object" + (error.empty() ? "" : ": " + error));
        return false;
    }
    return true;
}

// An absent parameter counts as success and leaves `out` alone, so the value the caller put there
// is the default. On false the answer already holds the refusal.
bool ReadInt(const RouteRequest& request, const char* name, int64_t low, int64_t high, int64_t& out,
             Answer& answer) {
    const std::string* text = request.Query(name);
    if (text == nullptr) return true;
    char* end = nullptr;
    // strtoll sets errno on overflow but never clears it; an old error left on this thread would
    // make a good number look out of range.
    errno = 0;
    const long long value = std::strtoll(text->c_str(), &end, 10);
    // Empty text needs its own test, since strtoll reads it as 0 with nothing left over. "12x"
    // fails because `end` stops at the x, and "-1" parses but falls below a `low` of 0.
    if (text->empty() || errno != 0 || *end != 0 || value < low || value > high) {
        Refuse(answer, std::string(name) + " must be a whole number from " + std::to_string(low) + " to " +
                           std::to_string(high));
        return false;
    }
    out = value;
    return true;
}

// An unknown name clears `ok` but the scan goes on and a mask still comes back, so the caller must
// look at `ok` before using it.
unsigned ListenerMask(const std::string& names, bool& ok) {
    // Returns before `ok` is written, so the caller has to start it as true.
    if (names == "all") return kServiceListeners | kControlListener;
    unsigned mask = 0;
    ok = true;
    std::size_t start = 0;
    // With <= an empty last part is still looked at: "http," has size 5, the second pass starts at
    // 5, reads "" and clears `ok`. An empty list is refused the same way.
    while (start <= names.size()) {
        std::size_t end = names.find(',', start);
        // Without this, npos + 1 below would wrap to 0 and the scan would begin again without end.
        // For "http,control" `end` is 4, then 12, and a start of 13 ends the loop.
        if (end == std::string::npos) end = names.size();
        const std::string name = names.substr(start, end - start);
        if (name == "http")
            mask |= kHttpListener;
        else if (name == "https")
            mask |= kHttpsListener;
        else if (name == "control")
            mask |= kControlListener;
        else
            ok = false;
        start = end + 1;
    }
    return mask;
}

}  // namespace

// The handlers capture `this` and read the members when a request comes, so the server object must
// outlive any call through m_router.
void LarkServer::AddControlRoutes() {
    Router& r = m_router;
    const unsigned c = kControlListener;
    r.Add("GET", "/status", c, [this](const RouteRequest&, Answer& answer) {
        Json::Value status;
        std::string ignored;
        // The parsed ports line is the base of the reply; the keys below are added beside its own
        // members.
        ReadJson(PortsLine(), status, ignored);
        status["data"] = m_options.dataDir;
        status["store_key"] = m_storeKeyFile;
        answer.Json(200, status);
    });

    r.Add("POST", "/scripts", c, [this](const RouteRequest& request, Answer& answer) {
        Json::Value body;
        if (!BodyObject(request, body, answer)) return;
        Script script;
        std::string error;
        if (!ReadScript(body, script, error)) return Refuse(answer, error);
        Json::Value reply(Json::objectValue);
        reply["id"] = m_scripts.Add(std::move(script));
        answer.Json(200, reply);
    });
    r.Add("GET", "/scripts", c, [this](const RouteRequest&, Answer& answer) {
        Json::Value reply(Json::objectValue);
        reply["scripts"] = Json::Value(Json::arrayValue);
        for (const Script& script : m_scripts.List()) reply["scripts"].append(ScriptToJson(script));
        answer.Json(200, reply);
    });
    r.Add("DELETE", "/scripts", c, [this](const RouteRequest&, Answer& answer) {
        m_scripts.Clear();
        answer.Json(200, Json::Value(Json::objectValue));
    });
    r.Add("DELETE", "/scripts/{id}", c, [this](const RouteRequest& request, Answer& answer) {
        const std::string& id = request.params.at("id");
        char* end = nullptr;
        const long number = std::strtol(id.c_str(), &end, 10);
        // The order matters: Remove runs only once the number is known to fit an int, so the cast
        // cannot change it. An id without digits parses as 0 and is refused by the <= 0 test.
        // Malformed and unknown ids get the same 404.
        if (*end != 0 || number <= 0 || number > INT32_MAX || !m_scripts.Remove(static_cast<int>(number))) {
            Json::Value body(Json::objectValue);
            body["error"] = "no script " + id;
            return answer.Json(404, body);
        }
        answer.Json(200, Json::Value(Json::objectValue));
    });

    r.Add("GET", "/log", c, [this](const RouteRequest& request, Answer& answer) {
        int64_t since = 0, count = 0, wait = 0;
        // The first bad parameter ends the chain, so the answer carries one refusal. The lower
        // bounds of 0 also keep the casts to unsigned types below from changing a value.
        if (!ReadInt(request, "since", 0, INT64_MAX, since, answer) ||
            !ReadInt(request, "count", 0, 1000000, count, answer) ||
            !ReadInt(request, "wait_ms", 0, kLongestLogWait, wait, answer))
            return;
        bool ok = true;
        const std::string* names = request.Query("listener");
        const unsigned mask = names != nullptr ? ListenerMask(*names, ok) : kServiceListeners;
        if (!ok) return Refuse(answer, "listener must be a list of http, https and control, or all");
        uint64_t last = 0;
        const auto entries =
            m_log.Since(static_cast<uint64_t>(since), mask, static_cast<std::size_t>(count), wait, last);
        const std::string* unmasked = request.Query("unmasked");
        // Masking is the default: only exactly "1" turns it off, and "true" or an empty value
        // still gives masked entries.
        const bool asSent = unmasked != nullptr && *unmasked == "1";
        Json::Value reply(Json::objectValue);
        reply["entries"] = Json::Value(Json::arrayValue);
        for (const auto& entry : entries)
            reply["entries"].append(RequestToJson(asSent ? *entry : MaskedRequest(*entry)));
        reply["last"] = Json::UInt64(last);
        reply["dropped"] = Json::UInt64(m_log.Dropped());
        answer.Json(200, reply);
    });
    r.Add("DELETE", "/log", c, [this](const RouteRequest&, Answer& answer) {
        m_log.Clear();
        answer.Json(200, Json::Value(Json::objectValue));
    });

    r.Add("GET", "/held", c, [this](const RouteRequest&, Answer& answer) {
        Json::Value reply(Json::objectValue);
        reply["held"] = m_holds.Held();
        answer.Json(200, reply);
    });
    r.Add("POST", "/release", c, [this](const RouteRequest& request, Answer& answer) {
        Json::Value body;
        if (!BodyObject(request, body, answer)) return;
        // -1 tells Release that no count was given; a request cannot send it itself, as negative
        // counts are refused below.
        int count = -1;
        if (body.isMember("count")) {
            // isInt has to come first, because asInt throws on a value such as a string. It also
            // refuses numbers beyond int, such as 3000000000.
            if (!body["count"].isInt() || body["count"].asInt() < 0)
                return Refuse(answer, "\"count\" must be a whole number, 0 or more");
            count = body["count"].asInt();
        }
        Json::Value reply(Json::objectValue);
        reply["released"] = m_holds.Release(count);
        answer.Json(200, reply);
    });

    r.Add("GET", "/clock", c, [this](const RouteRequest&, Answer& answer) {
        Json::Value reply(Json::objectValue);
        reply["now_ms"] = Json::Int64(m_clock.NowMillis());
        answer.Json(200, reply);
    });
    r.Add("POST", "/clock", c, [this](const RouteRequest& request, Answer& answer) {
        Json::Value json;
        if (!BodyObject(request, json, answer)) return;
        const Json::Value& body = json;  // lookups must not add members
        // A missing member reads as null, which is not an int64, so a body with neither key ends
        // in the refusal. So does one with both, even {"set_ms": 5, "shift_ms": null}, since
        // isMember counts a null member.
        if (body["set_ms"].isInt64() && !body.isMember("shift_ms"))
            m_clock.Set(body["set_ms"].asInt64());
        else if (body["shift_ms"].isInt64() && !body.isMember("set_ms"))
            m_clock.Shift(body["shift_ms"].asInt64());
        else
            return Refuse(answer, "give either \"set_ms\" or \"shift_ms\", in milliseconds");
        Json::Value reply(Json::objectValue);
        // Read after the change, so the caller of a shift learns the resulting time without a
        // second request.
        reply["now_ms"] = Json::Int64(m_clock.NowMillis());
        answer.Json(200, reply);
    });
}

}  // namespace larkserver
