/*
 * Keeps recent requests in memory, numbered in order, and renders them as JSON with or without
 * their secrets. Adding a request cuts an oversized one to a prefix, gives it the next number,
 * evicts the oldest entries past the count or byte limit, and wakes the readers waiting for more.
 * One mutex guards the entries, their sizes and the counters. Masking works on copies, so the
 * stored entries keep what was sent.
 */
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

// Pairs in an array, not an object, keep the order of the fields and any repeated names.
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

// Works on its own copy. With "enc" present, whatever its value, "data" is masked too; without it,
// "data" stays readable.
Fields MaskFields(Fields fields) {
    // An encrypted query's "data" carries the device's identifiers.
    const bool encrypted = FindField(fields, "enc") != nullptr;
    for (auto& [name, value] : fields)
        if (IsSecret(name) || (encrypted && name == "data")) value = "***";
    return fields;
}

// Fields token=*** and a=1 give "token=***&a=1".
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
        // A secret name hides its whole value, even an object or array; other values are searched
        // to any depth.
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

// The first Content-Type header decides. Only the start of its value is compared, so a charset
// parameter after it does no harm.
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
    // Taken from the request's own count, not from the text above, which may have been cut to a
    // prefix.
    entry["body_size"] = Json::UInt64(request.bodySize);
    entry["form_fields"] = FieldsToJson(request.formFields);
    // The "parts" key is present only when the request has parts.
    if (!request.parts.empty()) {
        Json::Value& parts = entry["parts"] = Json::Value(Json::arrayValue);
        for (const LoggedRequest::FormPart& part : request.parts) {
            Json::Value one(Json::objectValue);
            one["name"] = part.name;
            one["filename"] = part.filename;
            one["content_type"] = part.contentType;
            one["content"] = part.content;
            one["content_size"] = Json::UInt64(part.contentSize);
            parts.append(one);
        }
    }
    entry["tls"] = request.tls;
    entry["arrival_ms"] = Json::Int64(request.arrivalMillis);
    return entry;
}

LoggedRequest MaskedRequest(const LoggedRequest& request) {
    LoggedRequest masked = request;
    masked.queryFields = MaskFields(request.queryFields);
    // The order matters: the query is rebuilt from the masked fields and the target from that
    // query, since both raw texts would still show the secrets. The path in the target is the
    // decoded one, so it can differ from the target as sent.
    masked.query = EncodeFields(masked.queryFields);
    masked.target = masked.path + (masked.query.empty() ? "" : "?" + masked.query);
    for (auto& [name, value] : masked.headers)
        if (strcasecmp(name.c_str(), "Authorization") == 0) value = "***";
    masked.formFields = MaskFields(request.formFields);
    Json::Value body;
    std::string ignored;
    // The form test comes first, then JSON, and whatever is neither is replaced by a note such as
    // "(12 bytes)". An empty body stays empty.
    if (IsForm(request)) {
        masked.body = EncodeFields(masked.formFields);
    } else if (!request.body.empty() && ReadJson(request.body, body, ignored)) {
        MaskJson(body);
        masked.body = WriteJson(body);
    } else if (!request.body.empty()) {
        // Unknown formats may carry secrets anywhere: only the size is kept.
        masked.body = std::string("(").append(std::to_string(request.body.size())).append(" bytes)");
    }
    for (LoggedRequest::FormPart& part : masked.parts)
        if (IsSecret(part.name)) part.content = "***";
    return masked;
}

std::string MaskedLogLine(const LoggedRequest& request) {
    return WriteJson(RequestToJson(MaskedRequest(request)));
}

// Copies member by member so that a large body is never duplicated whole just to be cut. A member
// added to LoggedRequest must be added here too, or cut entries will lose it.
LoggedRequest LoggedPrefix(const LoggedRequest& request, std::size_t bodyBytes) {
    LoggedRequest kept;
    kept.seq = request.seq;
    kept.listener = request.listener;
    kept.connection = request.connection;
    kept.method = request.method;
    kept.path = request.path;
    kept.target = request.target;
    kept.query = request.query;
    kept.queryFields = request.queryFields;
    kept.headers = request.headers;
    kept.tls = request.tls;
    kept.arrivalMillis = request.arrivalMillis;
    kept.bodySize = request.bodySize;
    if (request.body.size() <= bodyBytes) {
        kept.body = request.body;
        kept.formFields = request.formFields;
    } else {
        kept.body = request.body.substr(0, bodyBytes);
        // Only whole fields: a field the cut runs through would read as another value.
        const bool cutAtBoundary = request.body[bodyBytes] == '&';
        // With the body "a=1&bc=2" cut at 5, the text kept is "a=1&b" and the fields end at the
        // "&" at 3, leaving a=1. Cut at 3, the next byte is "&", so all of "a=1" counts. With no
        // "&" at all, no field is kept.
        const std::size_t whole = cutAtBoundary ? bodyBytes : kept.body.rfind('&');
        if (!request.formFields.empty() && whole != std::string::npos)
            kept.formFields = ParseFields(std::string_view(kept.body).substr(0, whole));
    }
    // The parts share one allowance, apart from the body's. With 10 bytes, parts of 6 and 8 keep 6
    // and 4, and later ones keep their names and sizes but no content.
    std::size_t left = bodyBytes;
    for (const LoggedRequest::FormPart& part : request.parts) {
        LoggedRequest::FormPart& copy = kept.parts.emplace_back();
        copy.name = part.name;
        copy.filename = part.filename;
        copy.contentType = part.contentType;
        copy.contentSize = part.contentSize;
        copy.content = part.content.substr(0, left);
        left -= copy.content.size();
    }
    return kept;
}

std::size_t EntryBytes(const LoggedRequest& request) {
    // A share for each object and text beside their bytes, roughly what the
    // allocator and the containers take.
    constexpr std::size_t kPiece = 48;
    const auto fieldBytes = [](const Fields& fields) {
        std::size_t bytes = 0;
        for (const auto& [name, value] : fields) bytes += name.size() + value.size() + 2 * kPiece;
        return bytes;
    };
    std::size_t bytes = 512 + request.method.size() + request.path.size() + request.target.size() +
                        request.query.size() + request.body.size() + fieldBytes(request.queryFields) +
                        fieldBytes(request.headers) + fieldBytes(request.formFields);
    for (const LoggedRequest::FormPart& part : request.parts)
        bytes += part.name.size() + part.filename.size() + part.contentType.size() + part.content.size() +
                 4 * kPiece;
    return bytes;
}

// The body and the parts are measured separately, and a size exactly at the limit is not over it.
bool OverLoggedBytes(const LoggedRequest& request) {
    std::size_t partBytes = 0;
    for (const LoggedRequest::FormPart& part : request.parts) partBytes += part.content.size();
    return request.body.size() > kLoggedBodyBytes || partBytes > kLoggedBodyBytes;
}

uint64_t RequestLog::Add(const std::shared_ptr<LoggedRequest>& request) {
    // The copy is made outside the lock; its number is set under it.
    std::shared_ptr<LoggedRequest> kept =
        OverLoggedBytes(*request) ? std::make_shared<LoggedRequest>(LoggedPrefix(*request)) : request;
    const std::size_t bytes = EntryBytes(*kept);
    uint64_t seq = 0;
    {
        std::lock_guard<std::mutex> hold(m_lock);
        seq = m_next++;
        // The caller's request gets the number as well, because the stored entry may be a cut
        // copy. When nothing was cut, both pointers name the same object.
        request->seq = seq;
        kept->seq = seq;
        m_entries.push_back(std::move(kept));
        m_sizes.push_back(bytes);
        m_bytes += bytes;
        // The byte limit never removes the last entry, so a single request larger than it still
        // stays. Subtracting the recorded size, not a fresh estimate, keeps m_bytes matched to
        // what was added.
        while (m_entries.size() > m_capacity || (m_bytes > m_capacityBytes && m_entries.size() > 1)) {
            m_bytes -= m_sizes.front();
            m_entries.pop_front();
            m_sizes.pop_front();
            ++m_dropped;
        }
    }
    m_arrived.notify_all();
    return seq;
}

// The caller must hold m_lock. Numbers rise towards the back, so the walk from the newest can stop
// at the first one not past `since`. Bit n of the mask stands for the listener with enum value n.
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
    // A zero count or wait answers at once with what is there. Otherwise the wait ends on enough
    // matches, on Wake or on the timeout, and the result may hold fewer than `count` or more.
    if (count > 0 && waitMillis > 0) {
        m_arrived.wait_for(hold, std::chrono::milliseconds(waitMillis),
                           [&] { return m_woken || CountSince(since, listenerMask) >= count; });
    }
    std::vector<std::shared_ptr<const LoggedRequest>> found;
    // Entries are sorted by number, so a binary search finds the first one after `since`; if that
    // one was evicted, reading starts at the oldest still kept.
    auto first = std::upper_bound(m_entries.begin(), m_entries.end(), since,
                                  [](uint64_t seq, const auto& entry) { return seq < entry->seq; });
    for (auto it = first; it != m_entries.end(); ++it)
        if (listenerMask & (1u << static_cast<unsigned>((*it)->listener))) found.push_back(*it);
    // The newest number given out, even if that entry was filtered out, so a reader passing it
    // back as `since` does not go over the same entries again.
    last = m_next - 1;
    return found;
}

// Numbering and the dropped count carry on, so a reader's earlier `since` still works after
// clearing.
void RequestLog::Clear() {
    std::lock_guard<std::mutex> hold(m_lock);
    m_entries.clear();
    m_sizes.clear();
    m_bytes = 0;
}

void RequestLog::Wake() {
    {
        // Set under the lock so that a reader between its check and its sleep cannot miss the
        // wake-up.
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

// The sum of the EntryBytes estimates for the entries held, not a measure of real memory use.
std::size_t RequestLog::Bytes() const {
    std::lock_guard<std::mutex> hold(m_lock);
    return m_bytes;
}

}  // namespace larkserver
