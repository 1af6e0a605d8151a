/*
 * Shows one shared sprite as a still frame or a timed animation, and reports the rectangles and
 * markers of what is shown. m_animation picks the mode: at -1, m_frame is a frame of the sprite;
 * otherwise it is a position within the animation, which has to be translated to a sprite frame.
 * Update moves that position by elapsed time; Draw and the rectangle queries read it. Sprites are
 * taken and given up through SetSprite alone, which keeps the use count balanced.
 */
#include "game/core/graphics/SpritePlayer.h"

#include <algorithm>
#include <climits>

#include "game/core/framework/Easing.h"
#include "game/core/graphics/SpriteCache.h"
#include "master_libs/Pellis/ASprite.h"
#include "master_libs/Pellis/Sprite.h"

namespace game {

namespace {

int FrameMs(const kesto::Pellis::ASprite& sprite, int animation, int n) {
    return static_cast<int>(static_cast<float>(sprite.GetAFrameTime(animation, n)) *
                            SpritePlayer::kMsPerGameFrame);
}

}  // namespace

SpritePlayer::SpritePlayer() = default;

SpritePlayer::SpritePlayer(const kesto::String& group, const kesto::String& file, float px, float py)
    : x(px), y(py) {
    kesto::String name = file;
    SetSprite(SpriteCache::GetInstance()->GetSprite(name, group));
}

SpritePlayer::SpritePlayer(const kesto::String& file, float px, float py) : x(px), y(py) {
    SetSprite(SpriteCache::GetInstance()->GetSpriteDefault(file));
}

SpritePlayer::SpritePlayer(kesto::Pellis::ASprite* sprite, float px, float py) : x(px), y(py) {
    SetSprite(sprite);
}

SpritePlayer::~SpritePlayer() {
    SetSprite(nullptr);
}

void SpritePlayer::SetSprite(kesto::Pellis::ASprite* sprite) {
    // Grabbing before dropping keeps the use count from touching zero when the same sprite is set
    // again.
    if (sprite != nullptr) sprite->Grab();
    if (m_sprite != nullptr) m_sprite->Drop();
    m_sprite = sprite;
    ++m_spriteChanges;
}

void SpritePlayer::SetFrame(int frame) {
    m_animation = -1;
    m_frame = frame;
    m_elapsed = 0;
}

void SpritePlayer::SetFrameFromAnim(int animation, int animationFrame) {
    m_animation = -1;
    m_stillAnimation = animation;
    m_frame = m_sprite != nullptr ? m_sprite->GetAFrameFrame(animation, animationFrame) : 0;
    m_elapsed = 0;
}

void SpritePlayer::SetAnim(int animation, bool loop) {
    m_animation = animation;
    m_loop = loop;
    m_frame = 0;
    m_elapsed = 0;
    m_finished = false;
}

void SpritePlayer::Rewind() {
    m_frame = 0;
    m_elapsed = 0;
    m_finished = false;
}

void SpritePlayer::Update(int ms) {
    if (m_animation == -1 || m_sprite == nullptr) return;
    const int count = m_sprite->GetAFrameCount(m_animation);
    int duration = FrameMs(*m_sprite, m_animation, m_frame);
    // With frames of 33 and 66 ms and steps of 17 ms, elapsed is 34 after two calls; the third
    // takes off 33, moves to the second frame and ends at 1 + 17 = 18. The remainder carries over,
    // so no time is lost, and one long step can pass several frames.
    while (m_elapsed >= duration) {
        m_elapsed -= duration;
        if (m_frame < count - 1) {
            ++m_frame;
        } else if (!m_loop) {
            // Set only once the last frame's own time has run; the position stays on that frame.
            m_finished = true;
            break;
        } else {
            m_frame = 0;
        }
        duration = FrameMs(*m_sprite, m_animation, m_frame);
        // A duration of 0 would keep the loop condition true, and a looping animation made of such
        // frames would never leave it. Stopping here shows a zero-length frame until the next
        // update.
        if (duration == 0) break;
    }
    // A finished animation keeps counting; it must not overflow.
    m_elapsed = ms > 0 && m_elapsed > INT_MAX - ms ? INT_MAX : m_elapsed + ms;
}

void SpritePlayer::Draw() {
    if (m_sprite == nullptr) return;
    // Players of one cached sprite share the object, so another may have left its own depth, scale
    // and colour on it; all three are set before every paint.
    m_sprite->SetTransform(kesto::core::Vector3f(0.0f, 0.0f, depth));
    m_sprite->SetScale(kesto::core::Vector2f(scaleX, scaleY));
    m_sprite->color = kesto::video::Color(color);
    if (m_animation == -1) {
        m_sprite->PaintFrame(m_frame, x, y, flags);
    } else {
        m_sprite->PaintAFrame(m_animation, m_frame, x, y, flags, 0.0f, 0.0f);
    }
}

int SpritePlayer::ShownFrame() const {
    if (m_animation == -1 || m_sprite == nullptr) return m_frame;
    return m_sprite->GetAFrameFrame(m_animation, m_frame);
}

void SpritePlayer::GetRect(kesto::core::Rectf& out) const {
    if (m_sprite == nullptr) {
        out.Set(0.0f, 0.0f, 0.0f, 0.0f);
        return;
    }
    if (m_animation == -1) {
        m_sprite->GetFrameRect(out, m_frame, 0.0f, 0.0f, flags, 0.0f, 0.0f);
    } else {
        m_sprite->GetAFrameRect(out, m_animation, m_frame, 0.0f, 0.0f, flags, 0.0f, 0.0f);
    }
}

void SpritePlayer::GetScreenRect(kesto::core::Rectf& out) const {
    GetRect(out);
    out.Set(out.min.x * scaleX + x, out.min.y * scaleX + y, out.max.x * scaleX + x, out.max.y * scaleX + y);
}

void SpritePlayer::GetStoredRect(int index, kesto::core::Rectf& out) const {
    float rx = 0.0f;
    float ry = 0.0f;
    float width = 0.0f;
    float height = 0.0f;
    if (m_sprite == nullptr || !m_sprite->GetFrameRectData(ShownFrame(), index, rx, ry, width, height)) {
        rx = ry = width = height = 0.0f;
    }
    out.Set(rx, ry, rx + width, ry + height);
}

int SpritePlayer::GetStoredRectCount() const {
    return m_sprite != nullptr ? m_sprite->GetFrameRectCount(ShownFrame()) : 0;
}

void SpritePlayer::FitToRect(const kesto::core::Rectf& target, float maxScale) {
    kesto::core::Rectf r;
    GetRect(r);
    const float scale = std::min(maxScale, FitScale(r, target));
    SetScale(scale);
    // The rectangle is relative to the origin, so its scaled centre is taken off the target's
    // centre. A frame from 0 to 16 at scale 2 in a target from 100 to 200 gives 150 - 8 * 2 = 134
    // and covers 134 to 166. Only the frame shown now is measured; later frames are not centred
    // again.
    x = (target.min.x + target.max.x) * 0.5f - (r.min.x + r.max.x) * 0.5f * scale;
    y = (target.min.y + target.max.y) * 0.5f - (r.min.y + r.max.y) * 0.5f * scale;
}

int SpritePlayer::GetAnimDuration(const kesto::Pellis::ASprite* sprite, int animation, int first) {
    if (sprite == nullptr) return 0;
    const int count = sprite->GetAFrameCount(animation);
    if (count <= first) return 0;
    int frames = 0;
    // Times of 1, 2, 1 and 3 give 7 * 33 = 231 ms from frame 0 and 4 * 33 = 132 ms from frame 2. A
    // negative first counts as 0.
    for (int n = std::max(first, 0); n < count; ++n) frames += sprite->GetAFrameTime(animation, n);
    return static_cast<int>(static_cast<float>(frames) * kMsPerGameFrame);
}

int SpritePlayer::GetMarkerCount(int animationFrame) const {
    if (m_sprite == nullptr || m_animation == -1) return 0;
    const int n = animationFrame < 0 ? m_frame : animationFrame;
    return m_sprite->GetFrameMarkerCount(m_sprite->GetAFrameFrame(m_animation, n));
}

bool SpritePlayer::GetMarkerPos(kesto::core::Vector2f& out, int marker, int animationFrame) const {
    out.Set(0.0f, 0.0f);
    if (m_sprite == nullptr || m_animation == -1) return false;
    const int n = animationFrame < 0 ? m_frame : animationFrame;
    float mx = 0.0f;
    float my = 0.0f;
    // The position is read into locals, so a failed lookup leaves out at (0, 0).
    if (!m_sprite->GetFrameMarkerPos(m_sprite->GetAFrameFrame(m_animation, n), marker, mx, my)) return false;
    out.Set(mx, my);
    return true;
}

}  // namespace game
