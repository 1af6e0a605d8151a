#pragma once
// ILoadingMaps: what a loading tears down and builds for the next map: the
// previous map's managers go, the caches are purged, the market, world,
// town map or world grid are made and handed back as loadables, and the
// state of the new map is made. MakeGameLoadingMaps gives the game's own
// (over the town map, the world manager, the sprite caches); tests hand the
// loading state a fake.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class COSPSaveGameEntity;

namespace game {

class CLoadable;
class GameState;
struct Session;

// A loadable of a loading, with the name the log gives it.
struct NamedLoadable {
    CLoadable* loadable = nullptr;  // not owned
    std::string name;
};

// The town a loading builds: a save of a visited town, else the map name;
// `noSave` keeps the town from ever being written.
struct TownMapRequest {
    std::string mapName;
    std::shared_ptr<COSPSaveGameEntity> save;
    bool noSave = false;
};

class ILoadingMaps {
public:
    virtual ~ILoadingMaps() = default;

    // The market and the world manager are deleted, to be made anew.
    virtual void ResetMarketAndWorld() = 0;
    // The town map purified and deleted, the world grid, flying icons (the
    // session's, their rewards credited) and fairy manager gone.
    virtual void ReleaseMaps(Session& session) = 0;
    // Textures and sprites nothing references any more.
    virtual void PurgeUnused() = 0;
    // Textures load in the background from now on.
    virtual void StartBackgroundTextures() = 0;
    // The market when it was missing (made over `session`; then its
    // loadable), else null; its shop sprites are preloaded.
    virtual std::unique_ptr<NamedLoadable> PrepareMarket(Session& session) = 0;
    // The world manager made when missing and loaded when not loaded.
    virtual void PrepareWorld() = 0;
    // The sprites every map uses, into their sprite slots.
    virtual void PreloadCommonSprites(Session& session) = 0;
    // The town map made when missing (over `session`) and given its town;
    // its loadable, or null when there is no map.
    virtual std::unique_ptr<NamedLoadable> PrepareTownMap(Session& session,
                                                          const TownMapRequest& request) = 0;
    // The loadables of the world map (the online manager, the world grid
    // made over `session` when missing).
    virtual std::vector<NamedLoadable> PrepareWorldMap(Session& session) = 0;
    virtual void PrepareFlyingIcons() = 0;
    // The fairy manager made when missing and loaded.
    virtual void PrepareFairies() = 0;

    // The town state of the new map (intro: the story plays), or null when
    // none can be made. `visitMode` 0 own town, 1 a friend's, 2 a sample town.
    virtual GameState* MakeTownState(Session& session, bool intro, std::int32_t visitMode) = 0;
    // The world map state, or null when none can be made.
    virtual GameState* MakeWorldState(Session& session) = 0;
    // After the town state was pushed: the population is announced again.
    virtual void AnnouncePopulation() = 0;
    // The town state opens `followUp` (owned from the call on) once it runs.
    virtual void StartWithState(GameState* town, GameState* followUp) = 0;
};

// The game's own: the market, the town map, the world manager, the world
// grid, the sprite and texture caches, the town and world map states; the
// neighbours not built yet (flying icons, fairies) do nothing.
std::unique_ptr<ILoadingMaps> MakeGameLoadingMaps();

}  // namespace game
