/*
 * Drives the pet shown in the pet room: loads its 3D actor into a namespace of the particle
 * manager's file, places and scales it, answers screen hits, and turns care requests into actions
 * on track 0. A request passes the idle test, then the care model and, for food, the purse; after
 * that the idle action is asked to stop and a one-shot is queued behind it. The actions call back
 * here to start animations and to ask whether the last one has ended. Position, scale and base
 * scale are kept here, so a newly loaded actor can take them over. Food the player lacks leads to
 * a bakery on the map or to the shop, and the room then closes.
 */
#include "game/petroom/PetSceneObject.h"

#include <cmath>
#include <vector>

#include "datarecords/entities/GameRandom.h"
#include "datarecords/entities/record/EntityRecordHeader.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/actors/PetSceneView.h"
#include "game/contracts/Session.h"
#include "game/map/Bakery.h"
#include "game/map/GameMap.h"
#include "game/map/MapCamera.h"
#include "game/petroom/PetRoomScreen.h"
#include "game/petroom/PetRoomView.h"
#include "game/petroom/PetSceneActions.h"
#include "game/pets/PetData.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "game/petscene/PetActor.h"
#include "game/states/GameMapState.h"
#include "game/states/GameStateMachine.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/anim/AnimationController.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/AnimatedModel.h"
#include "master_libs/Scene3D/Camera.h"
#include "renderer/Driver.h"

namespace game {

namespace {

// Pixels per scene unit; it divides each screen position before the actor gets it.
constexpr float kUnits = ParticleManager2D::kPixelsPerUnit;
// Tolerance in scene units, per axis: at 20 pixels a unit it is a hundredth of a pixel.
constexpr float kSnap = 0.0005f;
// Which tutorial steps let the pet wait for a producing bakery.
constexpr int kProducingSteps[] = {17, 18, 19, 21, 22};

// Null while there is no particle manager; the callers then answer with an empty rectangle or a
// miss.
kesto::scene::Camera* ScreenCamera() {
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    return manager != nullptr ? manager->GetCameraNode() : nullptr;
}

// The bounds are updated before they are read, because the box members are plain stored values
// that an animation or a move would leave behind. On false, min and max are untouched and must not
// be used.
bool WorldBox(const PetActor* actor, kesto::core::Vector3f& min, kesto::core::Vector3f& max) {
    kesto::scene::AnimatedModel* model = actor != nullptr ? actor->GetModel() : nullptr;
    if (model == nullptr) return false;
    model->UpdateBounds();
    min = model->boxMin;
    max = model->boxMax;
    return true;
}

}  // namespace

// Works on the box's centre c and half extents x, with t running from the segment's middle to that
// centre. For a box from -1 to 1 on each axis, mid (3, 0, 0), direction (1, 0, 0) and h 2, t.x is
// -3 and the limit 1 + 1 * 2 = 3, so the segment just touches and counts as a hit.
bool SegmentMeetsBox(const kesto::core::Vector3f& mid, const kesto::core::Vector3f& d, float h,
                     const kesto::core::Vector3f& min, const kesto::core::Vector3f& max) {
    using V = kesto::core::Vector3f;
    const V c((min.x + max.x) * 0.5f, (min.y + max.y) * 0.5f, (min.z + max.z) * 0.5f);
    const V x((max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f);
    const V t(c.x - mid.x, c.y - mid.y, c.z - mid.z);
    const V ad(std::fabs(d.x), std::fabs(d.y), std::fabs(d.z));
    // Along a box axis the segment reaches |d| * h from its middle; a gap wider than that plus the
    // half extent separates the two, and one such axis is enough.
    if (std::fabs(t.x) > x.x + ad.x * h || std::fabs(t.y) > x.y + ad.y * h || std::fabs(t.z) > x.z + ad.z * h)
        return false;
    // The three cross-product axes are perpendicular to the segment, which shrinks to a point on
    // them. That is why h is missing here and only the box's own extent stands on the right.
    if (std::fabs(t.y * d.z - d.y * t.z) > x.y * ad.z + ad.y * x.z) return false;
    if (std::fabs(d.x * t.z - t.x * d.z) > x.x * ad.z + ad.x * x.z) return false;
    return std::fabs(t.x * d.y - d.x * t.y) <= x.x * ad.y + ad.x * x.y;
}

CPetSceneObject::CPetSceneObject(IPetRoomScreen& owner, Session& session, CPetRoomView* room)
    : m_owner(owner), m_session(session), m_room(room) {}

// The toy is taken off while the actor still exists, since unloading the namespace destroys the
// actor. Without a manager, or before any LoadModel, there is nothing to unload.
CPetSceneObject::~CPetSceneObject() {
    if (m_actor != nullptr) m_actor->RemoveToy();
    m_actor = nullptr;
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    if (manager == nullptr || m_sceneFile.length() == 0) return;
    tamsa::TamsaFile& file = *manager->GetFile();
    // Read before the unload: if the namespace that goes away is the current one, the file must
    // not keep it as its current one, while another current namespace stays as it was.
    const kesto::String current = file.GetCurrentNameSpace();
    file.UnloadNameSpace(m_sceneFile);
    if (current == m_sceneFile) file.SetCurrentNameSpace(kesto::String());
}

CPetData& CPetSceneObject::GetPetData() const {
    return m_owner.GetPetData();
}

// The time is added before the track runs, so an action asking IsAnimationOver sees this frame
// included. An animation started during UpdateTracks resets the count to 0 and begins to age with
// the next frame.
void CPetSceneObject::Update(int ms) {
    m_sincePlayMs += ms;
    UpdateTracks(ms);
}

// Can be called again when the care model's description changes. Another file replaces the old
// namespace and actor; the same file keeps the namespace and looks the actor up again. The stored
// position and scale are then applied to whatever actor was found.
void CPetSceneObject::LoadModel() {
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    if (manager == nullptr) return;
    tamsa::TamsaFile& file = *manager->GetFile();
    const PetModelInfo& model = GetPetData().GetCurrentModel();
    const kesto::String sceneFile(model.file);
    const bool empty = m_sceneFile.length() == 0;
    // The actor belongs to the old namespace, so the toy goes first, then the pointer, then the
    // namespace itself.
    if (!empty && !(sceneFile == m_sceneFile)) {
        if (m_actor != nullptr) m_actor->RemoveToy();
        m_actor = nullptr;
        file.UnloadNameSpace(m_sceneFile);
    }
    // On a repeated load of the same file the actor already carries the scale set by ApplyScale.
    // Reading it as the base again would multiply twice: base 2 with factor 1.5 gives 3, and a
    // second round would give 4.5.
    const bool keepBaseScale = !empty && sceneFile == m_sceneFile;
    kesto::video::Driver* driver = kesto::System::GetDriver();
    const std::uint32_t layer = driver != nullptr ? driver->GetLayerId(kesto::String(kLayerName)) : 0;
    m_sceneFile = sceneFile;
    m_entityName = kesto::String(model.templateName);
    m_assetGroup = kesto::String(model.group);
    m_layer = layer;

    // Toys, sounds and the scripts' window switch go through the game.
    if (auto* scenes = dynamic_cast<ExtendedTamsaFile*>(&file)) scenes->SetHost(&ScreenSceneHost());
    // The stream group and the namespace are global to the loading code, so both are remembered
    // here and put back below. The namespace is read after the possible unload above.
    const kesto::String group = kesto::stream::StreamManager::GetCurrentGroup();
    const kesto::String nameSpace = file.GetCurrentNameSpace();
    kesto::stream::StreamManager::SetCurrentGroup(m_assetGroup);
    manager->LoadFile(m_sceneFile, m_sceneFile);
    // A namespace loaded before is not loaded again; its actor is found there all the same.
    file.SetCurrentNameSpace(m_sceneFile);
    // The lookup depends on the namespace set just before. The cast also gives null when an entity
    // of that name exists but is no PetActor, which is handled like a missing one.
    m_actor = dynamic_cast<PetActor*>(manager->FindEntity(model.templateName));
    // The former namespace comes back only if it is another one and still exists; it may have been
    // the old pet's, unloaded above.
    file.SetCurrentNameSpace(nameSpace == m_sceneFile || !file.HasNameSpace(nameSpace) ? kesto::String()
                                                                                       : nameSpace);
    // m_sceneFile is already set at this point, so the namespace is still unloaded later even
    // though no actor came out of it.
    if (m_actor == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning,
                         "pet model \"%s\" has no pet actor \"%s\": a room without a pet", model.file.c_str(),
                         model.templateName.c_str());
    } else {
        m_actor->SetRenderLayer(static_cast<int>(m_layer));
        // Must come before ApplyScale, which overwrites the local scale that is read here.
        if (!keepBaseScale) m_baseScale = m_actor->GetLocalScale();
        ApplyPosition();
        ApplyScale();
        m_actor->SetPlay(true);
    }
    kesto::stream::StreamManager::SetCurrentGroup(group);
}

// The values are stored even without an actor, so that LoadModel can apply them once there is one.
void CPetSceneObject::SetScreenPosition(float x, float y) {
    m_screenX = x;
    m_screenY = y;
    ApplyPosition();
}

void CPetSceneObject::ApplyPosition() {
    if (m_actor == nullptr) return;
    // Screen y grows downwards and scene y upwards, hence the minus: pixel (400, 300) becomes (20,
    // -15, 0).
    const kesto::core::Vector3f target(m_screenX / kUnits, -m_screenY / kUnits, 0.0f);
    const kesto::core::Vector3f& now = m_actor->GetLocalPosition();
    // A target that is practically the current position sets no new transform, so calling this
    // each frame costs little.
    if (std::fabs(now.x - target.x) <= kSnap && std::fabs(now.y - target.y) <= kSnap &&
        std::fabs(now.z - target.z) <= kSnap)
        return;
    m_actor->SetTransform(target, m_actor->GetLocalRotation(), m_actor->GetLocalScale());
}

void CPetSceneObject::SetScale(float s) {
    m_scale = s;
    ApplyScale();
}

void CPetSceneObject::ApplyScale() {
    if (m_actor == nullptr) return;
    // Starts from the base scale and never from the actor's current one, so repeated calls do not
    // add up: level scale 1.5, s 2 and base 1 give 3 each time.
    const float m = GetPetData().GetModelScale() * m_scale;
    m_actor->SetScale(kesto::core::Vector3f(m * m_baseScale.x, m * m_baseScale.y, m * m_baseScale.z));
}

void CPetSceneObject::SetSoundsEnabled(bool on) {
    if (m_actor != nullptr) m_actor->SetSoundOn(on);
}

kesto::core::Rectf CPetSceneObject::GetScreenRect() const {
    kesto::core::Vector3f min, max;
    kesto::scene::Camera* camera = ScreenCamera();
    if (camera == nullptr || !WorldBox(m_actor, min, max)) return kesto::core::Rectf(0.0f, 0.0f, 0.0f, 0.0f);
    kesto::core::Vector3f a, b;
    camera->ProjectToScreen(a, min);
    camera->ProjectToScreen(b, max);
    // The corners are sorted after projecting, because the box's lower corner lands further down
    // the screen, where y is larger; left and top must be the smaller values.
    return kesto::core::Rectf(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmax(a.x, b.x),
                              std::fmax(a.y, b.y));
}

kesto::core::Vector2f CPetSceneObject::GetScreenTopLeft() const {
    const kesto::core::Rectf rect = GetScreenRect();
    return rect.min;
}

bool CPetSceneObject::HitTest(const kesto::core::Vector2f& point) const {
    kesto::core::Vector3f min, max;
    kesto::scene::Camera* camera = ScreenCamera();
    if (camera == nullptr || !WorldBox(m_actor, min, max)) return false;
    kesto::core::Vector3f s, e;
    // The ray comes as a start and an end point; it is turned into the middle, direction and half
    // length that SegmentMeetsBox takes. A start of (0, 0, 10) and an end of (0, 0, -10) give
    // middle 0, direction (0, 0, -1) and half length 10.
    if (!camera->GetRayFromScreen(s, e, point.x, point.y, false)) return false;
    using V = kesto::core::Vector3f;
    const V mid((s.x + e.x) * 0.5f, (s.y + e.y) * 0.5f, (s.z + e.z) * 0.5f);
    V d(e.x - s.x, e.y - s.y, e.z - s.z);
    const double squared =
        static_cast<double>(d.x) * d.x + static_cast<double>(d.y) * d.y + static_cast<double>(d.z) * d.z;
    // A segment of no length would divide by zero. Its direction then stays zero and its half
    // length is 0, and the test becomes whether that one point lies in the box.
    if (squared != 0.0) {
        const float length = static_cast<float>(std::sqrt(squared));
        d = V(d.x / length, d.y / length, d.z / length);
    }
    return SegmentMeetsBox(mid, d, static_cast<float>(std::sqrt(squared) / 2.0), min, max);
}

bool CPetSceneObject::IsIdleAndAlone() const {
    const ISceneObjectAction* current = GetCurrentAction(kTrack);
    // The count is tested first, so current is not touched on an empty track. After a request the
    // track holds the stopping idle action and the one-shot, and later a one-shot with another id,
    // so further taps have no effect until a fresh idle action is alone again.
    return GetActionCount(kTrack) == 1 && current->GetId() == kIdleActionId;
}

void CPetSceneObject::Replace(ISceneObjectAction* action) {
    // Stop is a request, not a removal: the idle action ends in its own time, for instance after
    // waking up, and the queued one starts after it.
    if (ISceneObjectAction* current = GetCurrentAction(kTrack)) current->Stop();
    QueueAction(action, kTrack);
}

void CPetSceneObject::Feed(int foodIndex) {
    if (m_actor == nullptr || !IsIdleAndAlone()) return;
    CPetData& pet = GetPetData();
    CPetFood* food = pet.GetFood(foodIndex);
    if (food == nullptr) return;
    if (pet.CanFeed(foodIndex)) {
        const PurseChange take{PurseReason::kSpend, PurseEntry::kPetFood, -1, food->GetId()};
        // The food is taken from the purse before anything else changes. If that fails, no action
        // is queued and the pet's state stays as it was.
        if (!m_session.purse.Apply(take)) {
            GoToBakery(food->GetId());
            return;
        }
        Replace(new CPetFeedAction(foodIndex));
        pet.UseFood(foodIndex);
        m_session.mapHost.SaveGame();
        pet.SaveFoodStates();
        return;
    }
    // A food that is still cooling down is shown as a wish and flagged as in use; the refusal
    // below is played whatever the reason was.
    if (food->IsCoolingDownIdle()) {
        if (m_room != nullptr) m_room->ShowWish(food, true);
        food->SetInUseFlag(true);
    }
    Replace(new CPetRefuseAction());
}

// Same course as Feed but without a purse: playing takes nothing from the player here, and the
// price of a toy is paid by the toy window before it calls this.
void CPetSceneObject::Play(int toyIndex) {
    if (m_actor == nullptr || !IsIdleAndAlone()) return;
    CPetData& pet = GetPetData();
    CPetToy* toy = pet.GetToy(toyIndex);
    if (toy == nullptr) return;
    if (pet.CanPlay(toyIndex)) {
        Replace(new CPetToyAction(toyIndex));
        pet.UseToy(toyIndex);
        m_session.mapHost.SaveGame();
        return;
    }
    if (toy->IsCoolingDownIdle()) {
        if (m_room != nullptr) m_room->ShowWish(toy, true);
        toy->SetInUseFlag(true);
    }
    Replace(new CPetRefuseAction());
}

void CPetSceneObject::Pet() {
    if (m_actor == nullptr || !IsIdleAndAlone()) return;
    CPetData& pet = GetPetData();
    // Less than 1 of sleep left means awake, and the touch is enjoyed. A sleeping pet refuses,
    // except at level 0, where the tap does nothing.
    if (pet.GetSleepLeft() < 1) {
        Replace(new CPetTouchAction());
    } else if (pet.GetLevel() > 0) {
        Replace(new CPetRefuseAction());
    }
}

// Looks for a bakery in the order ready, idle, baking, the last one only in certain tutorial
// steps. Without a choice it offers the shop, and if that cannot open either, the room stays open
// and no food is requested.
void CPetSceneObject::GoToBakery(int foodId) {
    CGameMap* map = CGameMap::HasInstance() ? CGameMap::GetInstance() : nullptr;
    CBakery* waiting = nullptr;
    CBakery* idle = nullptr;
    CBakery* producing = nullptr;
    if (map != nullptr) {
        std::vector<CMapElement*> bakeries;
        map->GetElementsByTypeCode(MakeEntityTag("PFBE"), bakeries);
        for (CMapElement* element : bakeries) {
            // Every element found loses its mark first, so that just the chosen one carries it
            // afterwards.
            element->SetMarked(false);
            auto* bakery = dynamic_cast<CBakery*>(element);
            if (bakery == nullptr) continue;
            switch (bakery->GetState()) {
                case CBakery::kStateReady:
                    waiting = bakery;
                    break;
                case CBakery::kStateIdle:
                    idle = bakery;
                    break;
                case CBakery::kStateBaking:
                    // Keeps the baking one that is done soonest: with 300, 120 and 200 seconds
                    // left, the second stays. On a tie the first found stays.
                    if (producing == nullptr ||
                        bakery->GetRemainingSeconds() < producing->GetRemainingSeconds())
                        producing = bakery;
                    break;
                default:
                    break;
            }
        }
    }
    CBakery* chosen = waiting != nullptr ? waiting : idle;
    if (chosen == nullptr && producing != nullptr) {
        const int step = m_session.townPlayer.GetPetTutorialStep();
        for (int allowed : kProducingSteps) {
            if (step == allowed) chosen = producing;
        }
    }
    if (chosen != nullptr) {
        chosen->SetMarked(true);
        // Turns the tile into map pixels on the diamond grid: column 7, row 3 gives half of 4 tile
        // widths to the right and half of 10 tile heights down. The map is not null here, as the
        // bakery came from it.
        const auto [column, row] = chosen->GetColumnAndRow();
        const kesto::core::Vector2f point(
            static_cast<float>(CMapElement::kTileWidth * (column - row)) / 2.0f,
            static_cast<float>(CMapElement::kTileHeight * (column + row)) / 2.0f);
        if (CMapCamera* camera = map->GetCamera()) camera->ScrollTo(point, kBakeryScrollMs);
        CBakery::SetRequestedFood(foodId);
        m_owner.Close();
        return;
    }
    // Also reached when there are bakeries but all are busy and the tutorial step does not allow
    // waiting.
    if (!m_session.marketEntries.IsTemplateOnSale(kBakeryTemplate)) return;
    // The shop is pushed onto the town map's state, so in any other state none is made and the
    // call ends without effect.
    auto* town = dynamic_cast<GameMapState*>(CurrentStateOf(m_session.gameHost));
    GameState* shop = town != nullptr ? m_session.buyStateMaker.MakeBuyState(kBakeryTemplate, 0, 0,
                                                                             kBakeryShopLocation, nullptr, 1)
                                      : nullptr;
    if (shop == nullptr) return;
    town->PushSubState(shop, true, 0, false);
    CBakery::SetRequestedFood(foodId);
    m_owner.Close();
}

// The record and the clock are set even without an actor. An action then still ends, through the
// timeout in IsAnimationOver.
void CPetSceneObject::PlayPetAnimation(const kesto::String& group, int index) {
    m_playedGroup = group;
    m_playedIndex = index;
    ++m_playCount;
    m_sincePlayMs = 0;
    if (m_actor != nullptr) m_actor->PlayAnimation(group, index, false);
}

void CPetSceneObject::PlayRandomAnimation(const kesto::String& group) {
    const int count = m_actor != nullptr ? m_actor->GetAnimationCount(group) : 0;
    PlayPetAnimation(group, RandomIndex(count));
}

bool CPetSceneObject::GiveToy(const std::string& file, const std::string& toyName,
                              const std::string& streamGroup) {
    // A toy counts as a started animation, whether or not the actor takes it, so that the timeout
    // runs from here and not from the animation before.
    m_sincePlayMs = 0;
    m_playedGroup = kesto::String(toyName);
    m_playedIndex = 0;
    ++m_playCount;
    return m_actor != nullptr &&
           m_actor->SetToy(kesto::String(file), kesto::String(toyName), kesto::String(streamGroup));
}

bool CPetSceneObject::IsAnimationOver() const {
    kesto::scene::AnimatedModel* model = m_actor != nullptr ? m_actor->GetModel() : nullptr;
    const kesto::anim::AnimationController* controller =
        model != nullptr ? model->GetNodeController() : nullptr;
    // The controller decides whenever there is one, however long it takes. The clock is used only
    // without one: at 3999 ms the animation still runs, at 4000 it is over.
    if (controller != nullptr) return controller->reachedEnd;
    return m_sincePlayMs >= kAnimationTimeoutMs;
}

}  // namespace game
