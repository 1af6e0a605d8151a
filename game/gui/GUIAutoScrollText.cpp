/*
 * Slides a one-line text through its box when it is too wide. Measure gives the text's width in
 * screen pixels, Update compares it with the box width and moves the offset, and Render draws at
 * that offset inside a clip. A changed text, font or size word needs a new Measure, or Update
 * works with the old width.
 */
#include "game/gui/GUIAutoScrollText.h"

#include <algorithm>

#include "game/contracts/FontText.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIMgr.h"
#include "game/gui/LayoutCanvas.h"
#include "game/gui/LayoutScreen.h"

namespace game {

namespace w = layout_word;

namespace {

constexpr int kMaxMeasuredBytes = 1024;

}  // namespace

GUIAutoScrollText::GUIAutoScrollText(int layoutIndex, int element, float speed, float pause, int leftAlign)
    : m_element(element), m_speed(speed), m_pause(pause) {
    if (GUIMgr* mgr = GUIMgr::GetInstance()) m_layout = mgr->GetLayout(layoutIndex);
    if (m_layout != nullptr) {
        // With wrapping off GUILayout::DrawText takes its one-line path, and with shrinking off it
        // keeps the full size; otherwise the text would be fitted and leave nothing to scroll. The
        // words are changed in the shared layout itself.
        m_layout->SetWord(element, w::kTextWrap, 0);
        m_layout->SetWord(element, w::kTextShrink, 0);
        if (leftAlign == 1) m_layout->SetWord(element, w::kTextHAlign, 0);
        m_boxWidth = static_cast<float>(m_layout->GetWord(element, w::kTextWidth)) * m_layout->GetScale();
    }
    Measure();
}

void GUIAutoScrollText::SetText(const std::string& text) {
    m_text = text;
    Measure();
}

void GUIAutoScrollText::Measure() {
    if (m_layout == nullptr) {
        m_textWidth = 0.0f;
        return;
    }
    const std::string font = GUILayout::GetFontName(m_layout->GetWord(m_element, w::kTextFont));
    const float size =
        m_layout->GetScale() * static_cast<float>(m_layout->GetWord(m_element, w::kTextSize)) / 1000.0f;
    m_textWidth = GUILayout::GetFonts().GetStringWidthScaled(font, m_text, kMaxMeasuredBytes, size);
    // Below high resolution the width gets a margin, which makes the text scroll further: at scale
    // 0.5 a width of 100 in a box of 100 becomes 101, then 151.5.
    if (!LayoutScreen::Current().highRes) {
        m_textWidth += 1.0f;
        if (m_textWidth > m_boxWidth) m_textWidth *= m_layout->GetScale() + 1.0f;
    }
}

void GUIAutoScrollText::Update(int elapsedMs) {
    if (m_textWidth <= m_boxWidth) {
        m_offset = 0.0f;
        return;
    }
    if (m_paused) {
        m_pauseTime += static_cast<float>(elapsedMs);
        // m_pause is in seconds and m_pauseTime in milliseconds. The update that ends a pause does
        // not move the text yet.
        if (m_pauseTime >= m_pause * 1000.0f) {
            m_pauseTime = 0.0f;
            m_paused = false;
        }
        return;
    }
    const float step = static_cast<float>(elapsedMs) * m_speed / 1000.0f;
    m_offset += m_movingBack ? -step : step;
    // The offset stays between box width minus text width and 0. A text of 160 in a box of 100
    // runs from 0 to -60, where its right end meets the box's edge; each end is clamped, turns the
    // direction and starts a pause.
    if (m_offset < m_boxWidth - m_textWidth) {
        m_offset = m_boxWidth - m_textWidth;
        m_movingBack = false;
        m_paused = true;
    } else if (m_offset > 0.0f) {
        m_offset = 0.0f;
        m_movingBack = true;
        m_paused = true;
    }
}

void GUIAutoScrollText::Render(float dx, float dy) {
    if (m_layout == nullptr) return;
    GUILayout& l = *m_layout;
    const float ox = l.GetOffsetX();
    const float oy = l.GetOffsetY();
    float left = ox + static_cast<float>(l.GetWord(m_element, kLayoutWordX)) + dx;
    float top = oy + static_cast<float>(l.GetWord(m_element, kLayoutWordY)) + dy;
    float right = left + static_cast<float>(l.GetWord(m_element, w::kTextWidth));
    float bottom = top + static_cast<float>(l.GetWord(m_element, w::kTextHeight));
    const int clip = l.GetClipElement();
    // SetClipRect replaces the current clip, so the layout's own clip element is intersected by
    // hand to keep the text inside both.
    if (clip != 0) {
        const float clipLeft = ox + static_cast<float>(l.GetWord(clip, kLayoutWordX));
        const float clipTop = oy + static_cast<float>(l.GetWord(clip, kLayoutWordY));
        left = std::max(left, clipLeft);
        top = std::max(top, clipTop);
        right = std::min(right, clipLeft + static_cast<float>(l.GetWord(clip, w::kBoxWidth)));
        bottom = std::min(bottom, clipTop + static_cast<float>(l.GetWord(clip, w::kBoxHeight)));
    }
    l.SetClipRect(left, top, right - left, bottom - top, l.GetWord(m_element, w::kTextAnchor));
    l.DrawText(m_text, m_element, m_offset + dx, dy, false, 0xFFFFFFFFu);
    // SetClipRect leaves GetClipElement unchanged, so `clip` still names what to restore.
    if (clip != 0) {
        l.SetClipToElement(clip);
    } else if (GUIMgr* mgr = GUIMgr::GetInstance()) {
        mgr->GetCanvas().ResetClip();
    }
}

}  // namespace game
