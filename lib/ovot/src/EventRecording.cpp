// The tracking manager's event configuration and its recording of one event:
// Init, the two steps that load and check "eventParameters.json", and
// RecordEvent.
#include <json/value.h>

#include <algorithm>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

constexpr std::size_t kShortestClientId = 18;
constexpr std::size_t kLongestText = 2147483646;

// The automatic members every stored event carries: no parameter may take their names.
constexpr const char* kReservedNames[] = {"connectivity", "count",  "count_sb", "gt",
                                          "sts",          "ses_id", "ses_t",    "ver"};

// The kind of an occurrence, also the severity of its error reports.
constexpr int kBatched = -1;
constexpr int kPriority = 0;
constexpr int kNormal = 1;

bool IsReserved(const std::string& name) {
    for (const char* reserved : kReservedNames) {
        if (name == reserved) return true;
    }
    return false;
}

// 0, or the code of the entry's first fault (the codes of ValidateEventParameters).
int ValidateEntry(Json::Value& entry) {
    // Read through a view: a lookup of the entry itself would add what it looks for.
    const Json::Value& view = entry;
    if (view.isNull()) return 6;
    if (!view.isObject() || !view["name"].isString()) return 7;
    const bool batched = view.isMember("batch_size");
    if (batched && (!view["batch_size"].isInt() || view["batch_size"].asInt() < 1)) return 8;
    const Json::Value& params = view["params"];
    if (!params.isArray()) return 9;
    for (const Json::Value& param : params) {
        if (!param.isObject() || !param["p"].isString() || IsReserved(param["p"].asString())) return 10;
        if (!param.isMember("batching")) continue;
        if (!batched) return 10;
        if (!entry.isMember("batch_smart_D")) entry["batch_smart_D"] = "true";
    }
    return 0;
}

}  // namespace

bool TrackingManager::TakeClientId(const std::string& clientId) {
    ovwebtools::MutexHold state(m_stateMutex);
    m_clientId = clientId;
    const std::size_t idStart = clientId.find(':');
    std::string idText;
    std::string version;
    if (idStart != std::string::npos) {
        const std::size_t idEnd = clientId.find(':', idStart + 1);
        idText = clientId.substr(idStart + 1,
                                 idEnd == std::string::npos ? std::string::npos : idEnd - idStart - 1);
        if (idEnd != std::string::npos)
            version = clientId.substr(idEnd + 1, clientId.find(':', idEnd + 1) - idEnd - 1);
    }
    char* rest = nullptr;
    const long long id = std::strtoll(idText.c_str(), &rest, 10);
    const bool validId = id > 0 && id <= std::numeric_limits<std::int32_t>::max();
    m_ogid = validId ? static_cast<int>(id) : 0;
    m_gameVersion = version;
    if (version.empty()) m_ogid = 0;
    return m_ogid > 0;
}

int TrackingManager::Init(const std::string& clientId, const char* text, std::size_t length) {
    ovwebtools::MutexHold main(m_mainMutex);
    if (m_initialised) return 0;
    if (clientId.size() < kShortestClientId || !TakeClientId(clientId)) {
        Log(11, "[TM]Failed to validate clientId(%s).", clientId.c_str());
        return 1;
    }
    if (m_serverAddress.empty()) ConnectToServerLocked();
    WriteLogHeader();
    const int parsed = ParseEventParameters(text, length);
    if (parsed != 0) {
        Log(11, "[TM]Failed to validate Params (ret=%d).", parsed);
        return parsed;
    }
    m_initialised = true;
    FlushBatchedEvents();
    Log(12, "[TM]Init success.");
    return 0;
}

int TrackingManager::ParseEventParameters(const char* text, std::size_t length) {
    if (text == nullptr || length == 0 || length > kLongestText || text[0] == '\0') {
        // Refused like any text that does not read: no earlier definition stays.
        ovwebtools::MutexHold config(m_configMutex);
        *m_eventConfiguration = Json::Value();
        return 1;
    }
    // A terminated copy: the caller's text need not end in a zero byte.
    std::unique_ptr<char, decltype(&std::free)> copy(static_cast<char*>(std::malloc(length + 1)), &std::free);
    if (copy == nullptr) {
        ReportError(57227, 1, "alloc[%d].", static_cast<int>(length + 1));
        return 2;
    }
    std::copy(text, text + length, copy.get());
    copy.get()[length] = '\0';
    Json::Value root;
    std::string errors;
    if (!ParseJsonText(copy.get(), copy.get() + length, root, errors, true)) {
        ReportError(57228, 1, "%s", errors.c_str());
        Log(11, "[TM] NO eventParameters attached. Please add the setup file or tracking WILL NOT WORK \n");
        ovwebtools::MutexHold config(m_configMutex);
        *m_eventConfiguration = Json::Value();
        return 3;
    }
    if (!root.isObject() || !root.isMember("events")) {
        ReportError(57229, 1, "%s", "");
        Log(11,
            "[TM] eventParameters in incorrect format. Please add the correct setup file or tracking WILL "
            "NOT WORK \n");
        ovwebtools::MutexHold config(m_configMutex);
        *m_eventConfiguration = Json::Value();
        return 4;
    }
    {
        ovwebtools::MutexHold config(m_configMutex);
        *m_eventConfiguration = root["events"];
    }
    const int validated = ValidateEventParameters();
    if (validated != 0) {
        ovwebtools::MutexHold config(m_configMutex);
        *m_eventConfiguration = Json::Value();
    }
    return validated;
}

int TrackingManager::ValidateEventParameters() {
    ovwebtools::MutexHold config(m_configMutex);
    Json::Value& events = *m_eventConfiguration;
    // A configuration that is not an object holds no event a lookup could find.
    if (!events.isObject() || events.empty()) return 5;
    for (const std::string& name : events.getMemberNames()) {
        const int fault = ValidateEntry(events[name]);
        if (fault != 0) return fault;
    }
    AddOwnEventDefinitions(events);
    return 0;
}

Json::Value TrackingManager::GetEventConfiguration(const std::string& name) const {
    ovwebtools::MutexHold config(m_configMutex);
    const Json::Value& events = *m_eventConfiguration;
    // Looked up without inserting: a name read from a record never becomes
    // a (null) definition that recording would then accept.
    if (!events.isObject()) return Json::Value();
    const Json::Value* entry = events.find(name.data(), name.data() + name.size());
    return entry != nullptr ? *entry : Json::Value();
}

int TrackingManager::RecordEvent(int eventId, const EventValue* values, int count) {
    ovwebtools::MutexHold main(m_mainMutex);
    if (!m_initialised) {
        ReportError(57256, 0, "event:%d", eventId);
        return -1;
    }
    const std::string name = std::to_string(eventId);
    const Json::Value entry = GetEventConfiguration(name);
    if (entry.isNull()) {
        ReportError(57251, 0, "event:%d,config:%s", eventId, GetGameVersion().c_str());
        return -3;
    }
    const int kind = entry.isMember("batch_size") ? kBatched : entry.isMember("prio") ? kPriority : kNormal;
    if (entry.isMember("dis")) return -4;
    const Json::Value& params = entry["params"];
    const int expected = params.isArray() ? static_cast<int>(params.size()) : 0;
    if (values == nullptr && count >= 1) {
        ReportError(57253, kind, "event:%d,params=NULL,received=%d", eventId, count);
        return -5;
    }
    if (count < expected) {
        ReportError(57253, kind, "event:%d,params=%d,received=%d", eventId, expected, count);
        return -5;
    }
    if (count > expected) {
        ReportError(57252, kind, "event:%d,params=%d,received=%d", eventId, expected, count);
        return -6;
    }
    if (kind == kBatched) {
        const int result = AddBatchedEvent(eventId, values, count, true);
        if (m_instantSend) m_internalTimer = -1;
        return result;
    }
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    if (wrapper == nullptr) {
        ReportError(57268, 0, "event:%d", eventId);
        return -7;
    }
    const int result = wrapper->Serialize(eventId, expected, values, m_writeEventsFile) != 0 ? 0 : -8;
    if (kind == kPriority || m_instantSend) m_internalTimer = -1;
    return result;
}

}  // namespace ovot
