#include "lib/ovot/src/testing/RecordReadBack.h"

#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/RecordFile.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot_test {

std::vector<Json::Value> ReadBackRecords(const std::string& path) {
    ovot::TrackingManager* manager = ovot::TrackingManager::GetInstance();
    ovot::OvotEventWrapper* reader = ovot::OvotEventWrapper::GetInstance();
    ovot::RecordFile file;
    std::vector<Json::Value> events;
    if (!file.OpenForRead(path)) return events;
    reader->SetReadOffset(0);
    while (reader->Deserialize(manager->GetGameVersion(), file)) {
        events.push_back(reader->GetLastReadEvent());
        if (reader->IsReadFailed()) break;
    }
    reader->SetReadOffset(0);
    reader->SetReadFailed(false);
    reader->SetReadFinished(false);
    return events;
}

int ReadErrorOf(const Json::Value& event) {
    const Json::Value& id = event["data"]["error_tracker_id"];
    return id.isInt() ? id.asInt() : 0;
}

}  // namespace ovot_test
