// The event wrapper's reading side: one record of the read file at a time,
// checked and turned into the JSON form the upload carries, or into an error
// event in its place.
#include <cstdarg>
#include <cstdio>
#include <memory>
#include <new>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/FileBytes.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/ProtocolBuffers/OvotEvents.pb.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

constexpr std::int32_t kOnline = 100068;
constexpr std::int32_t kOffline = 100067;
// Session time stamps up to here (before 1990) were counted from the device's up time.
constexpr std::uint32_t kLastUpTimeStamp = 631151999;
constexpr const char* kNotSet = "not set";

void ToJson(const OvotEvents::Parameters& parameter, Json::Value& out) {
    if (parameter.has_str_value()) {
        out = parameter.str_value();
    } else if (parameter.has_int_value()) {
        out = parameter.int_value();
    } else if (parameter.has_uint_value()) {
        out = parameter.uint_value();
    } else if (parameter.has_double_value()) {
        out = parameter.double_value();
    } else if (parameter.has_float_value()) {
        out = static_cast<double>(parameter.float_value());
    } else if (parameter.has_int64_value()) {
        EventValue(static_cast<long long>(parameter.int64_value())).ToJsonValue(out);
    } else if (parameter.has_uint64_value()) {
        EventValue(static_cast<unsigned long long>(parameter.uint64_value())).ToJsonValue(out);
    } else if (parameter.has_bool_value()) {
        out = parameter.bool_value();
    }
}

// The names of the entry's "params", in order.
Json::Value ParameterNames(const Json::Value& entry) {
    Json::Value names(Json::arrayValue);
    for (const Json::Value& param : entry["params"]) {
        if (param.isObject() && param["p"].isString()) names.append(param["p"]);
    }
    return names;
}

// The record's values, in order, to the members `names` gives, until either runs out.
void AssignValues(Json::Value& data, const Json::Value& names, const OvotEvents::Event& record) {
    const int count = record.params_size();
    int i = 0;
    for (const Json::Value& name : names) {
        if (i >= count) break;
        ToJson(record.params(i++), data[name.asString()]);
    }
}

// The session time stamp of `sts` as the server counts it.
std::uint32_t ServerStamp(std::uint32_t sts, const RecordContext& context) {
    const TimeValues& time = context.time;
    if (sts <= kLastUpTimeStamp && time.lastServerTime != 0) {
        sts += static_cast<std::uint32_t>(time.lastServerTime) -
               static_cast<std::uint32_t>(time.totalDeviceUpTimeDetected);
    }
    return sts;
}

}  // namespace

void OvotEventWrapper::SetReadFailed(bool flag) {
    m_readFailed = flag;
    TrackingManager* manager = TrackingManager::GetExisting();
    if (flag && manager != nullptr && manager->GetReadFileSize() > 0)
        m_readOffset = manager->GetReadFileSize();
}

void OvotEventWrapper::SetReadFinished(bool flag) {
    m_readFinished = flag;
    TrackingManager* manager = TrackingManager::GetExisting();
    if (flag && manager != nullptr && manager->GetReadFileSize() > 0)
        m_readOffset = manager->GetReadFileSize();
}

Json::Value OvotEventWrapper::GetLastReadEvent() const {
    ovwebtools::MutexHold read(m_readLock);
    return m_lastReadEvent;
}

bool OvotEventWrapper::StopReading() {
    m_readFailed = true;
    const std::int32_t size = Manager()->GetReadFileSize();
    if (size > 0) m_readOffset = size;
    return true;
}

bool OvotEventWrapper::Deserialize(const std::string& version, RecordFile& stream) {
    ovwebtools::MutexHold read(m_readLock);
    m_readFailed = false;
    m_readFinished = false;
    TrackingManager* manager = Manager();
    if (manager == nullptr) return false;
    const std::int32_t size = manager->GetReadFileSize();
    if (size > 0 && m_readOffset >= size) {
        m_readFinished = true;
        m_readOffset = size;
        return false;
    }
    if (!stream.IsOpen()) return false;
    if (stream.GetState() != 0) {
        stream.ClearState();
        stream.Close();
        return false;
    }
    std::uint8_t probe = 0;
    if (stream.ReadAt(m_readOffset, &probe, 1) == 0 && (stream.GetState() & RecordFile::kEofBit) != 0) {
        stream.ClearState();
        m_readFinished = true;
        if (size > 0) m_readOffset = size;
        return false;
    }
    stream.ClearState();

    std::uint8_t word[4];
    std::size_t got = stream.ReadAt(m_readOffset, word, sizeof word);
    const std::int32_t length = got == sizeof word ? GetLittleEndian<std::int32_t>(word) : 0;
    if (got != sizeof word || length < 1 || length > kMaxRecordMessage) {
        m_readOffset += static_cast<std::int32_t>(got);
        if (got != sizeof word) {
            ReportReadError(57259, version, "error:%d", stream.GetState());
        } else {
            ReportReadError(57259, version, "size(%d)", length);
        }
        stream.ClearState();
        return StopReading();
    }
    m_readOffset += 4;
    got = stream.ReadAt(m_readOffset, word, sizeof word);
    if (got != sizeof word) {
        m_readOffset += static_cast<std::int32_t>(got);
        ReportReadError(57260, version, "error:%d", stream.GetState());
        stream.ClearState();
        return StopReading();
    }
    const auto stored = GetLittleEndian<std::uint32_t>(word);
    m_readOffset += 4;
    std::unique_ptr<std::uint8_t[]> bytes(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(length)]);
    if (bytes == nullptr) {
        ReportReadError(57261, version, "alloc[%d]", length);
        // The record is skipped; the next one is read next.
        m_readOffset += length;
        return true;
    }
    got = stream.ReadAt(m_readOffset, bytes.get(), static_cast<std::size_t>(length));
    if (got != static_cast<std::size_t>(length)) {
        m_readOffset += static_cast<std::int32_t>(got);
        ReportReadError(57262, version, "error:%d (%d/%d)", stream.GetState(), static_cast<int>(got), length);
        stream.ClearState();
        return StopReading();
    }
    m_readOffset += length;
    if (Crc32(bytes.get(), static_cast<std::size_t>(length)) != stored) {
        ReportReadError(57262, version, "CRC");
        return StopReading();
    }
    OvotEvents::Event record;
    if (!record.ParseFromArray(bytes.get(), length)) {
        ReportReadError(57262, version, "P");
        return true;
    }
    BuildJsonForm(record, version);
    return true;
}

void OvotEventWrapper::BuildJsonForm(const OvotEvents::Event& record, const std::string& version) {
    const RecordContext context = Manager()->GetRecordContext();
    std::string versionText = "0.0.0";
    if (record.has_ver()) {
        versionText = record.ver();
    } else if (!version.empty()) {
        versionText = version;
    } else if (!context.gameVersion.empty()) {
        versionText = context.gameVersion;
    }
    const std::string type = std::to_string(record.type());
    const Json::Value entry = Manager()->GetEventConfiguration(type);
    if (entry.isNull()) {
        ReportReadError(57265, versionText, "event:%.128s,config:%.128s", type.c_str(), versionText.c_str());
        return;
    }
    const Json::Value names = ParameterNames(entry);
    Json::Value data(Json::objectValue);
    for (const Json::Value& name : names) data[name.asString()] = 0;
    const int expected = static_cast<int>(names.size());
    if (entry.isMember("batch_size")) {
        // Batched records were written from a data object in member order.
        data["count"] = 1;
        Json::Value memberOrder(Json::arrayValue);
        for (const std::string& name : data.getMemberNames()) memberOrder.append(name);
        AssignValues(data, memberOrder, record);
        if (entry.isMember("batch_smart_D")) {
            data["count_sb"] = data["count"];
            data["count"] = 1;
        } else {
            data["count_sb"] = 1;
        }
    } else {
        OvotEvents::Event padded;
        const OvotEvents::Event* values = &record;
        if (record.params_size() != expected) {
            if (record.type() != kLaunchEvent || record.params_size() != 2) {
                ReportReadError(57266, versionText, "e:%.128s,c:%.128s,ex:%d,s:%d", type.c_str(),
                                versionText.c_str(), expected, record.params_size());
                return;
            }
            // An older launch event without its two durations.
            padded = record;
            padded.add_params()->set_str_value(kNotSet);
            padded.add_params()->set_str_value(kNotSet);
            values = &padded;
        }
        AssignValues(data, names, *values);
    }
    data["ver"] = versionText;
    data["connectivity"] = record.offline() ? kOffline : kOnline;
    data["gt"] = record.gt();
    std::uint32_t stamp = ServerStamp(static_cast<std::uint32_t>(record.sts()), context);
    const std::int64_t at = stamp;
    if (context.clockCorrection > 0 && at >= context.serverTimeAtStart && at <= context.previousServerTime) {
        stamp += static_cast<std::uint32_t>(context.clockCorrection);
        const Json::Value* between = data.find("time_between_sessions", "time_between_sessions" + 21);
        if (between != nullptr && !(between->isString() && between->asString() == kNotSet)) {
            data["time_between_sessions"] = static_cast<std::uint32_t>(
                (static_cast<std::int64_t>(context.timeBetweenSessions) + 59) / 60);
        }
    }
    data["sts"] = stamp;
    if (record.has_ses_id()) data["ses_id"] = record.ses_id();
    if (record.has_ses_t()) data["ses_t"] = record.ses_t();
    m_lastReadEvent["data"] = std::move(data);
    m_lastReadToken = record.token();
    m_lastReadEvent["token"] = record.token();
    m_lastReadEvent["type"] = record.type();
    m_lastReadEvent["ts"] = static_cast<std::uint32_t>(record.ts());
}

void OvotEventWrapper::ReportReadError(int errorId, const std::string& version, const char* format, ...) {
    char reason[256];
    va_list args;
    va_start(args, format);
    std::vsnprintf(reason, sizeof reason, format, args);
    va_end(args);
    const RecordContext context = Manager()->GetRecordContext();
    const TimeValues& time = context.time;
    const std::uint32_t now = time.lastServerTime != 0
                                  ? static_cast<std::uint32_t>(time.lastServerTime)
                                  : static_cast<std::uint32_t>(time.totalDeviceUpTimeDetected);
    Json::Value data(Json::objectValue);
    data["connectivity"] = context.offline ? kOffline : kOnline;
    data["count_sb"] = 1;
    data["count"] = 1;
    data["gt"] = context.gtMs / 1000;
    data["sts"] = now > kLastUpTimeStamp ? now
                                         : static_cast<std::uint32_t>(time.lastServerTime) + now -
                                               static_cast<std::uint32_t>(time.totalDeviceUpTimeDetected);
    data["ver"] = version;
    data["ses_id"] = context.sessionNr;
    data["ses_t"] = SessionSeconds(context);
    data["error_tracker_id"] = errorId;
    data["ovot_revision"] = kOvotRevision;
    data["reason"] = reason[0] != '\0' ? reason : "-";
    m_lastReadEvent["data"] = std::move(data);
    m_lastReadToken = m_lastReadToken + 1;
    m_lastReadEvent["token"] = m_lastReadToken.load();
    if (errorId == 57265 || errorId == 57266) {
        m_lastReadEvent.removeMember("type");
    } else {
        m_lastReadEvent["type"] = std::to_string(kErrorEventType);
    }
    m_lastReadEvent["ts"] = static_cast<std::uint32_t>(GetCurrentTimeSec());
}

}  // namespace ovot
