#include "game/gui/LayoutCanvas.h"

#include <cstring>

#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/gui/LayoutScreen.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

kesto::Pellis::Sprite* SlotSprite(int slot) {
    SpriteMgr* sprites = SpriteMgr::GetInstance();
    return sprites != nullptr ? sprites->GetSprite(slot) : nullptr;
}

}  // namespace

bool SpriteLayoutCanvas::HasSprite(int slot) {
    return SlotSprite(slot) != nullptr;
}

int SpriteLayoutCanvas::GetFrameCount(int slot) {
    kesto::Pellis::Sprite* sprite = SlotSprite(slot);
    return sprite != nullptr ? sprite->GetFrameCount() : 0;
}

int SpriteLayoutCanvas::GetAFrameCount(int slot, int animation) {
    kesto::Pellis::Sprite* sprite = SlotSprite(slot);
    return sprite != nullptr ? sprite->GetAFrameCount(animation) : 0;
}

int SpriteLayoutCanvas::GetAFrameTime(int slot, int animation, int frame) {
    kesto::Pellis::Sprite* sprite = SlotSprite(slot);
    return sprite != nullptr ? sprite->GetAFrameTime(animation, frame) : 0;
}

bool SpriteLayoutCanvas::IsHalfScaleSprite(int slot) {
    kesto::Pellis::Sprite* sprite = SlotSprite(slot);
    return sprite != nullptr && std::strstr(sprite->GetResourceName().c_str(), "2048") != nullptr;
}

int SpriteLayoutCanvas::GetAFrameFrame(int slot, int animation, int n) {
    kesto::Pellis::Sprite* sprite = SlotSprite(slot);
    if (sprite == nullptr || n < 0 || n >= sprite->GetAFrameCount(animation)) return 0;
    return sprite->GetAFrameFrame(animation, n);
}

kesto::core::Rectf SpriteLayoutCanvas::GetFrameModuleBounds(int slot, int frame) {
    kesto::Pellis::Sprite* sprite = SlotSprite(slot);
    if (sprite == nullptr || frame < 0 || frame >= sprite->GetFrameCount()) return {};
    return sprite->GetFrameModuleBounds(frame);
}

void SpriteLayoutCanvas::PaintSprite(const LayoutSpritePaint& paint) {
    kesto::Pellis::Sprite* sprite = SlotSprite(paint.slot);
    if (sprite == nullptr) return;
    sprite->SetScale(kesto::core::Vector2f(paint.scale * paint.stretchX, paint.scale * paint.stretchY));
    kesto::Pellis::ASprite::SetGlobalOption(paint.option);
    sprite->color = kesto::video::Color(paint.colour);
    if (paint.animation < 0) {
        sprite->PaintFrame(paint.frame, paint.x, paint.y, 0);
    } else {
        sprite->PaintAFrame(paint.animation, paint.frame, paint.x, paint.y, 0, 0.0f, 0.0f);
    }
    kesto::Pellis::ASprite::SetGlobalOption(0);
    sprite->color = kesto::video::Color(0xFFFFFFFFu);
    sprite->SetScale(1.0f);
}

void SpriteLayoutCanvas::SetClip(float x, float y, float width, float height, int anchor) {
    const LayoutScreen& screen = LayoutScreen::Current();
    // The painter reads its offset table by the anchor: only 0-8 exist.
    if (anchor < 0 || anchor >= kLayoutAnchorCount) anchor = 0;
    kesto::Pellis::ASprite::SetClipOffsets(!screen.exact, screen.anchors);
    kesto::Pellis::ASprite::SetClip(x, y, width, height, anchor);
}

void SpriteLayoutCanvas::ResetClip() {
    kesto::Pellis::ASprite::ResetClip();
}

void SpriteLayoutCanvas::DrawColourQuad(const kesto::core::Vector2f corners[4], std::uint32_t colour) {
    if (m_painter != nullptr) DrawSolidQuad(*m_painter, corners, colour);
}

void SpriteLayoutCanvas::DrawShadedQuad(const kesto::core::Vector2f corners[4],
                                        const std::uint32_t colours[4]) {
    if (m_painter != nullptr) DrawGradientQuad(*m_painter, corners, colours);
}

}  // namespace game
