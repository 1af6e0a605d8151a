/*
 * Shows one pet scene file on a screen layer of its own, using the particle manager's data file
 * and scene but a separate camera. Show loads the file into a namespace named after it, hangs
 * children on their parents and puts the top models and free effects on the layer. Render draws
 * that layer. Hide unloads the namespace. The stored namespace name is the view's whole notion of
 * what is shown, and the pet and toy methods find the actor through it on each call.
 */
#include "game/actors/PetSceneView.h"

#include <vector>

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/gui/GUILayout.h"
#include "game/gui/GUIStack.h"
#include "game/input/SoundMgr.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetActor.h"
#include "game/petscene/PetSceneEntities.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Driver.h"

namespace game {

namespace {

// The scene's ground at y = 0 and its models about two units high, seen
// from the front, a little above.
const kesto::core::Vector3f kCameraPosition(0.0f, 1.3f, 6.5f);
// In radians, over the height of the view. From 6.5 units away it covers about 2 * 6.5 * tan(0.4)
// = 5.5 units, so a model two units high takes up a bit more than a third of the height.
constexpr float kFieldOfView = 0.8f;

// Null both for an entity without a parent and for one whose parent is not a Deco; Show treats the
// two alike, as free-standing.
Deco* ParentDeco(const tamsa::Entity& entity) {
    const tamsa::Entity::AttachedData* attached = entity.GetAttachedData();
    return attached != nullptr ? dynamic_cast<Deco*>(attached->parent) : nullptr;
}

// Passes the scene entities' requests on to the game's managers. A manager that does not exist
// turns the request into nothing, or into "not open" for a window.
class GameSceneHost : public PetSceneHost {
public:
    void LoadFile(const kesto::String& fileName, const kesto::String& nameSpace) override {
        if (ParticleManager2D* manager = ParticleManager2D::GetInstance())
            manager->LoadFile(fileName, nameSpace);
    }
    bool IsWindowOpen(int layout) const override {
        return GUIStack::HasInstance() && GUIStack::GetInstance()->FindGuiByLayout(layout) != nullptr;
    }
    void PlaySound(const kesto::String& name, const kesto::String& pack) override {
        if (SoundMgr* sound = SoundMgr::GetInstance()) sound->PlaySound(name, pack);
    }
    void SetGUIVisible(bool visible) override { GUILayout::SetLayoutsVisible(visible); }
};

}  // namespace

PetSceneHost& ScreenSceneHost() {
    // Lives until the program ends, so the pointer given to SetHost outlasts every view.
    static GameSceneHost host;
    return host;
}

PetSceneView::PetSceneView() = default;

PetSceneView::~PetSceneView() = default;

bool PetSceneView::Show(const std::string& fileName) {
    // Comes before any check, so a failed Show also leaves the view empty. It also makes showing
    // the same file twice a real reload, since LoadFile would skip a namespace that is still
    // loaded.
    Hide();
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (manager == nullptr || driver == nullptr || fileName.empty()) return false;
    m_layer = static_cast<int>(driver->GetLayerId(kesto::String(kLayerName)));
    // m_layer later picks the scene layer to draw, so an id outside the scene's range is refused
    // before anything is loaded.
    if (m_layer < 0 || m_layer >= kesto::scene::Scene::kLayerCount) return false;
    tamsa::TamsaFile& file = *manager->GetFile();
    if (auto* scenes = dynamic_cast<ExtendedTamsaFile*>(&file)) scenes->SetHost(&ScreenSceneHost());
    // LoadFile makes the new namespace current. Both ways out below put the former one back,
    // because template lookups elsewhere start from the current namespace.
    const kesto::String before = file.GetCurrentNameSpace();
    const kesto::String space(fileName);
    manager->LoadFile(space, space);
    tamsa::NameSpace* loaded = file.IsNameSpaceLoaded(space) ? file.GetNameSpace(space) : nullptr;
    if (loaded == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "pet scene \"%s\" does not load", fileName.c_str());
        // A load that failed still leaves an empty namespace behind; it is removed before the
        // former one is selected again.
        file.UnloadNameSpace(space);
        file.SetCurrentNameSpace(before);
        return false;
    }
    // Set only once the load has succeeded, since Hide and IsShown take a non-empty name to mean
    // that a scene is there.
    m_nameSpace = space;
    std::vector<Deco*> tops;
    for (std::size_t i = 0; i < loaded->entities.size(); ++i) {
        tamsa::Entity* entity = loaded->entities[i];
        if (auto* deco = dynamic_cast<Deco*>(entity)) {
            if (Deco* parent = ParentDeco(*deco)) {
                deco->AttachTo(parent, kesto::String());
            } else {
                tops.push_back(deco);
            }
        } else if (auto* effect = dynamic_cast<ParticleSystemEntity*>(entity)) {
            if (Deco* parent = ParentDeco(*effect)) {
                effect->AttachTo(*parent);
            } else if (effect->GetSystem() != nullptr) {
                // A free effect has no deco whose layer it could follow, so it is moved to the
                // view's layer itself, where Render's particle pass draws it.
                effect->GetSystem()->SetAutoRendering(false);
                effect->GetSystem()->SetAutoRenderingOnLayer(true, m_layer);
            }
        }
    }
    // Children and carried effects follow their top deco. The pet files are
    // sized for the pet room (20 pixels a unit); this camera frames the pet
    // in its models' own units.
    for (Deco* deco : tops) {
        deco->SetRenderLayer(m_layer);
        if (auto* pet = dynamic_cast<PetActor*>(deco)) pet->SetScale(kesto::core::Vector3f(1.0f, 1.0f, 1.0f));
    }
    file.SetCurrentNameSpace(before);
    SetUpCamera();
    return true;
}

void PetSceneView::Hide() {
    // The empty name also stands for the default namespace, so going on without a shown scene
    // would unload the game's common templates.
    if (m_nameSpace.length() == 0) return;
    if (ParticleManager2D* manager = ParticleManager2D::GetInstance()) {
        tamsa::TamsaFile& file = *manager->GetFile();
        const kesto::String before = file.GetCurrentNameSpace();
        file.UnloadNameSpace(m_nameSpace);
        // The former namespace may be the very one just unloaded; the default one is selected
        // then, so the current name does not point at a scene that is gone.
        file.SetCurrentNameSpace(before == m_nameSpace ? kesto::String() : before);
    }
    m_nameSpace = kesto::String();
}

bool PetSceneView::IsShown() const {
    const ParticleManager2D* manager = ParticleManager2D::GetInstance();
    // The name alone is not enough: the data file is shared through the manager, and other code
    // can unload the namespace without telling this view.
    return m_nameSpace.length() != 0 && manager != nullptr &&
           manager->GetFile()->IsNameSpaceLoaded(m_nameSpace);
}

PetActor* PetSceneView::GetPetActor() const {
    if (!IsShown()) return nullptr;
    const tamsa::NameSpace* space = ParticleManager2D::GetInstance()->GetFile()->GetNameSpace(m_nameSpace);
    if (space == nullptr) return nullptr;
    for (std::size_t i = 0; i < space->entities.size(); ++i) {
        // The first actor in list order wins. It belongs to the loaded namespace, so callers
        // should ask again after Hide or another Show instead of keeping the pointer.
        if (auto* actor = dynamic_cast<PetActor*>(space->entities[i])) return actor;
    }
    return nullptr;
}

bool PetSceneView::PlayPetAnimation(const std::string& group, int index, bool loop) {
    PetActor* actor = GetPetActor();
    const kesto::String name(group);
    // With a count of 3 the indices 0 to 2 are played; a count of 0 refuses every index. The actor
    // is tested first because the count is read from it.
    if (actor == nullptr || index < 0 || index >= actor->GetAnimationCount(name)) return false;
    actor->PlayAnimation(name, index, loop);
    return true;
}

bool PetSceneView::GivePetToy(const std::string& toyFile, const std::string& toyName) {
    PetActor* actor = GetPetActor();
    if (actor == nullptr || toyFile.empty()) return false;
    // The sub-models join the pet's layer as they are hung on it; the effects handed to them follow.
    return actor->SetToy(kesto::String(toyFile), kesto::String(toyName),
                         kesto::stream::StreamManager::GetMainGroup());
}

void PetSceneView::TakePetToy() {
    if (PetActor* actor = GetPetActor()) actor->RemoveToy();
}

void PetSceneView::SetUpCamera() {
    // The camera is made once and kept over later shows, while the aspect ratio is taken afresh
    // from the viewport each time.
    if (m_camera == nullptr) {
        m_camera = std::make_unique<kesto::scene::Camera>(nullptr, kCameraPosition,
                                                          kesto::core::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    }
    float width = 1.0f;
    float height = 1.0f;
    ParticleManager2D::GetViewportSize(width, height);
    m_camera->SetAspectRatio(width / height);
    m_camera->fov = kFieldOfView;
    m_camera->nearPlane = 0.5f;
    m_camera->farPlane = 50.0f;
    m_camera->projectionDirty = true;
    m_camera->UpdateAbsoluteTransform();
}

void PetSceneView::Render() {
    if (!IsShown() || m_camera == nullptr) return;
    // IsShown has already found the manager, so the instance can be used without another null
    // test.
    ParticleManager2D& manager = *ParticleManager2D::GetInstance();
    kesto::scene::Scene& scene = *manager.GetScene();
    // The screen's 2D drawing goes first, the scene's 3D drawing before what follows.
    ParticleManager2D::FlushScreenDrawing();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) driver->FlushRenderJobs();
    // Scene::current and the scene's active camera are shared with the manager's own layer passes.
    // Both are saved here and put back at the end, or later drawing would use the pet camera.
    kesto::scene::Scene* savedScene = kesto::scene::Scene::current;
    kesto::scene::Camera* savedCamera = scene.GetActiveCamera();
    kesto::scene::Scene::current = &scene;
    scene.SetActiveCamera(m_camera.get());
    m_camera->UpdateAbsoluteTransform();
    m_camera->UpdateView();
    scene.Render(m_layer);
    // Drawn after the models of the layer and while the pet camera is still active, so effects and
    // models share one view.
    if (ps::ParticleMgr* particles = ps::ParticleMgr::GetInstance()) particles->RenderLayer(m_layer);
    // Queued jobs are handed over before the camera and scene are switched back.
    if (driver != nullptr) driver->FlushRenderJobs();
    scene.SetActiveCamera(savedCamera);
    kesto::scene::Scene::current = savedScene;
}

}  // namespace game
