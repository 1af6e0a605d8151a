/*
 * Adapts a CGroundMap to the interface the town load and save use: the object owns one ground map,
 * made in the constructor, and passes its calls straight on to it. A single maker object hands out
 * these terrains by tile-map name. Only the expansion list is reshaped on the way, from owning
 * pointers to plain ones.
 */
#include "game/map/TownGroundMap.h"

#include "datarecords/entities/gen/CLandExpansionEntity.h"
#include "game/map/TerrainGrid.h"

namespace game {

namespace {

class GroundMaps : public ITownGroundMaker {
public:
    // Assigning replaces whatever terrain the caller held, which is destroyed at that point.
    void Make(const std::string& tileMapName, std::unique_ptr<ITownGround>& terrain) override {
        terrain = std::make_unique<CTownGroundMap>(tileMapName);
    }
};

}  // namespace

CTownGroundMap::CTownGroundMap(const std::string& tileMapName)
    : m_ground(std::make_unique<CGroundMap>(tileMapName)) {}

// Defined here because the header only forward-declares CGroundMap, and unique_ptr needs the
// complete type to delete it.
CTownGroundMap::~CTownGroundMap() = default;

ITownGroundMaker& TownGroundMaps() {
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static GroundMaps maps;
    return maps;
}

bool CTownGroundMap::LoadTerrain(CIsoRenderer& layer) {
    return m_ground->Load(layer);
}

void CTownGroundMap::LoadExpansions(const tamsa::Record& record) {
    m_ground->LoadExpansions(record);
}

bool CTownGroundMap::SaveExpansions(tamsa::Record& record) const {
    return m_ground->SaveExpansions(record);
}

void CTownGroundMap::ApplyExpansions(const std::vector<const CLandExpansionEntity*>& expansions) {
    m_ground->ApplyExpansions(expansions);
}

// The pointers are borrowed: the ground map still owns the expansions, so the list must not be
// used after they are replaced or the terrain is destroyed.
std::vector<const CLandExpansionEntity*> CTownGroundMap::GetExpansionRecords() const {
    std::vector<const CLandExpansionEntity*> out;
    for (const auto& e : m_ground->GetExpansions()) out.push_back(e.get());
    return out;
}

void CTownGroundMap::RevealZone(int zoneId) {
    m_ground->RevealZone(zoneId);
}

Drawable2D* CTownGroundMap::GetDrawable() {
    return m_ground.get();
}

void CTownGroundMap::Draw() {
    m_ground->Draw();
}

int CTownGroundMap::GetWidthInCells() const {
    return m_ground->GetWidthInCells();
}

int CTownGroundMap::GetHeightInCells() const {
    return m_ground->GetHeightInCells();
}

int CTownGroundMap::GetTileWidth() const {
    return m_ground->GetTileWidth();
}

int CTownGroundMap::GetTileHeight() const {
    return m_ground->GetTileHeight();
}

bool CTownGroundMap::IsAreaOnGround(const CVisualMapObject* object, int column, int row, int columns,
                                    int rows) const {
    return m_ground->IsAreaOnGround(object, column, row, columns, rows);
}

int CTownGroundMap::GetIslandAt(int column, int row) const {
    return m_ground->GetIslandAt(column, row);
}

int CTownGroundMap::GetTileType(int column, int row) const {
    return m_ground->GetTileType(column, row);
}

int CTownGroundMap::GetLandLevelAt(int column, int row) const {
    return m_ground->GetLandLevelAt(column, row);
}

bool CTownGroundMap::GetPixelBounds(PixelBounds& out) const {
    return m_ground->GetPixelBounds(out);
}

}  // namespace game
