// The tracking client's own events: their definitions, which override any of
// the same id in a configuration, the launch event and the device event.
#include <json/value.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/StateFiles.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

namespace {

struct OwnDefinition {
    int id;
    const char* name;
    // The list does not own its names; the arrays behind it live as long as kOwnDefinitions, whose
    // braces create them.
    std::initializer_list<const char*> params;
    int batchSize;  // 0: not batched
};

// Parameter names stand in alphabetical order. For the launch and device events this is also the
// order of the unnamed values handed to Serialize below, so a name added or moved here needs the
// same change there.
const OwnDefinition kOwnDefinitions[] = {
    {kErrorEventType, "OVOT Errors", {"error_tracker_id", "ovot_revision", "reason"}, 1000},
    {kLaunchEvent,
     "OVOT Launch/Resume",
     {"crash_detection", "launch_type", "time_between_sessions", "time_spent"},
     0},
    {kDeviceEvent, "OVOT User's Device", {"carrier", "d_country", "d_lang", "d_name", "fw", "ovot_rev"}, 0},
    {51852, "CRM Config Downloaded", {"campaign_list"}, 0},
    {51853, "Display CRM Popup", {"pointcut_id", "popup_id"}, 0},
    {51854, "Clicks on CRM Popup", {"click_type", "pointcut_id", "popup_id"}, 0},
    {51855, "Get CRM Reward", {"pointcut_id", "reward_amount", "reward_name"}, 0},
    {119453,
     "Device Specs",
     {"device_id", "gpu", "height_px", "manufacturer", "max_cpu_freq", "model", "no_cores", "total_mem",
      "width_px"},
     0},
    {119454, "Crash report", {"client_id", "config_version", "device_id", "log", "model", "type"}, 0},
    {119455, "Profile slider update", {"client_id", "config_version", "device_id", "profile_used"}, 0},
    {119456,
     "FPS report",
     {"client_id", "config_version", "device_id", "fps_average", "fps_max", "fps_min", "model"},
     0},
};

// The largest "user_data.dat" compared: six lines of 127 characters.
constexpr std::size_t kLargestUserData = kUserDataLines * 127;

}  // namespace

// Anything but an object is replaced by an empty one. An entry is then set whole under its decimal
// id, not merged, so nothing of a configured definition of that id survives. 51852 becomes
// "51852":{"name":"CRM Config Downloaded","params":[{"p":"campaign_list"}]}.
void TrackingManager::AddOwnEventDefinitions(Json::Value& events) {
    if (!events.isObject()) events = Json::Value(Json::objectValue);
    for (const OwnDefinition& own : kOwnDefinitions) {
        Json::Value definition;
        definition["name"] = own.name;
        Json::Value& params = definition["params"] = Json::Value(Json::arrayValue);
        // append returns the new null element, which turns into an object when "p" is set; the
        // array keeps the order of the list.
        for (const char* name : own.params) params.append(Json::Value())["p"] = name;
        if (own.batchSize > 0) definition["batch_size"] = own.batchSize;
        events[std::to_string(own.id)] = std::move(definition);
    }
}

// Settles how the last session ended and which launch type to report, then sends the event with no
// lock held. The result -100 zeroes m_markers.gt and lets a first launch stand; with another
// result a first launch is changed to kLaunchSameBoot.
void TrackingManager::SendLaunchEvent(int markersResult) {
    const std::int32_t launchType = GetLaunchType();
    std::int32_t crash = kCrashInForeground;
    {
        ovwebtools::MutexHold markers(m_markersMutex);
        // A stored pause tells a clean end from one in the foreground.
        if (m_markers.pM != 0) crash = kCrashAfterPause;
        // Cleared under the same hold that read it, so no other thread sees the pause half used.
        m_markers.pM = 0;
        if (markersResult == -100) {
            m_markers.gt = 0;
            // A first launch has no earlier session: there is no package to ask the server about
            // and no crash in the foreground to report.
            if (launchType == kLaunchFirst) {
                m_resyncNeeded = false;
                crash = kCrashAfterPause;
            }
        }
    }
    m_crashDetection = crash;
    std::int32_t sent = launchType;
    if (markersResult != -100 && launchType == kLaunchFirst) {
        // Markers without time data: not a first launch after all.
        sent = kLaunchSameBoot;
        {
            ovwebtools::MutexHold state(m_stateMutex);
            // The clock is corrected too, not just the value sent, so later readers of the launch
            // type agree with the event.
            m_clock.SetLaunchType(sent);
        }
        ReportError(57271, 0, "f(%.128s)", GetDocumentsPath(kTimeDataFile).c_str());
    }
    SendLaunchResumeEvent(sent, crash);
}

void TrackingManager::SendLaunchResumeEvent(std::int32_t launchType, std::int32_t crashDetection) {
    // The wrapper is fetched on first need and cached; GetInstance may still give null, hence the
    // check that follows.
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    if (wrapper == nullptr) {
        ReportError(57268, 0, "event(%d)", kLaunchEvent);
        return;
    }
    // Minutes between the sessions, rounded up; seconds spent.
    const std::int64_t between = (static_cast<std::int64_t>(GetTimeBetweenSessions()) + 59) / 60;
    // `between` rounds up: 0 s gives 0, 60 s gives 1 and 61 s gives 2 minutes. The order is that
    // of the event's parameters.
    const EventValue values[] = {EventValue(crashDetection), EventValue(launchType),
                                 EventValue(static_cast<std::uint32_t>(between)),
                                 EventValue(static_cast<std::uint32_t>(GetTimeSpent()))};
    wrapper->Serialize(kLaunchEvent, 4, values, m_writeEventsFile);
}

// Returns 1 once the event was serialized, and 0 without a wrapper, when the stored data equals
// the device's, or when serializing failed. With compareStored other than 1 the file is not read
// and the event goes out regardless.
int TrackingManager::SendDeviceInfoEvent(int compareStored) {
    if (m_eventWrapper.load() == nullptr) m_eventWrapper = OvotEventWrapper::GetInstance();
    OvotEventWrapper* wrapper = m_eventWrapper.load();
    if (wrapper == nullptr) return 0;
    // In the file's order: carrier, model, system version, revision, language, country.
    const std::vector<std::string> device{GetCarrierCode(), GetDeviceModel(), GetOsVersion(),
                                          kOvotRevision,    GetLanguage(),    GetCountry()};
    const std::string path = GetDocumentsPath(kUserDataFile);
    std::vector<std::uint8_t> stored;
    if (compareStored == 1 && ReadWholeFile(path, stored, kLargestUserData)) {
        std::vector<std::string> lines = DecodeUserData(stored.data(), stored.size());
        if (lines.size() >= kUserDataLines) {
            // Lines past the known ones are ignored. With fewer lines there is no comparison and
            // the event is sent.
            lines.resize(kUserDataLines);
            if (lines == device) return 0;
        }
    }
    // Picked from the file's order into that of the parameters: country, the last line of the
    // file, is the second value.
    const EventValue values[] = {EventValue(device[0]), EventValue(device[5]), EventValue(device[4]),
                                 EventValue(device[1]), EventValue(device[2]), EventValue(device[3])};
    if (wrapper->Serialize(kDeviceEvent, 6, values, m_writeEventsFile) == 0) return 0;
    // Stored only after the event was taken: had the file been replaced first, a failed Serialize
    // would leave the new data looking as if already reported.
    const std::string text = EncodeUserData(device);
    ReplaceFile(path, text.data(), text.size());
    return 1;
}

}  // namespace ovot
