/*
 * Runs a frog as a chain of actions on track 0, where a queued action starts once the one before
 * it has finished. Jumping, eating and showing the prize first release what is playing and then
 * queue animations, movement and callbacks in the order they should be seen. When the track runs
 * empty, Update puts the idle back. The chosen and kiss flags select variants of the jump
 * animations, and the scene is told about sounds, leaving frogs and the change of places through
 * callbacks.
 */
#include "game/minigames/lottery/Frog.h"

#include <algorithm>
#include <cmath>

#include "datarecords/entities/GameRandom.h"
#include "game/minigames/lottery/FrogScene.h"
#include "game/minigames/lottery/Insect.h"
#include "game/minigames/lottery/PondSounds.h"

namespace game {
namespace Lottery {

namespace {

constexpr float kPi = 3.1415927f;

// Object animation -> animation of the frog sprite.
constexpr int kSpriteAnimations[] = {6,  0,  2,  4,  19, 19, 19, 19, 13, 20, 21, 16, 10, 11,
                                     12, 26, 28, 25, 27, 30, 32, 29, 31, 34, 36, 33, 35};

// Valid only for actions queued on a Frog, as the cast is not checked.
Frog& OwnerFrog(const ISceneObjectAction& action) {
    return *static_cast<Frog*>(action.GetOwner());
}

}  // namespace

Frog::Frog(const std::vector<kesto::Pellis::Sprite*>& sprites, const kesto::core::Vector2f& position,
           float scale, FrogScene& scene)
    : m_scene(scene) {
    for (kesto::Pellis::Sprite* sprite : sprites) AddSprite(sprite);
    // A table entry's position becomes the object animation's number, so the order must match the
    // constants in the header: kTongueOut is 12 and plays sprite animation 10. Numbers 4 to 7
    // share sprite animation 19, which makes it the most frequent idle.
    for (const int animation : kSpriteAnimations) AddAnimation(0, animation);
    context = &scene;

    const auto kiss = [this] {
        m_scene.GetSounds().Play(RandomRange(0, 2) == 1 ? "sfx_frog_kiss_1.mpc" : "sfx_frog_kiss_2.mpc",
                                 false);
    };
    AddFrameCallback(kChosenPose, 5, kiss);
    AddFrameCallback(9, 5, kiss);
    AddFrameCallback(kBigPrize, 0, [this] { m_scene.PlayPrizeJingle(); });
    AddFrameCallback(kSmallPrize, 0, [this] { m_scene.PlayPrizeJingle(); });
    AddFrameCallback(kTongueOut, 5,
                     [this] { m_scene.GetSounds().Play("sfx_frog_eating_dragonfly.mpc", false); });
    const auto leaving = [this] {
        // The chosen frog can also play these flights while its kiss flag is unset, so it is left
        // out here and only the other frogs are reported.
        if (m_scene.GetChosenFrog() != this) m_scene.OnOtherFrogLeft();
    };
    AddFrameCallback(kFlightLeft, 0, leaving);
    AddFrameCallback(kFlightRight, 0, leaving);

    CreateSpritePlayer();
    SetPosition(position);
    SetScale(scale);
    RandomizeLookAngles();
}

int Frog::PrizeAnimation(int prizeLevel) {
    if (prizeLevel == 1 || prizeLevel == 2) return kSmallPrize;
    if (prizeLevel >= 3 && prizeLevel <= 5) return kBigPrize;
    return 0;
}

void Frog::RandomizeLookAngles() {
    // Maps 0 to 65536 evenly onto a full turn starting at -pi: 0 gives -pi and 32768 gives 0.
    for (float& angle : m_lookAngles)
        angle = static_cast<float>(RandomRange(0, 65536)) * 2.0f * kPi / 65536.0f - kPi;
    m_lookTimer = kLookTimerMs;
}

void Frog::Update(int ms) {
    // Done before the base update, so that an empty track gets its idle within the same tick.
    if (GetCurrentAction(0) == nullptr) StartIdle();
    SceneObject::Update(ms);
    for (const std::unique_ptr<SceneObject>& effect : m_effects)
        if (effect != nullptr) effect->Update(ms);
    const ISceneObjectAction* current = GetCurrentAction(0);
    if (current != nullptr && current->GetId() == kIdleId) {
        // The timer stands still during jumps, meals and the prize, since only an idle frog looks
        // out for insects.
        m_lookTimer -= static_cast<float>(ms);
        if (m_lookTimer <= 0.0f) RandomizeLookAngles();
    }
}

void Frog::Draw() {
    if (m_effects[0] != nullptr) {
        const kesto::core::Vector2f at = GetPosition();
        const float scale = GetScale();
        for (const std::unique_ptr<SceneObject>& effect : m_effects) {
            if (effect == nullptr) continue;
            const kesto::core::Vector2f offset = effect->GetPosition();
            // The offset is swapped for a pond position just for the draw and then put back;
            // otherwise it would grow with each frame. A frog at (100, 50) with scale 2 draws an
            // effect with offset (10, 5) at (120, 60).
            effect->SetPosition(at + offset * scale);
            effect->Draw();
            effect->SetPosition(offset);
        }
    }
    SceneObject::Draw();
}

void Frog::SetEffect(int slot, std::unique_ptr<SceneObject> effect) {
    if (slot < 0 || slot >= kEffectSlots) return;
    m_effects[static_cast<std::size_t>(slot)] = std::move(effect);
}

SceneObject* Frog::GetEffect(int slot) const {
    return slot >= 0 && slot < kEffectSlots ? m_effects[static_cast<std::size_t>(slot)].get() : nullptr;
}

void Frog::StartIdle() {
    QueueAction(new FrogIdle(), 0);
}

void Frog::StopIdle() {
    ISceneObjectAction* current = GetCurrentAction(0);
    if (current != nullptr && current->GetId() == kIdleId)
        current->Stop();
    else
        RemoveAction(kIdleId, 0);
}

void Frog::JumpToPoint(const kesto::core::Vector2f& target) {
    StopIdle();
    const bool right = target.x >= GetPosition().x;
    // The chosen frog's take-off is the next number: to the right 17 becomes 18. A target straight
    // above or below counts as right, as it does in JumpTo::Start.
    const int takeOff = (right ? kTakeOffRight : kTakeOffLeft) + (m_chosen ? 1 : 0);
    QueueAction(new game::PlayAnimation(takeOff, game::PlayAnimation::kOnce), 0);
    QueueAction(new JumpTo(target), 0);
}

void Frog::JumpAway(const kesto::core::Vector2f& target) {
    JumpToPoint(target);
    // Queued and not called directly, so the frog stays visible until its jump has ended.
    QueueAction(new ExecuteFunction([this] { Hide(); }), 0);
}

void Frog::JumpToCenterAndShowPrize(const kesto::core::Vector2f& target) {
    // Read now, because by the time the landing plays the frog has already moved. A frog going
    // right lands from the left.
    const bool right = target.x >= GetPosition().x;
    JumpToPoint(target);
    QueueAction(new ExecuteFunction([this] { m_scene.SwapChosenToMiddle(); }), 0);
    QueueAction(new game::PlayAnimation(right ? kLandFromLeft : kLandFromRight, game::PlayAnimation::kOnce),
                0);
    ShowPrize();
}

void Frog::ShowPrize() {
    // A held pose, such as the one from OnChosen, does not end by itself and would keep the queued
    // actions waiting.
    if (ISceneObjectAction* current = GetCurrentAction(0)) current->Stop();
    // Set from the queue, so a jump that starts earlier still uses the flight from before the
    // kiss.
    QueueAction(new ExecuteFunction([this] { SetKissAnimFinished(true); }), 0);
    QueueAction(new game::PlayAnimation(PrizeAnimation(m_prizeLevel), game::PlayAnimation::kHold), 0);
}

void Frog::OnChosen() {
    // Replaces the track's actions instead of joining the queue, so the pose shows at once even in
    // the middle of a meal.
    SetAction(new game::PlayAnimation(kChosenPose, game::PlayAnimation::kHold), 0);
    m_chosen = true;
}

kesto::core::Vector2f Frog::GetTonguePosition() const {
    return GetPosition() + m_scene.GetMouthOffset() * GetScale();
}

bool Frog::CanCatch(const Insect& insect) const {
    const ISceneObjectAction* current = GetCurrentAction(0);
    if (current == nullptr || current->GetId() != kIdleId) return false;
    // Eat lets the idle animation run out before the tongue shoots, so both durations count. If
    // they add up to 500 ms and the insect's speed is 200, it covers 100 by then, and the look-out
    // points lie 100 from the tongue.
    const int t = GetAnimationDuration(-1) + GetAnimationDuration(kTongueOut);
    const float d = insect.GetSpeed() * static_cast<float>(t) * 0.001f;
    const kesto::core::Vector2f tongue = GetTonguePosition();
    const float radius = static_cast<float>(m_scene.GetCatchRadius());
    for (const float angle : m_lookAngles) {
        const kesto::core::Vector2f p = tongue + kesto::core::Vector2f(std::cos(angle), std::sin(angle)) * d;
        const kesto::core::Vector2f off = p - insect.GetPosition();
        if (off.x * off.x + off.y * off.y < radius * radius) return true;
    }
    return false;
}

void Frog::Eat(Insect& insect) {
    RandomizeLookAngles();
    // An idle goes on until it is stopped, so without this the tongue would never get its turn.
    StopIdle();
    QueueAction(new game::PlayAnimation(kTongueOut, game::PlayAnimation::kOnce), 0);
    QueueAction(new RetrieveTongueWithObject(insect), 0);
    QueueAction(new game::PlayAnimation(kAfterEating, game::PlayAnimation::kOnce), 0);
}

void FrogIdle::Update(int) {
    Frog& frog = OwnerFrog(*this);
    if (!m_stopped && frog.IsAnimationFinished())
        frog.PlayAnimation(Frog::kIdleFirst + RandomRange(0, 7), false);
}

bool FrogIdle::IsFinished() const {
    // Waits for the animation as well as the stop, so that the next action does not cut an idle
    // movement short.
    return m_stopped && GetOwner()->IsAnimationFinished();
}

void FrogIdle::Abort() {
    GetOwner()->PlayAnimation(Frog::kIdleAbort, false);
}

void JumpTo::Start() {
    Frog& frog = OwnerFrog(*this);
    const float s = frog.GetScene().GetUIScale();
    m_startX = frog.GetPosition().x;
    m_baseY = m_target.y;
    const int afterKiss = frog.IsKissAnimFinished() ? 1 : 0;
    // The end point moves 300 x s back towards the start. With s at 1, a jump from 1000 to 400
    // ends at 700: distance 300, direction -1.
    if (m_startX > m_target.x) {
        m_direction = -1;
        frog.EnqueueAnimation(Frog::kFlightLeft + afterKiss, false);
        m_target.x += 300.0f * s;
    } else {
        m_direction = 1;
        frog.EnqueueAnimation(Frog::kFlightRight + afterKiss, false);
        m_target.x -= 300.0f * s;
    }
    m_distance = static_cast<int>(std::fabs(m_startX - m_target.x));
    // The time grows with the distance up to a limit: a distance of 100 takes 106 ms, and from 188
    // on it is 200 ms.
    m_duration = std::min(static_cast<int>(static_cast<float>(m_distance) * 1.0666667f), 200);
    m_elapsed = 0;
    // A jump of no length lands at once.
    if (m_duration == 0) frog.SetPosition(m_target);
}

void JumpTo::Update(int ms) {
    if (m_elapsed >= m_duration) return;
    m_elapsed += ms;
    if (m_elapsed < m_duration) {
        const float e =
            std::clamp(static_cast<float>(m_elapsed) / static_cast<float>(m_duration), 0.0f, 1.0f);
        const float distance = static_cast<float>(m_distance);
        // The sine lifts the frog by up to a third of the distance, halfway along: over a distance
        // of 300 that is 100, subtracted from the base height.
        GetOwner()->SetPosition({m_startX + distance * e * static_cast<float>(m_direction),
                                 m_baseY - distance * std::sin(kPi * e) * 50.0f * 0.006666667f});
    } else {
        // The last tick usually overshoots the duration, so the frog is put exactly on the end
        // point.
        GetOwner()->SetPosition(m_target);
    }
}

void JumpTo::Abort() {
    m_elapsed = m_duration;
    GetOwner()->SetPosition(m_target);
}

RetrieveTongueWithObject::~RetrieveTongueWithObject() {
    // Covers an action destroyed before the tongue was back. After OnDropped the insect is not
    // touched here; otherwise it must outlive this action, which holds only a reference.
    if (!m_dropped && !m_eaten) m_insect.SetState(Insect::kEaten);
}

void RetrieveTongueWithObject::Start() {
    GetOwner()->PlayAnimation(Frog::kTongueBack, false);
    // Takes away an action of the insect's own, as Update now places it on the tongue.
    m_insect.RemoveAction(0, 0);
}

void RetrieveTongueWithObject::Update(int) {
    SceneObject& frog = *GetOwner();
    if (frog.IsAnimationFinished()) {
        m_insect.SetState(Insect::kEaten);
        // m_eaten keeps the destructor from setting the state a second time.
        m_eaten = m_finished = true;
    }
    // The insect rides on the tongue's tip.
    if (frog.GetMarkerCount() == 1)
        m_insect.SetPosition(frog.GetPosition() + frog.GetMarkerPos(0) * frog.GetScale());
}

}  // namespace Lottery
}  // namespace game
