#pragma once
// CElementTileIndex: which of the town map's elements stand near a tile, so
// the map's point and area queries look at a few elements instead of the
// whole list. Each element is held under every tile of a rectangle the map
// gives it (covering every tile its queries could match it at) with its
// place in the map's list, an order number that only grows. Rectangles
// outside the occupancy grid's range, or too large to list tile by tile,
// are held in one list every query looks at. The index answers candidates in
// list order; the map tests each exactly.

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

namespace game {

class CMapElement;

class CElementTileIndex {
public:
    // Tiles [left, right) x [top, bottom).
    struct Rect {
        int left = 0;
        int top = 0;
        int right = 0;
        int bottom = 0;
    };
    // A rectangle covering every tile.
    static Rect Everywhere();

    CElementTileIndex();
    ~CElementTileIndex();
    CElementTileIndex(const CElementTileIndex&) = delete;
    CElementTileIndex& operator=(const CElementTileIndex&) = delete;

    // Holds `element` after every element added before (an element held
    // already moves to `rect` and keeps its place).
    void Add(CMapElement* element, Rect rect);
    // Nothing for an element not held.
    void Remove(const CMapElement* element);
    void Clear();
    bool Holds(const CMapElement* element) const { return m_entries.count(element) != 0; }
    std::size_t Size() const { return m_entries.size(); }

    // Every element whose rectangle meets the area, in list order, each
    // once (into `out`, emptied first).
    void Collect(Rect area, std::vector<CMapElement*>& out) const;

private:
    struct Slot {
        std::uint64_t order;
        CMapElement* element;
    };
    struct Entry {
        std::uint64_t order;
        Rect rect;
        bool listed;  // in the list every query looks at
    };
    struct Chunk;

    std::vector<Slot>* Cell(int column, int row, bool make);
    const std::vector<Slot>* Cell(int column, int row) const;
    void Place(CMapElement* element, const Entry& entry);
    void Unplace(const CMapElement* element, const Entry& entry);

    std::unordered_map<const CMapElement*, Entry> m_entries;
    std::vector<std::unique_ptr<Chunk>> m_chunks;
    std::vector<Slot> m_listed;
    mutable std::vector<Slot> m_found;  // Collect's, kept between calls
    std::uint64_t m_nextOrder = 0;
};

}  // namespace game
