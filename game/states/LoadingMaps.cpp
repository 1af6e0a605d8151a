/*
 * Tears down what belonged to the last map and builds what the next one needs. The market, the
 * town map and the world grid are handed back as loadables for the caller to load, while the world
 * manager and the fairy manager are loaded on the spot. The town map and the grid are reached
 * through small adapters kept in this object, so the returned entries are valid as long as those
 * adapters are. The town map itself is found through its singleton, which lets preparing the map
 * and making the town state share one map.
 */
#include "game/states/LoadingMaps.h"

#include <cstdlib>

#include "datarecords/entities/gen/CHexaTileEntity.h"
#include "game/contracts/GameHost.h"
#include "game/contracts/Session.h"
#include "game/core/framework/Loadable.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/map/GameMap.h"
#include "game/map/Loadable.h"
#include "game/map/WorkerFairyManager.h"
#include "game/map/WorldManager.h"
#include "game/market/Market.h"
#include "game/player/MarketCategories.h"
#include "game/states/GS_Shire.h"
#include "game/states/GS_World.h"
#include "game/states/GameState.h"
#include "game/world/WorldGrid.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "renderer/TextureLoader.h"

namespace game {

namespace {

// The town map and the world grid are the maps' own loadables; the loading
// loads them through this.
class MapLoadable : public CLoadable {
public:
    // Borrows the map or grid: the adapter must be dropped before the object it forwards to is
    // deleted.
    explicit MapLoadable(ILoadable& loadable) : m_loadable(loadable) {}
    bool IsLoaded() const override { return m_loadable.IsLoaded(); }
    void Load() override { m_loadable.Load(); }
    void Unload() override { m_loadable.Unload(); }

private:
    ILoadable& m_loadable;
};

struct SpriteSlot {
    int slot;
    const char* file;
    const char* wideFile;  // on screens 2048 pixels wide or more; null: the same
};

const SpriteSlot kCommonSprites[] = {
    {14, "population/citizens/portraits.bsprite", nullptr},
    {4, "ui/tutorialui.bsprite", nullptr},
    {5, "ui/tutorial_arrow.bsprite", "ui/tutorial_arrow_2048.bsprite"},
    {23, "ui/tutorial_arrow_h.bsprite", "ui/tutorial_arrow_h_2048.bsprite"},
    {18, "ui/hud_ui.bsprite", "ui/hud_ui_2048.bsprite"},
    {22, "ui/popup_portraits.bsprite", nullptr},
    {17, "special_fx.bsprite", nullptr},
};

// The shop's sprite sheets.
const SpriteSlot kShopSprites[] = {
    {1, "ui/shopui.bsprite", "ui/shopui_2048.bsprite"},
    {30, "ui/shopui_02.bsprite", "ui/shopui_02_2048.bsprite"},
    {26, "ui/boost_icon_ui.bsprite", nullptr},
    {32, "minigames/itemglow.bsprite", nullptr},
    {35, "ui/lottery_icon.bsprite", nullptr},
};

// Loads each sheet into its fixed slot and does nothing without a sprite manager. On a screen 2048
// wide slot 5 gets ui/tutorial_arrow_2048.bsprite, while slot 14, which has no wide file, gets the
// same sheet at every width.
void LoadSlots(const IGameHost& host, const SpriteSlot* slots, std::size_t count) {
    SpriteMgr* sprites = SpriteMgr::GetInstance();
    if (sprites == nullptr) return;
    const bool wide = host.GetScreenWidth() >= 2048.0f;
    const kesto::String& group = kesto::stream::StreamManager::GetMainGroup();
    for (std::size_t i = 0; i < count; ++i) {
        const char* file = wide && slots[i].wideFile != nullptr ? slots[i].wideFile : slots[i].file;
        sprites->LoadSprite(slots[i].slot, kesto::String(file), group);
    }
}

// The island of "gamemap<N>": N, or 0 for another name.
int IslandOf(const std::string& mapName) {
    const std::string prefix = "gamemap";
    // Searching backwards from position 0 can match at the start alone, so this is a prefix test.
    // The bare prefix is refused because no digits follow it.
    if (mapName.rfind(prefix, 0) != 0 || mapName.size() == prefix.size()) return 0;
    for (std::size_t i = prefix.size(); i < mapName.size(); ++i) {
        // One character that is not a digit rejects the whole name: "gamemap12" gives 12,
        // "gamemap1b" gives 0.
        if (mapName[i] < '0' || mapName[i] > '9') return 0;
    }
    return std::atoi(mapName.c_str() + prefix.size());
}

class GameLoadingMaps : public ILoadingMaps {
public:
    void ResetMarketAndWorld() override {
        // PrepareMarket builds a market when none exists, so without this step the next loading
        // would keep the old one.
        CMarket::DestroyInstance();
        CWorldManager::DestroyInstance();
    }

    void ReleaseMaps(Session& session) override {
        // Waiting rewards are credited before their map goes.
        session.flyingIcons.ClearIcons();
        // The adapters go first because they refer to the map and the grid deleted below. Entries
        // handed out by PrepareTownMap and PrepareWorldMap point at these adapters and must not be
        // used after this.
        m_mapLoadable.reset();
        m_worldLoadable.reset();
        CWorldGrid::DestroyInstance();
        if (CGameMap* map = CGameMap::GetInstance()) {
            // Runs while the map still exists; the deletion has to come after it.
            map->PurifyAll();
            delete map;
        }
    }

    void PurgeUnused() override {
        if (kesto::video::TextureLoader* textures = kesto::video::TextureLoader::GetInstance())
            textures->PurgeUnused();
        // The sprite cache must exist when this is called, whereas the texture loader may be
        // absent.
        SpriteCache::GetInstance()->PurgeUnused();
    }

    void StartBackgroundTextures() override {
        if (kesto::video::TextureLoader* textures = kesto::video::TextureLoader::GetInstance())
            textures->SetAsyncLoading(true);
    }

    std::unique_ptr<NamedLoadable> PrepareMarket(Session& session) override {
        // Null tells the caller that there is nothing to load: the existing market is kept, and
        // the shop sheets are not loaded again.
        if (CMarket::HasInstance()) return nullptr;
        auto* market = new CMarket(session);
        market->LoadTemplate();
        if (CMarketTop10Category* top = CMarketTop10Category::GetInstance()) top->EnsureDefaults();
        LoadSlots(session.gameHost, kShopSprites, std::size(kShopSprites));
        auto entry = std::make_unique<NamedLoadable>();
        // The entry borrows the market; CMarket::DestroyInstance is what ends it.
        entry->loadable = market;
        entry->name = "market";
        return entry;
    }

    // Loads at once instead of returning an entry. It belongs before PrepareTownMap, which asks
    // the world manager for the island's tile.
    void PrepareWorld() override {
        CWorldManager* world = CWorldManager::CreateInstance();
        if (!world->IsLoaded()) world->Load();
    }

    void PreloadCommonSprites(Session& session) override {
        LoadSlots(session.gameHost, kCommonSprites, std::size(kCommonSprites));
    }

    std::unique_ptr<NamedLoadable> PrepareTownMap(Session& session, const TownMapRequest& request) override {
        CGameMap* map = EnsureMap(session);
        // A save takes precedence: the map name, the noSave flag and the island lookup are then
        // all ignored.
        if (request.save != nullptr) {
            map->SetVisitedSave(request.save);
        } else {
            map->SetTownFile(request.mapName, request.noSave);
            const int island = IslandOf(request.mapName);
            // "gamemap3" looks up tile 3 and passes on its kind. A name such as "dreamland" gives
            // 0, and SetIsland is not called.
            if (island > 0) {
                const CHexaTileEntity* tile = nullptr;
                if (CWorldManager* world = CWorldManager::GetInstance())
                    tile = world->GetOrCreateTileEntity(island);
                // Without a world manager or a tile the island counts as kTownIsland.
                map->SetIsland(island, tile != nullptr ? tile->GetKind() : CWorldManager::kTownIsland);
            }
        }
        // Comes after the save or file and the island are set, so that the town is built from
        // them.
        map->LoadTown();
        // Replaces the adapter of an earlier call, which makes the entry returned by that call
        // invalid.
        m_mapLoadable = std::make_unique<MapLoadable>(*map);
        auto entry = std::make_unique<NamedLoadable>();
        entry->loadable = m_mapLoadable.get();
        entry->name = request.save != nullptr ? "town map of a visited save" : "town map " + request.mapName;
        return entry;
    }

    // The world grid, made for the screen (no online manager yet).
    std::vector<NamedLoadable> PrepareWorldMap(Session& session) override {
        // An existing grid is used again as it is; the screen size is read just when a new one is
        // made.
        CWorldGrid* grid = CWorldGrid::GetInstance();
        if (grid == nullptr) {
            IGameHost& host = session.gameHost;
            grid = new CWorldGrid(session, host.GetScreenWidth(), host.GetScreenHeight());
        }
        m_worldLoadable = std::make_unique<MapLoadable>(*grid);
        return {NamedLoadable{m_worldLoadable.get(), "world grid"}};
    }
    void PrepareFlyingIcons() override {}
    void PrepareFairies() override {
        CWorkerFairyManager* fairies = CWorkerFairyManager::CreateInstance();
        // Loaded here and not handed back, so the caller has no entry to wait for.
        if (!fairies->IsLoaded()) fairies->Load();
    }

    // The map first: the town state attaches itself to it.
    GameState* MakeTownState(Session& session, bool intro, std::int32_t visitMode) override {
        EnsureMap(session);
        auto* town = new GS_Shire(session, intro ? 1 : 0);
        // Mode 0 leaves the new state as its constructor made it.
        if (visitMode != 0) town->SetVisitMode(visitMode);
        return town;
    }
    GameState* MakeWorldState(Session& session) override { return new GS_World(session); }

    void AnnouncePopulation() override {
        // Adding 0 people leaves the number as it is; the call is made for the announcement that
        // goes with it.
        if (CGameMap* map = CGameMap::GetInstance()) map->AddPopulation(0, false);
    }

    void StartWithState(GameState* town, GameState* followUp) override {
        // The cast also gives null for a null town, so both a missing town and another kind of
        // state end in the branch below.
        if (auto* shire = dynamic_cast<GS_Shire*>(town)) {
            shire->StartWithState(followUp);
        } else {
            // Ownership came with the call, so a follow-up that no town can take is deleted here;
            // deleting null does nothing.
            delete followUp;
        }
    }

private:
    // Returns the existing map unchanged, or makes one of the current screen size. The pointer is
    // not stored here; ReleaseMaps finds the map through the singleton and deletes it.
    static CGameMap* EnsureMap(Session& session) {
        if (CGameMap* map = CGameMap::GetInstance()) return map;
        IGameHost& host = session.gameHost;
        return new CGameMap(session, host.GetScreenWidth(), host.GetScreenHeight());
    }

    // Kept as members because the entries hold plain pointers to them.
    std::unique_ptr<MapLoadable> m_mapLoadable;
    std::unique_ptr<MapLoadable> m_worldLoadable;
};

}  // namespace

std::unique_ptr<ILoadingMaps> MakeGameLoadingMaps() {
    return std::make_unique<GameLoadingMaps>();
}

}  // namespace game
