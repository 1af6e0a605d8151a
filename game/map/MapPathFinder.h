#pragma once
// CMapPathFinder: finds walking routes through the town with a time-limited
// A* search over blocks of 2 x 2 tiles. Roads are cheaper, blocked blocks are
// expensive rather than forbidden, sea and land that is not the player's are
// impassable, and recently walked tiles keep a fading trace (pheromones) that
// makes later searches spread out over other routes.
//
// Pheromones are keyed by tile (column, row) throughout: routes deposit on
// the tiles they pass, and a block reads the sum over its four tiles.

#include <cstdint>
#include <functional>
#include <map>
#include <queue>
#include <unordered_map>
#include <vector>

#include "master_libs/Kesto/core/Vector.h"

namespace game {

class COccupancyGrid;
class GameClock;

// One tile of a walking route; `extra` is carried along but never set by the
// search nor read by walking.
struct MapPosition {
    int column = 0;
    int row = 0;
    int extra = 0;
};

// One 2 x 2 block reached by a search; block (x, y) covers tiles 2x..2x + 1,
// 2y..2y + 1.
struct CPathNode {
    int x = 0;
    int y = 0;
    float g = 0.0f;
    float h = -1.0f;  // -1: not reached yet
    float f = 0.0f;
    bool fCached = false;
    bool closed = false;
    bool opened = false;
    CPathNode* parent = nullptr;
};

class CMapPathFinder {
public:
    struct TPheroMones {
        float strength = 0.0f;
        std::int64_t timeStamp = 0;  // game seconds
    };
    // System milliseconds (kesto::SystemImpl's clock) for the search budget,
    // game seconds for pheromones.
    using MillisecondClock = std::function<std::uint64_t()>;
    using GameSecondsClock = std::function<std::int64_t()>;

    // The grid is not owned; the terrain is the grid's ground map. Game
    // seconds are `clock`'s (it outlives the finder).
    CMapPathFinder(COccupancyGrid* grid, const GameClock& clock);
    ~CMapPathFinder();
    CMapPathFinder(const CMapPathFinder&) = delete;
    CMapPathFinder& operator=(const CMapPathFinder&) = delete;

    // Replace the clocks (tests); an empty function restores the real one
    // (the system's clock, the game clock given).
    void SetMillisecondClock(MillisecondClock clock);
    void SetGameSecondsClock(GameSecondsClock clock);

    // False with an empty route when the two tiles are on different islands,
    // either block is outside the grid, or no route was found within the
    // time budget and partial routes are not accepted. A partial route ends
    // at the free block that came closest to the goal.
    bool FindPath(int startColumn, int startRow, int goalColumn, int goalRow, std::uint32_t blockingMask,
                  std::vector<MapPosition>& route, bool acceptPartial, bool allowBlocked,
                  float blockedStepCost, std::uint32_t roadMask, float roadFactor, bool leavePheromones,
                  bool skipTerrainTypes);

    // 0 when no trace is left; a trace fades to nothing within 2 game seconds
    // and is forgotten once read as faded.
    float GetPheromone(const kesto::core::TVector2D<int>& key);
    void AddPheromone(const kesto::core::TVector2D<int>& key, float amount);
    std::size_t GetPheromoneCount() const { return m_pheromones.size(); }

    COccupancyGrid* GetOccupancyGrid() const { return m_grid; }
    // Blocks reached by the last search.
    std::size_t GetNodeCount() const { return m_nodes.size(); }
    // The budget: a search stops once its stopwatch shows more than this.
    static constexpr std::uint64_t kBudgetMs = 99;

private:
    struct CompareNodes {
        bool operator()(const CPathNode* a, const CPathNode* b) const { return a->f > b->f; }
    };
    struct KeyLess {
        bool operator()(const kesto::core::TVector2D<int>& a, const kesto::core::TVector2D<int>& b) const {
            return a.x != b.x ? a.x < b.x : a.y < b.y;
        }
    };

    CPathNode* GetNode(int x, int y);
    bool IsBlockBlocked(int x, int y) const;
    void Expand(CPathNode* parent, int x, int y);
    void BuildRoute(CPathNode* node, std::vector<MapPosition>& route);
    float GetBlockPheromone(int x, int y);
    std::int64_t Now();

    COccupancyGrid* m_grid;
    std::unordered_map<std::int64_t, CPathNode> m_nodes;
    std::priority_queue<CPathNode*, std::vector<CPathNode*>, CompareNodes> m_open;
    CPathNode* m_best = nullptr;
    std::uint32_t m_blockingMask = 0;
    float m_blockedStepCost = 0.0f;
    std::uint32_t m_roadMask = 0;
    float m_roadFactor = 1.0f;
    bool m_allowBlocked = false;
    bool m_skipTerrainTypes = false;
    int m_goalX = 0;
    int m_goalY = 0;
    float m_pheromoneAmount = 0.0f;
    std::map<kesto::core::TVector2D<int>, TPheroMones, KeyLess> m_pheromones;
    MillisecondClock m_msClock;
    const GameClock& m_clock;
    GameSecondsClock m_gameClock;
};

}  // namespace game
