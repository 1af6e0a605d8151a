#include "game/application/QuestScreenServices.h"

#include "game/contracts/Session.h"
#include "game/features/PortraitSprites.h"
#include "game/online/TrackingServices.h"

namespace game {

Session& QuestScreenServices::GetSession() const {
    return session != nullptr ? *session : NullSession();
}

ITrackingServices& QuestScreenServices::GetTracking() const {
    static NullTrackingServices none;
    return tracking != nullptr ? *tracking : none;
}

IPortraitSprites& QuestScreenServices::GetPortraits() const {
    static NullPortraitSprites none;
    return portraits != nullptr ? *portraits : none;
}

}  // namespace game
