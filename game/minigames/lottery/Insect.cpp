/*
 * Moves an insect as a chain of straight, timed steps. The insect enters from off screen with a
 * FlyingAround action; FlightAction interpolates the position and, when a step's time is up, asks
 * the subclass's CalcNextPos for the next one. FlyToFrog replaces the wandering with a GoToPoint
 * whose length is matched to the frog's animations. FlightArea supplies the bounds, step lengths
 * and speed behind these moves.
 */
#include "game/minigames/lottery/Insect.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "datarecords/entities/GameRandom.h"
#include "game/core/graphics/SpriteCache.h"
#include "game/minigames/lottery/Frog.h"
#include "game/minigames/lottery/PondSounds.h"

namespace game {
namespace Lottery {

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kPi = 3.1415927f;

// The length of a vector from its squared length, estimated from the
// float's bits (halving the exponent).
float EstimateLength(float squared) {
    std::int32_t bits = 0;
    std::memcpy(&bits, &squared, sizeof bits);
    // 0x3F800000 is the bit pattern of 1.0, so halving the distance from it halves the exponent.
    // An input of 16 gives exactly 4, while 2 gives 1.5 instead of 1.414; the estimate runs at
    // most about 6 percent high.
    bits = 0x3F800000 + ((bits - 0x3F800000) >> 1);
    float estimate = 0.0f;
    std::memcpy(&estimate, &bits, sizeof estimate);
    return estimate;
}

int LengthMs(IPondSounds& sounds) {
    return static_cast<int>(sounds.GetLength(Insect::kWingSound) * 1000.0f);
}

}  // namespace

// At scale 1 on a 1024 by 768 screen from (0, 0): speed 200, margin 50, left and top 100, right
// 924, bottom 384. Speed and margin are truncated to whole units, and the side and top borders are
// half the speed.
FlightArea MakeFlightArea(float uiScale, float screenLeft, float screenTop, float screenRight,
                          float screenBottom) {
    FlightArea area;
    area.speed = static_cast<int>(200.0f * uiScale);
    area.margin = static_cast<int>(50.0f * uiScale);
    area.left = static_cast<float>(area.speed / 2);
    area.top = static_cast<float>(area.speed / 2);
    area.right = screenRight - static_cast<float>(area.speed / 2) - screenLeft;
    area.bottom = static_cast<float>(static_cast<int>(screenBottom - screenTop) / 2);
    area.screenWidth = screenRight - screenLeft;
    return area;
}

// The arguments may come in either order, as the top-edge entry passes right before left.
// Truncation comes first, so 384.2 and 100.9 give the bounds 100 and 384.
int RandomBetween(float a, float b) {
    const int lo = std::min(static_cast<int>(a), static_cast<int>(b));
    const int hi = std::max(static_cast<int>(a), static_cast<int>(b));
    return RandomRange(lo, hi);
}

Insect::Insect(int kind, const FlightArea& area, IPondSounds& sounds) : m_area(area), m_sounds(sounds) {
    const int sprite =
        AddSprite(SpriteCache::GetInstance()->GetSpriteDefault(kesto::String("minigames/insects.bsprite")));
    static constexpr int kPairs[3][2] = {{4, 5}, {0, 1}, {2, 3}};
    // An unknown kind gets pair 1 and, not being kind 0, full speed.
    const int pair = kind >= 0 && kind < 3 ? kind : 1;
    AddAnimation(sprite, kPairs[pair][0]);
    AddAnimation(sprite, kPairs[pair][1]);
    CreateSpritePlayer();
    m_speed = static_cast<float>(area.speed) * (kind == 0 ? 0.5f : 1.0f);

    m_soundId = m_sounds.Play(kWingSound, false);
    m_soundTimeLeft = LengthMs(m_sounds);

    const float margin = static_cast<float>(area.margin);
    // The entry points lie one margin off screen, outside the flight area, so the first wandering
    // step heads for its centre. The position must be set before the action starts, because Start
    // reads it.
    switch (RandomRange(0, 3)) {
        case 0:
            SetPosition({-margin, static_cast<float>(RandomBetween(area.top, area.bottom))});
            break;
        case 1:
            SetPosition({static_cast<float>(RandomBetween(area.right, area.left)), -margin});
            break;
        default:
            SetPosition(
                {margin + area.screenWidth, static_cast<float>(RandomBetween(area.top, area.bottom))});
            break;
    }
    QueueAction(new FlyingAround(), 0);
}

Insect::~Insect() {
    if (m_soundId != -1) m_sounds.Stop(m_soundId);
    m_soundId = -1;
}

void Insect::Update(int ms) {
    m_soundTimeLeft -= ms;
    // The sound is played unlooped and started again when its length has run out. Each replay
    // brings a new id, which the destructor needs; an id of -1 ends the repeats.
    if (m_soundId != -1 && m_soundTimeLeft <= 0) {
        m_soundTimeLeft = LengthMs(m_sounds);
        m_soundId = m_sounds.Play(kWingSound, false);
    }
    SceneObject::Update(ms);
}

// The new state stops the scene from offering the insect to another frog. The flight lasts as long
// as both frog animations together, for example 400 + 250 = 650 ms, and is measured before Eat is
// called on the frog.
void Insect::FlyToFrog(Frog& frog) {
    m_state = kFlyingToFrog;
    const int flight = frog.GetAnimationDuration(-1) + frog.GetAnimationDuration(Frog::kTongueOut);
    SetAction(new GoToPoint(frog.GetTonguePosition(), flight), 0);
    frog.Eat(*this);
}

void FlightAction::Start() {
    m_timeLeft = 1000;
    m_finished = false;
    m_current = GetOwner()->GetPosition();
    // Animation 0 has to be playing before CalcNextPos, since SetNextPosition compares the current
    // animation with the direction to decide on a turn.
    GetOwner()->PlayAnimation(0, true);
    CalcNextPos();
}

void FlightAction::SetNextPosition(const kesto::core::Vector2f& position, int ms) {
    m_next = position;
    m_timeLeft = ms;
    SceneObject& owner = *GetOwner();
    // Switches only when the facing is wrong, so an animation that already fits is not restarted.
    // A purely vertical step keeps the old facing.
    if (owner.GetCurrentAnimation() != 0 && m_current.x > m_next.x)
        owner.PlayAnimation(0, true);
    else if (owner.GetCurrentAnimation() == 0 && m_current.x < m_next.x)
        owner.PlayAnimation(1, true);
}

void FlightAction::Update(int ms) {
    if (ms < m_timeLeft) {
        // The fraction is of the time left, which keeps the speed even: 100 units in 1000 ms move
        // 25 in the first 250 ms, then a third of the remaining 75, again 25.
        const float part = static_cast<float>(ms) / static_cast<float>(m_timeLeft);
        m_current = m_current + (m_next - m_current) * part;
        m_timeLeft -= ms;
    } else {
        // Lands exactly on the target; time beyond the step's end is not carried into the next
        // one.
        m_current = m_next;
        CalcNextPos();
    }
    GetOwner()->SetPosition(m_current);
}

void FlyingAround::CalcNextPos() {
    const FlightArea& area = Owner().GetArea();
    const float d =
        static_cast<float>(RandomBetween(static_cast<float>(area.margin), static_cast<float>(area.speed)));
    kesto::core::Vector2f next;
    if (area.left <= m_current.x && m_current.x <= area.right && area.top <= m_current.y &&
        m_current.y <= area.bottom) {
        // The angle runs from -pi to pi. A step may end outside the area, and the following one
        // then turns back towards the centre.
        const float angle = static_cast<float>(RandomRange(0, 65536)) * kTwoPi / 65536.0f - kPi;
        next = m_current + kesto::core::Vector2f(std::cos(angle), std::sin(angle)) * d;
    } else {
        const kesto::core::Vector2f centre((area.left + area.right) * 0.5f, (area.top + area.bottom) * 0.5f);
        const kesto::core::Vector2f v = centre - m_current;
        next = m_current + v * (d / EstimateLength(v.x * v.x + v.y * v.y));
    }
    // Time follows from distance: 100 units at speed 200 take 500 ms, and twice that for the
    // half-speed kind.
    SetNextPosition(next, static_cast<int>(d * 1000.0f / Owner().GetSpeed()));
}

// Runs twice: from Start it sets the single step, and from Update on arrival it marks the action
// finished.
void GoToPoint::CalcNextPos() {
    if (m_sent) {
        m_finished = true;
        return;
    }
    SetNextPosition(m_target, m_flightMs);
    m_sent = true;
}

}  // namespace Lottery
}  // namespace game
