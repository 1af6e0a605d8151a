#pragma once
// How the states make the loading state that carries the game to a map. The
// session holds the loading state's own factory (GS_LoadingFactory); the
// null form makes nothing.

#include <cstdint>
#include <memory>
#include <string>

class COSPSaveGameEntity;

namespace game {

class GameState;

struct LoadingRequest {
    std::string mapName;    // "gamemap1", "world", "online", "dreamland", ...
    std::int32_t mode = 1;  // 1 town, 2 world map, 5 minigame island, 6 town then `followUp`
    bool resetMarketAndWorld = false;
    bool stopSounds = true;
    bool stopMusic = true;
    // The loading state a factory makes owns it from then on; when the
    // factory makes none, it stays the caller's.
    GameState* followUp = nullptr;
    bool introPending = false;  // the intro story plays in the new town
    // A visited town's received save ("online", "dream").
    std::shared_ptr<COSPSaveGameEntity> saveGame;
};

class ILoadingStateFactory {
public:
    virtual ~ILoadingStateFactory() = default;
    // A new loading state for the request (the caller pushes it and the
    // machine owns it), or null when none can be made.
    virtual GameState* MakeLoadingState(const LoadingRequest& request) = 0;
};

// The null form.
ILoadingStateFactory& NullLoadingStateFactory();

}  // namespace game
