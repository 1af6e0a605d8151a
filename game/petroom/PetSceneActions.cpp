/*
 * Runs the pet's behaviour as actions queued on the scene object's track. Start fetches the scene
 * and begins the animation, and IsFinished watches for its end; a one-shot action then does its
 * closing work and queues a new idle action. Follow-ups that reopen windows, move the tutorial on
 * or check for a level-up wait for the destructor and run only if FollowUpApplies agrees. The idle
 * action instead runs until it is asked to stop, switching between sleep, waking and idling by the
 * pet's cached sleep time.
 */
#include "game/petroom/PetSceneActions.h"

#include "game/contracts/Session.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneObject.h"
#include "game/pets/PetData.h"
#include "game/petscene/PetActor.h"

namespace game {

namespace {

using Stat = CPetData::Stat;

constexpr int kFedQuestEvent = 36;

// Read from the session at each call, so a step set a moment earlier is seen by the next check.
int TutorialStep(const CPetSceneObject& scene) {
    return scene.GetSession().townPlayer.GetPetTutorialStep();
}

// The effects every one-shot action ends with.
void CheckPet(CPetSceneObject& scene) {
    CPetData& pet = scene.GetPetData();
    // The level check comes before the refresh so that the gauges show whatever it changed.
    pet.CheckLevelUp();
    scene.GetOwner().RefreshGauges();
    pet.CacheSleepStart();
}

}  // namespace

// ------------------------------------------------------------------ idle

CPetIdleAction::CPetIdleAction() {
    SetId(CPetSceneObject::kIdleActionId);
}

void CPetIdleAction::Start() {
    // The cast holds only if the action was queued on a CPetSceneObject, and Update relies on the
    // pointer set here.
    m_scene = static_cast<CPetSceneObject*>(GetOwner());
    CPetData& pet = m_scene->GetPetData();
    if (pet.GetLevel() > 0) {
        if (pet.GetSleepLeftCached() > 0 || m_mode != 0) {
            // Zero milliseconds lets Update choose the animation without moving the idle and wish
            // timers forward.
            Update(0);
        } else {
            m_scene->PlayRandomAnimation(kesto::String(PetAnimations::kIdle));
        }
    }
    m_canStop = true;
}

void CPetIdleAction::Update(int ms) {
    CPetData& pet = m_scene->GetPetData();
    // After a stop request no new animation is started, so the current one can run out and
    // IsFinished can answer true. An egg at level 0 has nothing to update.
    if (pet.GetLevel() == 0 || m_stopRequested) return;
    const std::int64_t left = pet.GetSleepLeftCached();
    if (left >= 1) {
        // Both timers are held at zero during sleep, so the waits for a wish and for the long idle
        // start at waking.
        m_awakeMs = 0;
        m_wishMs = 0;
        if (m_sleeping == 0) {
            m_sleeping = 1;
            m_scene->PlayRandomAnimation(kesto::String(PetAnimations::kSleep));
        }
        if (m_sleeping == 1 && m_scene->IsAnimationOver())
            m_scene->PlayRandomAnimation(kesto::String(PetAnimations::kSleepIdle));
        return;
    }
    if (m_sleeping == 1) {
        m_sleeping = 0;
        m_scene->PlayRandomAnimation(kesto::String(PetAnimations::kWake));
        pet.ConfirmLevelUp();
    }
    m_awakeMs += ms;
    m_wishMs += ms;
    const bool tutorial = pet.IsTutorialPet();
    // The wish timer is apart from the long idle timer and starts over even when ShowWish finds
    // nothing to show.
    if (m_wishMs >= kWishMs && !tutorial) {
        m_wishMs = 0;
        if (CPetRoomView* room = m_scene->GetRoom()) room->ShowWish(nullptr, false);
    }
    // A tutorial pet stays in this branch however long it is awake, so it gets only the plain idle
    // animation.
    if (m_awakeMs < kLongIdleMs || tutorial) {
        if (m_scene->IsAnimationOver()) {
            m_scene->PlayRandomAnimation(kesto::String(PetAnimations::kIdle));
            m_canStop = true;
            pet.CheckLevelUp();
        }
        return;
    }
    m_awakeMs = 0;
    m_scene->PlayRandomAnimation(
        kesto::String(pet.IsHappy() ? PetAnimations::kIdleAmp : PetAnimations::kIdleNormal));
    // The long idle animation has to play to its end before a requested stop takes effect; the
    // next plain idle lifts this.
    m_canStop = false;
}

bool CPetIdleAction::IsFinished() const {
    if (!m_stopRequested) return false;
    return m_canStop || m_scene->IsAnimationOver();
}

// ------------------------------------------------------------------ one-shot base

void CPetOneShotAction::TakeScene() {
    m_scene = static_cast<CPetSceneObject*>(GetOwner());
}

// Asking has side effects: the first call after the animation ends runs Finish and queues the next
// idle. m_finished is set before either, so later calls only answer true. Before Start the scene
// is null and the answer is false.
bool CPetOneShotAction::IsFinished() const {
    if (m_finished) return true;
    if (m_scene == nullptr || !m_scene->IsAnimationOver()) return false;
    m_finished = true;
    Finish(*m_scene);
    auto* idle = new CPetIdleAction();
    idle->SetMode(NextIdleMode());
    m_scene->QueueAction(idle, CPetSceneObject::kTrack);
    return true;
}

// ------------------------------------------------------------------ feed

void CPetFeedAction::Start() {
    TakeScene();
    CPetData& pet = Scene().GetPetData();
    // With a maximum of 10, a value of 8 plays the closing animation, and any other value plays
    // the usual one.
    const bool last = pet.GetStatValue(Stat::kFood) + 2 == pet.GetStatMax(Stat::kFood);
    Scene().PlayRandomAnimation(kesto::String(last ? PetAnimations::kFeedEnd : PetAnimations::kFeed));
    Scene().GetOwner().HideFoodWindow();
}

void CPetFeedAction::Finish(CPetSceneObject& scene) const {
    // Sent from Finish, so the quest hears of one feeding at most once, and only after the
    // animation is over.
    scene.GetSession().questEvents.NotifyEvent(kFedQuestEvent, -1, 1);
}

CPetFeedAction::~CPetFeedAction() {
    if (!FollowUpApplies()) return;
    CPetSceneObject& scene = Scene();
    if (scene.GetPetData().IsTutorialPet() && TutorialStep(scene) == 20) scene.GetOwner().SetTutorialStep(21);
    CheckPet(scene);
    // Brings back the window that Start hid, after the tutorial step and the gauges are up to
    // date.
    scene.GetOwner().OpenFoodWindow();
}

// ------------------------------------------------------------------ touch

void CPetTouchAction::Start() {
    TakeScene();
    CPetData& pet = Scene().GetPetData();
    if (pet.GetLevel() > 0) {
        Scene().PlayRandomAnimation(kesto::String(PetAnimations::kPet));
    } else {
        // Compared before OnPetTouched runs: with a maximum of 5 the egg cracks at a value of 4,
        // provided the experience into the level is -1.
        const bool cracks = pet.GetStatMax(Stat::kPetting) == pet.GetStatValue(Stat::kPetting) + 1 &&
                            pet.GetXpIntoLevel() == -1;
        Scene().PlayPetAnimation(kesto::String(cracks ? PetAnimations::kEggCrack : PetAnimations::kEggWobble),
                                 0);
    }
    pet.OnPetTouched();
    // Saved after OnPetTouched so that the save includes this touch.
    Scene().GetSession().mapHost.SaveGame();
}

CPetTouchAction::~CPetTouchAction() {
    if (!FollowUpApplies()) return;
    CPetSceneObject& scene = Scene();
    CPetData& pet = scene.GetPetData();
    if (TutorialStep(scene) == 8 && pet.GetStatValue(Stat::kPetting) == 0 && pet.GetPetXp() == 0)
        scene.GetOwner().AdvanceTutorial();
    CheckPet(scene);
}

// ------------------------------------------------------------------ toy

void CPetToyAction::Start() {
    TakeScene();
    // An unknown index gives no toy, but the window is still hidden, and IsFinished then goes by
    // whatever animation is playing.
    if (const CPetToy* toy = Scene().GetPetData().GetToy(m_toyIndex)) {
        const CPetToy::ModelRef& model = toy->GetModelRef();
        Scene().GiveToy(model.file, model.templateName, model.group);
    }
    Scene().GetOwner().HideToyWindow();
}

void CPetToyAction::Finish(CPetSceneObject& scene) const {
    if (PetActor* actor = scene.GetActor()) actor->RemoveToy();
}

CPetToyAction::~CPetToyAction() {
    if (!FollowUpApplies()) return;
    CPetSceneObject& scene = Scene();
    IPetRoomScreen& owner = scene.GetOwner();
    if (scene.GetPetData().IsTutorialPet()) {
        if (TutorialStep(scene) == 33) {
            owner.SetTutorialStep(34);
        } else {
            owner.OpenToyWindow();
        }
        // The steps are tested from the highest down, so one toy moves the tutorial a single step:
        // 30 becomes 31 and is not tested against 31 again.
        if (TutorialStep(scene) == 31) owner.SetTutorialStep(32);
        if (TutorialStep(scene) == 30) owner.SetTutorialStep(31);
    } else {
        owner.OpenToyWindow();
    }
    CheckPet(scene);
}

// ------------------------------------------------------------------ refuse

void CPetRefuseAction::Start() {
    TakeScene();
    const std::int64_t left = Scene().GetPetData().GetSleepLeftCached();
    // Remembered here because the sleep may run out during the animation, while NextIdleMode is
    // asked only at its end.
    m_wasSleeping = left > 0;
    Scene().PlayRandomAnimation(
        kesto::String(left < 1 ? PetAnimations::kEnough : PetAnimations::kSleepBoder));
}

int CPetRefuseAction::NextIdleMode() const {
    return m_wasSleeping ? CPetIdleAction::kModeAfterSleepRefusal : 0;
}

CPetRefuseAction::~CPetRefuseAction() {
    if (!FollowUpApplies()) return;
    // The bubble and its icon are cleared together, and neither the gauges nor the level are
    // touched after a refusal.
    Scene().SetWishVisible(false);
    if (CPetRoomView* room = Scene().GetRoom()) room->ClearWishIcon();
}

}  // namespace game
