/*
 * Sizes, fades and paints a three-piece scroll thumb. The constructor looks up the sprites once,
 * SetThumbLength derives the middle's stretch from their sizes, and Render turns the position into
 * a pixel shift along the track. SetPosition and Update share the idle time that drives the
 * auto-hide fade, so Update has to run every frame for the bar to fade.
 */
#include "game/gui/ScrollBar.h"

#include <algorithm>

#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"

namespace game {

namespace {

ILayoutCanvas* CanvasOf() {
    GUIMgr* mgr = GUIMgr::GetInstance();
    return mgr != nullptr ? &mgr->GetCanvas() : nullptr;
}

}  // namespace

CWScrollBar::CWScrollBar(bool horizontal, int layoutIndex, int startCap, int middle, int endCap, int track,
                         float thumbLength, bool autoHide)
    : m_horizontal(horizontal), m_track(track), m_autoHide(autoHide) {
    if (GUIMgr* mgr = GUIMgr::GetInstance()) m_layout = mgr->GetLayout(layoutIndex);
    Piece* pieces[3] = {&m_start, &m_middle, &m_end};
    const int elements[3] = {startCap, middle, endCap};
    for (int i = 0; i < 3; ++i) {
        pieces[i]->element = elements[i];
        if (m_layout != nullptr) {
            pieces[i]->slot = m_layout->GetElementSpriteSlot(elements[i]);
            pieces[i]->frame = m_layout->GetElementFrame(elements[i]);
        }
    }
    // Has to follow the loop, since it measures the slots and frames stored there.
    SetThumbLength(thumbLength);
    if (m_autoHide) {
        // Both ends are zeroed before the first fade-in, so that it starts from an invisible bar.
        m_fade.from = 0.0f;
        m_fade.to = 0.0f;
        m_fade.FadeIn(kFirstFadeInMs);
    }
}

float CWScrollBar::AxisLength(const Piece& piece) const {
    ILayoutCanvas* canvas = CanvasOf();
    if (canvas == nullptr) return 0.0f;
    const kesto::core::Rectf r = canvas->GetFrameModuleBounds(piece.slot, piece.frame);
    return m_horizontal ? r.GetWidth() : r.GetHeight();
}

float CWScrollBar::PieceScale() const {
    if (m_layout == nullptr) return 1.0f;
    ILayoutCanvas* canvas = CanvasOf();
    // The start cap decides for all three pieces, so they must come from art of the same
    // resolution.
    const bool half = canvas != nullptr && canvas->IsHalfScaleSprite(m_start.slot);
    return m_layout->GetScale() * (half ? 0.5f : 1.0f);
}

// With caps of 10, a middle of 20 and a scale of 0.5 the least length is 20. A length of 60 leaves
// 50 for a middle that is 10 long when scaled, so it stretches by 5. Without a canvas the sizes
// are 0, the length is taken as given and the stretch is 1.
void CWScrollBar::SetThumbLength(float length) {
    const float a = AxisLength(m_start);
    const float b = AxisLength(m_middle);
    const float c = AxisLength(m_end);
    m_endCapLength = c;
    const float f = PieceScale();
    m_thumbLength = std::max(f * (a + b + c), length);
    // A middle piece without length cannot be stretched to anything.
    m_middleStretch = b > 0.0f && f > 0.0f ? (m_thumbLength - f * (a + c)) / (f * b) : 1.0f;
}

void CWScrollBar::SetPosition(float position) {
    if (m_autoHide) {
        // Any call counts as activity, even with an unchanged position, so a window should call
        // this only when its list moves. The position is stored as given and limited to 0 to 1 in
        // Render.
        m_fade.FadeIn(kFadeMs);
        m_idleTime = 0;
    }
    m_position = position;
}

void CWScrollBar::Update() {
    if (!m_autoHide) return;
    const int before = m_idleTime;
    // A frame of 16 ms that takes the idle time from 2990 to 3006 starts the fade-out; the next
    // one begins above 3000 and does not.
    m_idleTime += GetFrameInfo().lastFrameMs;
    // Once, as the idle time passes the mark: started again each frame it would never end.
    if (before <= kHideAfterMs && m_idleTime > kHideAfterMs) m_fade.FadeOut(kFadeMs);
    m_fade.Update();
}

float CWScrollBar::GetAlpha() const {
    return m_autoHide ? m_fade.GetValue() : 1.0f;
}

void CWScrollBar::Render() {
    ILayoutCanvas* canvas = CanvasOf();
    if (m_layout == nullptr || canvas == nullptr) return;
    const float p = std::min(std::max(m_position, 0.0f), 1.0f);
    const float track = static_cast<float>(m_layout->GetWord(
                            m_track, m_horizontal ? layout_word::kBoxWidth : layout_word::kBoxHeight)) *
                        m_layout->GetScale();
    // The thumb travels the track less its own length: on a track of 300 a thumb of 60 moves 120
    // at position 0.5, and 240 at 1, where it ends flush with the track.
    const float shift = p * track - p * m_thumbLength;
    // Limited to 0 to 1 so that the product with 255 fits the colour's top byte.
    const float alpha = std::min(std::max(GetAlpha(), 0.0f), 1.0f);
    const std::uint32_t colour = (static_cast<std::uint32_t>(alpha * 255.0f) << 24) | 0x00FFFFFFu;

    // The start cap's anchor is used for the middle as well. The end cap's own layout position is
    // not read, because its place depends on the thumb's length.
    const int anchor = m_layout->GetWord(m_start.element, layout_word::kSpriteAnchor);
    float sx = 0.0f, sy = 0.0f, mx = 0.0f, my = 0.0f;
    m_layout->GetScreenPosition(
        m_layout->GetOffsetX() + static_cast<float>(m_layout->GetWord(m_start.element, kLayoutWordX)),
        m_layout->GetOffsetY() + static_cast<float>(m_layout->GetWord(m_start.element, kLayoutWordY)), anchor,
        sx, sy);
    m_layout->GetScreenPosition(
        m_layout->GetOffsetX() + static_cast<float>(m_layout->GetWord(m_middle.element, kLayoutWordX)),
        m_layout->GetOffsetY() + static_cast<float>(m_layout->GetWord(m_middle.element, kLayoutWordY)),
        anchor, mx, my);
    const float f = PieceScale();
    const auto draw = [&](const Piece& piece, float x, float y, float stretch) {
        LayoutSpritePaint paint;
        paint.slot = piece.slot;
        paint.frame = piece.frame;
        paint.x = x;
        paint.y = y;
        paint.scale = f;
        (m_horizontal ? paint.stretchX : paint.stretchY) = stretch;
        paint.colour = colour;
        canvas->PaintSprite(paint);
    };
    // Puts the end cap's far edge on the thumb's end: a shift of 120, a thumb of 60 and a scaled
    // cap of 5 give 175.
    const float endShift = shift + m_thumbLength - f * m_endCapLength;
    if (m_horizontal) {
        // Across the axis all three pieces use the start cap's coordinate, which keeps them in
        // line.
        draw(m_start, sx + shift, sy, 1.0f);
        draw(m_middle, mx + shift, sy, m_middleStretch);
        draw(m_end, sx + endShift, sy, 1.0f);
    } else {
        draw(m_start, sx, sy + shift, 1.0f);
        draw(m_middle, sx, my + shift, m_middleStretch);
        draw(m_end, sx, sy + endShift, 1.0f);
    }
}

}  // namespace game
