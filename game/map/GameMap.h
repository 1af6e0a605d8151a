#pragma once
// CGameMap: the town on screen, one instance at a time. It owns the town's
// camera, occupancy grid, iso draw layer, terrain and path finder, and the
// registry of the placed elements: the list in insertion order (which the
// queries walk, the first match winning unless said otherwise), the map
// from element id to element, the template counts and the preset spots of
// the placement. Elements join through AddElement and leave through
// RemoveElement or RemoveElementsByTemplateId; the map owns them. It loads a
// whole town from its record database (or a friend's online save) and writes
// the player's own towns back, takes the touches on the town (picking the
// object under a finger, clicks for the town state, gestures for the
// camera) and runs the town's frame update.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/input/TouchReceiver.h"
#include "game/map/GroundMapOwner.h"
#include "game/map/Loadable.h"
#include "master_libs/Kesto/core/Singleton.h"

namespace kesto {
namespace stream {
struct FileContent;
}  // namespace stream
}  // namespace kesto

class CHexaTileEntity;
class CJewelTowerTemplateEntity;
class CMapElementEntity;
class CMapStateEntity;
class COSPSaveGameEntity;

namespace tamsa {
class Record;
}

namespace game {

class CCloudCurtain;
class CDangerAreaFx;
class CElementTileIndex;
class CIsoRenderer;
class CMapCamera;
class CMapElement;
class CVisualMapObject;
class CWorker;
class CMapPathFinder;
class COccupancyGrid;
class IGroundMap;
class IMapEffects;
class IMapQueries;
struct Session;
class ITownGround;
class ITownInput;

class CGameMap : public Singleton<CGameMap>, public ILoadable, public TouchReceiver, public IGroundMapOwner {
public:
    using TSpot = std::pair<int, int>;  // column, row
    // Every town is this size, whatever its record says.
    static constexpr int kTownSize = 40;
    // Elements of this template never stay on a loaded town.
    static constexpr int kPurgedTemplate = 591;
    // What a friend's online save may bring at most.
    static constexpr std::size_t kMaxVisitedElements = 4096;
    static constexpr std::size_t kMaxVisitedExpansions = 1024;
    static constexpr std::size_t kMaxTownNameBytes = 64;

    // Becomes the instance; makes the camera for the screen, with the zoom
    // limits of the game configuration at the layout scale (the session's
    // exploration host's). The map and its elements answer their contracts
    // through `session`, which outlives it.
    CGameMap(Session& session, float screenWidth, float screenHeight);
    // Deletes the elements, then what it owns; clears the instance.
    ~CGameMap() override;

    // IGroundMapOwner: land changes refresh every element's land flag; the
    // revealed zones concern the jewel towers, which are not kept here.
    void OnLandChanged() override { RefreshLandFlags(); }
    // The jewel towers whose sites became the player's report it.
    void OnZoneRevealed() override;
    const IPlayerQueries& GetPlayer() const override;

    // ILoadable: the flag only; Load loads the elements' sprites.
    bool IsLoaded() const override { return m_loaded; }
    void Load() override;
    void Unload() override { m_loaded = false; }

    // Copies the town record and makes the occupancy grid, iso layer and
    // path finder for its size over `terrain` (owned; null: no terrain, all
    // ground; a CGroundMap reports its land changes here). A town that is
    // not the player's (`isTown` false) is read-only.
    void CreateMapObjects(const CMapStateEntity& record, std::unique_ptr<IGroundMap> terrain, bool isTown);
    Session& GetSession() const { return m_session; }
    // The effect list it made over its iso renderer (the registered maker's),
    // else null; the game's session plays the shown map's.
    IMapEffects* GetOwnEffects() const { return m_effects.get(); }
    CMapCamera* GetCamera() const { return m_camera.get(); }
    COccupancyGrid* GetOccupancyGrid() const { return m_grid.get(); }
    CIsoRenderer* GetIsoRenderer() const { return m_iso.get(); }
    const IGroundMap* GetGround() const { return m_terrain.get(); }
    CMapPathFinder* GetPathFinder() const { return m_pathFinder.get(); }
    const CMapStateEntity& GetTownRecord() const { return *m_townRecord; }

    // Element registry. AddElement takes the element (null: nothing, null
    // returned); `firstPlacement` runs the element's first creation and gives
    // it a fresh id, as does a record id of 0.
    CMapElement* AddElement(std::unique_ptr<CMapElement> element, bool firstPlacement);
    // Takes the element off the map and deletes it; `full` also tells it and
    // forgets its id. A null or unknown element: nothing.
    void RemoveElement(CMapElement* element, bool full);
    // Takes every element of the template off the map and deletes it, its id
    // forgotten. Returns 0.
    int RemoveElementsByTemplateId(int templateId);
    // The same for the encounter elements (templates 448 and 449).
    void RemoveEncounterElements();
    // Above every id on the map and the player's stored next id, which
    // becomes the answer + 1.
    int NewInstanceId();
    // Null for an unknown id (nothing is added).
    CMapElement* GetElementById(int id) const;
    const std::vector<std::unique_ptr<CMapElement>>& GetElements() const { return m_elements; }

    // Queries over the element list (list order), answered through a tile
    // index of the elements' footprints.
    // The last element whose record footprint (not rotated) covers the tile.
    CMapElement* FindElementAt(int column, int row) const;
    // Elements on land of one of the tags whose rectangle (a decoration's
    // widened by its bonus range) overlaps the area; 0 for an empty area.
    int GetElementsInArea(std::vector<CMapElement*>& out, TSpot topLeft, TSpot size,
                          const std::uint32_t* tags, int tagCount) const;
    int GetDecorationsInArea(std::vector<CMapElement*>& out, TSpot topLeft, TSpot size) const;
    int GetProductionBuildingsInArea(std::vector<CMapElement*>& out, TSpot topLeft, TSpot size) const;
    // Empties `out` first.
    void GetElementsByTypeCode(std::uint32_t code, std::vector<CMapElement*>& out) const;
    CMapElement* FindElementByTemplateId(int templateId) const;
    void CollectElementsByTemplateId(std::list<CMapElement*>& out, int templateId) const;
    // `onlyFinished` skips buildings still in construction.
    void GetElementsByTemplateId(std::list<CMapElement*>& out, int templateId, bool onlyFinished) const;
    CMapElement* FindElementByMinigameTemplateId(int minigameTemplateId) const;
    // The element of the tag a worker standing at `workerTile` should go to:
    // growing unvisited ones on land first, then those taking a worker, the
    // nearest (`nearest`) or a random one; null when none qualifies.
    CMapElement* FindWorkTarget(TSpot workerTile, std::uint32_t code, bool nearest) const;
    int CountElementsForSpell(int spell) const;
    void GetElementsForSpell(std::vector<CMapElement*>& out, int spell) const;

    // Town files. "gamemap" followed by the island id: the player's towns.
    static std::string GetGameMapName(int islandId);
    // The file a town loads from and saves to: a shipped town opened by its
    // bare name from the game's data (never saved), else the player's own in
    // the user folder.
    void SetTownFile(const std::string& name, bool shipped);
    const std::string& GetTownFile() const { return m_townFile; }
    bool IsShippedTown() const { return m_shipped; }
    // A friend's town from its online save (untrusted); null: the town file.
    void SetVisitedSave(std::shared_ptr<const COSPSaveGameEntity> save);
    // The island the town stands on: its index in the world and the kind of
    // its tile (3 a town island, 0 a plain island not entered yet, 1 an
    // encounter island); the world data sets it before the load.
    void SetIsland(int index, int kind);
    int GetIslandIndex() const { return m_islandIndex; }
    int GetIslandKind() const { return m_islandKind; }
    // Builds the whole town from the visited save or the town file (a missing
    // or damaged file gives an empty town; on the home island the default
    // town). The map must be new.
    void LoadTown();
    // Builds the elements of the records, wonders last; a record no element
    // kind builds becomes a placeholder whose record is kept and saved back.
    void BuildElements(std::vector<std::unique_ptr<CMapElementEntity>>& records);
    // Writes the player's own loaded town as a whole (temporary file and
    // rename). False, writing nothing, for a town not loaded, read-only,
    // shipped or a friend's, and when the write failed. Houses of
    // `resetTemplateId` still under construction are written back at their
    // first construction step (an interrupted tutorial builds its guided
    // house again); the town on the map keeps its steps. -1 resets none.
    bool SaveMap(int resetTemplateId = -1);
    // Whether SaveMap writes this town: the player's own, loaded and not
    // read-only.
    bool IsSavedTown() const;
    // The town file SaveMap writes, as path and bytes, for a save that
    // writes it in one set with other files; false, as SaveMap, when there
    // is nothing to write or it cannot be made.
    bool MakeSaveFile(kesto::stream::FileContent& out, int resetTemplateId = -1) const;
    // The town, its elements (copies) and expansions into an online save.
    void FillSaveGame(COSPSaveGameEntity& save) const;
    const std::vector<std::unique_ptr<CMapElementEntity>>& GetKeptRecords() const { return m_keptRecords; }
    bool ArePlaceholdersBuilt() const { return m_placeholdersBuilt; }
    // The placeholders wait for their packs (true after the load) or are
    // given up (the packs cannot come now); every placeholder shows the
    // download (icon 61) when `active`, else that its content is needed (60).
    void SetPlaceholdersActive(bool active);
    bool ArePlaceholdersActive() const { return m_placeholdersActive; }
    int GetVisitedPlayerLevel() const { return m_visitedLevel; }
    // A name from outside made safe: control characters dropped, cut to
    // kMaxTownNameBytes on a character boundary.
    static std::string CleanName(const std::string& name);
    // Runs the pet buildings' names through the name filter; a name with a
    // listed word takes the filter's starred form.
    void FilterPetNames();

    // Input: the map takes shared touches (pinch) beside the windows.
    TouchReceiver* OnTouchPress(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchDrag(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchRelease(int id, kesto::core::TVector2D<float> pos) override;
    void OnTouchCancel(int id) override;
    // False: the camera forgets its gesture and stays still while the finger drags.
    void SetScrollEnabled(bool enabled);
    // The only object a press may hit (not owned); null: any.
    void SetTouchTarget(CVisualMapObject* object) { m_touchTarget = object; }
    void ClearTouchTarget() { m_touchTarget = nullptr; }
    void SetPaused(bool paused) { m_paused = paused; }
    bool IsPaused() const { return m_paused; }
    // While Update runs the elements: the game time it read once for them
    // all (the clock does not move within one update), true; else false.
    bool GetElementsUpdateTime(std::int64_t& now) const {
        now = m_elementsUpdateTime;
        return m_elementsUpdating;
    }
    // The town state's input side (not owned); null detaches it.
    void SetTownInput(ITownInput* input) { m_townInput = input; }
    ITownInput* GetTownInput() const { return m_townInput; }
    int GetActiveTouches() const { return m_activeTouches; }

    // The frame: elements, effects, icons, iso layer and camera, in order.
    void Update(int elapsedMs);
    // Paints the town: terrain, danger area, iso layer, flying icons, then
    // the cloud curtain over everything.
    void Draw();
    // Counts the drawn frames.
    int GetDrawFrame() const { return m_drawFrame; }
    // True for the first caller in the frame being drawn: one hint a frame.
    bool ClaimTutorialHintForFrame();
    // A resumed town: some seconds of simulated time on a town island.
    void WarmUp();
    void UpdateMusic();
    void RestartMusic();
    void RequestZoneReveal(int zoneId);
    // Adds the 20 x 20 expansion block the id names (MapZones.h) to the
    // town's land: revealed from the next update on, once the player has
    // recorded the block.
    void ExpandLand(int blockId) { RequestZoneReveal(blockId); }
    // The game's worker-boost countdown in ms (not owned); null: none.
    void SetWorkerBoostCountdown(int* countdown) { m_boostCountdown = countdown; }
    void StartWorkerBoost(int kind, float factor);
    void EndWorkerBoost();
    bool IsWorkerBoostActive() const { return m_workerBoost; }
    void ClearAmbience() { m_ambienceStarted = false; }
    // The next track waits for the music step's first pause again.
    void ResetMusicTimer() { m_nextMusicTime = 0; }
    int GetFlyoverTimer() const { return m_flyoverTimer; }
    std::int64_t GetNextMusicTime() const { return m_nextMusicTime; }

    // Island exploration (GameMapExploration.cpp). What the rewards of the
    // defeated creatures carried (not saved).
    struct SExplorationCounters {
        int coins = 0;
        int energy = 0;
        int experience = 0;
    };
    // The world's tile record of the map's island; null without a world.
    CHexaTileEntity* GetIslandTile() const;
    // A plain island just became an encounter island: 20 random elements.
    void OnEncounterIslandEntered(bool entered);
    // A creature died: its reward chest; the island is cleared (kind 2)
    // once no creature is left.
    void OnCreatureKilled(int creatureTemplateId);
    // The flower of a cleared island tapped: a town island (kind 3), won.
    void ConvertIslandToTown();
    // The outcome's achievement and tracking event; once per town.
    void EndExploration(bool won);
    // A creature reached the middle: the town is paused and not saved, the
    // "lost" popup offers AbandonIsland, the exploration ends lost; once.
    void OnExplorationLost();
    // Removes the encounter, deletes the island's town file (never the home
    // island's or one outside the player's world), makes the island plain and
    // goes home; the town state may delete the map then.
    void AbandonIsland();
    // The danger area follows the nearest creature.
    void ReportCreatureDistance(float distance);
    const SExplorationCounters& GetExplorationCounters() const { return m_exploration; }
    // Both only on an island that is no town (null elsewhere).
    CDangerAreaFx* GetDangerArea() const { return m_dangerArea.get(); }
    CCloudCurtain* GetCloudCurtain() const { return m_curtain.get(); }
    // The clouds over a town opening behind them, and the danger area;
    // touches wait while the clouds cover it.
    void StartCloudCurtain();
    bool IsCurtainCovering() const;
    // The frame's danger target (100) before the elements report, and the
    // danger area and curtain moved on after them; a paused map moves only
    // the curtain.
    void BeginExplorationFrame();
    void UpdateExplorationFx(int elapsedMs);
    // The danger area (drawn after the ground) or the curtain (after the
    // iso layer), at the iso layer's origin and zoom.
    void DrawExplorationFx(bool overObjects);

    // Broadcasts over the element list.
    void ClearMarks();
    void PurifyAll();
    void ResetAllTimeStampsToNow();
    void ProcessPendingClicks();
    void RefreshLandFlags();
    // Purifies the elements at Manhattan distance d or d - 1 from the tile.
    void PurifyRing(int column, int row, int d);
    void CastSpellOnAll(int spell);
    // Collects `count` random elements that take the spell, at once.
    void CollectRandomForSpell(int spell, int count);
    // Updates every element (the sprites must be loaded).
    void UpdateElements(int elapsedMs);

    // Workers (owned): joined to the iso layer and loaded as they come.
    CWorker* AddWorker(std::unique_ptr<CWorker> worker);
    // Takes the worker off the iso layer and deletes it; unknown: nothing.
    void RemoveWorker(CWorker* worker);
    // Removes and deletes the workers of `kind` living in `homeId`, at most
    // n (at least one). Fairies first leave their target.
    void RemoveHomeWorkers(int kind, int n, int homeId);
    // The first worker that leaves the home when asked.
    void CallOutResident(int homeId);
    // The population of the producing houses of the worker type that take
    // workers.
    int CountWorkerHomes(int workerType) const;
    // Null when none.
    CWorker* FindWorkerOfElement(int elementId) const;
    CWorker* FindMinigameWorker(int minigameWorkerTemplateId) const;
    void NotifyWorkers(int kind, CMapElement* element);
    bool IsWorkerOnQuest(int questId) const;
    bool IsWorkerOnQuest(const std::string& questName) const;
    CWorker* FindWorkerOnQuest(const std::string& questName) const;
    // Quest givers of minigames lose the quest; the others leave the iso
    // layer and are dismissed (a finished one leaves the list at the next
    // update).
    void DismissQuestWorkers(int questId);
    // The external quest's givers leave the iso layer and let go of it.
    void DismissQuestWorkers(const std::string& questName);
    const std::vector<std::unique_ptr<CWorker>>& GetWorkers() const { return m_workers; }
    CWorker* GetTouchedWorker() const { return m_touchedWorker; }
    void SetTouchedWorker(CWorker* worker) { m_touchedWorker = worker; }
    CMapElement* FindWorkTarget(const CWorker& worker, std::uint32_t code, bool nearest) const;

    // The town record.
    void AddPopulation(int delta, bool notify);
    void RecountPopulation();
    bool HasPopulation(int n) const;
    void AddCommunity(int delta);
    std::string GetTownName() const;
    void SetTownName(const std::string& name);
    std::string GetTownNote() const;

    // Template counts (a missing entry counts 0).
    void IncTemplateCount(int templateId) { ++m_templateCounts[templateId]; }
    void DecTemplateCount(int templateId) { --m_templateCounts[templateId]; }
    int GetTemplateCount(int templateId) const;

    // Preset spots of the placement.
    void AddPresetSpot(TSpot spot, bool atBack);
    // Removes the first equal spot; false when there is none.
    bool RemovePresetSpot(TSpot spot);
    void ClearPresetSpots() { m_presetSpots.clear(); }
    // Null when there is none.
    const TSpot* GetLastPresetSpot() const;
    const std::vector<TSpot>& GetPresetSpots() const { return m_presetSpots; }

    // The wonders' map-wide bonus, set by the wonders as they change.
    int GetWonderTotalBonus() const { return m_wonderTotalBonus; }
    void SetWonderTotalBonus(int percent) { m_wonderTotalBonus = percent; }

    // The town state answers the visit mode (not owned; null detaches it).
    void SetTownState(const IMapQueries* state) { m_townState = state; }
    void ClearTownState() { m_townState = nullptr; }
    const IMapQueries* GetTownState() const { return m_townState; }
    // 0 own towns, 1 a friend's, 2 a shipped or dream town and with no state.
    int GetVisitMode() const;
    bool IsOwnTownShown() const;
    bool IsReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool readOnly) { m_readOnly = readOnly; }
    // Whether the town is one of the player's town islands (set by the load).
    bool IsOnTownIsland() const { return m_onTownIsland; }
    void SetOnTownIsland(bool onTownIsland) { m_onTownIsland = onTownIsland; }
    CVisualMapObject* GetPressedObject() const { return m_pressedObject; }
    void SetPressedObject(CVisualMapObject* object) { m_pressedObject = object; }
    void ForgetPressedObject(const CVisualMapObject* object);
    // An element of the map stands elsewhere now (its record's tile or its
    // template changed): the tile index follows. Nothing for another object.
    void OnElementMoved(CMapElement* element);

private:
    void SetZoomLimitsFromConfig();
    void TakeOff(CMapElement* element);
    // Steps of the town load.
    void LoadVisitedSave();
    void LoadTownFile();
    void MakeTerrain(const CMapStateEntity& record, bool isTown);
    // The camera over the middle of the town's land (its expansions, else
    // the whole town).
    void CentreCameraOnLand();
    // Collects the jewel towers (building the ones the town lacks), hands
    // the wonder templates to the wonder manager and, on the home town,
    // refunds the elements standing on a tower's site.
    void SetUpTowersAndWonders();
    // `loaded`: the elements built from the town's records.
    void RefundTowerSites(const std::vector<CMapElement*>& loaded,
                          const std::vector<std::shared_ptr<const CJewelTowerTemplateEntity>>& sites);
    // Off the map and deleted, its id forgotten, without telling it.
    void Purge(CMapElement* element);
    void EnterIsland();
    void PressObject(CVisualMapObject* candidate);
    void Flyover(int elapsedMs);
    std::unique_ptr<CMapElement> Detach(CMapElement* element);

    Session& m_session;
    std::unique_ptr<CMapStateEntity> m_townRecord;
    std::unique_ptr<CMapCamera> m_camera;
    std::unique_ptr<COccupancyGrid> m_grid;
    std::unique_ptr<CIsoRenderer> m_iso;
    std::unique_ptr<IGroundMap> m_terrain;
    std::unique_ptr<CMapPathFinder> m_pathFinder;
    std::vector<std::unique_ptr<CMapElement>> m_elements;
    std::unique_ptr<CElementTileIndex> m_tileIndex;  // of m_elements
    mutable std::vector<CMapElement*> m_nearby;      // the index's answers, kept between queries
    std::vector<std::unique_ptr<CWorker>> m_workers;
    CWorker* m_touchedWorker = nullptr;
    std::map<int, CMapElement*> m_elementsById;
    std::map<int, int> m_templateCounts;
    std::vector<TSpot> m_presetSpots;
    const IMapQueries* m_townState = nullptr;
    CVisualMapObject* m_pressedObject = nullptr;
    int m_wonderTotalBonus = 0;
    bool m_readOnly = false;
    bool m_onTownIsland = false;
    bool m_loaded = false;

    std::string m_townFile;
    bool m_shipped = false;
    std::shared_ptr<const COSPSaveGameEntity> m_visitedSave;
    int m_islandIndex = 1;
    int m_islandKind = 3;
    ITownGround* m_townGround = nullptr;           // the terrain as a town ground, when it is one
    std::unique_ptr<tamsa::Record> m_groundBytes;  // "groundmap" as read, without a town ground
    std::vector<std::unique_ptr<CMapElementEntity>> m_keptRecords;
    std::vector<CMapElement*> m_placeholders;
    bool m_placeholdersBuilt = false;
    bool m_placeholdersActive = true;
    int m_visitedLevel = 0;

    ITownInput* m_townInput = nullptr;
    CVisualMapObject* m_touchTarget = nullptr;
    int m_activeTouches = 0;
    bool m_cameraFollowsTouch = true;
    bool m_clickPending = false;
    bool m_paused = false;
    bool m_elementsUpdating = false;
    std::int64_t m_elementsUpdateTime = 0;

    int* m_boostCountdown = nullptr;
    bool m_workerBoost = false;
    bool m_ambienceStarted = false;
    bool m_zoneRevealEnabled = true;
    int m_flyoverTimer = -1;
    int m_drawFrame = 0;
    int m_hintFrame = -1;
    std::int64_t m_nextMusicTime = 0;

    SExplorationCounters m_exploration;
    bool m_explorationEnded = false;
    std::unique_ptr<CDangerAreaFx> m_dangerArea;
    std::unique_ptr<CCloudCurtain> m_curtain;
    // The town's effect list, registered as the map effects while it lives.
    std::unique_ptr<IMapEffects> m_effects;
};

// The map effects the game's session answers with: one object for the whole
// run that plays the effect list of the town map shown now (its own, see
// GetOwnEffects), the null form while there is none.
IMapEffects& CurrentMapEffects();

}  // namespace game
