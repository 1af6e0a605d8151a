/*
 * Stands in for a map element by giving the base class a small template of its own, sized from the
 * record. Draw and HitTest both take their diamond from GetFootprint, so what is drawn and what
 * can be tapped stay the same shape. The status icon is set by LoadSprite and SetActive, and a tap
 * leads to the request for the needed packs.
 */
#include "game/map/Placeholder.h"

#include "datarecords/entities/gen/CMapElementEntity.h"
#include "datarecords/entities/types/CMapTemplateEntity.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"

namespace game {

namespace {

using kesto::core::Vector2f;

// The z of the cross product of (b - a) and (p - a): which side of a-b p is on.
float Side(const Vector2f& a, const Vector2f& b, const Vector2f& p) {
    // With a at (0,0) and b at (1,0), the point (0,1) gives 1 and (0,-1) gives -1; a point on the
    // line gives 0.
    return (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
}

}  // namespace

bool IsPointInTriangle(const Vector2f& a, const Vector2f& b, const Vector2f& c, const Vector2f& q) {
    // For each vertex, q on the same side of the opposite edge as the vertex
    // (or on the edge). A flat triangle holds nothing: every side test of it
    // would pass.
    if (Side(a, b, c) == 0.0f) return false;
    // Comparing signs by product makes the order of the corners irrelevant. For (0,0), (4,0),
    // (0,4) the point (1,1) gives 8 * 16 on the slanted edge and passes, while (3,3) gives -8 * 16
    // and fails.
    return Side(b, c, q) * Side(b, c, a) >= 0.0f && Side(a, c, q) * Side(a, c, b) >= 0.0f &&
           Side(a, b, q) * Side(a, b, c) >= 0.0f;
}

CPlaceholder::CPlaceholder(const CMapElementEntity& record, CGameMap* map)
    : CMapElement(record, map), m_substitute(std::make_shared<CMapTemplateEntity>()) {
    m_substitute->SetId(record.GetTemplateId());
    m_substitute->SetMapSprite(kSubstituteSprite);
    m_substitute->SetSizeX(record.GetShort1());
    m_substitute->SetSizeY(record.GetShort2());
    // The substitute is filled in completely before the base class is given it.
    UseTemplate(m_substitute);
    drawPriority = kDrawPriority;
}

CPlaceholder::~CPlaceholder() = default;

void CPlaceholder::SetActive(bool active) {
    ShowStatusIcon(active ? kDownloadingIcon : kContentNeededIcon);
}

void CPlaceholder::OnDefaultClick(EEventScheduling /*stage*/) {
    Session& session = GetSession();
    session.townSessionHooks.AskForNeededPacks(session);
}

void CPlaceholder::OnFriendClick() {
    // OnDefaultClick ignores its stage, so the value passed here makes no difference.
    OnDefaultClick(kClickActionPoint);
}

void CPlaceholder::GetFootprint(const Vector2f& p, float zoom, Vector2f out[4]) const {
    const CIsoRenderer* renderer = GetRenderer();
    // The default tile size lets the footprint be worked out without a renderer.
    const float tileWidth = static_cast<float>(renderer != nullptr ? renderer->GetTileWidth() : kTileWidth);
    const float tileHeight =
        static_cast<float>(renderer != nullptr ? renderer->GetTileHeight() : kTileHeight);
    const float columns = static_cast<float>(GetSizeColumns());
    const float rows = static_cast<float>(GetSizeRows());
    out[0] = Vector2f(p.x, p.y);
    // For 2 by 2 tiles of 100 by 50 at zoom 1 and p at (0,0), the corners are (0,0), (100,50),
    // (0,100) and (-100,50).
    out[1] = Vector2f(p.x + zoom * columns * tileWidth * 0.5f, p.y + zoom * rows * tileHeight * 0.5f);
    out[2] = Vector2f(p.x, p.y + zoom * rows * tileHeight);
    out[3] = Vector2f(p.x - zoom * columns * tileWidth * 0.5f, p.y + zoom * rows * tileHeight * 0.5f);
}

bool CPlaceholder::HitTest(Vector2f point, const Vector2f& origin, float zoom) const {
    const Vector2f p = GetScreenPosition(origin, zoom);
    if (IsStatusIconShown() && GetStatusIcon() != nullptr) {
        kesto::core::Rectf r;
        GetStatusIcon()->GetRect(r);
        if (point.x >= r.min.x + p.x && point.x <= r.max.x + p.x && point.y >= r.min.y + p.y &&
            point.y <= r.max.y + p.y)
            return true;
    }
    Vector2f d[4];
    GetFootprint(p, zoom, d);
    // The diamond is cut from top to bottom into two triangles. Both include their edges, so no
    // point on the cut is missed.
    return IsPointInTriangle(d[0], d[1], d[2], point) || IsPointInTriangle(d[0], d[2], d[3], point);
}

// The base class Draw is not called, so this method alone decides what is shown.
void CPlaceholder::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    const Vector2f p = GetScreenPositionAt(originX, originY, zoom);
    if (layer == 2) {
        Vector2f d[4];
        GetFootprint(p, zoom, d);
        backend.DrawSolidQuad(d, kFootprintColour);
    } else if (layer == 3 && IsStatusIconShown() && GetStatusIcon() != nullptr) {
        SpritePlayer& icon = *GetStatusIcon();
        icon.x = p.x;
        icon.y = p.y;
        backend.DrawSprite(icon);
    }
}

void CPlaceholder::Update(int elapsedMs) {
    if (SpritePlayer* icon = GetStatusIcon()) icon->Update(elapsedMs);
}

void CPlaceholder::LoadSprite() {
    m_loaded = true;
    // Loading always starts with icon 60, so SetActive has to be called after it for the
    // downloading icon to stay.
    ShowStatusIcon(kContentNeededIcon);
}

void CPlaceholder::UnloadSprite() {
    m_loaded = false;
    HideStatus();
}

}  // namespace game
