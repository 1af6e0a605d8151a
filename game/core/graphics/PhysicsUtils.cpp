/*
 * Moves point masses by stepping a caller-owned parameter struct in place; no state is kept
 * between calls. A bounce update repeats ground steps, each returning the time left after a
 * contact, until the time is used up, the body is slow enough to rest or the bounce limit is met.
 * Steering is separate: it sets an acceleration and leaves moving the body to the caller.
 */
#include "game/core/graphics/PhysicsUtils.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace game {

namespace {

bool Positive(float value) {
    return value > 0.0f;
}

}  // namespace

void PhysicsUtils::BasicUpdate(SBasicPhysicsParams& p, float dt) {
    // Position goes first because it needs the speed from before the step. The formula also holds
    // for a negative dt, which the contact search uses to go back in time.
    p.position.x += (p.velocity.x + p.acceleration.x * dt * 0.5f) * dt;
    p.position.y += (p.velocity.y + p.acceleration.y * dt * 0.5f) * dt;
    p.position.z += (p.velocity.z + p.acceleration.z * dt * 0.5f) * dt;
    p.velocity.x += p.acceleration.x * dt;
    p.velocity.y += p.acceleration.y * dt;
    p.velocity.z += p.acceleration.z * dt;
}

void PhysicsUtils::ReflectAtBounds(SBasicPhysicsParams& p) {
    if (p.boundsMax.x == -1.0f) return;
    // The speed test keeps a body that is still outside on the next step from being turned
    // outwards again.
    if ((p.position.x < p.boundsMin.x && p.velocity.x < 0.0f) ||
        (p.position.x > p.boundsMax.x && p.velocity.x > 0.0f)) {
        p.velocity.x = -p.velocity.x;
    }
    if ((p.position.y < p.boundsMin.y && p.velocity.y < 0.0f) ||
        (p.position.y > p.boundsMax.y && p.velocity.y > 0.0f)) {
        p.velocity.y = -p.velocity.y;
    }
}

float PhysicsUtils::StepToGround(SBasicPhysicsParams& p, float dt) {
    if (std::fabs(p.position.z) <= kRest) return dt;
    const bool above = Positive(p.position.z);
    BasicUpdate(p, dt);
    ReflectAtBounds(p);
    if (Positive(p.position.z) == above || std::fabs(p.position.z) <= kRest) return 0.0f;

    // The body crossed the ground: search back for the contact by halving
    // the step, turning whenever the body crosses again.
    float step = -dt * 0.5f;
    // Sums the signed steps, so its negative is the time left after the contact. With dt 16 and a
    // contact at 4, the steps -8 and -4 give -12, and 12 is returned.
    float moved = 0.0f;
    for (int i = 0; i < kMaxContactSteps && std::fabs(p.position.z) > kRest; ++i) {
        const bool before = Positive(p.position.z);
        BasicUpdate(p, step);
        ReflectAtBounds(p);
        moved += step;
        step *= 0.5f;
        if (Positive(p.position.z) != before) step = -step;
    }
    return -moved;
}

void PhysicsUtils::BounceUpdate(SBasicPhysicsParams& p, float dt) {
    if (std::fabs(p.velocity.z) <= kRest) return;
    for (int bounce = 0; bounce < kMaxBounces; ++bounce) {
        const float left = StepToGround(p, dt);
        if (left <= 0.0f) return;
        p.velocity.x *= 0.5f;
        p.velocity.y *= 0.5f;
        p.velocity.z *= -0.5f;
        // Just above kRest, so the next StepToGround moves the body instead of taking it as
        // resting.
        p.position.z = 0.002f;
        if (std::fabs(p.velocity.z) <= kRest) return;
        dt = left;
    }
}

float PhysicsUtils::FastSqrt(float value) {
    std::int32_t bits = 0;
    // Works on the float's bits, with those of 1.0 as the zero point: 4.0 gives exactly 2.0, but
    // 2.0 gives 1.5.
    std::memcpy(&bits, &value, sizeof(bits));
    // In 64 bits: a negative input must not overflow.
    bits = static_cast<std::int32_t>(((static_cast<std::int64_t>(bits) - 0x3F800000) >> 1) + 0x3F800000);
    float root = 0.0f;
    std::memcpy(&root, &bits, sizeof(root));
    return root;
}

float PhysicsUtils::SteerToTarget(SSteeringParams& o, const kesto::core::Vector2f& target) {
    const float dx = target.x - o.positionX;
    const float dy = target.y - o.positionY;
    const float d = std::sqrt(dx * dx + dy * dy);
    const float forward = (dx * o.velocityX + dy * o.velocityY) / d;
    const float sideways = (dx * o.velocityY - dy * o.velocityX) / d;
    const float c = o.accelerationX;
    const float s = FastSqrt(forward * forward + 4.0f * c * d);
    // Apart from the factor 1.3, this is the positive root of c * t * t + forward * t = d.
    // Starting at rest with c 1 and d 4, s is 4 and t is 2.6.
    const float t = (s - forward) * 1.3f / (2.0f * c);
    // Overwrites the forward acceleration that came in through this field, so the caller must set
    // it again before the next call.
    o.accelerationX = (dx * c + dy * (sideways / t)) / d;
    o.accelerationY = (dy * c - dx * (sideways / t)) / d;
    return t;
}

}  // namespace game
