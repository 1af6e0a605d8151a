// The event wrapper's writing side: the three writers and their common frame.
#include "lib/ovot/src/OvotEventWrapper.h"

#include <json/writer.h>

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/ProtocolBuffers/OvotEvents.pb.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

// SerializeJson compares with this text first: TakeTimeText would find no leading digit in it and
// set the time to 0, while skipping it keeps the current time.
constexpr const char* kNoTimeYet = "INSERT_TS_HERE";
// A time text counts with its first 31 characters.
constexpr std::size_t kTimeTextLength = 31;

// The automatic values of one record.
struct Stamp {
    std::uint32_t token = 0;
    std::int64_t ts = 0;
    bool offline = false;
    std::uint32_t gt = 0;
    std::uint32_t sts = 0;
    std::uint32_t sessionNr = 0;
    std::uint32_t sessionTime = 0;
    std::string version;
};

}  // namespace

// Milliseconds are rounded up: a difference of 1 gives 1, 1000 gives 1 and 1001 gives 2. The first
// test also keeps a negative difference from turning into a huge unsigned number.
std::uint32_t SessionSeconds(const RecordContext& context) {
    const TimeValues& time = context.time;
    if (time.lastUpTime <= time.lastSessionStart) return 1;
    return static_cast<std::uint32_t>((time.lastUpTime - time.lastSessionStart + 999) / 1000);
}

std::uint32_t GameSeconds(const RecordContext& context) {
    // The sum is made in 64 bits, so adding 999 cannot wrap a count near the 32-bit limit. 0 stays
    // 0 and 1500 gives 2.
    return static_cast<std::uint32_t>((std::uint64_t{context.gtMs} + 999) / 1000);
}

std::uint32_t SessionStamp(const RecordContext& context) {
    return context.time.lastServerTime != 0
               ? static_cast<std::uint32_t>(context.time.lastServerTime)
               : static_cast<std::uint32_t>(context.time.totalDeviceUpTimeDetected);
}

namespace {

// Gives the defaults of a record. The build step of Write may replace any of them, so they reach
// the message only afterwards, through SetAutomaticFields.
Stamp StampNow(const RecordContext& context, std::uint32_t token) {
    Stamp stamp;
    stamp.token = token;
    stamp.ts = GetCurrentTimeSec();
    stamp.offline = context.offline;
    stamp.gt = GameSeconds(context);
    stamp.sts = SessionStamp(context);
    stamp.sessionNr = context.sessionNr;
    stamp.sessionTime = SessionSeconds(context);
    stamp.version = context.gameVersion;
    return stamp;
}

// A number of the data text as a standard stream writes it: six significant digits.
std::string StreamNumber(double value) {
    char buffer[32];
    // Only the log text is shortened: 1234567 becomes 1.23457e+06 there, while the record's own
    // field takes the value unrounded.
    std::snprintf(buffer, sizeof buffer, "%g", value);
    return buffer;
}

// Puts one value in two places: a typed parameter of the message, which is what gets stored, and
// the data text for the log line. The order of the calls is the order of the parameters. The comma
// left at the end is needed by CloseDataText.
void AddValue(OvotEvents::Event& event, const EventValue& value, std::string& data) {
    OvotEvents::Parameters* parameter = event.add_params();
    switch (value.GetTag()) {
        case EventValue::kFloat:
            parameter->set_float_value(value.GetFloat());
            data += StreamNumber(value.GetFloat());
            break;
        case EventValue::kDouble:
            parameter->set_double_value(value.GetDouble());
            data += StreamNumber(value.GetDouble());
            break;
        case EventValue::kInt:
            parameter->set_int_value(value.GetInt());
            data += std::to_string(value.GetInt());
            break;
        case EventValue::kUnsigned:
            parameter->set_uint_value(value.GetUnsigned());
            data += std::to_string(value.GetUnsigned());
            break;
        case EventValue::kInt64:
            parameter->set_int64_value(value.GetInt64());
            data += std::to_string(value.GetInt64());
            break;
        case EventValue::kUInt64:
            parameter->set_uint64_value(value.GetUInt64());
            data += std::to_string(value.GetUInt64());
            break;
        case EventValue::kBool:
            parameter->set_bool_value(value.GetBool());
            data += value.GetBool() ? "1" : "0";
            break;
        default: {
            const char* text = value.GetText();
            // A null text is stored as an empty one, so the setter does not receive a null
            // pointer, and the log text is then taken from the stored value.
            parameter->set_str_value(text != nullptr ? text : "");
            data += QuoteJsonString(parameter->str_value());
            break;
        }
    }
    data += ",";
}

// A scalar as the JSON library's writer renders it.
std::string Rendered(const Json::Value& value) {
    static const Json::StreamWriterBuilder kBuilder;
    return Json::writeString(kBuilder, value);
}

void AddJsonValue(OvotEvents::Event& event, const Json::Value& value, std::string& data) {
    OvotEvents::Parameters* parameter = event.add_params();
    switch (value.type()) {
        case Json::stringValue:
            parameter->set_str_value(value.asString());
            data += QuoteJsonString(parameter->str_value());
            break;
        // Integers beyond 32 bits keep every digit in the 64-bit fields.
        case Json::intValue:
            if (value.isInt()) {
                parameter->set_int_value(value.asInt());
            } else {
                parameter->set_int64_value(value.asInt64());
            }
            data += Rendered(value);
            break;
        case Json::uintValue:
            if (value.isUInt()) {
                parameter->set_uint_value(value.asUInt());
            } else {
                parameter->set_uint64_value(value.asUInt64());
            }
            data += Rendered(value);
            break;
        case Json::realValue:
            parameter->set_double_value(value.asDouble());
            data += Rendered(value);
            break;
        case Json::booleanValue:
            parameter->set_bool_value(value.asBool());
            data += Rendered(value);
            break;
        default:
            // Null, arrays and objects still take up a parameter, as an empty text, so the values
            // after them keep their positions in the record.
            parameter->set_str_value("");
            break;
    }
    data += ",";
}

// An automatic value given as JSON: numbers, flags and null count, texts do not.
bool TakeUnsigned(const Json::Value& value, std::uint32_t& out) {
    // Null gives 0, true gives 1 and 7.9 gives 7, while -1 and "5" are refused and leave `out` as
    // it was. The range test comes before asUInt, which throws on a double outside the unsigned
    // range.
    if (value.isNull() || value.isBool() || value.isUInt() ||
        (value.isDouble() && value.asDouble() >= 0 && value.asDouble() <= 4294967295.0)) {
        out = value.asUInt();
        return true;
    }
    return false;
}

void TakeAutomaticValues(const Json::Value& given, Stamp& stamp) {
    // Members are looked up by name below, which the JSON library permits only on an object or
    // null; for anything else the stamp stays as it is.
    if (!given.isObject()) return;
    const Json::Value& connectivity = given["connectivity"];
    if (given.isMember("connectivity") && (connectivity.isBool() || connectivity.isNumeric()))
        stamp.offline = connectivity.asBool();
    std::uint32_t value = 0;
    // The isMember test matters here and below: a missing member reads as null, which TakeUnsigned
    // accepts as 0, so without the test an absent name would wipe the stamp's value.
    if (given.isMember("ts") && TakeUnsigned(given["ts"], value)) stamp.ts = value;
    if (given.isMember("sts") && TakeUnsigned(given["sts"], value)) stamp.sts = value;
    if (given.isMember("gt") && TakeUnsigned(given["gt"], value)) stamp.gt = value;
    if (given.isMember("ses_id") && TakeUnsigned(given["ses_id"], value)) stamp.sessionNr = value;
    if (given.isMember("ses_t") && TakeUnsigned(given["ses_t"], value)) stamp.sessionTime = value;
}

// A time text: "0..." and "" keep the time, leading digits 1 to 9 give it
// (32-bit arithmetic), anything else gives 0.
void TakeTimeText(const std::string& given, Stamp& stamp) {
    // Without a zero byte find returns npos, and the smaller of the two is then the limit of 31;
    // otherwise the text ends before the zero byte.
    const std::string text = given.substr(0, std::min(given.find('\0'), kTimeTextLength));
    if (text.empty() || text[0] == '0') return;
    std::uint32_t time = 0;
    for (char c : text) {
        if (c < '0' || c > '9') break;
        // "12ab" stops at 12, and "4294967297" wraps round to 1.
        time = time * 10 + static_cast<std::uint32_t>(c - '0');
    }
    stamp.ts = time;
}

// The data's member names in writing order: a configured event that is not
// batched takes its "params" order (the reader assigns values in that
// order), everything else the data's member order.
std::vector<std::string> WritingOrder(const Json::Value& data, const Json::Value& entry) {
    std::vector<std::string> order;
    if (entry.isObject() && !entry.isMember("batch_size") && entry["params"].isArray()) {
        for (const Json::Value& param : entry["params"]) {
            if (!param.isObject() || !param["p"].isString()) continue;
            const std::string name = param["p"].asString();
            // A name listed twice in "params" is written once, and one the data lacks is skipped.
            // With data a, b, c and "params" naming c, a, the result is c, a, b.
            if (data.isMember(name) && std::find(order.begin(), order.end(), name) == order.end())
                order.push_back(name);
        }
    }
    // Adds what "params" did not name, so no member of the data is lost; without a usable "params"
    // this loop gives the whole order.
    for (const std::string& name : data.getMemberNames()) {
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);
    }
    return order;
}

// The library log's line of a written event; every text in it is escaped.
std::string EventLine(const std::string& data, int eventId, const Stamp& stamp, const std::string& version) {
    // The result is a bare member without outer braces, the form that LibLog's Line appends to its
    // object. "Auto" holds, in order, 1 for online or 0 for offline, game time, session stamp,
    // session number, session time and version.
    return "\"Data\":{\"data\":" + data + ",\"type\":" + std::to_string(eventId) +
           ",\"token\":" + std::to_string(stamp.token) +
           ",\"ts\":" + std::to_string(static_cast<std::uint64_t>(stamp.ts)) + ",\"Auto\":[" +
           (stamp.offline ? "0" : "1") + "," + std::to_string(stamp.gt) + "," + std::to_string(stamp.sts) +
           "," + std::to_string(stamp.sessionNr) + "," + std::to_string(stamp.sessionTime) + "," +
           QuoteJsonString(version) + "]}";
}

// Fields 2 to 6, 9 and 10 always, the version only when there is one.
void SetAutomaticFields(const Stamp& stamp, OvotEvents::Event& event) {
    // The casts keep the 32 bits: a token of 4294967295 is stored as -1, and casting back to
    // unsigned restores it.
    event.set_token(static_cast<std::int32_t>(stamp.token));
    event.set_ts(stamp.ts);
    event.set_offline(stamp.offline);
    event.set_gt(static_cast<std::int32_t>(stamp.gt));
    event.set_sts(static_cast<std::int32_t>(stamp.sts));
    if (!stamp.version.empty()) event.set_ver(stamp.version);
    event.set_ses_id(stamp.sessionNr);
    event.set_ses_t(stamp.sessionTime);
}

void CloseDataText(std::string& data) {
    // With no parameters "[" becomes "[]". Otherwise the last character is the comma the adders
    // leave, and it is overwritten: "[1,2," becomes "[1,2]".
    if (data == "[") {
        data += "]";
    } else {
        data.back() = ']';
    }
}

}  // namespace

OvotEventWrapper* OvotEventWrapper::GetInstance() {
    // Never destroyed: events may be written during exit.
    static auto* wrapper = new OvotEventWrapper();
    return wrapper;
}

void OvotEventWrapper::ResetForTests() {
    OvotEventWrapper* wrapper = GetInstance();
    // The last read event is guarded by this lock, so the reset waits for whoever holds it.
    ovwebtools::MutexHold read(wrapper->m_readLock);
    wrapper->m_manager = nullptr;
    wrapper->m_readOffset = 0;
    wrapper->m_readFailed = false;
    wrapper->m_readFinished = false;
    wrapper->m_lastReadEvent = Json::Value();
    wrapper->m_lastReadToken = 0;
}

TrackingManager* OvotEventWrapper::Manager() {
    TrackingManager* manager = m_manager.load();
    if (manager != nullptr) return manager;
    // The existing one without the creation lock: a writer may hold the main mutex.
    manager = TrackingManager::GetExisting();
    if (manager == nullptr) manager = TrackingManager::GetInstance();
    // A null result is stored too, which simply makes the next call look again.
    m_manager = manager;
    return manager;
}

// Runs in a fixed order: token, writer lock, open check, stamp, `build`, append. What the later
// steps need leaves the locked block in `written`, `report`, `stateBits` and `line`, because
// reporting an error appends to this same file and has to wait until the lock is released.
template <typename Build>
int OvotEventWrapper::Write(int eventId, RecordFile& stream, bool reports, Build&& build) {
    TrackingManager* manager = Manager();
    if (manager == nullptr) return 0;
    // Counts as success, so callers see no fault, though nothing is written and no token is drawn.
    if (manager->IsRecordingStopped()) return 1;
    // Drawn before the file's lock: a fault the token reports goes through that file.
    const std::uint32_t token = manager->NextToken();
    int report = 0;
    int stateBits = 0;
    bool written = false;
    std::string line;
    {
        ovwebtools::MutexHold writer(stream.WriterLock());
        // Only writers that report faults try to reopen the file; SerializeError gives up when it
        // is closed.
        if (!stream.IsOpen() && reports) manager->ReopenWriteFile(stream);
        if (!stream.IsOpen()) {
            report = 57257;
        } else {
            manager->Log(14, "[OEW]serialize started.");
            OvotEvents::Event event;
            std::string data = "[";
            Stamp stamp = StampNow(manager->GetRecordContext(), token);
            // Has to come before SetAutomaticFields, since it may change the time, the version and
            // other values of the stamp.
            build(event, data, stamp);
            CloseDataText(data);
            event.set_type(eventId);
            SetAutomaticFields(stamp, event);
            const std::string message = event.SerializeAsString();
            // A larger record would stop the reader, and every record after it would be lost.
            if (message.size() <= static_cast<std::size_t>(kMaxRecordMessage))
                written = stream.AppendRecord(message);
            if (!written) {
                // Read before ClearState, because the report sent after the lock carries these
                // bits as its err value. With no bits set `report` stays 0, and the caller gets 0
                // without an error event.
                stateBits = stream.GetState();
                stream.ClearState();
                if (stateBits != 0) report = 57263;
                manager->Log(14, "[OEW]serialize failed.");
            } else {
                TrackingStepDone("append");
                manager->Log(14, "[OEW]serialize success.");
                // Building the text costs time, so it is skipped while the log is off; the empty
                // line then tells the code after the lock to log nothing.
                if (manager->IsLogOn()) line = EventLine(data, eventId, stamp, event.ver());
            }
        }
    }
    if (written) {
        if (!line.empty()) manager->LogText(1, std::move(line));
        return 1;
    }
    // The error route itself writes through here with `reports` false. Without that test, a
    // failing file would make an error event raise another error event.
    if (reports && report == 57257) {
        manager->ReportError(57257, 0, "event:%d,v:%.128s", eventId, manager->GetGameVersion().c_str());
    } else if (reports && report == 57263) {
        manager->ReportError(57263, 0, "event:%d,err=%d", eventId, stateBits);
    }
    return 0;
}

int OvotEventWrapper::Serialize(int eventId, int count, const EventValue* values, RecordFile& stream) {
    // A count of 0 is valid even with null `values`: the event is then written without parameters
    // and its data text is "[]".
    if (count < 0 || (count > 0 && values == nullptr)) return 0;
    return Write(eventId, stream, true, [count, values](OvotEvents::Event& event, std::string& data, Stamp&) {
        for (int i = 0; i < count; ++i) AddValue(event, values[i], data);
    });
}

int OvotEventWrapper::SerializeJson(int eventId, const Json::Value& document, RecordFile& stream) {
    // The order of the tests matters: "data" may be looked up only once the document is known to
    // be an object.
    if (!document.isObject() || !document["data"].isObject()) return 0;
    TrackingManager* manager = Manager();
    if (manager == nullptr) return 0;
    // Fetched before Write takes the file's lock, and kept as a local copy that outlives the build
    // step using it.
    const Json::Value entry = manager->GetEventConfiguration(std::to_string(eventId));
    return Write(eventId, stream, true,
                 [&document, &entry](OvotEvents::Event& event, std::string& data, Stamp& stamp) {
                     if (document.isMember("auto_ovot_params"))
                         TakeAutomaticValues(document["auto_ovot_params"], stamp);
                     const Json::Value& ts = document["ts"];
                     // Comes after the automatic values, so this text wins: with 100 given there
                     // and "200" here the event gets 200, while "0" here leaves 100.
                     if (ts.isString() && ts.asString() != kNoTimeYet) TakeTimeText(ts.asString(), stamp);
                     const Json::Value& values = document["data"];
                     for (const std::string& name : WritingOrder(values, entry)) {
                         const Json::Value& value = values[name];
                         // "ver" is no parameter: it replaces the version of the stamp and stays
                         // out of the data. A number such as 3 is taken as "3"; an empty text
                         // keeps the game version. The convertibility test guards asString, which
                         // throws on an array or object.
                         if (name == "ver") {
                             if (value.isConvertibleTo(Json::stringValue) && !value.asString().empty())
                                 stamp.version = value.asString();
                             continue;
                         }
                         AddJsonValue(event, value, data);
                     }
                 });
}

bool OvotEventWrapper::SerializeError(int errorId, const std::string& reason, RecordFile& stream,
                                      std::int64_t ts) {
    // Any result but 0 counts as written, so this is also true while recording is stopped.
    return Write(kErrorEventType, stream, false,
                 [errorId, &reason, ts](OvotEvents::Event& event, std::string& data, Stamp& stamp) {
                     if (ts != 0) stamp.ts = ts;
                     // The order is the event's layout. For error 57257 the data text begins with
                     // 1 and 57257, followed by the revision and the reason.
                     AddValue(event, EventValue(1), data);
                     AddValue(event, EventValue(errorId), data);
                     AddValue(event, EventValue(kOvotRevision), data);
                     AddValue(event, EventValue(reason), data);
                 }) != 0;
}

}  // namespace ovot
