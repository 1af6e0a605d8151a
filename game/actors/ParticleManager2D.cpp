/*
 * Loads particle templates and scene entities from data files, hands out particle systems made
 * from them, and draws a layer of both under one perspective camera. The constructor sizes that
 * camera so that the plane z = 0 matches the viewport's pixels. Loading and template lookup both
 * work on the file's current namespace, so methods that switch it for a lookup must put it back.
 * Per frame, Update advances the data and RenderLayer draws: 2D batches first, then the scene's
 * models, then the particles. Scene::current is shared by the whole program, so loading restores
 * it and the destructor clears it.
 */
#include "game/actors/ParticleManager2D.h"

#include <cmath>

#include "datarecords/tamsa/Entity.h"
#include "datarecords/tamsa/Path.h"
#include "datarecords/tamsa/TamsaFile.h"
#include "game/actors/ParticleSystem2D.h"
#include "game/core/graphics/QuadBatch.h"
#include "game/core/particles/ParticleMgr.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/core/particles/ParticleTemplate.h"
#include "game/petscene/ExtendedTamsaFile.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Kesto/stream/StreamManager.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Driver.h"
#include "renderer/Painter.h"

namespace game {

namespace {

// A quarter turn about x: a template's (x, y, z) shows as (x, z, -y), its z
// axis screen up.
const ps::Quat kScreenUp(0.70710677f, 0.0f, 0.0f, 0.70710677f);

}  // namespace

ParticleManager2D::ParticleManager2D(const std::string& fileName, float contentScale) {
    m_file = std::make_unique<ExtendedTamsaFile>();
    LoadFile(kesto::String(fileName.c_str()), kesto::String());
    ps::ParticleMgr* particles = ps::ParticleMgr::CreateInstance();
    particles->SetNearLimit(-1.0f);
    m_scene = std::make_unique<kesto::scene::Scene>();
    m_scene->SetCoordinateSystem(kesto::core::Vector3f(0.0f, 1.0f, 0.0f),
                                 kesto::core::Vector3f(0.0f, 0.0f, 1.0f), 1);
    m_scene->cutoffDistance = 16.0f;
    m_scene->cutoffMaxRadius = 0.0f;
    m_camera = std::make_unique<kesto::scene::Camera>(nullptr, kesto::core::Vector3f(0.0f, 0.0f, 0.0f),
                                                      kesto::core::Quaternion(0.0f, 0.0f, 0.0f, 1.0f));
    float width = 1.0f;
    float height = 1.0f;
    GetViewportSize(width, height);
    m_camera->SetAspectRatio(width / height);
    m_scene->SetActiveCamera(m_camera.get());
    m_distance = contentScale * 40.0f;
    // The angle at which the viewport's height in units just fills the view at m_distance. With
    // contentScale 1 and a height of 800 pixels that is 40 units seen from 40 away: 2 * atan(40 /
    // 80), about 0.93 radians.
    const float fov = 2.0f * std::atan((height / kPixelsPerUnit) / (2.0f * m_distance));
    if (fov != m_camera->fov) m_camera->fov = fov;
    // The planes bound the zoom a ParticleSystem2D can use, as zoom z places a system m_distance /
    // z from the camera. At distance 40 the planes lie at 4 and 180, so a system at zoom 10
    // reaches the near plane and one at about 0.22 the far one.
    m_camera->nearPlane = m_distance * 0.1f;
    m_camera->farPlane = 2.0f * m_distance + 100.0f;
    // The fields above are written directly, so the flag has to be raised by hand for the
    // projection to be rebuilt.
    m_camera->projectionDirty = true;
    // Centres the camera so that the world origin falls on the top left pixel, with y running
    // negative down the screen. A viewport of 800 x 600 gives (20, -15).
    m_cameraX = width / kPixelsPerUnit * 0.5f;
    m_cameraY = -(height / kPixelsPerUnit) * 0.5f;
    // Looking down -z from (x, y, D) at (x, y, 0): the identity rotation.
    m_camera->SetPosition(kesto::core::Vector3f(m_cameraX, m_cameraY, m_distance));
    m_camera->UpdateAbsoluteTransform();
    m_scene->SetActiveCamera(m_camera.get());
}

ParticleManager2D::~ParticleManager2D() {
    // The static pointer does not own the scene; left alone it would dangle once the scene is
    // deleted below.
    if (m_scene != nullptr && kesto::scene::Scene::current == m_scene.get())
        kesto::scene::Scene::current = nullptr;
    // The file's decos leave the scene's layer lists as they go.
    m_file.reset();
    m_camera.reset();
    m_scene.reset();
}

void ParticleManager2D::LoadFile(const kesto::String& fileName, const kesto::String& nameSpace) {
    if (m_file == nullptr) m_file = std::make_unique<ExtendedTamsaFile>();
    // This return comes before the switch, so a namespace that is already loaded does not become
    // current. A caller that needs it current must select it itself.
    if (m_file->HasNameSpace(nameSpace) && m_file->IsNameSpaceLoaded(nameSpace)) return;
    m_file->CreateNameSpace(nameSpace);
    m_file->SetCurrentNameSpace(nameSpace);
    // The file's decos list their models in this manager's scene.
    struct CurrentScene {
        // Taken when `restore` is built, before the switch below, and put back by its destructor,
        // so the early returns restore the scene too.
        kesto::scene::Scene* saved = kesto::scene::Scene::current;
        ~CurrentScene() { kesto::scene::Scene::current = saved; }
    } restore;
    if (m_scene != nullptr) kesto::scene::Scene::current = m_scene.get();
    kesto::stream::StreamManager& streams = kesto::stream::StreamManager::GetInstance();
    const kesto::String& group = kesto::stream::StreamManager::GetMainGroup();
    kesto::stream::IStream* stream = streams.Open(group, fileName);
    if (stream == nullptr) return;
    const bool loaded = m_file->Load(*stream);
    // Load reads the file whole: nothing reads from the stream afterwards.
    streams.Close(group, stream);
    if (!loaded) return;
    // Both passes run before `restore` goes out of scope, so entities that look at Scene::current
    // here still find this manager's scene, if it exists by then.
    m_file->InitAllEntities();
    m_file->PostInitAllEntities();
}

tamsa::Entity* ParticleManager2D::FindEntity(const std::string& name) const {
    if (m_file == nullptr || name.empty()) return nullptr;
    return m_file->FindEntity(tamsa::Path(kesto::ci_string(name.c_str())));
}

std::unique_ptr<ParticleSystem2D> ParticleManager2D::CreateParticleSystem(const std::string& templateName) {
    if (m_file == nullptr) return nullptr;
    const kesto::String name(templateName.c_str());
    tamsa::PSTemplate* found = nullptr;
    if (const tamsa::NameSpace* space = m_file->GetNameSpace())
        found = space->particleTemplates.FindByName(name);
    // GetNameSpace without a name answers for the current namespace, so the default one is made
    // current just for this second search. The caller's namespace is put back whether or not the
    // template was found.
    if (found == nullptr) {
        const kesto::String current = m_file->GetCurrentNameSpace();
        m_file->SetCurrentNameSpace(kesto::String());
        if (const tamsa::NameSpace* space = m_file->GetNameSpace()) {
            found = space->particleTemplates.FindByName(name);
        }
        m_file->SetCurrentNameSpace(current);
    }
    return Wrap(found);
}

std::unique_ptr<ParticleSystem2D> ParticleManager2D::CreateParticleSystemByIndex(unsigned index) {
    const tamsa::NameSpace* space = m_file != nullptr ? m_file->GetNameSpace() : nullptr;
    // The index is unsigned: a negative number passed by a caller turns into a huge one and fails
    // this test as well.
    if (space == nullptr || index >= space->particleTemplates.size()) return nullptr;
    return Wrap(space->particleTemplates[index]);
}

std::unique_ptr<ParticleSystem2D> ParticleManager2D::Wrap(tamsa::PSTemplate* found) {
    // A dynamic_cast of null gives null, so a name that was not found and a template of another
    // class both end at the return below. That is why the callers pass their result on unchecked.
    auto* source = dynamic_cast<ps::ParticleTemplate*>(found);
    if (source == nullptr) return nullptr;
    // Copied at once: the template's list may move as it grows.
    std::shared_ptr<ps::ParticleSystem> system = source->CreateInstance();
    system->SetRotation(kScreenUp);
    // The wrapper starts with its own auto-render flag off; an instance that comes with it on is
    // brought in line, or the layer pass would draw it unasked.
    if (system->IsAutoRendering()) system->SetAutoRendering(false);
    auto wrapper = std::make_unique<ParticleSystem2D>(std::move(system), source);
    // Stopped systems count as finished, so the template may take this one back before its first
    // Play. Play reclaims it for that case.
    wrapper->StopNow();
    return wrapper;
}

void ParticleManager2D::Update() {
    if (m_camera != nullptr) m_camera->UpdateAbsoluteTransform();
    if (m_file != nullptr) m_file->Update();
}

void ParticleManager2D::GetViewportSize(float& width, float& height) {
    // The result is never zero on either axis, because callers divide width by height. If just one
    // side is empty, both fall back to 1.
    width = height = 1.0f;
    if (const kesto::video::Driver* driver = kesto::System::GetDriver()) {
        const kesto::core::Recti& viewport = driver->GetViewport();
        width = static_cast<float>(viewport.max.x - viewport.min.x);
        height = static_cast<float>(viewport.max.y - viewport.min.y);
        if (width <= 0.0f || height <= 0.0f) width = height = 1.0f;
    }
}

// 2D drawing can wait in three places: the sprite batch, the last painter used and the quad batch.
// Whatever stayed behind would reach the driver after the 3D layer and break the drawing order.
void ParticleManager2D::FlushScreenDrawing() {
    kesto::video::Painter::FlushSpriteBatch();
    if (kesto::video::Painter* painter = kesto::video::Painter::GetLastPainterUsed()) painter->Flush();
    QuadBatch::Flush();
}

void ParticleManager2D::RenderLayer(int layer) {
    FlushScreenDrawing();
    BeginRender();
    m_camera->UpdateView();
    m_scene->Render(layer);
    if (ps::ParticleMgr* particles = ps::ParticleMgr::GetInstance()) particles->RenderLayer(layer);
    EndRender();
}

void ParticleManager2D::BeginRender() {
    kesto::scene::Scene::current = m_scene.get();
    m_scene->SetActiveCamera(m_camera.get());
}

// Only the camera is cleared. Scene::current stays on this manager's scene until other code sets
// it, so callers that need the former scene must save it themselves.
void ParticleManager2D::EndRender() {
    m_scene->SetActiveCamera(nullptr);
}

void ParticleManager2D::GetCameraPosition(float& x, float& y) const {
    const kesto::core::Vector3f p = m_camera->GetPosition();
    x = p.x;
    y = p.y;
}

}  // namespace game
