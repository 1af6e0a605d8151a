#pragma once
// CFlyingIconParticle: the small copy of a collected reward icon that flies
// across the screen, to the currency counters at the top left or to a given
// point (a slot of the collection panel). It starts with a random push,
// turns towards its target under a constant acceleration, stays opaque and
// full size for the first half of its flight, then fades to alpha 16 and
// shrinks to half size, and ends after its flight time plus 30 ms wherever
// it is. Screen pixels and milliseconds; main thread only.

#include <cstdint>

#include "game/core/graphics/PhysicsUtils.h"
#include "game/core/graphics/SpritePlayer.h"

namespace kesto {
namespace Pellis {
class ASprite;
}
}  // namespace kesto

namespace game {

// One draw of the engine's generator for the reward icons: the generator
// steps again while the low 31 bits of the new value are all ones, and the
// low 16 bits of the value are used (0 to 65535).
int DrawIconRandom();
// The launch of a reward icon from (x, y): height 0.002, no bounds, a push of
// 0.2 px/ms at an angle in [0, pi), a jump of 0.589 to 0.620 and gravity of
// -0.0015 to -0.0020 (three draws, in that order).
void LaunchRewardIcon(SBasicPhysicsParams& p, float x, float y);
// A reward icon's colour at `lifeMs`: white until 2506 ms, then a
// yellow-orange blink, four waves over its last 2507 ms.
std::uint32_t RewardIconBlinkColor(int lifeMs);

class CFlyingIconParticle {
public:
    // Where trail particles fly: the currency counters.
    static constexpr float kCountersX = 50.0f;
    static constexpr float kCountersY = 10.0f;
    static constexpr float kExtraMs = 30.0f;

    // Towards the counters.
    CFlyingIconParticle(kesto::Pellis::ASprite* sprite, int animation, float startX, float startY);
    // Towards (targetX, targetY).
    CFlyingIconParticle(kesto::Pellis::ASprite* sprite, int animation, float startX, float startY,
                        float targetX, float targetY);

    void Update(int elapsedMs);
    // Nothing once finished.
    void Draw();

    bool IsFinished() const { return m_finished; }
    float GetX() const { return m_physics.position.x; }
    float GetY() const { return m_physics.position.y; }
    float GetPreviousX() const { return m_previousX; }
    float GetPreviousY() const { return m_previousY; }
    float GetDurationMs() const { return m_durationMs; }
    float GetRemainingMs() const { return m_remainingMs; }
    std::uint32_t GetColor() const { return m_player.color; }
    float GetScale() const { return m_player.scaleX; }
    int GetAnim() const { return m_player.GetAnim(); }
    const SpritePlayer& GetPlayer() const { return m_player; }

private:
    SpritePlayer m_player;
    float m_remainingMs = 0.0f;
    float m_durationMs = 0.0f;
    SBasicPhysicsParams m_physics{};
    bool m_finished = false;
    float m_previousX = 0.0f;
    float m_previousY = 0.0f;
};

}  // namespace game
