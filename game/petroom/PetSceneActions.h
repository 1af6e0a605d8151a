#pragma once
// The pet's behaviour on track 0 of its scene object. The idle action runs
// whenever nothing else does: idle, long idle, sleep and wake animations by
// the pet's sleep timer, and a wish every 20001 ms awake (never for the
// tutorial pet). A care request stops it and queues a one-shot action that
// plays one animation; when that ends, the one-shot queues a fresh idle
// action behind itself and, as it is deleted, applies its follow-up effects
// (tutorial steps, the level check, the windows). A one-shot dropped with its
// scene object applies none of them.

#include "game/minigames/scene/SceneObject.h"

namespace game {

class CPetSceneObject;

// The pets' group names, as the pet files name them.
namespace PetAnimations {
constexpr const char* kIdle = "AnimIdle";
constexpr const char* kIdleAmp = "AnimIdleAmp";
constexpr const char* kIdleNormal = "AnimIdleNormal";
constexpr const char* kSleep = "AnimSleep";
constexpr const char* kSleepIdle = "AnimSleepIdle";
constexpr const char* kWake = "AnimWake";
constexpr const char* kFeed = "AnimFeed";
constexpr const char* kFeedEnd = "AnimFeedEnd";
constexpr const char* kPet = "AnimPet";
constexpr const char* kEggCrack = "AnimEggCrack";
constexpr const char* kEggWobble = "AnimEggWobble";
constexpr const char* kEnough = "AnimEnough";
constexpr const char* kSleepBoder = "AnimSleepBoder";
}  // namespace PetAnimations

class CPetIdleAction : public ISceneObjectAction {
public:
    static constexpr int kLongIdleMs = 5501;
    static constexpr int kWishMs = 20001;
    // 0 plain, 1 after a refusal while asleep, 2 the egg.
    static constexpr int kModeEgg = 2;
    static constexpr int kModeAfterSleepRefusal = 1;

    CPetIdleAction();
    void SetMode(int mode) { m_mode = mode; }
    int GetMode() const { return m_mode; }
    bool IsSleeping() const { return m_sleeping != 0; }

    void Start() override;
    void Update(int ms) override;
    bool IsFinished() const override;
    void Stop() override { m_stopRequested = true; }
    void Abort() override {}

private:
    int m_awakeMs = 0;
    int m_wishMs = 0;
    int m_sleeping = 0;
    int m_mode = 0;
    bool m_stopRequested = false;
    bool m_canStop = false;
    CPetSceneObject* m_scene = nullptr;
};

// What the one-shot actions share: the scene, the follow-up effects run by
// the destructor unless dropped, and the end once the animation is over.
class CPetOneShotAction : public ISceneObjectAction {
public:
    void Update(int) override {}
    // Once the animation is over: Finish, then a new idle action is queued.
    bool IsFinished() const override;
    void Stop() override {}
    void Abort() override {}
    void OnDropped() override { m_dropped = true; }

protected:
    CPetSceneObject& Scene() const { return *m_scene; }
    void TakeScene();
    // Runs when the animation is over, before the idle action is queued.
    virtual void Finish(CPetSceneObject& /*scene*/) const {}
    // Mode of the idle action queued behind.
    virtual int NextIdleMode() const { return 0; }
    // The follow-up effects apply (not dropped, started).
    bool FollowUpApplies() const { return !m_dropped && m_scene != nullptr; }

private:
    CPetSceneObject* m_scene = nullptr;
    bool m_dropped = false;
    mutable bool m_finished = false;
};

class CPetFeedAction : public CPetOneShotAction {
public:
    explicit CPetFeedAction(int foodIndex) : m_foodIndex(foodIndex) {}
    ~CPetFeedAction() override;
    void Start() override;
    int GetFoodIndex() const { return m_foodIndex; }

private:
    void Finish(CPetSceneObject& scene) const override;
    int m_foodIndex;
};

class CPetTouchAction : public CPetOneShotAction {
public:
    ~CPetTouchAction() override;
    void Start() override;
};

class CPetToyAction : public CPetOneShotAction {
public:
    explicit CPetToyAction(int toyIndex) : m_toyIndex(toyIndex) {}
    ~CPetToyAction() override;
    void Start() override;
    int GetToyIndex() const { return m_toyIndex; }

private:
    void Finish(CPetSceneObject& scene) const override;
    int m_toyIndex;
};

class CPetRefuseAction : public CPetOneShotAction {
public:
    ~CPetRefuseAction() override;
    void Start() override;

private:
    int NextIdleMode() const override;
    bool m_wasSleeping = false;
};

}  // namespace game
