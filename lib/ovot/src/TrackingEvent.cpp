/*
 * Fills an event from JSON or from the next stored record, adding the game version where it is
 * absent; both ways end in SetData.
 */
#include "lib/ovot/src/TrackingEvent.h"

#include "lib/ovot/src/OvotEventWrapper.h"
#include "lib/ovot/src/TrackingManager.h"

namespace ovot {

void TrackingEvent::SetData(const Json::Value& data) {
    m_data = data;
    if (!m_data.isObject()) return;
    // find gives null for an absent key, where operator[] on the member would insert one.
    const Json::Value* parameters = m_data.find("data", "data" + 4);
    if (parameters == nullptr || !parameters->isObject() || parameters->isMember("ver")) return;
    const TrackingManager* manager = TrackingManager::GetExisting();
    if (manager != nullptr && manager->IsInitialised()) m_data["data"]["ver"] = manager->GetGameVersion();
}

int TrackingEvent::ReadNext(const std::string& version, RecordFile& stream) {
    OvotEventWrapper* wrapper = OvotEventWrapper::GetInstance();
    if (wrapper == nullptr) return 0;
    m_startOffset = wrapper->GetReadOffset();
    if (!wrapper->Deserialize(version, stream)) {
        // Start and end become equal, but m_data keeps the previous event, so callers must check
        // the result first.
        m_endOffset = m_startOffset;
        return 0;
    }
    m_endOffset = wrapper->GetReadOffset();
    SetData(wrapper->GetLastReadEvent());
    return 1;
}

}  // namespace ovot
