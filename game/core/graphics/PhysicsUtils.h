#pragma once
// Point-mass motion of effects: a body that drops onto the ground plane z = 0
// and bounces (reward icons before they fly to the counters), and a body
// steered towards a point. Time is in the caller's unit (the game passes
// milliseconds). Nothing allocates.

#include "master_libs/Kesto/core/Vector.h"

namespace game {

// z is the height above the ground; the body lives on the side z > 0. Only x
// and y are bounded, and not at all while boundsMax.x is -1.
struct SBasicPhysicsParams {
    kesto::core::Vector3f position;
    kesto::core::Vector3f velocity;
    kesto::core::Vector3f acceleration;
    kesto::core::Vector3f boundsMin;
    kesto::core::Vector3f boundsMax;
};

// A body steered in the plane.
struct SSteeringParams {
    float positionX = 0.0f;
    float positionY = 0.0f;
    float velocityX = 0.0f;
    float velocityY = 0.0f;
    float accelerationX = 0.0f;
    float accelerationY = 0.0f;
};

class PhysicsUtils {
public:
    // Heights and vertical speeds within this of 0 count as 0.
    static constexpr float kRest = 0.001f;
    // Halvings the search for the moment of contact makes at most.
    static constexpr int kMaxContactSteps = 64;
    // Contacts one update handles at most.
    static constexpr int kMaxBounces = 64;

    // Constant acceleration over dt; no damping.
    static void BasicUpdate(SBasicPhysicsParams& p, float dt);
    // Moves the body over dt, bouncing on the ground at each contact with
    // half its speed (the vertical speed reversed); x and y speeds reverse
    // when the body is outside its bounds moving away. Nothing while the
    // vertical speed is 0.
    static void BounceUpdate(SBasicPhysicsParams& p, float dt);
    // Sets the acceleration that takes the body along the line to `target`
    // with the forward acceleration given in accelerationX, cancelling its
    // sideways speed; returns the estimated travel time. The forward
    // acceleration must not be 0 nor the target the body's position.
    static float SteerToTarget(SSteeringParams& o, const kesto::core::Vector2f& target);

    // The square root that halves the float's exponent (a rough estimate).
    static float FastSqrt(float value);

private:
    static void ReflectAtBounds(SBasicPhysicsParams& p);
    // One step of the bounce: the part of dt left after the body met the
    // ground (all of it when the body rests on it), 0 when it did not.
    static float StepToGround(SBasicPhysicsParams& p, float dt);
};

}  // namespace game
