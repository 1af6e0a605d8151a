#pragma once
// CPathElement: a road or path tile ("PATH") on the town map. It produces
// nothing and takes no bonus; its sprite frame joins up with the paths of
// its kind beside it (which of its four sides touch one picks the frame,
// its position one of a few interchangeable variants), and paths of one
// kind must line up with each other when placed. While the placement screen
// moves a path (the selected path), the paths around its old and new
// places join again. Paths are drawn with the ground, under everything else.

#include <cstdint>
#include <map>

#include "game/map/MapElement.h"

namespace game {

class CPathElement : public CMapElement {
public:
    struct TTileInfo {
        int firstFrame = 0;
        int frameCount = 1;
    };
    // Neighbour mask bits: a path on that side.
    static constexpr unsigned kLeft = 8;    // (column - 1, row)
    static constexpr unsigned kBottom = 4;  // (column, row + rows)
    static constexpr unsigned kRight = 2;   // (column + columns, row)
    static constexpr unsigned kTop = 1;     // (column, row - 1)
    static constexpr std::uint32_t kOccupancyFlags = 258;

    CPathElement(const CMapElementEntity& record, CGameMap* map);
    // Clears the selection: no selected path outlives its element.
    ~CPathElement() override;

    // Registers the maker with the element factory ("PATH").
    static bool Register();

    void SetIsPressed(bool /*pressed*/) override {}
    // Layer 0 only, drawn as the other elements draw on layer 2.
    void Draw(float originX, float originY, float zoom, TDrawLayer layer) override;
    // Pass 0 alone.
    std::uint32_t GetDrawLayers() const override { return 1u << 0; }
    std::uint32_t GetOccupancyFlags() const override { return kOccupancyFlags; }
    // No bonus relation and no footprint copy.
    void OnFirstCreation() override {}
    // The pending frame refreshes and, while selected, the joins around it.
    void Update(int elapsedMs) override;
    void Rotate() override {}
    // The base test, then the alignment with the same-kind paths beside it.
    bool CanBePlacedHere() const override;
    bool CanReceiveWorker() const override { return IsOnLand(); }

    // The frame table by neighbour mask, filled once.
    static void InitTileTable();
    static const TTileInfo& GetTileInfo(unsigned mask);
    // The path the placement screen moves; null when none.
    static CPathElement* GetSelectedPath() { return s_selected; }

    // The first value of the path template; only equal kinds join.
    int GetPathKind() const;
    // Which sides touch a path (see IsPathAt).
    unsigned GetNeighbourMask() const;
    // Shows the frame of the neighbour mask: the first frame of its entry
    // plus (column + row) modulo its frame count.
    void UpdateTileFrame();
    // The frame last chosen; -1 before the first.
    int GetTileFrame() const { return m_tileFrame; }
    // The same-kind paths beside the remembered rectangle refresh in the
    // next two updates.
    void MarkNeighboursForRefresh();
    // The last element in map order whose footprint holds the tile, when it
    // is a path of this kind; else null.
    CPathElement* FindSamePathAt(int column, int row) const;
    // Inside the selected path's footprint (any kind), or a same-kind path.
    bool IsPathAt(int column, int row) const;
    int GetRefreshCountdown() const { return m_refreshCountdown; }

private:
    friend class CMapElement;
    // Column, row, width and height of the template footprint where it stands.
    void GetFootprint(int& c, int& r, int& w, int& h) const;
    void RememberFootprint();

    int m_rect[4] = {0, 0, 0, 0};  // first column, first row, column end, row end
    int m_refreshCountdown = 1;
    int m_tileFrame = -1;

    static inline std::map<unsigned, TTileInfo> s_tileTable;
    static inline CPathElement* s_selected = nullptr;
};

}  // namespace game
