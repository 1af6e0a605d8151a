#pragma once
// MultiSpriteAnimatedObject: one drawable object of a 2D scene. It owns one
// SpritePlayer and a table of animations, each taken from one of several
// sprites (the sprite cache owns the sprites; the object holds one use of
// each while it has it, so a purge of the cache never takes a sprite it
// draws). It plays one animation at a
// time, keeps a queue of animations to play next, and calls the callbacks
// registered on frames of an animation as those frames are reached; frame
// kEndOfAnimation stands for the end and is called on every update while the
// animation stays over. Set-up order: sprites, animations,
// CreateSpritePlayer, position and scale, then the first PlayAnimation.
// Indices outside the tables are caller errors; before CreateSpritePlayer
// every call does nothing. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "master_libs/Kesto/core/Rect.h"
#include "master_libs/Kesto/core/String.h"
#include "master_libs/Kesto/core/Vector.h"

namespace kesto {
namespace Pellis {
class Sprite;
}
}  // namespace kesto

namespace game {

class SpritePlayer;

class MultiSpriteAnimatedObject {
public:
    static constexpr std::uint32_t kEndOfAnimation = 0xFFFFFFFFu;

    struct Animation {
        int sprite = 0;           // into the sprites
        int spriteAnimation = 0;  // the animation inside that sprite
    };
    struct EnqueuedAnimation {
        int animation = 0;
        bool loop = false;
    };
    // A sprite loaded when its animation is played and released when another
    // one is (with load on demand); an empty file name loads nothing.
    struct SpriteLoadingInfo {
        kesto::String file;
        kesto::String folder;
        int value = -1;
    };
    using FrameCallback = std::function<void()>;
    using FrameListener = std::function<void(int animation, std::uint32_t frame)>;

    MultiSpriteAnimatedObject();
    virtual ~MultiSpriteAnimatedObject();
    MultiSpriteAnimatedObject(const MultiSpriteAnimatedObject&) = delete;
    MultiSpriteAnimatedObject& operator=(const MultiSpriteAnimatedObject&) = delete;

    virtual void Update(int ms);
    // The player paints itself while visible.
    virtual void Draw();

    // Returns the new sprite index; the sprite is not owned but held (may be
    // null when its loading info loads it).
    int AddSprite(kesto::Pellis::Sprite* sprite);
    // Replaces the loading info of a sprite index.
    void SetSpriteLoadingInfo(int sprite, const SpriteLoadingInfo& info);
    void SetLoadOnDemand(bool onDemand) { m_loadOnDemand = onDemand; }
    // Returns the new animation index.
    int AddAnimation(int sprite, int spriteAnimation);
    // The player: scale 1, no sprite until the first PlayAnimation.
    void CreateSpritePlayer();
    void AddFrameCallback(int animation, std::uint32_t frame, FrameCallback callback);
    // Called for every frame reached, before that frame's callbacks.
    void AddFrameListener(FrameListener listener);

    // Plays the animation from frame 0 (also when it is already playing) and
    // calls frame 0's callbacks.
    void PlayAnimation(int animation, bool loop);
    // Played once the current animation is over, first in first out.
    void EnqueueAnimation(int animation, bool loop);
    // Nothing queued and the player's animation over.
    bool IsAnimationFinished() const;
    int GetCurrentAnimation() const { return m_current; }
    // Milliseconds of the table's animation; for -1, what is left of the
    // playing one from its current frame on.
    int GetAnimationDuration(int animation) const;

    kesto::core::Vector2f GetPosition() const;
    void SetPosition(const kesto::core::Vector2f& position);
    float GetScale() const;
    void SetScale(float scale);
    // The loop flag, without restarting the animation.
    void SetLoop(bool loop);
    // Takes sprite 0 first when the player has none yet.
    void FitToRect(const kesto::core::Rectf& target, float maxScale);
    // Markers of the current animation frame; positions unscaled, relative
    // to the object's position.
    int GetMarkerCount() const;
    kesto::core::Vector2f GetMarkerPos(int marker) const;
    // Inside the scaled frame rectangle and, when the frame shown (or else
    // the animation's first frame) stores hit rectangles, inside one of them.
    bool HitTest(const kesto::core::Vector2f& point) const;
    void Hide() { m_visible = false; }
    bool IsVisible() const { return m_visible; }
    SpritePlayer* GetPlayer() const { return m_player.get(); }
    kesto::Pellis::Sprite* GetSprite(int sprite) const { return m_sprites[static_cast<std::size_t>(sprite)]; }

private:
    // Holds `sprite` at the index, letting the one held there go.
    void Hold(std::size_t index, kesto::Pellis::Sprite* sprite);
    void FireFrameCallbacks(std::uint32_t from, std::uint32_t to, std::uint32_t last);
    int FrameCount() const;
    // The stored frame that animation frame n of the current animation shows; -1 without a sprite.
    int ShownFrame(int n) const;
    // 1 hit, 0 missed every stored rectangle, -1 the frame stores none.
    int HitStoredRects(int frame, const kesto::core::Vector2f& point) const;

    std::vector<Animation> m_animations;
    std::vector<kesto::Pellis::Sprite*> m_sprites;
    std::vector<SpriteLoadingInfo> m_loadingInfos;
    bool m_loadOnDemand = false;
    std::deque<EnqueuedAnimation> m_queue;
    bool m_visible = true;
    std::unique_ptr<SpritePlayer> m_player;
    int m_current = -1;
    std::vector<FrameListener> m_frameListeners;
    std::vector<std::map<std::uint32_t, std::vector<FrameCallback>>> m_frameCallbacks;
};

}  // namespace game
