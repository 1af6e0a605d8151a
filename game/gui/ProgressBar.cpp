/*
 * Draws a horizontal bar from up to six sprite pieces plus optional marks and an end marker. Load
 * makes the sprites, starts their animations and then measures them; Render places the pieces with
 * the cap widths and stretch factors found there. SetTarget and SetValue only store numbers, while
 * Update moves the shown value and the fade on by the elapsed time. Render draws nothing at an
 * alpha below 1, and a new bar starts at 0, so StopFadeOut or SetAlpha has to come before it
 * shows.
 */
#include "game/gui/ProgressBar.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>

#include "game/core/framework/Easing.h"
#include "game/core/graphics/SpritePlayer.h"
#include "game/gui/GUILayout.h"
#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/stream/StreamManager.h"

namespace game {

namespace {

// The easing works on the value in 1/65536ths of the maximum.
constexpr float kEaseUnits = 65536.0f;
constexpr std::uint32_t kEaseSnap = 2;

// Clamps in double, which holds the int32 limits exactly where float does not; casting a value
// outside them would be undefined. The limit is reached at about 32768 times the maximum.
std::int32_t ToEaseUnits(float value) {
    const double v = std::round(static_cast<double>(value));
    return static_cast<std::int32_t>(
        std::min<double>(std::max<double>(v, std::numeric_limits<std::int32_t>::min()),
                         std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

CProgressBar::CProgressBar(const Options& options)
    : m_hasBackground(options.backgroundAnimation != -1),
      m_file(options.file),
      m_folder(options.folder),
      m_backgroundAnimation(options.backgroundAnimation),
      m_fillAnimation(options.fillAnimation),
      m_maximum(options.maximum),
      m_fadeTime(options.fadeTimeMs),
      m_animationPeriod(options.animationPeriodMs),
      m_type(options.type),
      m_markFrame(options.markFrame),
      m_endMarkerFrame(options.endMarkerFrame),
      m_direction(options.direction < 0 ? -1 : 1) {
    if (m_markFrame >= 0) m_marks = options.marks;
    const bool half = m_file.find("2048") != std::string::npos;
    m_scale = options.useLayoutScale ? GUILayout::GetUIScale() : (half ? 2.0f : 1.0f);
    // The length takes the scale before it is halved for "2048" art. Without the layout scale, a
    // length of 100 with such a file becomes 200 while its sprites are drawn at scale 1.
    m_length = m_scale * options.length;
    if (half) m_scale *= 0.5f;
}

// Defined here because the header only declares SpritePlayer, and the unique_ptr members need the
// full type to delete it.
CProgressBar::~CProgressBar() {
    Unload();
}

void CProgressBar::Load() {
    Unload();
    const kesto::String group =
        m_folder.empty() ? kesto::stream::StreamManager::GetMainGroup() : kesto::String(m_folder);
    const kesto::String file(m_file);
    for (int i = 0; i < kPieceCount; ++i) {
        // Without a background the first three pieces stay null, so code that walks m_pieces has
        // to test each one.
        if (i < kFillLeft && !m_hasBackground) continue;
        m_pieces[i] = std::make_unique<SpritePlayer>(group, file, 0.0f, 0.0f);
        m_pieces[i]->SetScale(m_scale);
    }
    // The animations are set before measuring, since the sizes must come from the frames that will
    // be drawn.
    StartPieces();
    Measure();
    const auto still = [&](int frame) {
        auto player = std::make_unique<SpritePlayer>(group, file, 0.0f, 0.0f);
        player->SetFrame(frame);
        player->SetScale(m_scale);
        return player;
    };
    if (m_markFrame >= 0) {
        for (std::size_t i = 0; i < m_marks.size(); ++i) m_markPlayers.push_back(still(m_markFrame));
    }
    if (m_endMarkerFrame >= 0) m_endMarker = still(m_endMarkerFrame);
    m_loaded = true;
}

void CProgressBar::Unload() {
    if (!m_loaded) return;
    for (auto& piece : m_pieces) piece.reset();
    m_markPlayers.clear();
    m_endMarker.reset();
    m_loaded = false;
}

void CProgressBar::StartPieces() {
    for (int i = 0; i < kPieceCount; ++i) {
        if (!m_pieces[i]) continue;
        const int first = i < kFillLeft ? m_backgroundAnimation : m_fillAnimation;
        // The remainder gives left cap, middle and right cap in both halves: with a fill animation
        // of 10, pieces 3, 4 and 5 play 10, 11 and 12.
        m_pieces[i]->SetAnim(first + i % 3, true);
    }
}

// Sizes come from the background pieces, or from the fill pieces when there is no background. The
// fill pieces must exist in either case, so this runs only after Load has made them.
void CProgressBar::Measure() {
    const int offset = m_hasBackground ? kBackLeft : kFillLeft;
    kesto::core::Rectf r;
    m_pieces[offset]->GetRect(r);
    m_leftCapWidth = r.GetWidth() * m_scale;
    m_barHeight = r.GetHeight() * m_scale;
    m_pieces[offset + 1]->GetRect(r);
    const float middle = r.GetWidth() * m_scale;
    // A middle piece without width cannot be stretched to any length.
    m_backgroundStretch = middle > 0.0f ? m_length / middle : 1.0f;
    // The fill's middle is made 2 pixels longer than the background's. With a length of 200 and a
    // scaled middle of 50 the background stretches by 4 and the fill by 4.04.
    m_fillStretch = middle > 0.0f ? (m_length + 2.0f) / middle : 1.0f;
    m_barHeight = std::max(m_barHeight, r.GetHeight() * m_scale);
    m_pieces[offset + 2]->GetRect(r);
    m_rightCapWidth = r.GetWidth() * m_scale;
    m_barHeight = std::max(m_barHeight, r.GetHeight() * m_scale);
}

void CProgressBar::SetPosition(float x, float y) {
    // Halves round up, also below zero: 10.5 becomes 11 and -10.5 becomes -10.
    m_x = std::floor(x + 0.5f);
    m_y = std::floor(y + 0.5f);
}

void CProgressBar::SetTarget(float value) {
    m_target = value;
    if (m_animationPeriod < 1) m_displayed = value;
}

void CProgressBar::SetValue(float value) {
    m_target = value;
    m_displayed = value;
}

void CProgressBar::SetFrames(int backgroundAnimation, int fillAnimation, bool measure) {
    if (backgroundAnimation == m_backgroundAnimation && fillAnimation == m_fillAnimation) return;
    m_backgroundAnimation = backgroundAnimation;
    m_fillAnimation = fillAnimation;
    StartPieces();
    // Only the left cap is measured again. The right cap, the height and the stretch factors stay
    // as Measure left them, so new animations need middle and right pieces of the old size.
    if (measure && m_pieces[kBackLeft]) {
        kesto::core::Rectf r;
        m_pieces[kBackLeft]->GetRect(r);
        m_leftCapWidth = r.GetWidth() * m_scale;
    }
}

void CProgressBar::SetAllColours(std::uint32_t argb) {
    for (auto& piece : m_pieces) {
        if (piece) piece->color = argb;
    }
    for (auto& mark : m_markPlayers) mark->color = argb;
    if (m_endMarker) m_endMarker->color = argb;
}

void CProgressBar::StopFadeOut() {
    if (!m_fading) return;
    m_fadeTotal = 0;
    m_alpha = 255;
    SetAllColours(0xFFFFFFFFu);
    m_fading = false;
}

void CProgressBar::StartFadeOut() {
    // A second call does not restart a running fade. The flag stays set after the bar has
    // vanished, until StopFadeOut clears it.
    if (m_fading) return;
    m_fadeTotal = 0;
    m_fading = true;
}

void CProgressBar::Update(int elapsedMs) {
    if (m_maximum <= 0.0f) {
        // No scale to ease on: the bar is drawn full.
        m_displayed = m_target;
    } else if (std::fabs(m_target - m_displayed) > 0.0005f) {
        // Easing in fractions of the maximum keeps the integer steps equally fine for small and
        // large bars. With a maximum of 100, a value of 50 becomes 32768 units and is divided back
        // afterwards.
        const float k = kEaseUnits / m_maximum;
        m_displayed = static_cast<float>(ExpDecayInt(ToEaseUnits(m_displayed * k), ToEaseUnits(m_target * k),
                                                     elapsedMs, m_animationPeriod, kEaseSnap)) /
                      k;
    }
    if (m_loaded) {
        for (auto& piece : m_pieces) {
            if (piece) piece->Update(elapsedMs);
        }
    }
    if (m_fading && m_alpha > 0) {
        m_fadeTotal += elapsedMs;
        m_alpha = MoveTowardsInt(static_cast<std::int16_t>(m_alpha), 0, m_fadeTotal, 255, m_fadeTime);
        SetAllColours((static_cast<std::uint32_t>(m_alpha) << 24) | 0x00FFFFFFu);
    }
}

void CProgressBar::PaintPiece(SpritePlayer& piece) {
    piece.Draw();
}

void CProgressBar::Place(SpritePlayer& piece, float x, float scaleX) {
    piece.x = x;
    piece.y = m_y;
    piece.scaleX = scaleX;
    piece.scaleY = m_scale;
    PaintPiece(piece);
}

void CProgressBar::Render() {
    if (m_alpha < 1 || !m_loaded) return;
    const float ratio = m_maximum > 0.0f ? m_displayed / m_maximum : 1.0f;
    const float dir = static_cast<float>(m_direction);
    const float x = m_x;
    // Rounded down before the sign is applied, so both directions lose the fraction toward the
    // start: a quarter of 150 gives 37 or -37, not -38.
    const float fillEnd = std::floor(ratio * m_length) * dir;
    const auto placeIf = [&](int piece, float px, float scaleX) {
        if (m_pieces[piece]) Place(*m_pieces[piece], px, scaleX);
    };
    const float inner = x + m_leftCapWidth;
    float fillRightX = 0.0f;
    // Type 4 takes this branch whatever its direction. Each fill piece follows the background
    // piece it lies on, so that it is drawn over it.
    if (m_type == kTypeCapWhenFull || m_direction >= 0) {
        placeIf(kBackLeft, x, m_scale);
        placeIf(kFillLeft, x, m_scale);
        placeIf(kBackMiddle, inner, m_backgroundStretch * m_scale);
        placeIf(kFillMiddle, inner, ratio * m_fillStretch * m_scale);
        placeIf(kBackRight, inner + m_length * dir, m_scale);
        // Set even when the right cap is left out below, because the end marker is placed there
        // too.
        fillRightX = inner + fillEnd;
        if (m_type != kTypeCapWhenFull || ratio > 0.99f) placeIf(kFillRight, fillRightX, m_scale);
    } else {
        // Growing leftward, the right pieces mark the far end: with x at 300 and a length of 200
        // the background's goes to 100, and a half-full fill's to 200.
        placeIf(kBackRight, x + m_length * dir, m_scale);
        fillRightX = x + fillEnd;
        placeIf(kFillRight, fillRightX, m_scale);
        placeIf(kBackMiddle, inner, m_backgroundStretch * m_scale);
        placeIf(kFillMiddle, inner, ratio * m_fillStretch * m_scale);
        placeIf(kBackLeft, inner, m_scale);
        placeIf(kFillLeft, inner, m_scale);
    }
    if (m_endMarker) Place(*m_endMarker, fillRightX, m_scale);
    for (std::size_t i = 0; i < m_markPlayers.size(); ++i) {
        // Without a maximum every mark is reached: they sit at the end.
        const float at = m_maximum > 0.0f ? static_cast<float>(m_marks[i]) / m_maximum : 1.0f;
        // Load made one player per entry of m_marks, so the indices match. A mark at 25 of 100 on
        // a length of 200 sits 50 pixels from the inner edge.
        Place(*m_markPlayers[i], inner + std::floor(m_length * at) * dir, m_scale);
    }
}

void CProgressBar::SetAlpha(int alpha) {
    m_alpha = std::clamp(alpha, 0, 255);
    // The alpha goes in the top byte over white, so 128 gives 0x80FFFFFF and the art keeps its own
    // colours.
    SetAllColours((static_cast<std::uint32_t>(m_alpha) << 24) | 0x00FFFFFFu);
}

}  // namespace game
