/*
 * Presents animations from several sprites as one numbered list, played through a single
 * SpritePlayer. AddSprite and AddAnimation return the indexes that later calls expect, and
 * CreateSpritePlayer must run before playing, placing or scaling, which do nothing without a
 * player. Update starts a queued animation once the current one is over, advances the player, and
 * reports the frames passed and the end to the registered callbacks. Sprites are held by use count
 * through Hold, and with loading on demand they are fetched when their animation starts.
 */
#include "game/minigames/scene/MultiSpriteAnimatedObject.h"

#include <utility>

#include "game/core/graphics/SpriteCache.h"
#include "game/core/graphics/SpritePlayer.h"
#include "master_libs/Pellis/Sprite.h"
#include "renderer/TextureLoader.h"

namespace game {

MultiSpriteAnimatedObject::MultiSpriteAnimatedObject() = default;

MultiSpriteAnimatedObject::~MultiSpriteAnimatedObject() {
    // The player goes first, since it may still point at a sprite that the loop drops.
    m_player.reset();
    for (std::size_t i = 0; i < m_sprites.size(); ++i) Hold(i, nullptr);
}

// Use counts change only here, one use per filled slot. Replacing A by B grabs B and drops A;
// setting A again changes nothing, and null just empties the slot.
void MultiSpriteAnimatedObject::Hold(std::size_t index, kesto::Pellis::Sprite* sprite) {
    kesto::Pellis::Sprite*& held = m_sprites[index];
    if (held == sprite) return;
    if (sprite != nullptr) sprite->Grab();
    if (held != nullptr) held->Drop();
    held = sprite;
}

// The slot and its loading info are added together, so one index serves both lists. The slot
// starts as null because Hold drops whatever it finds there.
int MultiSpriteAnimatedObject::AddSprite(kesto::Pellis::Sprite* sprite) {
    m_sprites.push_back(nullptr);
    m_loadingInfos.emplace_back();
    Hold(m_sprites.size() - 1, sprite);
    return static_cast<int>(m_sprites.size()) - 1;
}

void MultiSpriteAnimatedObject::SetSpriteLoadingInfo(int sprite, const SpriteLoadingInfo& info) {
    m_loadingInfos[static_cast<std::size_t>(sprite)] = info;
}

// The returned index is this object's own number, not the sprite's: animation 4 of sprite 1, added
// first, is played as 0. The callback table grows along so that the same index fits it.
int MultiSpriteAnimatedObject::AddAnimation(int sprite, int spriteAnimation) {
    m_animations.push_back({sprite, spriteAnimation});
    m_frameCallbacks.resize(m_animations.size());
    return static_cast<int>(m_animations.size()) - 1;
}

void MultiSpriteAnimatedObject::CreateSpritePlayer() {
    m_player = std::make_unique<SpritePlayer>();
    m_frameCallbacks.resize(m_animations.size());
}

// Callbacks on one frame run in the order they were added. The key kEndOfAnimation is stored in
// the same map, but is looked up by Update when the animation is over. The animation must have
// been added before.
void MultiSpriteAnimatedObject::AddFrameCallback(int animation, std::uint32_t frame, FrameCallback callback) {
    m_frameCallbacks[static_cast<std::size_t>(animation)][frame].push_back(std::move(callback));
}

void MultiSpriteAnimatedObject::AddFrameListener(FrameListener listener) {
    m_frameListeners.push_back(std::move(listener));
}

void MultiSpriteAnimatedObject::PlayAnimation(int animation, bool loop) {
    if (m_player == nullptr) return;
    const Animation entry = m_animations[static_cast<std::size_t>(animation)];
    // Replaying the current animation keeps its sprite and only restarts it through SetAnim below.
    if (animation != m_current) {
        // The player is detached before the old sprite may be released, so it never points at a
        // freed one.
        m_player->SetSprite(nullptr);
        const auto index = static_cast<std::size_t>(entry.sprite);
        const SpriteLoadingInfo& next = m_loadingInfos[index];
        if (m_loadOnDemand && m_current != -1) {
            // The loading infos are per sprite: the one of the animation left.
            const auto previous =
                static_cast<std::size_t>(m_animations[static_cast<std::size_t>(m_current)].sprite);
            // Let go only when this object's own use is the last one.
            kesto::Pellis::Sprite* old = m_sprites[previous];
            // A sprite without a file name could not be fetched again, so it is kept.
            if (m_loadingInfos[previous].file.length() != 0 && old != nullptr && old->GetUseCount() <= 1) {
                Hold(previous, nullptr);
                SpriteCache::GetInstance()->PurgeUnused();
                kesto::video::TextureLoader::GetInstance()->PurgeUnused();
            }
        }
        // When both animations use the same sprite, it may just have been let go, and is fetched
        // again here from the same info.
        if (m_loadOnDemand && next.file.length() != 0) {
            kesto::String file = next.file;
            Hold(index, SpriteCache::GetInstance()->GetSprite(file, next.folder));
        }
        m_player->SetSprite(m_sprites[index]);
    }
    m_player->SetAnim(entry.spriteAnimation, loop);
    // Set before the callbacks fire, as FireFrameCallbacks reads it to choose the table.
    m_current = animation;
    const int count = FrameCount();
    // Frame 0 is reported here because Update only reports changes of frame, and the start is
    // none.
    if (count > 0) FireFrameCallbacks(0, 0, static_cast<std::uint32_t>(count - 1));
}

void MultiSpriteAnimatedObject::EnqueueAnimation(int animation, bool loop) {
    m_queue.push_back({animation, loop});
}

bool MultiSpriteAnimatedObject::IsAnimationFinished() const {
    return m_queue.empty() && (m_player == nullptr || m_player->IsAnimOver());
}

// Returns 0 when nothing can be played, which also keeps Update from taking a remainder by zero.
int MultiSpriteAnimatedObject::FrameCount() const {
    if (m_player == nullptr || m_player->GetSprite() == nullptr || m_player->GetAnim() < 0) return 0;
    return m_player->GetSprite()->GetAFrameCount(m_player->GetAnim());
}

void MultiSpriteAnimatedObject::Update(int ms) {
    if (m_player == nullptr) return;
    if (!m_queue.empty() && m_player->IsAnimOver()) {
        const EnqueuedAnimation next = m_queue.front();
        // Removed before it is played, so a callback that queues another animation finds the queue
        // already up to date.
        m_queue.pop_front();
        PlayAnimation(next.animation, next.loop);
    }
    // Read after a queued animation has started, so both frame numbers belong to the same
    // animation and its frame 0 is not reported twice.
    const int before = m_player->GetFrame();
    m_player->Update(ms);
    const int after = m_player->GetFrame();
    const int count = FrameCount();
    if (after != before && count > 0) {
        // Starts after the last frame reported, so skipped frames still get their callbacks: 3 to
        // 6 reports 4, 5 and 6. With 10 frames, going from 9 to 1 wraps the start to 0 and reports
        // 0 and 1.
        FireFrameCallbacks(static_cast<std::uint32_t>((before + 1) % count),
                           static_cast<std::uint32_t>(after), static_cast<std::uint32_t>(count - 1));
    }
    if (m_current != -1 && m_player->IsAnimOver()) {
        const auto& callbacks = m_frameCallbacks[static_cast<std::size_t>(m_current)];
        const auto end = callbacks.find(kEndOfAnimation);
        if (end != callbacks.end()) {
            // A copy: a callback may register others or play another animation.
            const std::vector<FrameCallback> calls = end->second;
            for (const FrameCallback& call : calls) call();
        }
    }
}

void MultiSpriteAnimatedObject::FireFrameCallbacks(std::uint32_t from, std::uint32_t to, std::uint32_t last) {
    for (std::uint32_t f = from; f <= to && f <= last; ++f) {
        // Read anew for each frame, since a callback may have switched the animation; within one
        // frame, listeners and callbacks are given the same one.
        const int animation = m_current;
        // Iterates over a copy, so a listener may add further listeners; they are first called for
        // the next frame.
        for (const FrameListener& listener : std::vector<FrameListener>(m_frameListeners))
            listener(animation, f);
        const auto& callbacks = m_frameCallbacks[static_cast<std::size_t>(animation)];
        const auto found = callbacks.find(f);
        if (found == callbacks.end()) continue;
        const std::vector<FrameCallback> calls = found->second;
        for (const FrameCallback& call : calls) call();
    }
}

void MultiSpriteAnimatedObject::Draw() {
    if (m_visible && m_player != nullptr) m_player->Draw();
}

// With -1 the duration is asked for the current animation at the player's present frame, otherwise
// for the given one at frame 0.
int MultiSpriteAnimatedObject::GetAnimationDuration(int animation) const {
    if (m_player == nullptr) return 0;
    if (animation == -1) {
        return SpritePlayer::GetAnimDuration(m_player->GetSprite(), m_player->GetAnim(),
                                             m_player->GetFrame());
    }
    const Animation entry = m_animations[static_cast<std::size_t>(animation)];
    return SpritePlayer::GetAnimDuration(m_sprites[static_cast<std::size_t>(entry.sprite)],
                                         entry.spriteAnimation, 0);
}

kesto::core::Vector2f MultiSpriteAnimatedObject::GetPosition() const {
    return m_player != nullptr ? kesto::core::Vector2f(m_player->x, m_player->y)
                               : kesto::core::Vector2f(0, 0);
}

void MultiSpriteAnimatedObject::SetPosition(const kesto::core::Vector2f& position) {
    if (m_player == nullptr) return;
    m_player->x = position.x;
    m_player->y = position.y;
}

float MultiSpriteAnimatedObject::GetScale() const {
    return m_player != nullptr ? m_player->scaleX : 1.0f;
}

void MultiSpriteAnimatedObject::SetScale(float scale) {
    if (m_player != nullptr) m_player->SetScale(scale);
}

void MultiSpriteAnimatedObject::SetLoop(bool loop) {
    if (m_player != nullptr) m_player->SetLoop(loop);
}

void MultiSpriteAnimatedObject::FitToRect(const kesto::core::Rectf& target, float maxScale) {
    if (m_player == nullptr) return;
    // Before the first play the player has no sprite to measure, so it borrows the first one.
    // m_current stays -1, so PlayAnimation still sets the right sprite later.
    if (m_player->GetSprite() == nullptr) {
        if (m_sprites.empty() || m_sprites[0] == nullptr) return;
        m_player->SetSprite(m_sprites[0]);
    }
    m_player->FitToRect(target, maxScale);
}

int MultiSpriteAnimatedObject::GetMarkerCount() const {
    return m_player != nullptr ? m_player->GetMarkerCount(-1) : 0;
}

kesto::core::Vector2f MultiSpriteAnimatedObject::GetMarkerPos(int marker) const {
    kesto::core::Vector2f pos(0.0f, 0.0f);
    if (m_player != nullptr) m_player->GetMarkerPos(pos, marker, -1);
    return pos;
}

// Turns a position within the animation into the sprite's own frame number. With no animation set,
// the player's frame already is that number and n is ignored.
int MultiSpriteAnimatedObject::ShownFrame(int n) const {
    if (m_player == nullptr || m_player->GetSprite() == nullptr) return -1;
    if (m_player->GetAnim() < 0) return m_player->GetFrame();
    return m_player->GetSprite()->GetAFrameFrame(m_player->GetAnim(), n);
}

// Gives 1 for a hit, 0 for a miss and -1 when the frame stores no rectangles, so the caller can
// fall back. The player must have a sprite, which HitTest checks first.
int MultiSpriteAnimatedObject::HitStoredRects(int frame, const kesto::core::Vector2f& point) const {
    const kesto::Pellis::ASprite* sprite = m_player->GetSprite();
    const int count = frame >= 0 ? sprite->GetFrameRectCount(frame) : 0;
    if (count <= 0) return -1;
    const float scale = m_player->scaleX;
    for (int i = 0; i < count; ++i) {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        if (!sprite->GetFrameRectData(frame, i, x, y, width, height)) continue;
        // Rectangles are relative to the player's position and scale with it: at x 100 and scale
        // 2, one with x 10 and width 20 covers 120 to 160, edges included.
        const float left = m_player->x + x * scale;
        const float top = m_player->y + y * scale;
        if (left <= point.x && point.x <= left + width * scale && top <= point.y &&
            point.y <= top + height * scale)
            return 1;
    }
    return 0;
}

bool MultiSpriteAnimatedObject::HitTest(const kesto::core::Vector2f& point) const {
    if (m_player == nullptr || m_player->GetSprite() == nullptr) return false;
    kesto::core::Rectf bounds;
    m_player->GetScreenRect(bounds);
    if (point.x < bounds.min.x || point.x > bounds.max.x || point.y < bounds.min.y || point.y > bounds.max.y)
        return false;
    const int shown = HitStoredRects(ShownFrame(m_player->GetFrame()), point);
    if (shown >= 0) return shown == 1;
    // A shown frame without rectangles is judged by the animation's first frame. If that has none
    // either, the result is -1 and the bounds test already passed counts as the hit.
    return HitStoredRects(ShownFrame(0), point) != 0;
}

}  // namespace game
