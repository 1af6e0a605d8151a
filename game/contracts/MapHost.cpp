/*
 * Hands out one shared host with empty actions. TrackEventValues still runs its base body, which
 * ends in the empty TrackEvent.
 */
#include "game/contracts/MapHost.h"

namespace game {

namespace {

class NoGame : public IMapHost {
public:
    void SaveGame() override {}
    void ShowTutorialForCurrentLevel() override {}
    void TrackEvent(int /*eventId*/, int /*value1*/, int /*value2*/) override {}
};

}  // namespace

IMapHost& NullMapHost() {
    static NoGame host;
    return host;
}

}  // namespace game
