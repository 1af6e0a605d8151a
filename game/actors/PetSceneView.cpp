#include "game/actors/PetSceneView.h"

#include <vector>

#include "datarecords/tamsa/NameSpace.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleManager2D.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/petscene/ParticleSystemEntity.h"
#include "game/petscene/PetSceneEntities.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Driver.h"

namespace game {

namespace {

// The scene's ground at y = 0 and its models about two units high, seen
// from the front, a little above.
const kesto::core::Vector3f kCameraPosition(0.0f, 1.3f, 6.5f);
constexpr float kFieldOfView = 0.8f;

Deco* ParentDeco(const tamsa::Entity& entity) {
    const tamsa::Entity::AttachedData* attached = entity.GetAttachedData();
    return attached != nullptr ? dynamic_cast<Deco*>(attached->parent) : nullptr;
}

}  // namespace

PetSceneView::PetSceneView() = default;

PetSceneView::~PetSceneView() = default;

bool PetSceneView::Show(const std::string& fileName) {
    Hide();
    ParticleManager2D* manager = ParticleManager2D::GetInstance();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (manager == nullptr || driver == nullptr || fileName.empty()) return false;
    m_layer = static_cast<int>(driver->GetLayerId(kesto::String(kLayerName)));
    if (m_layer < 0 || m_layer >= kesto::scene::Scene::kLayerCount) return false;
    tamsa::TamsaFile& file = *manager->GetFile();
    const kesto::String before = file.GetCurrentNameSpace();
    const kesto::String space(fileName);
    manager->LoadFile(space, space);
    tamsa::NameSpace* loaded = file.IsNameSpaceLoaded(space) ? file.GetNameSpace(space) : nullptr;
    if (loaded == nullptr) {
        kesto::LogFormat(kesto::LogLevel::kWarning, "pet scene \"%s\" does not load", fileName.c_str());
        file.UnloadNameSpace(space);
        file.SetCurrentNameSpace(before);
        return false;
    }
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
                effect->GetSystem()->SetAutoRendering(false);
                effect->GetSystem()->SetAutoRenderingOnLayer(true, m_layer);
            }
        }
    }
    // Children and carried effects follow their top deco.
    for (Deco* deco : tops) deco->SetRenderLayer(m_layer);
    file.SetCurrentNameSpace(before);
    SetUpCamera();
    return true;
}

void PetSceneView::Hide() {
    if (m_nameSpace.length() == 0) return;
    if (ParticleManager2D* manager = ParticleManager2D::GetInstance()) {
        tamsa::TamsaFile& file = *manager->GetFile();
        const kesto::String before = file.GetCurrentNameSpace();
        file.UnloadNameSpace(m_nameSpace);
        file.SetCurrentNameSpace(before == m_nameSpace ? kesto::String() : before);
    }
    m_nameSpace = kesto::String();
}

bool PetSceneView::IsShown() const {
    const ParticleManager2D* manager = ParticleManager2D::GetInstance();
    return m_nameSpace.length() != 0 && manager != nullptr &&
           manager->GetFile()->IsNameSpaceLoaded(m_nameSpace);
}

void PetSceneView::SetUpCamera() {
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
    ParticleManager2D& manager = *ParticleManager2D::GetInstance();
    kesto::scene::Scene& scene = *manager.GetScene();
    // The screen's 2D drawing goes first, the scene's 3D drawing before what follows.
    ParticleManager2D::FlushScreenDrawing();
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver != nullptr) driver->FlushRenderJobs();
    kesto::scene::Scene* savedScene = kesto::scene::Scene::current;
    kesto::scene::Camera* savedCamera = scene.GetActiveCamera();
    kesto::scene::Scene::current = &scene;
    scene.SetActiveCamera(m_camera.get());
    m_camera->UpdateAbsoluteTransform();
    m_camera->UpdateView();
    scene.Render(m_layer);
    if (ps::ParticleMgr* particles = ps::ParticleMgr::GetInstance()) particles->RenderLayer(m_layer);
    if (driver != nullptr) driver->FlushRenderJobs();
    scene.SetActiveCamera(savedCamera);
    kesto::scene::Scene::current = savedScene;
}

}  // namespace game
