#pragma once
// GS_Loading: every change of map goes through it. Over the loading screen
// it runs one step per update: sounds stop, the screen is held 700 ms, the
// windows and the states under it go, the previous map's managers go, the
// caches are purged, the market, player, world and the new map are made, and
// the map's loadables load one per update. Then it pushes the new map's
// state and stays under it until the next loading removes both. A memory
// warning holds it 100 updates; a data reload asked by the game restarts it
// (not on the minigame island nor a visited save). A loadable not loaded
// within the bounds the game gives fails the loading: a visited map falls
// back to the player's town, the player's town failing stops the game.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/contracts/LoadingStateFactory.h"
#include "game/states/LoadingMaps.h"
#include "game/states/LoadingScreenState.h"
#include "game/states/TravelBalloons.h"

class COSPSaveGameEntity;

namespace game {

class SpritePlayer;

class GS_Loading : public LoadingScreenState {
public:
    static constexpr std::int64_t kHoldMillis = 700;
    static constexpr std::int32_t kMemoryWaitUpdates = 100;
    // The step that loads the loadables; the bar's maximum.
    static constexpr std::int32_t kLastStep = 9;
    static constexpr const char* kFirstPicture = "ui/splash.bsprite";
    static constexpr const char* kPicture = "world/clouds_rocks_bridge.bsprite";
    static constexpr const char* kOwnTown = "gamemap1";

    // `maps` null: the game's own (MakeGameLoadingMaps). Takes the follow-up
    // state of the request. The screen is `host`'s.
    GS_Loading(IGameHost& host, const LoadingRequest& request, std::unique_ptr<ILoadingMaps> maps = nullptr);
    // Deletes the follow-up state when it was never handed on.
    ~GS_Loading() override;

    void SetIntroPending(bool pending) { m_introPending = pending; }
    void SetSaveGame(std::shared_ptr<COSPSaveGameEntity> save) { m_saveGame = std::move(save); }

    // One step (see the header comment).
    void UpdateState() override;
    // The loading screen; after the first loading also the balloon.
    void RenderState() override;

    // Set at program start, cleared when a loading finishes: the first
    // loading shows the splash picture and no balloon.
    static bool IsFirstLoading();
    static void ResetForTests();

    std::int32_t GetStep() const { return m_step; }
    std::int32_t GetSubStep() const { return m_subStep; }
    std::int32_t GetMode() const { return m_mode; }
    const std::string& GetMapName() const { return m_mapName; }
    bool IsIntroPending() const { return m_introPending; }
    bool IsFinished() const { return m_finished; }
    bool HasFailed() const { return m_failed; }
    const std::vector<NamedLoadable>& GetLoadables() const { return m_loadables; }
    const SpritePlayer& GetBalloon(int index) const { return m_balloons->Get(index); }

private:
    // Runs step `m_step`; true when it advances.
    bool RunStep();
    bool HoldStep();
    void DropPreviousStep();
    void PlayerStep();
    void MapStep();
    void TownMapStep();
    void WorldMapStep();
    bool LoadablesStep();
    void AddLoadable(const NamedLoadable& loadable);
    void Finish();
    void PushNextState();
    // The loadable did not load within the bounds.
    void Fail(const NamedLoadable& loadable);
    void StopAllSounds(bool music, bool sounds);

    std::unique_ptr<ILoadingMaps> m_maps;
    std::int64_t m_createdTime = 0;
    std::string m_mapName;
    std::int32_t m_step = 0;
    std::int32_t m_subStep = 0;
    std::int32_t m_mode = 1;
    bool m_introPending = false;
    bool m_stopSounds = true;
    bool m_stopMusic = true;
    std::int32_t m_waitCounter = 0;
    std::vector<NamedLoadable> m_loadables;
    std::vector<std::unique_ptr<NamedLoadable>> m_ownedEntries;
    std::unique_ptr<TravelBalloons> m_balloons;
    std::shared_ptr<COSPSaveGameEntity> m_saveGame;
    GameState* m_nextState = nullptr;      // owned until pushed
    GameState* m_followUpState = nullptr;  // owned until handed to the town state
    bool m_playerLoaded = false;
    // The loadable being loaded: since when, and over how many updates.
    std::int32_t m_attempts = 0;
    std::int64_t m_attemptStart = 0;
    bool m_finished = false;
    bool m_failed = false;
};

// Makes loading states over the game's own maps, for `host`'s screen; the
// game's session holds it.
class GS_LoadingFactory : public ILoadingStateFactory {
public:
    explicit GS_LoadingFactory(IGameHost& host) : m_host(host) {}
    GameState* MakeLoadingState(const LoadingRequest& request) override;

private:
    IGameHost& m_host;
};

}  // namespace game
