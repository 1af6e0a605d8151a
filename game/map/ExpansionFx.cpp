/*
 * Draws the marker of an expansion zone as three layers, with the diamond at the bottom, the grid
 * sprite over it and the invitation on top. The object's position is the diamond's top corner,
 * from which both Draw and IsOnScreen derive its extent. The constructor joins the renderer's
 * layer and the destructor leaves it.
 */
#include "game/map/ExpansionFx.h"

#include <algorithm>
#include <memory>

#include "game/contracts/FontText.h"
#include "game/core/framework/StringMgr.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"

namespace game {

CExpansionFx::CExpansionFx(CIsoRenderer* layer, kesto::core::Vector2f position, int column, int row)
    : CVisualMapObject(layer), m_column(column), m_row(row) {
    drawPriority = 4;
    auto sprite = std::make_unique<SpritePlayer>(kesto::String(kSpriteFile), 0.0f, 0.0f);
    sprite->SetAnim(0, true);
    SetSprite(std::move(sprite));
    SetPosition(position.x, position.y);
    // Joins last, when sprite, position and priority are already set.
    if (layer != nullptr) layer->AddObject(this);
}

CExpansionFx::~CExpansionFx() {
    // The layer was handed a plain pointer, so it must give it up before the object is gone.
    if (CIsoRenderer* layer = GetRenderer()) layer->RemoveObject(this);
}

void CExpansionFx::Update(int elapsedMs) {
    if (SpritePlayer* sprite = GetSprite()) sprite->Update(elapsedMs);
}

// Tests the box around the diamond. With 52 x 26 tiles at zoom 1 it reaches 10 * 52 = 520 to each
// side and 20 * 26 = 520 down from the top corner. Merely touching a screen edge does not count.
bool CExpansionFx::IsOnScreen(const kesto::core::Vector2f& origin, float zoom) const {
    const CIsoRenderer* renderer = GetRenderer();
    if (renderer == nullptr) return false;
    const float half = kZoneTiles / 2.0f;
    const kesto::core::Vector2f p = GetScreenPosition(origin, zoom);
    const float dx = zoom * half * static_cast<float>(renderer->GetTileWidth());
    const float bottom = p.y + zoom * kZoneTiles * static_cast<float>(renderer->GetTileHeight());
    return bottom > 0.0f && p.y < renderer->GetScreenHeight() && p.x + dx > 0.0f &&
           p.x - dx < renderer->GetScreenWidth();
}

void CExpansionFx::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    if (layer != 2) return;
    CIsoRenderer* renderer = GetRenderer();
    IIsoDrawBackend& backend = renderer != nullptr ? renderer->GetDrawBackend() : GetGraphicsDrawBackend();
    const float w = renderer != nullptr ? static_cast<float>(renderer->GetTileWidth()) : 52.0f;
    const float h = renderer != nullptr ? static_cast<float>(renderer->GetTileHeight()) : 26.0f;
    const kesto::core::Vector2f p = GetScreenPositionAt(originX, originY, zoom);
    const float half = kZoneTiles / 2.0f;
    // Corners in the order top, right, bottom, left.
    const kesto::core::Vector2f diamond[4] = {
        p,
        {p.x + zoom * half * w, p.y + zoom * half * h},
        {p.x, p.y + zoom * kZoneTiles * h},
        {p.x - zoom * half * w, p.y + zoom * half * h},
    };
    backend.DrawSolidQuad(diamond, kFillColour);
    // Set on each draw, so a change of selection shows without further calls.
    if (SpritePlayer* sprite = GetSprite()) sprite->color = m_selected ? kChosenGridColour : kGridColour;
    CVisualMapObject::Draw(originX, originY, zoom, layer);
    const StringMgr* strings = StringMgr::GetInstance();
    // Without a string manager the text is empty, and the rest still draws.
    const std::string text =
        strings != nullptr ? strings->GetString(kesto::String(kInvitation)) : std::string();
    float x = p.x + zoom;
    // Half the zone's height down, the middle of the diamond: 260 below the top corner at zoom 1
    // with tiles 26 high.
    float y = p.y + half * h * zoom;
    if (renderer != nullptr)
        KeepOnScreen(backend, text, renderer->GetScreenWidth(), renderer->GetScreenHeight(), x, y);
    backend.DrawText(text, x, y, kTextCentre, 0xFFFFFFFFu);
}

void CExpansionFx::KeepOnScreen(IIsoDrawBackend& backend, const std::string& text, float screenWidth,
                                float screenHeight, float& x, float& y) {
    float width = 0.0f;
    float height = 0.0f;
    backend.MeasureText(text, width, height);
    // Centred at x: its half each side stays a margin inside the edges; a
    // text wider than the screen is centred on it.
    const float halfWidth = width / 2.0f + kScreenMargin;
    // A text 200 wide has a half of 108 with the margin, so on a screen of 800 x stays within 108
    // to 692. The width test also keeps clamp's lower bound from exceeding its upper one, which
    // would be undefined behaviour.
    x = screenWidth <= 2.0f * halfWidth ? screenWidth / 2.0f
                                        : std::clamp(x, halfWidth, screenWidth - halfWidth);
    const float bottom = screenHeight - height - kScreenMargin;
    // A text too tall for the screen starts at the top margin and may run off the bottom.
    y = bottom <= kScreenMargin ? kScreenMargin : std::clamp(y, kScreenMargin, bottom);
}

}  // namespace game
