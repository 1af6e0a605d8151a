/*
 * Runs an A* search over blocks of 2 x 2 tiles. FindPath resets the search state and pops the
 * cheapest open block, and Expand adds its neighbours, until the goal block is popped, the queue
 * is empty or the time runs out. BuildRoute then follows the parent links back and turns blocks
 * into tiles. The helpers share the node map, queue and settings through members that belong to
 * the latest search, while the pheromone map carries over and steers later ones.
 */
#include "game/map/MapPathFinder.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "game/core/framework/GameClock.h"
#include "game/map/GroundMap.h"
#include "game/map/OccupancyGrid.h"
#include "master_libs/Kesto/System.h"

namespace game {

namespace {

// The system's clock, so that a session on a virtual clock searches as far
// however slowly the machine runs it.
std::uint64_t SystemMilliseconds() {
    return static_cast<std::uint64_t>(kesto::SystemImpl::CurrentTimeMillis());
}

// x fills the high 32 bits and y the low ones; the cast to unsigned keeps a negative y from
// sign-extending over x.
std::int64_t BlockKey(int x, int y) {
    return (static_cast<std::int64_t>(x) << 32) | static_cast<std::uint32_t>(y);
}

}  // namespace

CMapPathFinder::CMapPathFinder(COccupancyGrid* grid, const GameClock& clock) : m_grid(grid), m_clock(clock) {
    SetMillisecondClock(nullptr);
    SetGameSecondsClock(nullptr);
}

CMapPathFinder::~CMapPathFinder() = default;

void CMapPathFinder::SetMillisecondClock(MillisecondClock clock) {
    m_msClock = clock ? std::move(clock) : MillisecondClock(&SystemMilliseconds);
}

void CMapPathFinder::SetGameSecondsClock(GameSecondsClock clock) {
    // The default captures `this`, which is sound because the finder can be neither copied nor
    // moved.
    m_gameClock = clock ? std::move(clock) : GameSecondsClock([this] { return m_clock.GetGameTime(); });
}

std::int64_t CMapPathFinder::Now() {
    return m_gameClock();
}

CPathNode* CMapPathFinder::GetNode(int x, int y) {
    if (m_grid->GetIndex(2 * x, 2 * y) < 0) return nullptr;
    // An unordered_map keeps its elements at fixed addresses as it grows, so the pointers in the
    // queue and in `parent` hold until the next search clears it.
    auto [it, made] = m_nodes.try_emplace(BlockKey(x, y));
    if (made) {
        it->second.x = x;
        it->second.y = y;
    }
    return &it->second;
}

bool CMapPathFinder::IsBlockBlocked(int x, int y) const {
    return m_grid->AreAllInArea(2 * x, 2 * y, 2, 2, m_blockingMask);
}

float CMapPathFinder::GetBlockPheromone(int x, int y) {
    float sum = 0.0f;
    for (int i = 0; i < 2; ++i) {
        for (int j = 0; j < 2; ++j) sum += GetPheromone({2 * x + i, 2 * y + j});
    }
    return sum;
}

bool CMapPathFinder::FindPath(int startColumn, int startRow, int goalColumn, int goalRow,
                              std::uint32_t blockingMask, std::vector<MapPosition>& route, bool acceptPartial,
                              bool allowBlocked, float blockedStepCost, std::uint32_t roadMask,
                              float roadFactor, bool leavePheromones, bool skipTerrainTypes) {
    m_blockingMask = blockingMask;
    m_blockedStepCost = blockedStepCost;
    m_roadMask = roadMask;
    m_roadFactor = roadFactor;
    m_allowBlocked = allowBlocked;
    m_skipTerrainTypes = skipTerrainTypes;
    // m_best and the queue point into m_nodes, so all three are reset together.
    m_best = nullptr;
    route.clear();
    m_open = {};
    const std::uint64_t started = m_msClock();
    m_nodes.clear();
    if (m_grid == nullptr) return false;

    if (const IGroundMap* ground = m_grid->GetGroundMap()) {
        const int startIsland = ground->GetIslandAt(2 * (startColumn / 2), 2 * (startRow / 2));
        const int goalIsland = ground->GetIslandAt(goalColumn, goalRow);
        if (startIsland < 0 || goalIsland < 0 || startIsland != goalIsland) return false;
    }

    m_goalX = goalColumn / 2;
    m_goalY = goalRow / 2;
    CPathNode* start = GetNode(startColumn / 2, startRow / 2);
    CPathNode* goal = GetNode(m_goalX, m_goalY);
    if (start == nullptr || goal == nullptr) return false;

    // The start does not pass through Expand: it keeps g = 0 and can't become m_best, and the
    // opened flag stops a neighbour from adding it again.
    start->opened = true;
    m_open.push(start);
    m_pheromoneAmount = leavePheromones ? 1.0f : 0.0f;

    while (!m_open.empty() && m_msClock() - started <= kBudgetMs) {
        CPathNode* node = m_open.top();
        m_open.pop();
        // If start and goal share a block this holds on the first pop; with no parent to follow,
        // the route stays empty and the result is still true.
        if (node == goal) {
            BuildRoute(node, route);
            // A goal inside a building ends the route before it, without the goal tile.
            if (!route.empty() && !IsBlockBlocked(node->x, node->y)) {
                route.push_back(MapPosition{goalColumn, goalRow, 0});
            }
            return true;
        }
        node->closed = true;
        Expand(node, node->x - 1, node->y);
        Expand(node, node->x, node->y - 1);
        Expand(node, node->x, node->y + 1);
        Expand(node, node->x + 1, node->y);
    }
    // Also reached when the queue runs dry, so a walled-in goal can give a partial route too.
    if (acceptPartial && m_best != nullptr) {
        BuildRoute(m_best, route);
        return true;
    }
    return false;
}

void CMapPathFinder::Expand(CPathNode* parent, int x, int y) {
    const bool free = (x == m_goalX && y == m_goalY) || !IsBlockBlocked(x, y);
    const int column = 2 * x;
    const int row = 2 * y;
    if (const IGroundMap* ground = m_grid->GetGroundMap()) {
        if (!m_skipTerrainTypes && ground->GetTileType(column, row) == 1) return;
        if (ground->GetLandLevelAt(column, row) == 0) return;
    }
    if (!free && !m_allowBlocked) return;
    CPathNode* node = GetNode(x, y);
    // The first discovery of a block is final.
    if (node == nullptr || node->h != -1.0f || node->opened || node->closed) return;

    node->parent = parent;
    node->opened = true;
    float step = m_blockedStepCost;
    if (free) {
        // One tile decides for the block: block (3, 4) is a road if tile (7, 9) is.
        step = (m_roadMask != 0 && m_grid->HasFlag(column + 1, row + 1, m_roadMask)) ? m_roadFactor : 1.0f;
    }
    node->g = parent->g + step;
    node->h = static_cast<float>(std::abs(m_goalX - x) + std::abs(m_goalY - y));
    // Four road blocks at factor 0.5 cost 2, so an unscaled h of 4 would overestimate them.
    if (m_roadFactor < 1.0f) node->h *= m_roadFactor;
    if (!node->fCached) {
        // The trace goes into f but not g: it delays this block in the queue without adding to the
        // cost its successors inherit.
        node->f = node->g + node->h + GetBlockPheromone(x, y);
        node->fCached = true;
    }
    // A nearer block replaces the best only if its f is no higher: against h 3 and f 5, a block
    // with h 2 and f 6 loses.
    if (free && (m_best == nullptr || (node->h < m_best->h && node->f <= m_best->f))) m_best = node;
    m_open.push(node);
}

// Drops blocked blocks from the end only; those in mid-route stay. The start block, which has no
// parent, is left out, and inserting at the front turns the backward walk into walking order.
void CMapPathFinder::BuildRoute(CPathNode* node, std::vector<MapPosition>& route) {
    while (node != nullptr && IsBlockBlocked(node->x, node->y)) node = node->parent;
    while (node != nullptr && node->parent != nullptr) {
        const int bx = 2 * node->x;
        const int by = 2 * node->y;
        int dx = 0;
        // Shifts the step onto the road within the block: if tile (6, 8) is no road but (7, 8) is,
        // the route takes column 7.
        if (!m_grid->HasFlag(bx, by, m_roadMask) && m_grid->HasFlag(bx + 1, by, m_roadMask)) dx = 1;
        int dy = 0;
        if (!m_grid->HasFlag(bx, by, m_roadMask) && m_grid->HasFlag(bx, by + 1, m_roadMask)) dy = 1;
        route.insert(route.begin(), MapPosition{bx + dx, by + dy, 0});
        // Without pheromones the trace is left untouched (a zero deposit would restamp it).
        if (m_pheromoneAmount != 0.0f) AddPheromone({bx + dx, by + dy}, m_pheromoneAmount);
        node = node->parent;
    }
}

float CMapPathFinder::GetPheromone(const kesto::core::TVector2D<int>& key) {
    const auto it = m_pheromones.find(key);
    if (it == m_pheromones.end()) return 0.0f;
    const std::int64_t age = Now() - it->second.timeStamp;
    // A strength of 1 reads as 1 at age 0, as 0.5 after one second and as 0 after two.
    const double factor = 1.0 - 0.5 * static_cast<double>(age);
    if (factor > 0.0) return it->second.strength * static_cast<float>(factor);
    m_pheromones.erase(it);
    return 0.0f;
}

void CMapPathFinder::AddPheromone(const kesto::core::TVector2D<int>& key, float amount) {
    // Adds to what is left after fading and restarts the fade: deposits of 1 at seconds 0 and 1
    // leave 1.5.
    const float strength = amount + GetPheromone(key);
    m_pheromones[key] = TPheroMones{strength, Now()};
}

}  // namespace game
