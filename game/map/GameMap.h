#pragma once
// CGameMap: the town on screen, one instance at a time. It owns the town's
// camera, occupancy grid, iso draw layer, terrain and path finder, and the
// registry of the placed elements: the list in insertion order (which the
// queries walk, the first match winning unless said otherwise), the map
// from element id to element, the template counts and the preset spots of
// the placement. Elements join through AddElement and leave through
// RemoveElement or RemoveElementsByTemplateId; the map owns them.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/map/Loadable.h"
#include "master_libs/Kesto/core/Singleton.h"

class CMapElementEntity;
class CMapStateEntity;

namespace game {

class CIsoRenderer;
class CMapCamera;
class CMapElement;
class CVisualMapObject;
class CMapPathFinder;
class COccupancyGrid;
class IGroundMap;
class IMapQueries;

class CGameMap : public Singleton<CGameMap>, public ILoadable {
public:
    using TSpot = std::pair<int, int>;  // column, row

    // Becomes the instance; makes the camera for the screen.
    CGameMap(float screenWidth, float screenHeight);
    // Deletes the elements, then what it owns; clears the instance.
    ~CGameMap() override;

    // ILoadable: the flag only; Load loads the elements' sprites.
    bool IsLoaded() const override { return m_loaded; }
    void Load() override;
    void Unload() override { m_loaded = false; }

    // Copies the town record and makes the occupancy grid, iso layer and
    // path finder for its size over `terrain` (owned; null: no terrain, all
    // ground). A town that is not the player's (`isTown` false) is read-only.
    void CreateMapObjects(const CMapStateEntity& record, std::unique_ptr<IGroundMap> terrain, bool isTown);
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

    // Queries over the element list (list order).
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

private:
    void TakeOff(CMapElement* element);
    std::unique_ptr<CMapElement> Detach(CMapElement* element);

    std::unique_ptr<CMapStateEntity> m_townRecord;
    std::unique_ptr<CMapCamera> m_camera;
    std::unique_ptr<COccupancyGrid> m_grid;
    std::unique_ptr<CIsoRenderer> m_iso;
    std::unique_ptr<IGroundMap> m_terrain;
    std::unique_ptr<CMapPathFinder> m_pathFinder;
    std::vector<std::unique_ptr<CMapElement>> m_elements;
    std::map<int, CMapElement*> m_elementsById;
    std::map<int, int> m_templateCounts;
    std::vector<TSpot> m_presetSpots;
    const IMapQueries* m_townState = nullptr;
    CVisualMapObject* m_pressedObject = nullptr;
    int m_wonderTotalBonus = 0;
    bool m_readOnly = false;
    bool m_onTownIsland = false;
    bool m_loaded = false;
};

}  // namespace game
