#pragma once
// CTownGroundMap: the town's terrain (CGroundMap) as the town load and save
// use it: read from the island's tile-map file, its land expansions written
// to and read from the "groundmap" record. TownGroundMaps() makes them, as
// the session's terrain maker.

#include <memory>
#include <string>
#include <vector>

#include "game/contracts/TownGroundMaker.h"
#include "game/map/TownGround.h"

namespace game {

class CGroundMap;

class CTownGroundMap : public ITownGround {
public:
    explicit CTownGroundMap(const std::string& tileMapName);
    ~CTownGroundMap() override;

    CGroundMap& GetGround() { return *m_ground; }
    const CGroundMap& GetGround() const { return *m_ground; }

    // ITownGround
    bool LoadTerrain(CIsoRenderer& layer) override;
    void LoadExpansions(const tamsa::Record& record) override;
    bool SaveExpansions(tamsa::Record& record) const override;
    void ApplyExpansions(const std::vector<const CLandExpansionEntity*>& expansions) override;
    std::vector<const CLandExpansionEntity*> GetExpansionRecords() const override;
    void RevealZone(int zoneId) override;
    Drawable2D* GetDrawable() override;
    void Draw() override;

    // IGroundMap, answered by the terrain.
    int GetWidthInCells() const override;
    int GetHeightInCells() const override;
    int GetTileWidth() const override;
    int GetTileHeight() const override;
    bool IsAreaOnGround(const CVisualMapObject* object, int column, int row, int columns,
                        int rows) const override;
    int GetIslandAt(int column, int row) const override;
    int GetTileType(int column, int row) const override;
    int GetLandLevelAt(int column, int row) const override;
    bool GetPixelBounds(PixelBounds& out) const override;

private:
    std::unique_ptr<CGroundMap> m_ground;
};

// Makes CTownGroundMap terrains; one maker for the run.
ITownGroundMaker& TownGroundMaps();

}  // namespace game
