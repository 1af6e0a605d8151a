#pragma once
// Frog: one of the three frogs on the lily pads of the pond. It idles with
// random animations, snaps insects out of the air with its tongue (looking
// out in two random directions, drawn again every 3000 ms), and, once the
// player picked a frog, the two others jump off the pond while the picked
// one moves to the middle and plays the prize animation of its prize level.
// Its behaviour runs as actions on track 0. Times in ms. Main thread only.

#include <array>
#include <memory>
#include <vector>

#include "game/minigames/scene/SceneObject.h"
#include "master_libs/Kesto/core/Vector.h"

namespace game {
namespace Lottery {

class FrogScene;
class Insect;

class Frog : public SceneObject {
public:
    // Object animations the frog's own code plays (the table in Frog.cpp).
    static constexpr int kIdleFirst = 1;  // 1 to 7: the idle picks
    static constexpr int kIdleAbort = 7;
    static constexpr int kChosenPose = 8;
    static constexpr int kBigPrize = 10;    // prize levels 3 to 5
    static constexpr int kSmallPrize = 11;  // prize levels 1 and 2
    static constexpr int kTongueOut = 12;
    static constexpr int kTongueBack = 13;
    static constexpr int kAfterEating = 14;
    static constexpr int kTakeOffLeft = 15;  // + 1 for the chosen frog
    static constexpr int kTakeOffRight = 17;
    static constexpr int kFlightLeft = 19;  // + 1 after the kiss
    static constexpr int kFlightRight = 21;
    static constexpr int kLandFromRight = 24;
    static constexpr int kLandFromLeft = 26;
    static constexpr int kIdleId = 1;
    static constexpr float kLookTimerMs = 3000.0f;
    static constexpr int kEffectSlots = 5;

    // The sprites (the scene's list holding the frog sprite), at `position`
    // with `scale`, in `scene`.
    Frog(const std::vector<kesto::Pellis::Sprite*>& sprites, const kesto::core::Vector2f& position,
         float scale, FrogScene& scene);

    // Also updates the set effect slots.
    void Update(int ms) override;
    // While the first effect slot is set, every set slot is drawn before the
    // frog, its position an offset from the frog's scaled by the frog's scale.
    void Draw() override;

    // Effect slot `slot` (0 to 4) takes `effect` (null empties it); the frog
    // owns it. Out of range: nothing.
    void SetEffect(int slot, std::unique_ptr<SceneObject> effect);
    SceneObject* GetEffect(int slot) const;

    void StartIdle();
    // The current idle ends at its animation's end; a waiting one goes.
    void StopIdle();
    void JumpToPoint(const kesto::core::Vector2f& target);
    // Jumps, then hides.
    void JumpAway(const kesto::core::Vector2f& target);
    // Jumps, changes places with the middle frog, lands and shows the prize.
    void JumpToCenterAndShowPrize(const kesto::core::Vector2f& target);
    // Releases what plays and ends in the held prize animation.
    void ShowPrize();
    void OnChosen();
    // Idle and one of the two look-out points, where the insect would be when
    // the tongue is out, within the catch radius.
    bool CanCatch(const Insect& insect) const;
    kesto::core::Vector2f GetTonguePosition() const;
    void Eat(Insect& insect);
    void RandomizeLookAngles();

    void SetKissAnimFinished(bool finished) { m_kissAnimFinished = finished; }
    bool IsKissAnimFinished() const { return m_kissAnimFinished; }
    void SetPrizeLevel(int level) { m_prizeLevel = static_cast<signed char>(level); }
    int GetPrizeLevel() const { return m_prizeLevel; }
    bool IsChosen() const { return m_chosen; }
    FrogScene& GetScene() const { return m_scene; }
    const std::array<float, 2>& GetLookAngles() const { return m_lookAngles; }
    float GetLookTimer() const { return m_lookTimer; }
    // The prize animation of a prize level (0 outside 1 to 5).
    static int PrizeAnimation(int prizeLevel);

private:
    FrogScene& m_scene;
    std::array<std::unique_ptr<SceneObject>, kEffectSlots> m_effects;
    std::array<float, 2> m_lookAngles{};
    float m_lookTimer = kLookTimerMs;
    signed char m_prizeLevel = 0;
    bool m_kissAnimFinished = false;
    bool m_chosen = false;
};

// Idles with random animations until stopped. Id 1.
class FrogIdle : public ISceneObjectAction {
public:
    FrogIdle() { SetId(Frog::kIdleId); }
    void Start() override {}
    void Update(int ms) override;
    bool IsFinished() const override;
    void Stop() override { m_stopped = true; }
    void Abort() override;

private:
    bool m_stopped = false;
};

// The frog's own path of a jump: the flight animation carries its art the
// last 300 x s, so the object's path ends that much short of the target.
class JumpTo : public ISceneObjectAction {
public:
    explicit JumpTo(const kesto::core::Vector2f& target) : m_target(target) {}
    void Start() override;
    void Update(int ms) override;
    bool IsFinished() const override { return m_elapsed >= m_duration; }
    void Stop() override {}
    void Abort() override;

    int GetDuration() const { return m_duration; }
    int GetDistance() const { return m_distance; }
    int GetDirection() const { return m_direction; }
    const kesto::core::Vector2f& GetTarget() const { return m_target; }

private:
    int m_elapsed = 0;
    int m_duration = 0;
    int m_direction = 1;
    int m_distance = 0;
    float m_startX = 0.0f;
    float m_baseY = 0.0f;
    kesto::core::Vector2f m_target;
};

// The tongue back with the insect on its tip, then the insect is eaten.
// Thrown away before (the frog picked while it eats), it still eats it:
// the insect would otherwise hang in the air and no other would come.
class RetrieveTongueWithObject : public ISceneObjectAction {
public:
    explicit RetrieveTongueWithObject(Insect& insect) : m_insect(insect) {}
    ~RetrieveTongueWithObject() override;
    void Start() override;
    void Update(int ms) override;
    bool IsFinished() const override { return m_finished; }
    void Stop() override { m_finished = true; }
    void Abort() override { m_finished = true; }
    void OnDropped() override { m_dropped = true; }

private:
    bool m_finished = false;
    bool m_eaten = false;
    bool m_dropped = false;
    Insect& m_insect;
};

}  // namespace Lottery
}  // namespace game
