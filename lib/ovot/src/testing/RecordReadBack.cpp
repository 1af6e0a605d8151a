/*
 * Runs an event file through the client's shared reader and gathers its events as JSON. Since the
 * client goes on using that reader, its offset and flags are cleared and its token put back before
 * the list is returned.
 */
#include "lib/ovot/src/testing/RecordReadBack.h"

#include <cstdlib>

#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/RecordFile.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot_test {

std::vector<Json::Value> ReadBackRecords(const std::string& path) {
    ovot::TrackingManager* manager = ovot::TrackingManager::GetInstance();
    ovot::OvotEventWrapper* reader = ovot::OvotEventWrapper::GetInstance();
    ovot::RecordFile file;
    std::vector<Json::Value> events;
    // The reader has not been touched yet, so this return needs no clean-up.
    if (!file.OpenForRead(path)) return events;
    // The client's own reading goes on from its token afterwards.
    const std::int32_t token = reader->GetLastReadToken();
    reader->SetReadOffset(0);
    while (reader->Deserialize(manager->GetGameVersion(), file)) {
        events.push_back(reader->GetLastReadEvent());
        // The event of the failed read is already in the list, so a caller finds it as the last
        // element.
        if (reader->IsReadFailed()) break;
    }
    reader->SetReadOffset(0);
    reader->SetReadFailed(false);
    reader->SetReadFinished(false);
    reader->SetLastReadToken(token);
    return events;
}

int ReadErrorOf(const Json::Value& event) {
    const Json::Value& id = event["data"]["error_tracker_id"];
    if (id.isInt()) return id.asInt();
    // A batched error event carries its id as text.
    return id.isString() ? std::atoi(id.asCString()) : 0;
}

}  // namespace ovot_test
