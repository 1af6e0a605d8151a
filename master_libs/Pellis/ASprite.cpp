/*
 * Turns animation frames, frames and frame modules into module quads, and keeps the textures and
 * state that painting reads. PaintAFrame places one frame and calls PaintFrame, which sends each
 * entry to PaintFModule; that goes back to PaintFrame for a nested frame or calls the subclass's
 * PaintModule. Scale and mirroring are worked into the position at each step, while flags travel
 * down by XOR. The static functions work on the one shared SpriteBatch, so a clip or blend mode
 * set here holds for all sprites.
 */
#include "master_libs/Pellis/ASprite.h"

#include "master_libs/Pellis/SpriteBatch.h"
#include "renderer/Texture.h"

namespace kesto {
namespace Pellis {

ASprite::ASprite() = default;

ASprite::~ASprite() {
    // The batch takes no reference on its texture, so pending quads must be drawn before the drops
    // below can give up the last one.
    SpriteBatch::Instance().Forget(this);
    for (int i = 0; i < GetTextureCount(); ++i) {
        if (m_textures[i] != nullptr) m_textures[i]->Drop();
    }
    if (m_paletteTexture != nullptr) m_paletteTexture->Drop();
}

void ASprite::PaintAFrame(int animation, int n, float x, float y, int flags, float anchorX, float anchorY) {
    if (n < 0 || n >= GetAFrameCount(animation)) return;
    const AFrameData& a = GetAFrame(animation, n);
    // With anchorX 10, a.x 4, x 100 and scale 1, the frame lands at 94 unflipped and at 86 under
    // FLIP_X.
    const float ox = (flags & FLIP_X) != 0 ? anchorX + a.x : anchorX - a.x;
    const float oy = (flags & FLIP_Y) != 0 ? anchorY + a.y : anchorY - a.y;
    PaintFrame(a.frame, x - ox * m_scale.x, y - oy * m_scale.y, flags ^ (a.flags & kCombinedFlagMask));
}

void ASprite::PaintFrame(int frame, float x, float y, int flags) {
    if (!IsFrame(frame)) return;
    BeginPaint();
    const int count = GetFModuleCount(frame);
    for (int i = 0; i < count; ++i) PaintFModule(frame, i, x, y, flags);
    EndPaint();
}

void ASprite::PaintFModule(int frame, int n, float x, float y, int flags) {
    if (n < 0 || n >= GetFModuleCount(frame)) return;
    const FModuleData& e = GetFModule(frame, n);
    float px = (flags & FLIP_X) != 0 ? x - e.x * m_scale.x : x + e.x * m_scale.x;
    float py = (flags & FLIP_Y) != 0 ? y - e.y * m_scale.y : y + e.y * m_scale.y;
    // XOR makes a flip set on both the entry and the caller cancel out. The position above follows
    // the caller's flips alone.
    const int combined = (e.flags & kCombinedFlagMask) ^ flags;
    if ((e.flags & FRAME_REF) != 0) {
        PaintFrame(EntryFrame(e), px, py, combined);
        return;
    }
    const ModuleInfo* m = EntryModule(e);
    if (m == nullptr || m->IsMarker()) return;
    // The module's stored size, also under ROT_90.
    if ((flags & FLIP_X) != 0) px -= m->width * m_scale.x;
    // A mirrored module also steps back by its own size: with y 100, offset 5, height 20 and scale
    // 2 it starts at 110 unflipped, and at 100 - 10 - 40 = 50 flipped.
    if ((flags & FLIP_Y) != 0) py -= m->height * m_scale.y;
    PaintModule(e.module, px, py, combined);
}

void ASprite::SetScale(float s) {
    m_scale = core::Vector2f(s, s);
    m_hasScale = s != 1.0f;
}

void ASprite::SetScale(const core::Vector2f& scale) {
    m_scale = scale;
    m_hasScale = scale.x != 1.0f || scale.y != 1.0f;
}

void ASprite::SetTransform(const core::Vector3f& rotation) {
    m_rotation = rotation;
    m_hasRotation = !rotation.Equals(core::Vector3f::Zero, 0.0005f);
}

video::Texture* ASprite::GetTexture(unsigned index) const {
    // The override wins for every index, even one past the count.
    if (m_paletteTexture != nullptr) return m_paletteTexture;
    return index < static_cast<unsigned>(GetTextureCount()) ? m_textures[index] : nullptr;
}

video::Texture* ASprite::GetPaintTexture() const {
    // A negative index names no texture of the sprite's own.
    return GetTexture(static_cast<unsigned>(m_currentTexture));
}

bool ASprite::AddTexture(video::Texture* texture) {
    if (texture == nullptr || GetTextureCount() >= kMaxTextures) return false;
    texture->Grab();
    m_textures[GetTextureCount()] = texture;
    m_textureCount = GetTextureCount() + 1;
    return true;
}

void ASprite::SetPaletteTexture(video::Texture* texture) {
    SpriteBatch& batch = SpriteBatch::Instance();
    // Quads already painted with the old override must be drawn while it is still held.
    if (batch.GetOwner() != nullptr && batch.GetTexture() == m_paletteTexture) batch.Flush();
    if (m_paletteTexture != nullptr) m_paletteTexture->Drop();
    m_paletteTexture = texture;
    if (m_paletteTexture != nullptr) m_paletteTexture->Grab();
}

void ASprite::InitBatch() {
    SpriteBatch& batch = SpriteBatch::Instance();
    if (batch.IsBuilt()) return;
    batch.Build();
}

void ASprite::ReleaseBatch() {
    SpriteBatch::Instance().Release();
}

void ASprite::SetBatchTechnique(video::RenderTechnique* technique) {
    SpriteBatch::Instance().SetTechnique(technique);
}

void ASprite::FlushBatch() {
    SpriteBatch::Instance().Flush();
}

void ASprite::SetClip(float x, float y, float width, float height, int anchor) {
    SpriteBatch& batch = SpriteBatch::Instance();
    if (batch.clipOffsetsEnabled && batch.clipOffsets != nullptr) {
        x += batch.clipOffsets[anchor].x;
        y += batch.clipOffsets[anchor].y;
    }
    batch.clipping = true;
    // The rectangle is applied when a quad is built, so changing it needs no flush.
    batch.clip.Set(x, y, x + width, y + height);
}

void ASprite::ResetClip() {
    SpriteBatch::Instance().clipping = false;
}

bool ASprite::IsClipping() {
    return SpriteBatch::Instance().clipping;
}

core::Rectf ASprite::GetClip() {
    return SpriteBatch::Instance().clip;
}

void ASprite::SetClipOffsets(bool enabled, const core::Vector2f* offsets) {
    SpriteBatch& batch = SpriteBatch::Instance();
    batch.clipOffsetsEnabled = enabled;
    batch.clipOffsets = offsets;
}

void ASprite::SetGlobalOption(int blendMode) {
    // Pending quads keep the mode their batch was opened with; the next Begin sees the difference
    // and draws them first.
    SpriteBatch::Instance().blendMode = blendMode;
}

int ASprite::GetGlobalOption() {
    return SpriteBatch::Instance().blendMode;
}

}  // namespace Pellis
}  // namespace kesto
