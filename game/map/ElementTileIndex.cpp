/*
 * Indexes elements by the tiles their rectangles cover. Add files an element either under each
 * tile, in chunks allocated on demand, or in the common list, and m_entries remembers which, so
 * that Unplace can undo exactly what Place did. Collect gathers slots from tiles and list, or
 * scans the entries for large areas, then sorts by order number and drops repeats.
 */
#include "game/map/ElementTileIndex.h"

#include <algorithm>
#include <array>
#include <climits>

#include "game/map/OccupancyGrid.h"

namespace game {

namespace {

constexpr int kLow = -COccupancyGrid::kHalfSize;
constexpr int kHigh = COccupancyGrid::kHalfSize;  // past the last tile
constexpr int kChunkTiles = 32;
// The grid's side must be a multiple of 32, or its last tiles would have no chunk of their own.
constexpr int kChunksPerSide = COccupancyGrid::kSize / kChunkTiles;
// A rectangle of more tiles is listed once rather than under each tile.
constexpr long long kMostTilesHeld = 1024;

bool Meets(const CElementTileIndex::Rect& a, const CElementTileIndex::Rect& b) {
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool IsEmpty(const CElementTileIndex::Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

long long TileCount(const CElementTileIndex::Rect& r) {
    if (IsEmpty(r)) return 0;
    // Widened before subtracting, since INT_MAX - INT_MIN does not fit an int. For such a
    // rectangle even columns * rows would overflow, hence the early return below.
    const long long columns = static_cast<long long>(r.right) - r.left;
    const long long rows = static_cast<long long>(r.bottom) - r.top;
    // Past the grid's tiles on a side: more than any count asked about.
    if (columns > COccupancyGrid::kSize || rows > COccupancyGrid::kSize) return LLONG_MAX;
    return columns * rows;
}

// A rectangle wholly outside the grid comes back inverted, which TileCount counts as 0 and the
// tile loops skip.
CElementTileIndex::Rect ClipToGrid(CElementTileIndex::Rect r) {
    r.left = std::max(r.left, kLow);
    r.top = std::max(r.top, kLow);
    r.right = std::min(r.right, kHigh);
    r.bottom = std::min(r.bottom, kHigh);
    return r;
}

template <typename Slots, typename Slot>
void InsertInOrder(Slots& slots, const Slot& slot) {
    // Keeps slots ascending by order: a moved element of order 5 lands between 2 and 9, while a
    // new one goes to the end.
    const auto at = std::upper_bound(slots.begin(), slots.end(), slot.order,
                                     [](std::uint64_t order, const auto& s) { return order < s.order; });
    slots.insert(at, slot);
}

}  // namespace

struct CElementTileIndex::Chunk {
    std::array<std::vector<Slot>, kChunkTiles * kChunkTiles> cells;
};

CElementTileIndex::Rect CElementTileIndex::Everywhere() {
    return {INT_MIN, INT_MIN, INT_MAX, INT_MAX};
}

CElementTileIndex::CElementTileIndex()
    : m_chunks(static_cast<std::size_t>(kChunksPerSide * kChunksPerSide)) {}

// Defined here, where Chunk is complete, as destroying its unique_ptr requires.
CElementTileIndex::~CElementTileIndex() = default;

// Shifts the tile to start at 0, then splits it into chunk and cell. A shifted tile (70, 33) lies
// in chunk column 2, row 1, at cell 6 + 32 * 1 = 38. There is no range check: callers pass only
// tiles inside the grid.
std::vector<CElementTileIndex::Slot>* CElementTileIndex::Cell(int column, int row, bool make) {
    const int c = column - kLow;
    const int r = row - kLow;
    std::unique_ptr<Chunk>& chunk =
        m_chunks[static_cast<std::size_t>(c / kChunkTiles + kChunksPerSide * (r / kChunkTiles))];
    if (chunk == nullptr) {
        if (!make) return nullptr;
        chunk = std::make_unique<Chunk>();
    }
    return &chunk->cells[static_cast<std::size_t>(c % kChunkTiles + kChunkTiles * (r % kChunkTiles))];
}

const std::vector<CElementTileIndex::Slot>* CElementTileIndex::Cell(int column, int row) const {
    return const_cast<CElementTileIndex*>(this)->Cell(column, row, false);
}

void CElementTileIndex::Place(CMapElement* element, const Entry& entry) {
    const Slot slot{entry.order, element};
    if (entry.listed) {
        InsertInOrder(m_listed, slot);
        return;
    }
    for (int row = entry.rect.top; row < entry.rect.bottom; ++row) {
        for (int column = entry.rect.left; column < entry.rect.right; ++column) {
            InsertInOrder(*Cell(column, row, true), slot);
        }
    }
}

// Needs the entry as it was placed, since its rectangle and listed flag say where the slots are.
// Emptied chunks stay allocated until Clear.
void CElementTileIndex::Unplace(const CMapElement* element, const Entry& entry) {
    const auto drop = [element](std::vector<Slot>& slots) {
        slots.erase(std::remove_if(slots.begin(), slots.end(),
                                   [element](const Slot& s) { return s.element == element; }),
                    slots.end());
    };
    if (entry.listed) {
        drop(m_listed);
        return;
    }
    for (int row = entry.rect.top; row < entry.rect.bottom; ++row) {
        for (int column = entry.rect.left; column < entry.rect.right; ++column) {
            if (std::vector<Slot>* cell = Cell(column, row, false)) drop(*cell);
        }
    }
}

void CElementTileIndex::Add(CMapElement* element, Rect rect) {
    Entry entry{m_nextOrder, rect, false};
    const auto held = m_entries.find(element);
    if (held != m_entries.end()) {
        const Rect& was = held->second.rect;
        if (was.left == rect.left && was.top == rect.top && was.right == rect.right &&
            was.bottom == rect.bottom)
            return;
        // The old order keeps the element's place in the results; the old slots must go before the
        // entry is overwritten.
        entry.order = held->second.order;
        Unplace(element, held->second);
    } else {
        ++m_nextOrder;
    }
    // An empty rectangle matches no query: held, but under no tile.
    if (!IsEmpty(rect)) {
        const Rect clipped = ClipToGrid(rect);
        const bool inside = clipped.left == rect.left && clipped.top == rect.top &&
                            clipped.right == rect.right && clipped.bottom == rect.bottom;
        // A 32 x 32 rectangle has 1024 tiles and is still filed by tile; 33 x 32 makes 1056 and is
        // listed.
        entry.listed = !inside || TileCount(rect) > kMostTilesHeld;
        Place(element, entry);
    }
    m_entries[element] = entry;
}

void CElementTileIndex::Remove(const CMapElement* element) {
    const auto held = m_entries.find(element);
    if (held == m_entries.end()) return;
    if (!IsEmpty(held->second.rect)) Unplace(element, held->second);
    m_entries.erase(held);
}

// The order counter is not reset, so later elements still get fresh numbers.
void CElementTileIndex::Clear() {
    m_entries.clear();
    for (std::unique_ptr<Chunk>& chunk : m_chunks) chunk.reset();
    m_listed.clear();
}

void CElementTileIndex::Collect(Rect area, std::vector<CMapElement*>& out) const {
    out.clear();
    if (IsEmpty(area)) return;
    // A shared scratch buffer that saves allocations; because of it, simultaneous calls on one
    // index must not overlap, although the method is const.
    std::vector<Slot>& found = m_found;
    found.clear();
    const Rect clipped = ClipToGrid(area);
    // With 10 elements the limit is 104 tiles: a 10 x 10 area is walked tile by tile, an 11 x 10
    // one scans the entries.
    if (TileCount(clipped) > 4 * static_cast<long long>(m_entries.size()) + 64) {
        // An area of more tiles than elements: every rectangle is asked.
        for (const auto& [element, entry] : m_entries) {
            if (!IsEmpty(entry.rect) && Meets(entry.rect, area))
                found.push_back({entry.order, const_cast<CMapElement*>(element)});
        }
    } else {
        for (int row = clipped.top; row < clipped.bottom; ++row) {
            for (int column = clipped.left; column < clipped.right; ++column) {
                if (const std::vector<Slot>* cell = Cell(column, row))
                    found.insert(found.end(), cell->begin(), cell->end());
            }
        }
        for (const Slot& slot : m_listed) {
            // Tested against the unclipped area, because listed rectangles may lie outside the
            // grid.
            if (Meets(m_entries.at(slot.element).rect, area)) found.push_back(slot);
        }
    }
    // Brings an element found under several tiles together: orders 7, 3, 7, 3 become 3, 3, 7, 7,
    // and the loop below keeps one of each.
    std::sort(found.begin(), found.end(), [](const Slot& a, const Slot& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < found.size(); ++i) {
        if (i == 0 || found[i].order != found[i - 1].order) out.push_back(found[i].element);
    }
}

}  // namespace game
