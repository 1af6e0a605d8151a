#pragma once
// SpritePlayer: one sprite on screen, showing one of its frames still or
// playing one of its animations, at a position with a scale, a colour and
// frame flags. Every animation frame of a sprite file stores its duration in
// game frames of 33 ms, whatever the display rate. The player holds one use
// of its sprite (taken from the sprite cache). Main thread only.

#include <cstdint>

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

class SpritePlayer {
public:
    // Milliseconds of one stored game frame.
    static constexpr float kMsPerGameFrame = 33.0f;

    // No sprite: draws nothing.
    SpritePlayer();
    // The sprite `file` from the sprite cache, opened from `group`; none (and
    // no use counted) when the cache has none.
    SpritePlayer(const kesto::String& group, const kesto::String& file, float x, float y);
    // The sprite `file` from the cache's main group.
    SpritePlayer(const kesto::String& file, float x, float y);
    SpritePlayer(kesto::Pellis::ASprite* sprite, float x, float y);
    // Gives up the sprite's use.
    virtual ~SpritePlayer();
    SpritePlayer(const SpritePlayer&) = delete;
    SpritePlayer& operator=(const SpritePlayer&) = delete;

    // Gives up the old sprite's use and takes the new one's; the animation,
    // the frame and the time are kept.
    void SetSprite(kesto::Pellis::ASprite* sprite);
    kesto::Pellis::ASprite* GetSprite() const { return m_sprite; }
    // Counts SetSprite calls, so a holder can tell a new sprite from one
    // that took the freed one's address.
    std::uint32_t GetSpriteChanges() const { return m_spriteChanges; }
    void SetScale(float scale) { scaleX = scaleY = scale; }
    void SetScale2D(float sx, float sy) {
        scaleX = sx;
        scaleY = sy;
    }

    // A still frame: no animation, elapsed time 0.
    void SetFrame(int frame);
    // The still frame that the animation's n-th animation frame shows.
    void SetFrameFromAnim(int animation, int animationFrame);
    // Plays the animation from its first frame.
    void SetAnim(int animation, bool loop);
    void SetLoop(bool loop) { m_loop = loop; }
    void Rewind();
    bool IsAnimOver() const { return m_finished; }
    int GetFrame() const { return m_frame; }
    int GetAnim() const { return m_animation; }
    int GetStillAnim() const { return m_stillAnimation; }
    int GetElapsed() const { return m_elapsed; }
    int GetFlags() const { return flags; }
    float GetPosX() const { return x; }
    float GetPosY() const { return y; }

    // Advances the animation by the frames whose time has run, then adds `ms`:
    // a frame change shows from the next update on. Nothing on a still frame.
    virtual void Update(int ms);
    // Paints the frame or animation frame at (x, y); nothing without a sprite.
    virtual void Draw();

    // What is shown, at the origin with the flags and without scale.
    void GetRect(kesto::core::Rectf& out) const;
    // GetRect scaled by scaleX (both axes) and moved to (x, y).
    void GetScreenRect(kesto::core::Rectf& out) const;
    // The index-th rectangle stored with the frame shown, as corners; all 0
    // when there is none.
    void GetStoredRect(int index, kesto::core::Rectf& out) const;
    int GetStoredRectCount() const;
    // Scales (at most `maxScale`) and centres what is shown in `target`.
    void FitToRect(const kesto::core::Rectf& target, float maxScale);
    // Milliseconds of the animation from its `first` animation frame to its
    // end; 0 without a sprite or when it has no frame from `first` on.
    static int GetAnimDuration(const kesto::Pellis::ASprite* sprite, int animation, int first);
    // Marker modules of the frame that the animation frame shows (-1: the
    // current one); 0 without a sprite or on a still frame.
    int GetMarkerCount(int animationFrame) const;
    // The marker's unscaled position in that frame; false, with (0, 0), when
    // there is none, no sprite or a still frame.
    bool GetMarkerPos(kesto::core::Vector2f& out, int marker, int animationFrame) const;

    // Set by the holders directly.
    float depth = 0.0f;  // z of the transform handed to the sprite
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    std::uint32_t color = 0xFFFFFFFFu;  // ARGB
    float x = 0.0f;
    float y = 0.0f;
    int flags = 0;  // the sprite's frame flags (flips, quarter turn)

private:
    // The frame shown: the still frame, or the current animation frame's.
    int ShownFrame() const;

    bool m_loop = false;
    bool m_finished = true;
    int m_animation = -1;
    int m_stillAnimation = -1;
    int m_frame = 0;
    int m_elapsed = 0;
    kesto::Pellis::ASprite* m_sprite = nullptr;
    std::uint32_t m_spriteChanges = 0;
};

}  // namespace game
