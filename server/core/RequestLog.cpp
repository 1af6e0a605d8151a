#include "server/core/RequestLog.h"

#include <strings.h>

#include <algorithm>
#include <chrono>

namespace larkserver {

namespace {

// "b" is the community request text, which carries passwords encoded.
const char* const kSecretFields[] = {"access_token", "password", "refresh_token", "token", "rdata",
                                     "receipt",      "b"};

bool IsSecret(const std::string& name) {
    return std::any_of(std::begin(kSecretFields), std::end(kSecretFields),
                       [&](const char* secret) { return name == secret; });
}

Json::Value FieldsToJson(const Fields& fields) {
    Json::Value list(Json::arrayValue);
    for (const auto& [name, value] : fields) {
        Json::Value pair(Json::arrayValue);
        pair.append(name);
        pair.append(value);
        list.append(pair);
    }
    return list;
}

Fields MaskFields(Fields fields) {
    for (auto& [name, value] : fields)
        if (IsSecret(name)) value = "***";
    return fields;
}

std::string EncodeFields(const Fields& fields) {
    std::string text;
    for (const auto& [name, value] : fields) {
        if (!text.empty()) text += '&';
        text += UrlEncode(name);
        text += '=';
        // The mask stays readable rather than percent-encoded.
        text += value == "***" ? value : UrlEncode(value);
    }
    return text;
}

void MaskJson(Json::Value& value) {
    if (value.isObject()) {
        for (const std::string& name : value.getMemberNames()) {
            if (IsSecret(name))
                value[name] = "***";
            else
                MaskJson(value[name]);
        }
    } else if (value.isArray()) {
        for (Json::Value& item : value) MaskJson(item);
    }
}

bool IsForm(const LoggedRequest& request) {
    for (const auto& [name, value] : request.headers)
        if (strcasecmp(name.c_str(), "Content-Type") == 0)
            return value.rfind("application/x-www-form-urlencoded", 0) == 0;
    return false;
}

}  // namespace

const char* ListenerName(Listener listener) {
    switch (listener) {
        case Listener::Http:
            return "http";
        case Listener::Https:
            return "https";
        case Listener::Control:
            return "control";
    }
    return "?";
}

Json::Value RequestToJson(const LoggedRequest& request) {
    Json::Value entry(Json::objectValue);
    entry["seq"] = Json::UInt64(request.seq);
    entry["listener"] = ListenerName(request.listener);
    entry["connection"] = Json::UInt64(request.connection);
    entry["method"] = request.method;
    entry["path"] = request.path;
    entry["target"] = request.target;
    entry["query"] = request.query;
    entry["query_fields"] = FieldsToJson(request.queryFields);
    entry["headers"] = FieldsToJson(request.headers);
    entry["body"] = request.body;
    entry["form_fields"] = FieldsToJson(request.formFields);
    if (!request.parts.empty()) {
        Json::Value& parts = entry["parts"] = Json::Value(Json::arrayValue);
        for (const LoggedRequest::FormPart& part : request.parts) {
            Json::Value one(Json::objectValue);
            one["name"] = part.name;
            one["filename"] = part.filename;
            one["content_type"] = part.contentType;
            one["content"] = part.content;
            parts.append(one);
        }
    }
    entry["tls"] = request.tls;
    entry["arrival_ms"] = Json::Int64(request.arrivalMillis);
    return entry;
}

std::string MaskedLogLine(const LoggedRequest& request) {
    LoggedRequest masked = request;
    masked.queryFields = MaskFields(request.queryFields);
    masked.query = EncodeFields(masked.queryFields);
    masked.target = masked.path + (masked.query.empty() ? "" : "?" + masked.query);
    for (auto& [name, value] : masked.headers)
        if (strcasecmp(name.c_str(), "Authorization") == 0) value = "***";
    masked.formFields = MaskFields(request.formFields);
    Json::Value body;
    std::string ignored;
    if (IsForm(request)) {
        masked.body = EncodeFields(masked.formFields);
    } else if (!request.body.empty() && ReadJson(request.body, body, ignored)) {
        MaskJson(body);
        masked.body = WriteJson(body);
    } else if (!request.body.empty()) {
        // Unknown formats may carry secrets anywhere: only the size is kept.
        masked.body = "(" + std::to_string(request.body.size()) + " bytes)";
    }
    return WriteJson(RequestToJson(masked));
}

uint64_t RequestLog::Add(std::shared_ptr<LoggedRequest> request) {
    uint64_t seq = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        seq = m_next++;
        request->seq = seq;
        m_entries.push_back(std::move(request));
        if (m_entries.size() > m_capacity) {
            m_entries.pop_front();
            ++m_dropped;
        }
    }
    m_arrived.notify_all();
    return seq;
}

std::size_t RequestLog::CountSince(uint64_t since, unsigned listenerMask) const {
    std::size_t count = 0;
    for (auto it = m_entries.rbegin(); it != m_entries.rend() && (*it)->seq > since; ++it)
        if (listenerMask & (1u << static_cast<unsigned>((*it)->listener))) ++count;
    return count;
}

std::vector<std::shared_ptr<const LoggedRequest>> RequestLog::Since(uint64_t since, unsigned listenerMask,
                                                                    std::size_t count, int64_t waitMillis,
                                                                    uint64_t& last) {
    std::unique_lock<std::mutex> hold(m_lock);
    if (count > 0 && waitMillis > 0) {
        m_arrived.wait_for(hold, std::chrono::milliseconds(waitMillis),
                           [&] { return m_woken || CountSince(since, listenerMask) >= count; });
    }
    std::vector<std::shared_ptr<const LoggedRequest>> found;
    auto first = std::upper_bound(m_entries.begin(), m_entries.end(), since,
                                  [](uint64_t seq, const auto& entry) { return seq < entry->seq; });
    for (auto it = first; it != m_entries.end(); ++it)
        if (listenerMask & (1u << static_cast<unsigned>((*it)->listener))) found.push_back(*it);
    last = m_next - 1;
    return found;
}

void RequestLog::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
}

void RequestLog::Wake() {
    {
        std::lock_guard<std::mutex> hold(m_lock);
        m_woken = true;
    }
    m_arrived.notify_all();
}

uint64_t RequestLog::Dropped() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_dropped;
}

std::size_t RequestLog::Size() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_entries.size();
}

}  // namespace larkserver
