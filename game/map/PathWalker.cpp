/*
 * Moves a map object along a route of tiles, a few pixels per update. FindPathTo or SetRoute
 * supplies m_route, and Update consumes it from the front, setting the object's position, the
 * facing direction and the current tile. When the tile changes, Update also moves the walker's
 * flag in the occupancy grid it shares with the path finder. The previous tile is the last route
 * tile reached, while the current tile follows the pixel position between them.
 */
#include "game/map/PathWalker.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "game/map/IsoRenderer.h"
#include "game/map/OccupancyGrid.h"
#include "game/map/VisualMapObject.h"

namespace game {

namespace {
// These four bits include COccupancyGrid::kBlocksWalking (0x40); the road mask is the same bit as
// COccupancyGrid::kRoad.
constexpr std::uint32_t kBlockingMask = 0xF0;
constexpr std::uint32_t kRoadMask = 0x100;
constexpr float kBlockedStepCost = 50.0f;
}  // namespace

CPathWalker::CPathWalker(CVisualMapObject* object, float speed, CMapPathFinder* pathFinder,
                         std::uint32_t occupancyFlag, int column, int row, float roadFactor)
    : m_object(object),
      m_speed(speed),
      m_pathFinder(pathFinder),
      m_occupancyFlag(occupancyFlag),
      m_grid(pathFinder != nullptr ? pathFinder->GetOccupancyGrid() : nullptr),
      m_ground(m_grid != nullptr ? m_grid->GetGroundMap() : nullptr),
      m_roadFactor(roadFactor) {
    SetTile(column, row);
}

// Current and previous tile are set together, so the next direction is measured from here.
void CPathWalker::SetTile(int column, int row) {
    m_column = m_previousColumn = column;
    m_row = m_previousRow = row;
    if (m_object != nullptr) m_object->SetTilePosition(column, row);
}

void CPathWalker::SetRoute(std::vector<MapPosition> route) {
    m_route = std::move(route);
    // Resetting this lets an arrival be reported again, even for an empty route.
    m_arrived = false;
}

bool CPathWalker::FindPathTo(int goalColumn, int goalRow, bool skipTerrainTypes) {
    m_arrived = false;
    if (m_pathFinder == nullptr) {
        m_route.clear();
        return false;
    }
    return m_pathFinder->FindPath(m_column, m_row, goalColumn, goalRow, kBlockingMask, m_route, true, true,
                                  kBlockedStepCost, kRoadMask, m_roadFactor, true, skipTerrainTypes);
}

float CPathWalker::GetCurrentSpeed() const {
    float speed = m_speed * m_speedFactor;
    // A road factor of exactly 1 switches the slowdown off. With any other, a base speed of 100
    // becomes 75 away from roads, and also when there is no grid to ask.
    if (m_roadFactor != 1.0f && (m_grid == nullptr || !m_grid->HasFlag(m_column, m_row, kRoadMask))) {
        speed *= 0.75f;
    }
    return speed;
}

// The larger difference decides and a tie goes to the rows: dr = -1 with dc = 1 gives
// kRowsDecreasing.
int CPathWalker::StepDirection(int dr, int dc) {
    if (std::abs(dr) < std::abs(dc)) return dc < 0 ? kColumnsDecreasing : kColumnsIncreasing;
    return dr < 0 ? kRowsDecreasing : kRowsIncreasing;
}

void CPathWalker::UpdateDirection() {
    // The route must not be empty here; Update leaves its loop before this call once the last tile
    // is taken.
    const MapPosition& first = m_route.front();
    const int dr = first.row - m_previousRow;
    const int dc = first.column - m_previousColumn;
    if (dr == 0 && dc == 0) return;
    if (dr == 0 || dc == 0) {
        m_direction = StepDirection(dr, dc);
        return;
    }
    // A run of diagonal steps of one kind faces the way the run turns off.
    const bool up = first.row < m_previousRow;
    const bool right = first.column > m_previousColumn;
    // From (0, 0) with the route (1, 1), (2, 2), (3, 2) as column and row, the second step repeats
    // the diagonal and the third has sr = 0, sc = 1, so the walker faces kColumnsIncreasing from
    // the start.
    for (std::size_t i = 1; i < m_route.size(); ++i) {
        const int sr = m_route[i].row - m_route[i - 1].row;
        const int sc = m_route[i].column - m_route[i - 1].column;
        const bool diagonal = sr != 0 && sc != 0;
        if (!diagonal || (m_route[i].row < m_route[i - 1].row) != up ||
            (m_route[i].column > m_route[i - 1].column) != right) {
            m_direction = StepDirection(sr, sc);
            return;
        }
    }
    // The diagonal runs to the end of the route without a turn, so its own first step decides.
    m_direction = StepDirection(dr, dc);
}

int CPathWalker::Update(int ms) {
    // An empty route answers kArrived once and kIdle from then on, until a new route is set.
    if (m_route.empty()) {
        if (m_arrived) return kIdle;
        m_arrived = true;
        return kArrived;
    }
    const int oldColumn = m_column;
    const int oldRow = m_row;
    const CIsoRenderer* renderer = m_object->GetRenderer();
    const float tileHeight = static_cast<float>(renderer->GetTileHeight());
    const float speed = GetCurrentSpeed();
    // The budget is the distance for this call and the step the part moved per pass, at most one
    // tile height. With 100 ms at speed 60 both are 6 on a taller tile, and one pass is enough.
    float budget = static_cast<float>(ms) * speed * 0.001f;
    // The slower speed off roads shortens each step too, so it shows within a frame.
    const float step = std::min(static_cast<float>(ms) * speed * 0.001f, tileHeight);

    int answer = kWalking;
    kesto::core::Vector2f target = renderer->TileToIso(m_route.front().column, m_route.front().row);
    do {
        kesto::core::Vector2f position = m_object->GetPosition();
        float dx = target.x - position.x;
        float dy = target.y - position.y;
        // Squares are compared to spare the root. A tile nearer than one step counts as reached,
        // so the walker does not jump past it and turn back.
        if (dx * dx + dy * dy < step * step) {
            m_previousColumn = m_route.front().column;
            m_previousRow = m_route.front().row;
            m_route.erase(m_route.begin());
            if (m_route.empty()) {
                // The last tile is hit exactly, and its column and row come from the route rather
                // than from the pixels.
                m_object->SetPosition(target.x, target.y);
                m_column = m_previousColumn;
                m_row = m_previousRow;
                m_arrived = true;
                answer = kArrived;
                break;
            }
            // At a tile in between the object is not snapped; it heads for the next one from where
            // it stands.
            target = renderer->TileToIso(m_route.front().column, m_route.front().row);
            dx = target.x - position.x;
            dy = target.y - position.y;
        }
        UpdateDirection();
        const float length = std::sqrt(dx * dx + dy * dy);
        // Guards the division when the object already stands on the target.
        if (length > 0.0f) {
            position.x += dx / length * step;
            position.y += dy / length * step;
            m_object->SetPosition(position.x, position.y);
        }
        const kesto::core::Vector2f under(position.x, position.y + tileHeight / 2.0f);
        m_column = renderer->PixelToColumn(under);
        m_row = renderer->PixelToRow(under);
        budget -= step;
    } while (answer == kWalking && budget > 0.0f);

    // Compared with the tile at the start of the call, so the flag goes straight from there to the
    // final tile, and tiles crossed within one call are not marked.
    if ((m_column != oldColumn || m_row != oldRow) && m_grid != nullptr) {
        m_grid->ClearFlags(oldColumn, oldRow, m_occupancyFlag);
        m_grid->SetFlags(m_column, m_row, m_occupancyFlag);
    }
    return answer;
}

}  // namespace game
