// The event reader over arbitrary file bytes: every call gives an event of a
// configured type, an error event or the end, and moves on. Then the same
// bytes opened for appending, which cuts a torn end: what is left reads back
// with no record cut short and no checksum fault.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "lib/ovot/src/DeviceHelpers.h"
#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/RecordFile.h"
#include "lib/ovot/src/TrackingManager.h"
#include "lib/ovot/src/fuzz/ScratchFiles.h"

namespace {

// A batched event with a metric, a plain one, and the launch event the reader pads.
constexpr const char* kConfiguration = R"({"events": {
  "7": {"name": "plain", "params": [{"p": "zeta"}, {"p": "alpha"}]},
  "9": {"name": "batched", "batch_size": 5, "params": [{"p": "kind"}, {"p": "sum", "batching": 1}]},
  "51856": {"name": "launch", "params": [{"p": "crash_detection"}, {"p": "launch_type"},
            {"p": "time_between_sessions"}, {"p": "time_spent"}]}}})";

const std::string& Path() {
    static const std::string path = [] {
        // No user folder: the client keeps no file of its own.
        ovot::SetTrackingHost(ovot::TrackingHost{});
        const std::string text = kConfiguration;
        if (ovot::TrackingManager::GetInstance()->Init("2000:7:1.0.0:ios:appstore", text.data(),
                                                       text.size()) != 0)
            std::abort();
        return ovot_fuzz::ScratchFolder() + "r_ev.dat";
    }();
    return path;
}

// Reads the file to its end; false when a record was cut short or failed its checksum.
bool ReadAll(const std::string& path) {
    ovot::OvotEventWrapper* reader = ovot::OvotEventWrapper::GetInstance();
    ovot::RecordFile file;
    if (!file.OpenForRead(path)) std::abort();
    reader->SetReadOffset(0);
    bool whole = true;
    for (;;) {
        const std::int32_t before = reader->GetReadOffset();
        if (!reader->Deserialize("1.0", file)) break;
        const Json::Value event = reader->GetLastReadEvent();
        const Json::Value& data = event["data"];
        if (!data.isObject() || !event["token"].isInt()) std::abort();
        if (data.isMember("error_tracker_id")) {
            const int id = data["error_tracker_id"].asInt();
            const std::string reason = data["reason"].asString();
            if (id == 57259 || id == 57260 || (id == 57262 && reason != "P")) whole = false;
        } else {
            // Only configured types become events, each with its automatic members.
            const std::string type = std::to_string(event["type"].asInt());
            if (ovot::TrackingManager::GetInstance()->GetEventConfiguration(type).isNull()) std::abort();
            if (!data["sts"].isUInt() || !data["ver"].isString() || !data["connectivity"].isInt())
                std::abort();
        }
        if (reader->IsReadFailed()) break;
        if (reader->GetReadOffset() <= before) std::abort();
    }
    return whole;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = Path();
    ovot_fuzz::WriteScratch(path, data, size);
    ReadAll(path);
    ovot::RecordFile append;
    if (!append.OpenForAppend(path)) std::abort();
    append.Close();
    if (!ReadAll(path)) std::abort();
    return 0;
}
