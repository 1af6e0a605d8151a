#pragma once
// CPathWalker: moves one map object along a route of the path finder, tile
// by tile at its speed, keeping its facing direction and its tile in the
// occupancy grid. Every walking actor owns one.

#include <cstdint>
#include <vector>

#include "game/map/MapPathFinder.h"

namespace game {

class COccupancyGrid;
class CVisualMapObject;
class IGroundMap;

class CPathWalker {
public:
    // Facing directions.
    static constexpr int kRowsDecreasing = 0;
    static constexpr int kColumnsIncreasing = 1;
    static constexpr int kRowsIncreasing = 2;
    static constexpr int kColumnsDecreasing = 3;
    // What Update answers.
    static constexpr int kIdle = 0;
    static constexpr int kWalking = 1;
    static constexpr int kArrived = 2;

    // `object` (with a renderer) and `pathFinder` are not owned and must
    // outlive the walker. Places the object on (column, row); speed is in
    // iso pixels per second.
    CPathWalker(CVisualMapObject* object, float speed, CMapPathFinder* pathFinder,
                std::uint32_t occupancyFlag, int column, int row, float roadFactor);

    void SetTile(int column, int row);
    // A route from the current tile; false (and an empty route) when there is
    // none. Clears the arrived flag either way.
    bool FindPathTo(int goalColumn, int goalRow, bool skipTerrainTypes);
    // kWalking while on the way, kArrived once on arrival, kIdle afterwards.
    int Update(int ms);
    float GetCurrentSpeed() const;

    const std::vector<MapPosition>& GetRoute() const { return m_route; }
    void SetRoute(std::vector<MapPosition> route);
    int GetDirection() const { return m_direction; }
    int GetColumn() const { return m_column; }
    int GetRow() const { return m_row; }
    bool HasArrived() const { return m_arrived; }
    void SetSpeedFactor(float factor) { m_speedFactor = factor; }
    float GetSpeed() const { return m_speed; }
    const IGroundMap* GetGroundMap() const { return m_ground; }

private:
    void UpdateDirection();
    static int StepDirection(int dr, int dc);

    CVisualMapObject* m_object;
    float m_speed;
    CMapPathFinder* m_pathFinder;
    std::uint32_t m_occupancyFlag;
    COccupancyGrid* m_grid;
    const IGroundMap* m_ground;
    float m_roadFactor;
    std::vector<MapPosition> m_route;
    int m_direction = kRowsIncreasing;
    int m_column = 0;
    int m_row = 0;
    int m_previousColumn = 0;
    int m_previousRow = 0;
    bool m_arrived = false;
    float m_speedFactor = 1.0f;
};

}  // namespace game
