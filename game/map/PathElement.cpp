/*
 * Picks a path's sprite frame from the paths at its sides and keeps those frames current while a
 * path is moved. SetSelectedElement stores the moving path in s_selected, shared by all paths, and
 * records its footprint in m_rect. Each Update of that path marks the neighbours of the recorded
 * place, records the new one and marks again; the marked paths then choose their frames in their
 * own updates. CanBePlacedHere uses the same neighbour search to keep paths of one kind aligned.
 */
#include "game/map/PathElement.h"

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/gen/CPathTemplateEntity.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/ElementFactory.h"
#include "game/map/GameMap.h"

namespace game {

namespace {

constexpr std::uint32_t kPathCode = MakeEntityTag("PATH");

std::unique_ptr<CMapElement> MakePath(const CMapElementEntity& record, CGameMap* map,
                                      const SElementMakeContext& /*context*/) {
    return std::make_unique<CPathElement>(record, map);
}

}  // namespace

// Declared with the elements: the placement screen selects any element it
// moves, and only a path keeps the selection.
void CMapElement::SetSelectedElement(CMapElement* element) {
    if (element == nullptr) {
        CPathElement* selected = CPathElement::s_selected;
        // This last update must run while the path is still selected, since Update stops early
        // otherwise; it marks the neighbours of the final place before the selection goes.
        if (selected != nullptr) selected->Update(0);
        CPathElement::s_selected = nullptr;
        return;
    }
    auto* path = dynamic_cast<CPathElement*>(element);
    // An element that is not a path leaves the current selection as it was.
    if (path == nullptr) return;
    CPathElement::s_selected = path;
    // The first update marks around this rectangle, so it has to hold the place the path is about
    // to leave.
    path->RememberFootprint();
}

CPathElement::CPathElement(const CMapElementEntity& record, CGameMap* map) : CMapElement(record, map) {
    InitTileTable();
    drawPriority = 0;
}

CPathElement::~CPathElement() {
    s_selected = nullptr;
}

bool CPathElement::Register() {
    return CElementFactory::Register(kPathCode, &MakePath);
}

void CPathElement::InitTileTable() {
    if (!s_tileTable.empty()) return;
    // Indexed by the sum of the side bits, each entry being first frame and frame count. Left and
    // right together are 8 + 2 = 10, which gives {0, 6}, frames 0 to 5.
    static constexpr TTileInfo kTable[16] = {
        {0, 1}, {6, 1},  {0, 1}, {30, 6}, {6, 1},  {6, 6},  {12, 6}, {42, 3},
        {0, 1}, {18, 6}, {0, 6}, {36, 3}, {24, 6}, {39, 3}, {45, 3}, {48, 2},
    };
    for (unsigned mask = 0; mask < 16; ++mask) s_tileTable[mask] = kTable[mask];
}

const CPathElement::TTileInfo& CPathElement::GetTileInfo(unsigned mask) {
    InitTileTable();
    // The mask is cut to four bits because the map's index operator would add an entry for an
    // unknown key.
    return s_tileTable[mask & 15u];
}

int CPathElement::GetPathKind() const {
    const auto* t = dynamic_cast<const CPathTemplateEntity*>(GetTemplateEntity());
    // A template of another class counts as kind 0.
    return t != nullptr ? t->GetPathType() : 0;
}

void CPathElement::GetFootprint(int& c, int& r, int& w, int& h) const {
    c = GetEntity().GetTileX();
    r = GetEntity().GetTileY();
    const CMapTemplateEntity* t = GetMapTemplate();
    w = t != nullptr ? t->GetSizeX() : 1;
    h = t != nullptr ? t->GetSizeY() : 1;
}

void CPathElement::RememberFootprint() {
    int c = 0;
    int r = 0;
    int w = 0;
    int h = 0;
    GetFootprint(c, r, w, h);
    m_rect[0] = c;
    m_rect[1] = r;
    m_rect[2] = c + w;
    m_rect[3] = r + h;
}

// May answer this path itself when the tile lies in its own footprint, so callers that look for
// others must compare.
CPathElement* CPathElement::FindSamePathAt(int column, int row) const {
    if (GetMap() == nullptr) return nullptr;
    auto* path = dynamic_cast<CPathElement*>(GetMap()->FindElementAt(column, row));
    if (path == nullptr || path->GetTypeCode() != kPathCode || path->GetPathKind() != GetPathKind())
        return nullptr;
    return path;
}

bool CPathElement::IsPathAt(int column, int row) const {
    // The moving path is tested by the place it has now, ahead of the map search, and joins
    // whatever its kind.
    if (s_selected != nullptr && s_selected->GetMapTemplate() != nullptr) {
        int c = 0;
        int r = 0;
        int w = 0;
        int h = 0;
        s_selected->GetFootprint(c, r, w, h);
        if (column >= c && column < c + w && row >= r && row < r + h) return true;
    }
    return FindSamePathAt(column, row) != nullptr;
}

unsigned CPathElement::GetNeighbourMask() const {
    int c = 0;
    int r = 0;
    int w = 0;
    int h = 0;
    GetFootprint(c, r, w, h);
    unsigned mask = 0;
    // One tile is tested per side, level with the first row or first column; a neighbour aligned
    // as CanBePlacedHere demands covers it.
    if (IsPathAt(c - 1, r)) mask += kLeft;
    if (IsPathAt(c, r + h)) mask += kBottom;
    if (IsPathAt(c + w, r)) mask += kRight;
    if (IsPathAt(c, r - 1)) mask += kTop;
    return mask;
}

void CPathElement::UpdateTileFrame() {
    const TTileInfo& info = GetTileInfo(GetNeighbourMask());
    // Added as unsigned so that negative tiles still give a remainder from 0 to count - 1. Mask 3
    // at tile (7, 4) has {30, 6}: 11 % 6 = 5, so frame 35.
    const unsigned sum =
        static_cast<unsigned>(GetEntity().GetTileX()) + static_cast<unsigned>(GetEntity().GetTileY());
    const unsigned count = info.frameCount > 0 ? static_cast<unsigned>(info.frameCount) : 1u;
    m_tileFrame = info.firstFrame + static_cast<int>(sum % count);
    if (GetSprite() != nullptr) GetSprite()->SetFrame(m_tileFrame);
}

void CPathElement::MarkNeighboursForRefresh() {
    const auto mark = [this](int column, int row) {
        if (CPathElement* path = FindSamePathAt(column, row)) path->m_refreshCountdown = 2;
    };
    // The ends in m_rect are exclusive, so m_rect[2] and m_rect[3] are already the first column
    // and row beyond the path. Tiles that touch only at a corner are not visited.
    for (int r = m_rect[1]; r < m_rect[3]; ++r) {
        mark(m_rect[0] - 1, r);
        mark(m_rect[2], r);
    }
    for (int c = m_rect[0]; c < m_rect[2]; ++c) {
        mark(c, m_rect[1] - 1);
        mark(c, m_rect[3]);
    }
}

void CPathElement::Update(int /*elapsedMs*/) {
    // The countdown starts at 1, so a new path chooses its first frame here without being marked.
    if (m_refreshCountdown > 0) {
        --m_refreshCountdown;
        UpdateTileFrame();
    }
    if (s_selected != this) return;
    // The order matters: the paths at the old place are marked before RememberFootprint overwrites
    // it, or they would stay joined to a path that has left. The second call marks those at the
    // new place.
    MarkNeighboursForRefresh();
    UpdateTileFrame();
    RememberFootprint();
    MarkNeighboursForRefresh();
}

bool CPathElement::CanBePlacedHere() const {
    if (!CMapElement::CanBePlacedHere()) return false;
    int c = 0;
    int r = 0;
    int w = 0;
    int h = 0;
    GetFootprint(c, r, w, h);
    // Beside on the left and right: the same row; above and below: the same column.
    const int sideTiles[4][2] = {{c - 1, r}, {c - 1, r + h - 1}, {c + w, r}, {c + w, r + h - 1}};
    for (const auto& tile : sideTiles) {
        const CPathElement* path = FindSamePathAt(tile[0], tile[1]);
        if (path != nullptr && path != this && path->GetEntity().GetTileY() != r) return false;
    }
    const int endTiles[4][2] = {{c, r - 1}, {c + w - 1, r - 1}, {c, r + h}, {c + w - 1, r + h}};
    for (const auto& tile : endTiles) {
        const CPathElement* path = FindSamePathAt(tile[0], tile[1]);
        if (path != nullptr && path != this && path->GetEntity().GetTileX() != c) return false;
    }
    return true;
}

void CPathElement::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (layer == 0) CMapElement::Draw(originX, originY, zoom, 2);
}

}  // namespace game
