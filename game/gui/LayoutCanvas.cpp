/*
 * Answers questions about the sprite in a slot and paints its frames, stretched boxes, clips and
 * colour quads. Sprite lookups go through SlotSprite, so an empty slot yields 0, false, an empty
 * rectangle or no drawing. The painting option and clip are static state of ASprite, while colour
 * and scale sit on the sprite object that everyone using the slot shares. The two sprite paint
 * methods therefore set them, draw, and put the option, colour and scale back to defaults. A clip
 * set through SetClip stays on until it is replaced or reset.
 */
#include "game/gui/LayoutCanvas.h"

#include <algorithm>
#include <cstring>

#include "game/core/graphics/GameDrawing.h"
#include "game/core/graphics/SpriteMgr.h"
#include "game/gui/LayoutScreen.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

// Only the faces slot is loaded on demand, and only once per canvas: a failed load is not repeated
// on each later lookup. While there is no SpriteMgr the flag stays clear, so a later call can
// still load.
kesto::Pellis::Sprite* SpriteLayoutCanvas::SlotSprite(int slot) {
    SpriteMgr* sprites = SpriteMgr::GetInstance();
    if (sprites == nullptr) return nullptr;
    if (slot == kLayoutFacesSlot && sprites->GetSprite(slot) == nullptr && !m_facesTried) {
        m_facesTried = true;
        sprites->LoadSprite(kLayoutFacesSlot, kesto::String("ui/ui_faces.bsprite"), kesto::String());
    }
    return sprites->GetSprite(slot);
}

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

// An n outside the animation answers 0, which is also a valid frame number, so callers cannot tell
// the two apart.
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
    // The stretches multiply the common scale: scale 0.5 with stretchX 2 and stretchY 1 paints at
    // 1.0 across and 0.5 down.
    sprite->SetScale(kesto::core::Vector2f(paint.scale * paint.stretchX, paint.scale * paint.stretchY));
    kesto::Pellis::ASprite::SetGlobalOption(paint.option);
    sprite->color = kesto::video::Color(paint.colour);
    if (paint.animation < 0) {
        sprite->PaintFrame(paint.frame, paint.x, paint.y, 0);
    } else {
        sprite->PaintAFrame(paint.animation, paint.frame, paint.x, paint.y, 0, 0.0f, 0.0f);
    }
    // Without this reset the option would carry over to whatever sprite is painted next, and the
    // colour and scale to the next user of this slot.
    kesto::Pellis::ASprite::SetGlobalOption(0);
    sprite->color = kesto::video::Color(0xFFFFFFFFu);
    sprite->SetScale(1.0f);
}

bool SpriteLayoutCanvas::PaintFramed(const LayoutSpritePaint& paint, float width, float height,
                                     float border) {
    kesto::Pellis::Sprite* sprite = SlotSprite(paint.slot);
    // The early exits come before any painter state is touched, so the caller can draw something
    // else straight away.
    if (sprite == nullptr || paint.frame < 0 || paint.frame >= sprite->GetFrameCount()) return false;
    const kesto::core::Rectf bounds = sprite->GetFrameModuleBounds(paint.frame);
    const float frameWidth = bounds.GetWidth(), frameHeight = bounds.GetHeight();
    if (frameWidth <= 0.0f || frameHeight <= 0.0f || width <= 0.0f || height <= 0.0f) return false;
    // Columns and rows: screen start and end, frame start and end.
    struct Span {
        float screen0, screen1, frame0, frame1;
    };
    Span columns[3], rows[3];
    int pieces = 1;
    // Nine pieces need a middle part in the frame. A frame 32 wide with border 16 would leave a
    // middle 0 wide, so it is stretched whole; only columns[0] and rows[0] are filled then.
    if (border <= 0.0f || 2.0f * border >= frameWidth || 2.0f * border >= frameHeight) {
        columns[0] = {paint.x, paint.x + width, bounds.min.x, bounds.max.x};
        rows[0] = {paint.y, paint.y + height, bounds.min.y, bounds.max.y};
    } else {
        pieces = 3;
        // A box smaller than its borders shrinks them alike.
        const float screenBorder = std::min({border * paint.scale, width / 2.0f, height / 2.0f});
        const float x0 = paint.x, x1 = paint.x + width, y0 = paint.y, y1 = paint.y + height;
        const float fx0 = bounds.min.x, fx1 = bounds.max.x, fy0 = bounds.min.y, fy1 = bounds.max.y;
        // For x 100, width 200, border 10, scale 2 and a frame from 0 to 60, the columns are
        // 100-120 from 0-10, 120-280 from 10-50 and 280-300 from 50-60.
        columns[0] = {x0, x0 + screenBorder, fx0, fx0 + border};
        columns[1] = {x0 + screenBorder, x1 - screenBorder, fx0 + border, fx1 - border};
        columns[2] = {x1 - screenBorder, x1, fx1 - border, fx1};
        rows[0] = {y0, y0 + screenBorder, fy0, fy0 + border};
        rows[1] = {y0 + screenBorder, y1 - screenBorder, fy0 + border, fy1 - border};
        rows[2] = {y1 - screenBorder, y1, fy1 - border, fy1};
    }
    // Each piece is the whole frame scaled so its part lands on the piece,
    // clipped to the piece (and to the clip already on).
    const bool wasClipping = kesto::Pellis::ASprite::IsClipping();
    const kesto::core::Rectf outer = kesto::Pellis::ASprite::GetClip();
    kesto::Pellis::ASprite::SetGlobalOption(paint.option);
    sprite->color = kesto::video::Color(paint.colour);
    // The pieces are already in screen pixels, so no anchor offset may move them. The offsets stay
    // off afterwards; this class's SetClip hands over its own before each clip.
    kesto::Pellis::ASprite::SetClipOffsets(false, nullptr);
    for (int r = 0; r < pieces; ++r) {
        for (int c = 0; c < pieces; ++c) {
            const Span& h = columns[c];
            const Span& v = rows[r];
            // A box no larger than its two borders has an empty middle, which is skipped here. The
            // frame test on the next line keeps the divisions below from dividing by zero.
            if (h.screen1 - h.screen0 <= 0.0f || v.screen1 - v.screen0 <= 0.0f) continue;
            if (h.frame1 - h.frame0 <= 0.0f || v.frame1 - v.frame0 <= 0.0f) continue;
            const float sx = (h.screen1 - h.screen0) / (h.frame1 - h.frame0);
            const float sy = (v.screen1 - v.screen0) / (v.frame1 - v.frame0);
            kesto::core::Rectf piece(h.screen0, v.screen0, h.screen1, v.screen1);
            // SetClip below sets a new rectangle, so the caller's clip has to be cut into each
            // piece or the box would spill outside it.
            if (wasClipping) piece.ClipAgainst(outer);
            if (piece.GetWidth() <= 0.0f || piece.GetHeight() <= 0.0f) continue;
            kesto::Pellis::ASprite::SetClip(piece.min.x, piece.min.y, piece.GetWidth(), piece.GetHeight(), 0);
            sprite->SetScale(kesto::core::Vector2f(sx, sy));
            // The origin is placed so that the piece's frame start lands on its screen start. For
            // the middle column 120-280 from 10-50, sx is 4 and the origin 120 - 40 = 80: frame
            // pixel 10 falls on 120 and pixel 50 on 280.
            sprite->PaintFrame(paint.frame, h.screen0 - h.frame0 * sx, v.screen0 - v.frame0 * sy, 0);
        }
    }
    if (wasClipping) {
        kesto::Pellis::ASprite::SetClip(outer.min.x, outer.min.y, outer.GetWidth(), outer.GetHeight(), 0);
    } else {
        kesto::Pellis::ASprite::ResetClip();
    }
    kesto::Pellis::ASprite::SetGlobalOption(0);
    sprite->color = kesto::video::Color(0xFFFFFFFFu);
    sprite->SetScale(1.0f);
    return true;
}

void SpriteLayoutCanvas::SetClip(float x, float y, float width, float height, int anchor) {
    const LayoutScreen& screen = LayoutScreen::Current();
    // The painter reads its offset table by the anchor: only 0-8 exist.
    if (anchor < 0 || anchor >= kLayoutAnchorCount) anchor = 0;
    // The offsets are handed over on every call, so a changed LayoutScreen takes effect with the
    // next clip. On an exact screen they are turned off, matching LayoutScreen::GetAnchor.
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
