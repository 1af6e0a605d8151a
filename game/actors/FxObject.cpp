/*
 * Plays one sprite animation as a map effect and tells its owner when it is over. The constructors
 * load the sprite and set its offset; from then on Update advances the animation, Draw places it
 * for the current view, and IsFinished is asked after each update. CSpellFx adds a callback that
 * fires from OnFinished, so it depends on the owner making that call before deleting the effect.
 */
#include "game/actors/FxObject.h"

#include "datarecords/entities/types/CSpellEntity.h"
#include "game/contracts/Session.h"
#include "game/core/graphics/GameFiles.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/map/IsoDrawBackend.h"
#include "game/map/IsoRenderer.h"

namespace game {

CFxObject::CFxObject(CIsoRenderer* renderer, int column, int row, float offsetX, float offsetY,
                     const std::string& spriteFile, int animation, bool loop)
    : CVisualMapObject(renderer), m_column(column), m_row(row) {
    MakeSprite(spriteFile, animation, loop);
    SetTilePosition(column, row);
    anchor.Set(offsetX, offsetY);
}

CFxObject::CFxObject(float x, float y, float offsetX, float offsetY, const std::string& spriteFile,
                     int animation, bool loop)
    : CVisualMapObject(nullptr), m_column(static_cast<int>(x)), m_row(static_cast<int>(y)) {
    MakeSprite(spriteFile, animation, loop);
    anchor.Set(offsetX, offsetY);
}

CFxObject::~CFxObject() = default;

std::string CFxObject::ResolveSpriteName(const std::string& file) const {
    // Only this exact file name has a large variant; other names pass through unchanged.
    if (file == kProductionIcons && GetSession().mapHost.IsLargeScreen()) return kProductionIconsLarge;
    return file;
}

void CFxObject::MakeSprite(const std::string& file, int animation, bool loop) {
    // Leaves the effect without a sprite, which IsFinished treats as over.
    if (file.empty()) return;
    auto sprite = std::make_unique<SpritePlayer>(kesto::String(ResolveSpriteName(file).c_str()), 0.0f, 0.0f);
    sprite->SetAnim(animation, loop);
    SetSprite(std::move(sprite));
}

void CFxObject::Draw(float originX, float originY, float zoom, TDrawLayer layer) {
    SpritePlayer* sprite = GetSprite();
    if (!m_visible || layer != 2 || sprite == nullptr) return;
    // Position and scale are worked out anew on each draw, because the map may have scrolled or
    // zoomed since. At zoom 0.5 an effect with scale 2 is drawn at scale 1.
    const kesto::core::Vector2f screen = GetScreenPositionAt(originX, originY, zoom);
    sprite->x = screen.x;
    sprite->y = screen.y;
    sprite->SetScale2D(zoom * scale.x, zoom * scale.y);
    // Free-placed effects have no renderer and go to the general graphics backend.
    IIsoDrawBackend& backend =
        GetRenderer() != nullptr ? GetRenderer()->GetDrawBackend() : GetGraphicsDrawBackend();
    backend.DrawSprite(*sprite);
}

void CFxObject::Update(int ms) {
    if (SpritePlayer* sprite = GetSprite()) sprite->Update(ms);
}

bool CFxObject::IsFinished() const {
    // A sprite file that could not be loaded would never end its animation.
    const SpritePlayer* sprite = GetSprite();
    return sprite == nullptr || sprite->GetSprite() == nullptr || sprite->IsAnimOver();
}

// The spell is read only while constructing; the effect keeps no reference to it.
CSpellFx::CSpellFx(CIsoRenderer* renderer, int column, int row, float offsetX, float offsetY,
                   Callback callback, const CSpellEntity& spell)
    : CFxObject(renderer, column, row, offsetX, offsetY, ToBinarySpritePath(spell.GetSprite()),
                spell.GetAnimationNumber(), false),
      m_callback(std::move(callback)) {}

CSpellFx::~CSpellFx() {
    // Dropped without being called: deleting a spell effect early does not report an end.
    m_callback = nullptr;
}

void CSpellFx::OnFinished() {
    if (m_callback) m_callback(true);
}

}  // namespace game
