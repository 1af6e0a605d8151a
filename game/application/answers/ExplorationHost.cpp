/*
 * Widens an event's values to 64 bits, appends the tracking level value last and sends them to
 * tracking.
 */
#include "game/application/answers/ExplorationHost.h"

#include <cstdint>
#include <vector>

#include "game/application/Game.h"
#include "game/core/graphics/LevelRecord.h"

void GameExplorationHost::TrackEvent(int eventId, const std::vector<int>& values) {
    std::vector<std::int64_t> sent(values.begin(), values.end());
    sent.push_back(game::GetTrackingLevelValue());
    m_tracking().SendEvent(eventId, sent);
}
