#pragma once
// Insect: the one insect at a time that flies over the upper half of the
// pond. It wanders (FlyingAround) until a frog's look-out says it can be
// caught; then it flies straight to that frog's mouth (GoToPoint), arriving
// as the tongue comes out, and the frog's tongue carries it until it is
// eaten (state 2), when the scene deletes it. Its wing sound repeats for as
// long as it lives. Every random step takes the game's shared generator.
// Main thread only.

#include "game/minigames/scene/SceneObject.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {
namespace Lottery {

class Frog;
class IPondSounds;

// The insects' shared flight constants, from the scene's UI scale and the
// screen rectangle (MakeFlightArea).
struct FlightArea {
    int speed = 0;   // units per second
    int margin = 0;  // how far off screen an insect enters
    float left = 0.0f;
    float top = 0.0f;
    float right = 0.0f;
    float bottom = 0.0f;  // the upper half of the screen
    float screenWidth = 0.0f;
};
FlightArea MakeFlightArea(float uiScale, float screenLeft, float screenTop, float screenRight,
                          float screenBottom);

// A number from min(a, b) up to max(a, b), both truncated; that number when
// they are equal.
int RandomBetween(float a, float b);

class Insect : public SceneObject {
public:
    enum State { kFlyingAround = 0, kFlyingToFrog = 1, kEaten = 2 };
    static constexpr const char* kWingSound = "sfx_dragonfly_loop.mpc";

    // Kind 0 to 2 picks the animation pair (0 towards smaller x, 1 towards
    // larger x) and the speed (kind 0: half); it enters from the left, the
    // top or the right edge.
    Insect(int kind, const FlightArea& area, IPondSounds& sounds);
    // Stops the wing sound.
    ~Insect() override;

    void Update(int ms) override;
    // Flies to the frog's mouth, arriving as its tongue is out; the frog eats it.
    void FlyToFrog(Frog& frog);

    int GetState() const { return m_state; }
    void SetState(int state) { m_state = state; }
    float GetSpeed() const { return m_speed; }
    const FlightArea& GetArea() const { return m_area; }
    int GetSoundId() const { return m_soundId; }

private:
    FlightArea m_area;
    IPondSounds& m_sounds;
    int m_soundId = -1;
    int m_soundTimeLeft = 0;
    float m_speed = 0.0f;
    int m_state = kFlyingAround;
};

// A flight in steps: from the current to the next position in the step's
// time, then the next step (CalcNextPos). Id 0.
class FlightAction : public ISceneObjectAction {
public:
    void Start() override;
    void Update(int ms) override;
    bool IsFinished() const override { return m_finished; }
    void Stop() override { m_finished = true; }
    void Abort() override { m_finished = true; }
    // The next step, `ms` long; the insect turns to face it.
    void SetNextPosition(const kesto::core::Vector2f& position, int ms);

    const kesto::core::Vector2f& GetCurrentPosition() const { return m_current; }
    const kesto::core::Vector2f& GetNextPosition() const { return m_next; }
    int GetTimeLeft() const { return m_timeLeft; }

protected:
    virtual void CalcNextPos() = 0;
    Insect& Owner() const { return *static_cast<Insect*>(GetOwner()); }

    bool m_finished = false;
    kesto::core::Vector2f m_current{0.0f, 0.0f};
    kesto::core::Vector2f m_next{0.0f, 0.0f};
    int m_timeLeft = 0;
};

// Wanders: steps between margin and speed long, at random inside the
// flight area, towards its centre from outside. Never ends by itself.
class FlyingAround : public FlightAction {
protected:
    void CalcNextPos() override;
};

// One straight step to the target in the flight time, then finished.
class GoToPoint : public FlightAction {
public:
    GoToPoint(const kesto::core::Vector2f& target, int flightMs) : m_target(target), m_flightMs(flightMs) {}

protected:
    void CalcNextPos() override;

private:
    kesto::core::Vector2f m_target;
    int m_flightMs;
    bool m_sent = false;
};

}  // namespace Lottery
}  // namespace game
