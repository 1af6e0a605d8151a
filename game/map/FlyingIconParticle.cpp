/*
 * Computes the motion and colour of reward icons and runs the small copy that flies to a target.
 * The particle's constructor draws a random push, has SteerToTarget work out the acceleration and
 * fixes the flight time; Update then spends that time, and Draw copies the position into the
 * sprite player. Once the time is spent, both do nothing.
 */
#include "game/map/FlyingIconParticle.h"

#include <algorithm>
#include <cmath>

#include "game/core/framework/ColorUtil.h"
#include "game/core/framework/Easing.h"
#include "master_libs/Kesto/core/Random.h"

namespace game {

int DrawIconRandom() {
    std::uint32_t value;
    do {
        value = kesto::core::RandomWord();
    } while ((value & 0x7FFFFFFFu) == 0x7FFFFFFFu);
    return static_cast<int>(value & 0xFFFFu);
}

void LaunchRewardIcon(SBasicPhysicsParams& p, float x, float y) {
    p.position = kesto::core::Vector3f(x, y, 0.002f);
    p.boundsMin = kesto::core::Vector3f(-1.0f, -1.0f, -1.0f);
    p.boundsMax = kesto::core::Vector3f(-1.0f, -1.0f, -1.0f);
    // The largest draw, 65535, gives about 3.1415, just under pi. The sideways push can thus go
    // either way, while the y push is not negative.
    const float theta = static_cast<float>(DrawIconRandom()) * 4.79369e-5f;
    p.velocity.x = 0.2f * std::cos(theta);
    p.velocity.y = 0.2f * std::sin(theta);
    p.velocity.z = 0.589f + static_cast<float>(DrawIconRandom()) * 4.7302274e-7f;
    p.acceleration =
        kesto::core::Vector3f(0.0f, 0.0f, -0.0015f - static_cast<float>(DrawIconRandom()) * 7.629396e-9f);
}

std::uint32_t RewardIconBlinkColor(int lifeMs) {
    if (lifeMs > 2506) return 0xFFFFFFFFu;
    // The phase runs over 2507 * 0.010025, about 8 pi, hence the four waves. 63 + v stays within 0
    // to 126 and so fits its byte of the packed colour.
    const int v = static_cast<int>(std::sin(static_cast<float>(lifeMs - 2507) * 0.010025027f) * 63.0f);
    const std::uint32_t hsv = (0x27u << 16) | (static_cast<std::uint32_t>(63 + v) << 8) | 0xFFu;
    return HsvToArgb(hsv) | 0xFF000000u;
}

CFlyingIconParticle::CFlyingIconParticle(kesto::Pellis::ASprite* sprite, int animation, float startX,
                                         float startY)
    : CFlyingIconParticle(sprite, animation, startX, startY, kCountersX, kCountersY) {}

CFlyingIconParticle::CFlyingIconParticle(kesto::Pellis::ASprite* sprite, int animation, float startX,
                                         float startY, float targetX, float targetY)
    : m_player(sprite, startX, startY) {
    const float vx = static_cast<float>(DrawIconRandom()) * 6.1035157e-6f - 0.2f;
    const float vy = 0.15f + static_cast<float>(DrawIconRandom()) * 7.629394e-7f;
    SSteeringParams steer;
    steer.positionX = startX;
    steer.positionY = startY;
    steer.velocityX = vx;
    steer.velocityY = vy;
    steer.accelerationX = 0.004f;
    float t = 0.0f;
    // Already at the target: no turn to compute, the flight is the 30 ms.
    if (targetX != startX || targetY != startY) {
        t = PhysicsUtils::SteerToTarget(steer, kesto::core::Vector2f(targetX, targetY));
    } else {
        steer.accelerationX = 0.0f;
    }
    m_physics.position = kesto::core::Vector3f(startX, startY, 0.0f);
    m_physics.velocity = kesto::core::Vector3f(vx, vy, 0.0f);
    m_physics.acceleration = kesto::core::Vector3f(steer.accelerationX, steer.accelerationY, 0.0f);
    m_physics.boundsMin = kesto::core::Vector3f(-1.0f, -1.0f, -1.0f);
    m_physics.boundsMax = kesto::core::Vector3f(-1.0f, -1.0f, -1.0f);
    // The extra time keeps the duration above zero even when t is 0, which the division in Update
    // relies on.
    m_durationMs = m_remainingMs = t + kExtraMs;
    m_previousX = startX;
    m_previousY = startY;
    m_player.SetAnim(animation, true);
}

void CFlyingIconParticle::Update(int elapsedMs) {
    if (m_remainingMs <= 0.0f) m_finished = true;
    if (m_finished) return;
    float dt = static_cast<float>(elapsedMs);
    m_remainingMs -= dt;
    int animMs = elapsedMs;
    if (m_remainingMs <= 0.0f) {
        // Only the part of the frame before the end moves the particle.
        m_finished = true;
        // m_remainingMs is negative here: with 10 ms left and a frame of 16 it is -6, and dt
        // becomes 10.
        dt += m_remainingMs;
        animMs = static_cast<int>(std::lround(dt));
    }
    m_previousX = m_physics.position.x;
    m_previousY = m_physics.position.y;
    kesto::core::Vector3f& p = m_physics.position;
    kesto::core::Vector3f& v = m_physics.velocity;
    const kesto::core::Vector3f& a = m_physics.acceleration;
    // Position comes before velocity, because the formula needs the speed at the start of the
    // step.
    p.x += dt * (v.x + dt * a.x / 2.0f);
    p.y += dt * (v.y + dt * a.y / 2.0f);
    v.x += dt * a.x;
    v.y += dt * a.y;
    m_player.Update(animMs);
    const float k = EaseCosine(m_remainingMs / m_durationMs, 0.0f, 1.0f);
    // Doubling and capping holds w at 1 until k falls below one half. At k = 0.25, w is 0.5, alpha
    // 136 and scale 0.75.
    const float w = std::min(std::max(2.0f * k, 0.0f), 1.0f);
    m_player.color = (static_cast<std::uint32_t>(16 + std::lround(239.0f * w)) << 24) | 0x00FFFFFFu;
    m_player.SetScale(0.5f + 0.5f * w);
}

void CFlyingIconParticle::Draw() {
    if (m_finished) return;
    m_player.x = m_physics.position.x;
    m_player.y = m_physics.position.y;
    m_player.Draw();
}

}  // namespace game
