#pragma once
// CScrollWheel: the position of a scrolling list as a detent wheel. The
// position is a whole item (0 for the first item shown at the start, negative
// once the list moved on) plus a fraction inside it; a spring pulls the
// fraction to the item's middle (0.5), the speed is capped at 0.011 items per
// millisecond, every item passed clicks, and a bounce damps the wheel as it
// settles. Integrated in 1 ms steps. Main thread only.

namespace game {

class CScrollWheel {
public:
    static constexpr const char* kScrollSound = "sfx_ui_shop_wheel_scroll.mpc";
    // At most this many 1 ms steps run in one Simulate: a long frame costs
    // no more than this, the rest of its time is dropped.
    static constexpr int kMaxStepsPerCall = 250;

    // Position `minimum` (0 before), and position = minimum.
    void SetRange(int minimum, int maximum);
    // Clamped to the range.
    void SetPosition(int position);
    // Moves the fraction by `delta` items, then Normalise.
    void Nudge(float delta);
    // Free to move again, with the bounce of a release.
    void Release();
    void Stop();
    // Runs `ms` steps of 1 ms (at most kMaxStepsPerCall); nothing while held.
    void Simulate(int ms);
    // Carries the fraction into whole items within the range; clicks once
    // when at least one item was passed.
    void Normalise();

    int GetPosition() const { return m_position; }
    int GetMinimum() const { return m_minimum; }
    int GetMaximum() const { return m_maximum; }
    float GetFraction() const { return m_fraction; }
    float GetVelocity() const { return m_velocity; }
    void SetVelocity(float velocity) { m_velocity = velocity; }
    float GetLastAcceleration() const { return m_lastAcceleration; }
    float GetBounce() const { return m_bounce; }
    bool IsHeld() const { return m_held; }
    void SetHeld(bool held) { m_held = held; }
    void SetSoundOn(bool on) { m_soundOn = on; }

private:
    int m_minimum = 0;
    int m_maximum = 0;
    int m_position = 0;
    float m_fraction = 0.5f;
    float m_velocity = 0.0f;
    float m_minVelocity = -0.011f;
    float m_maxVelocity = 0.011f;
    float m_lastAcceleration = 0.0f;
    bool m_held = false;
    bool m_crossed = false;
    float m_bounce = 0.0f;
    bool m_soundOn = true;
};

}  // namespace game
