// The effect kinds: birds, collected amounts, particle effects and the
// orbiting sparks.
