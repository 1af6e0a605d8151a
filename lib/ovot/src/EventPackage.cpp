#include "lib/ovot/src/EventPackage.h"

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotWriter.h"
#include "lib/ovot/src/TrackingEvent.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

std::string Position(std::uint32_t endOffset, std::int32_t readFileTime) {
    return std::to_string(endOffset) + " | " + std::to_string(static_cast<long>(readFileTime));
}

std::string Text(const Json::Value& value) {
    return Json::OVOTWriter().write(value, 3);
}

}  // namespace

EventPackage::EventPackage(std::uint32_t ogid, const std::string& udid, const std::string& idfv,
                           const std::string& mac, const std::string& anonymousId,
                           const std::string& protocolVersion, std::int32_t readFileTime)
    : m_json(Json::objectValue), m_readFileTime(readFileTime) {
    m_json["anon_id"] = anonymousId;
    m_json["events"] = Json::Value(Json::arrayValue);
    m_json["ogid"] = ogid;
    if (!idfv.empty()) m_json["idfv"] = idfv;
    m_json["pkg_id"] = Position(0, readFileTime);
    if (!mac.empty()) m_json["mac"] = mac;
    m_json["proto_ver"] = protocolVersion;
    const std::int64_t server = GetServerTimeSec();
    m_json["ts"] = static_cast<Json::UInt>(server != 0 ? server : GetCurrentTimeSec());
    m_json["udid"] = udid;
}

bool EventPackage::AddEvent(TrackingEventBase* event) {
    if (event == nullptr) {
        if (TrackingManager* manager = TrackingManager::GetExisting())
            manager->ReportError(57221, 1, "%s", "no event");
        return false;
    }
    const std::string position = Position(static_cast<std::uint32_t>(event->GetEndOffset()), m_readFileTime);
    const Json::Value value = event->GetData();
    if (!value.isObject() || !value.isMember("type")) {
        m_json["pkg_id"] = position;
        return true;
    }
    if (m_count >= kMostPackageEvents || Text(value).size() + ToText().size() > kLongestPackageText)
        return false;
    m_json["events"].append(value);
    ++m_count;
    m_json["pkg_id"] = position;
    return true;
}

std::string EventPackage::ToText() const {
    return Text(m_json);
}

}  // namespace ovot
