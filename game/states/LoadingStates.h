#pragma once
// How the states make the loading state that carries the game to a map. The
// loading state registers its factory; the null form makes nothing (and
// deletes the follow-up state handed to it).

#include <cstdint>
#include <string>

namespace game {

class GameState;

struct LoadingRequest {
    std::string mapName;    // "gamemap1", "world", "online", "dreamland", ...
    std::int32_t mode = 1;  // 1 town, 2 world map, 5 minigame island, 6 town then `followUp`
    bool resetMarketAndWorld = false;
    bool stopSounds = true;
    bool stopMusic = true;
    GameState* followUp = nullptr;  // owned by the factory from the call on
    bool introPending = false;      // the intro story plays in the new town
};

class ILoadingStateFactory {
public:
    virtual ~ILoadingStateFactory() = default;
    // A new loading state for the request (the caller pushes it and the
    // machine owns it), or null when none can be made.
    virtual GameState* MakeLoadingState(const LoadingRequest& request) = 0;
};

// The registered factory, or the null form.
ILoadingStateFactory& GetLoadingStateFactory();
// `factory` (not owned) answers from now on; null restores the null form.
void SetLoadingStateFactory(ILoadingStateFactory* factory);

}  // namespace game
