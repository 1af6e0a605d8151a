#include "server/core/Scripts.h"

#include <algorithm>
#include <set>

namespace larkserver {

namespace {

constexpr int64_t kLongestDelay = 10 * 60 * 1000;

bool ReadCount(const Json::Value& json, const char* name, int64_t low, int64_t high, int64_t& out,
               std::string& error) {
    if (!json.isMember(name)) return true;
    const Json::Value& value = json[name];
    if (!value.isInt64() || value.asInt64() < low || value.asInt64() > high) {
        error = std::string("\"") + name + "\" must be a whole number from " + std::to_string(low) + " to " +
                std::to_string(high);
        return false;
    }
    out = value.asInt64();
    return true;
}

bool ReadTextObject(const Json::Value& json, const char* name, Fields& out, std::string& error) {
    if (!json.isMember(name)) return true;
    const Json::Value& value = json[name];
    if (!value.isObject()) {
        error = std::string("\"") + name + "\" must be an object of texts";
        return false;
    }
    for (const std::string& key : value.getMemberNames()) {
        if (!value[key].isString()) {
            error = std::string("\"") + name + "\" must be an object of texts";
            return false;
        }
        out.emplace_back(key, value[key].asString());
    }
    return true;
}

bool ReadFlag(const Json::Value& json, const char* name, bool& out, std::string& error) {
    if (!json.isMember(name)) return true;
    if (!json[name].isBool()) {
        error = std::string("\"") + name + "\" must be true or false";
        return false;
    }
    out = json[name].asBool();
    return true;
}

bool Matches(const Script& script, const LoggedRequest& request) {
    if (!(script.listenerMask & (1u << static_cast<unsigned>(request.listener)))) return false;
    if (!script.method.empty() && script.method != request.method) return false;
    if (!GlobMatch(script.path, request.path)) return false;
    for (const auto& [name, value] : script.match) {
        const std::string* found = FindField(request.queryFields, name);
        if (found == nullptr || *found != value) found = FindField(request.formFields, name);
        if (found == nullptr || *found != value) return false;
    }
    return true;
}

}  // namespace

bool ReadScript(const Json::Value& json, Script& script, std::string& error) {
    static const std::set<std::string> kMembers = {
        "listener", "method",   "path", "match", "times",     "status",          "headers",
        "body",     "delay_ms", "hold", "close", "cut_after", "bytes_per_second"};
    script = Script();
    if (!json.isObject()) {
        error = "a script is a JSON object";
        return false;
    }
    for (const std::string& name : json.getMemberNames()) {
        if (!kMembers.count(name)) {
            error = "unknown script member \"" + name + "\"";
            return false;
        }
    }
    const Json::Value& listener = json["listener"];
    const std::string listenerName = listener.isString() ? listener.asString() : "";
    if (listener.isNull() || listenerName == "any")
        script.listenerMask =
            (1u << static_cast<unsigned>(Listener::Http)) | (1u << static_cast<unsigned>(Listener::Https));
    else if (listenerName == "http")
        script.listenerMask = 1u << static_cast<unsigned>(Listener::Http);
    else if (listenerName == "https")
        script.listenerMask = 1u << static_cast<unsigned>(Listener::Https);
    else {
        error = "\"listener\" must be \"http\", \"https\" or \"any\"";
        return false;
    }
    if (json.isMember("method")) {
        if (!json["method"].isString() || json["method"].asString().empty()) {
            error = "\"method\" must be a method name";
            return false;
        }
        script.method = json["method"].asString();
    }
    if (!json["path"].isString() || json["path"].asString().empty() || json["path"].asString()[0] != '/') {
        if (!(json["path"].isString() && json["path"].asString() == "*")) {
            error = "\"path\" must be a path pattern starting with '/' (or \"*\")";
            return false;
        }
    }
    script.path = json["path"].asString();
    if (!ReadTextObject(json, "match", script.match, error)) return false;
    if (!ReadCount(json, "times", 1, INT32_MAX, script.times, error)) return false;
    if (json.isMember("status")) {
        int64_t status = 0;
        if (!ReadCount(json, "status", 100, 599, status, error)) return false;
        script.answers = true;
        script.status = static_cast<int>(status);
    } else if (json.isMember("headers") || json.isMember("body")) {
        error = "\"headers\" and \"body\" need a \"status\"";
        return false;
    }
    if (!ReadTextObject(json, "headers", script.headers, error)) return false;
    if (json.isMember("body")) {
        if (!json["body"].isString()) {
            error = "\"body\" must be a text";
            return false;
        }
        script.body = json["body"].asString();
    }
    if (!ReadCount(json, "delay_ms", 0, kLongestDelay, script.delayMillis, error)) return false;
    if (!ReadFlag(json, "hold", script.hold, error) || !ReadFlag(json, "close", script.close, error))
        return false;
    if (!ReadCount(json, "cut_after", 0, INT64_MAX, script.cutAfter, error)) return false;
    if (!ReadCount(json, "bytes_per_second", 1, INT64_MAX, script.bytesPerSecond, error)) return false;
    if (script.close && (script.cutAfter >= 0 || script.bytesPerSecond > 0 || script.answers)) {
        error = "\"close\" sends no answer: it takes no status, body, cut or speed";
        return false;
    }
    return true;
}

Json::Value ScriptToJson(const Script& script) {
    Json::Value json(Json::objectValue);
    json["id"] = script.id;
    const unsigned both =
        (1u << static_cast<unsigned>(Listener::Http)) | (1u << static_cast<unsigned>(Listener::Https));
    json["listener"] = script.listenerMask == both                                            ? "any"
                       : script.listenerMask == (1u << static_cast<unsigned>(Listener::Http)) ? "http"
                                                                                              : "https";
    if (!script.method.empty()) json["method"] = script.method;
    json["path"] = script.path;
    if (!script.match.empty()) {
        for (const auto& [name, value] : script.match) json["match"][name] = value;
    }
    if (script.times >= 0) json["times"] = Json::Int64(script.times);
    json["used"] = Json::Int64(script.used);
    if (script.answers) {
        json["status"] = script.status;
        json["headers"] = Json::Value(Json::objectValue);
        for (const auto& [name, value] : script.headers) json["headers"][name] = value;
        json["body"] = script.body;
    }
    if (script.delayMillis > 0) json["delay_ms"] = Json::Int64(script.delayMillis);
    if (script.hold) json["hold"] = true;
    if (script.close) json["close"] = true;
    if (script.cutAfter >= 0) json["cut_after"] = Json::Int64(script.cutAfter);
    if (script.bytesPerSecond > 0) json["bytes_per_second"] = Json::Int64(script.bytesPerSecond);
    return json;
}

int ScriptBook::Add(Script script) {
    std::lock_guard<std::mutex> hold(m_lock);
    script.id = m_next++;
    m_scripts.push_back(std::move(script));
    return m_scripts.back().id;
}

bool ScriptBook::Remove(int id) {
    std::lock_guard<std::mutex> hold(m_lock);
    const auto it =
        std::find_if(m_scripts.begin(), m_scripts.end(), [&](const Script& s) { return s.id == id; });
    if (it == m_scripts.end()) return false;
    m_scripts.erase(it);
    return true;
}

void ScriptBook::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_scripts.clear();
}

std::vector<Script> ScriptBook::List() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_scripts;
}

std::optional<Script> ScriptBook::Take(const LoggedRequest& request) {
    std::lock_guard<std::mutex> hold(m_lock);
    for (Script& script : m_scripts) {
        if (script.times == 0 || !Matches(script, request)) continue;
        if (script.times > 0) --script.times;
        ++script.used;
        return script;
    }
    return std::nullopt;
}

}  // namespace larkserver
