/*
 * Pools the particles and draws emitters as textured quads, batched by material. RenderLayer and
 * RenderEmitter read the camera and queue emitters by material id; FlushQueue then sorts each
 * group, turns its particles into quads through BuildRenderData and draws them with DrawBatch. A
 * particle stays in m_storage until the manager is destroyed and meanwhile moves between a live
 * list and the free list. RenderLayer also returns dead particles to the free list, so an emitter
 * must have stopped listing a particle by then.
 */
#include "game/core/particles/ParticleMgr.h"

#include <algorithm>
#include <cmath>

#include "game/core/particles/Emitter.h"
#include "game/core/particles/Particle.h"
#include "game/core/particles/ParticleDef.h"
#include "game/core/particles/ParticleSystem.h"
#include "game/core/particles/Shape.h"
#include "master_libs/Kesto/System.h"
#include "master_libs/Scene3D/Camera.h"
#include "master_libs/Scene3D/Scene.h"
#include "renderer/Driver.h"
#include "renderer/Geometry.h"
#include "renderer/Material.h"
#include "renderer/RenderJob.h"

namespace ps {

namespace {

constexpr float kSineStep = 0.0061359233f;  // 2 pi / 1024
constexpr std::uint32_t kReserve = 1000;
constexpr std::uint32_t kReserveVertices = 5000;

// 0xAARRGGBB to 0xAABBGGRR.
std::uint32_t SwapRedBlue(std::uint32_t argb) {
    // 0xFF102030 becomes 0xFF302010; alpha and green stay in place.
    return (argb & 0xFF00FF00u) | ((argb >> 16) & 0xFFu) | ((argb & 0xFFu) << 16);
}

}  // namespace

ParticleMgr::ParticleMgr() {
    // A new epoch makes emitters that outlived the previous manager drop their pointers.
    ++s_epoch;
    m_live[0].reserve(kReserve);
    m_free.reserve(kReserve);
    m_positions.reserve(kReserveVertices * 4);
    m_texCoords.reserve(kReserveVertices * 2);
    m_colors.reserve(kReserveVertices);
    m_indices.resize(kIndexCount);
    for (std::uint32_t quad = 0; quad < kMaxQuads; ++quad) {
        static constexpr std::uint16_t kPattern[6] = {0, 3, 1, 0, 2, 3};
        for (int i = 0; i < 6; ++i) {
            // The two triangles share the diagonal from corner 0 to corner 3: quad 2 gets 8, 11, 9
            // and 8, 10, 11. Indices are 16 bits wide, so kMaxQuads cannot pass 16384.
            m_indices[quad * 6 + static_cast<std::uint32_t>(i)] =
                static_cast<std::uint16_t>(quad * 4 + kPattern[i]);
        }
    }
    for (int i = 0; i < 1024; ++i) {
        const float t = static_cast<float>(i) * kSineStep;
        m_sines[i][0] = std::sin(t);
        m_sines[i][1] = std::cos(t);
    }
}

ParticleMgr::~ParticleMgr() {
    ReleaseAllParticles();
    // m_storage holds each particle once, whichever list it was in, so deletion goes through it
    // alone.
    for (Particle* p : m_storage) delete p;
    delete m_job;
    delete m_geometry;
}

void ParticleMgr::SineAt(std::uint32_t index, float& s, float& c) const {
    s = m_sines[index & 1023][0];
    c = m_sines[index & 1023][1];
}

Particle* ParticleMgr::TakeParticle() {
    Particle* p = nullptr;
    if (!m_free.empty()) {
        p = m_free.back();
        m_free.pop_back();
        // Age and lifetime 0 mean dead: the particle must be started before the next RenderLayer,
        // or it goes back to the free list. Position, definition and spin direction keep their old
        // values here.
        p->age = 0;
        p->lifetime = 0;
        p->brownianTimer = 0;
        p->cameraDistance = 0.0f;
        p->velocity = Vec3();
        p->angle = 0;
    } else {
        // m_storage does not shrink while the manager lives, so the limit bounds allocations and
        // matters only when the free list is empty.
        if (m_storage.size() >= kParticleLimit) return nullptr;
        p = new Particle();
        m_storage.push_back(p);
    }
    m_live[m_currentLive].push_back(p);
    return p;
}

void ParticleMgr::ReleaseAllParticles() {
    for (std::vector<Particle*>& list : m_live) {
        for (Particle* p : list) {
            p->Kill();
            m_free.push_back(p);
        }
        list.clear();
    }
}

void ParticleMgr::AddToLayer(ParticleSystem* system, int layer) {
    if (system == nullptr || layer < 0 || layer >= kLayerCount) return;
    m_layers[layer].push_back(system);
}

void ParticleMgr::RemoveFromLayer(ParticleSystem* system, int layer) {
    if (layer < 0 || layer >= kLayerCount) return;
    std::vector<ParticleSystem*>& list = m_layers[layer];
    // Takes out every entry of the system, so one call undoes repeated adds; the others keep their
    // order.
    list.erase(std::remove(list.begin(), list.end(), system), list.end());
}

bool ParticleMgr::ReadActiveCamera() {
    kesto::scene::Scene* scene = kesto::scene::Scene::current;
    kesto::scene::Camera* camera = scene != nullptr ? scene->GetActiveCamera() : nullptr;
    if (camera == nullptr) return false;
    camera->UpdateAbsoluteTransform();
    m_view.position = camera->GetAbsolutePosition();
    m_view.rotation = camera->GetAbsoluteRotation();
    m_view.viewProjection = camera->GetViewProjection();
    return true;
}

void ParticleMgr::ClearArrays() {
    m_positions.clear();
    m_texCoords.clear();
    m_colors.clear();
}

void ParticleMgr::RenderLayer(int layer) {
    if (layer < 0 || layer >= kLayerCount) return;
    ClearArrays();
    m_quadsDrawn = 0;
    if (ReadActiveCamera()) {
        // Copied (into kept storage): drawing must not see the list change under it.
        m_drawing.assign(m_layers[layer].begin(), m_layers[layer].end());
        for (ParticleSystem* system : m_drawing) {
            if (system->enabled == 0) continue;
            for (const std::shared_ptr<Emitter>& emitter : system->GetEmitters()) QueueEmitter(*emitter);
        }
        FlushQueue();
    }
    // Runs without a camera too, or dead particles would pile up outside the pool. The sweep
    // covers the particles of all layers, not just this one. One list is empty between calls;
    // survivors move into it and the roles swap.
    std::vector<Particle*>& current = m_live[m_currentLive];
    std::vector<Particle*>& other = m_live[m_currentLive ^ 1];
    other.clear();
    for (Particle* p : current) {
        if (p->IsAlive()) {
            other.push_back(p);
        } else {
            m_free.push_back(p);
        }
    }
    current.clear();
    m_currentLive ^= 1;
}

void ParticleMgr::RenderEmitter(Emitter& emitter) {
    ClearArrays();
    m_quadsDrawn = 0;
    if (!ReadActiveCamera()) return;
    QueueEmitter(emitter);
    FlushQueue();
}

void ParticleMgr::QueueEmitter(Emitter& emitter) {
    if (!emitter.definition) return;
    kesto::video::Material& material = emitter.definition->material;
    // A negative id means none is assigned yet. A unique material gets a new id instead of a
    // looked-up one, which keeps its batches apart.
    std::int32_t key = material.GetId();
    if (key < 0) {
        key = material.IsUnique() ? kesto::video::NewMaterialId() : kesto::video::GetMaterialId(material);
        material.SetId(key);
    }
    const Vec3 where = emitter.shape ? emitter.shape->worldPosition : Vec3();
    const Vec3 d = where - m_view.position;
    emitter.cameraDistance = kesto::core::ApproxSqrt(d.Dot(d));
    emitter.emissionFactor = 1.0f;
    m_queue[key].push_back(&emitter);
}

void ParticleMgr::FlushQueue() {
    for (auto& [key, emitters] : m_queue) {
        if (emitters.empty()) continue;
        std::sort(emitters.begin(), emitters.end(),
                  [](const Emitter* a, const Emitter* b) { return a->cameraDistance > b->cameraDistance; });
        // The whole group is drawn with the first emitter's material, so equal ids must mean
        // interchangeable materials.
        m_batchMaterial = &emitters.front()->definition->material;
        for (Emitter* emitter : emitters) AppendEmitter(*emitter);
        DrawBatch(*m_batchMaterial);
        m_batchMaterial = nullptr;
        emitters.clear();
    }
}

void ParticleMgr::AppendEmitter(Emitter& emitter) {
    m_coverageUsed = 0.0f;
    if (!emitter.OwnsLiveParticles()) return;
    std::vector<Particle*>& particles = emitter.GetParticles();
    for (Particle* p : particles) {
        const Vec3 d = p->position - m_view.position;
        p->cameraDistance = d.Dot(d);
    }
    std::sort(particles.begin(), particles.end(),
              [](const Particle* a, const Particle* b) { return a->cameraDistance > b->cameraDistance; });
    BuildRenderData(emitter);
    const kesto::video::Material* material =
        m_batchMaterial != nullptr ? m_batchMaterial : &emitter.definition->material;
    for (const ParticleRenderData& quad : m_renderData) {
        // The index buffer covers kMaxQuads: a fuller batch is drawn first.
        if (VertexCount() / 4 >= kMaxQuads) DrawBatch(*material);
        for (int i = 0; i < 4; ++i) {
            const Vec3& c = quad.corners[i];
            m_positions.insert(m_positions.end(), {c.x, c.y, c.z, 0.0f});
            m_texCoords.insert(m_texCoords.end(), {quad.texCoords[i * 2], quad.texCoords[i * 2 + 1]});
            m_colors.push_back(quad.color);
        }
    }
}

Vec3 ParticleMgr::Spin(const Vec3& v, const Vec3& axis, std::int32_t angle) const {
    const std::int32_t half = angle >> 1;
    if (half == 0) return v;
    // The mask wraps angles of either sign. Angle 256 reads entry 128, the sine and cosine of 45
    // degrees, and for a unit axis turns `v` by 90 degrees, since a quaternion holds half the
    // angle.
    const std::uint32_t k = static_cast<std::uint32_t>(half) & 1023u;
    const float s = m_sines[k][0];
    const float c = m_sines[k][1];
    return Rotate(v, NormalizeQuat(Quat(axis.x * s, axis.y * s, axis.z * s, c)));
}

void ParticleMgr::BuildRenderData(Emitter& emitter) {
    m_renderData.clear();
    if (!emitter.definition || emitter.definition->keyframes.empty()) return;
    const ParticleDef& def = *emitter.definition;
    const Vec3 camera = m_view.position;
    Vec3 right = Rotate(Vec3(1.0f, 0.0f, 0.0f), m_view.rotation);
    const float rightLength = right.GetLength();
    if (rightLength > 0.0f) right = right * (1.0f / rightLength);
    const Vec3 forward = Rotate(Vec3(0.0f, 0.0f, 1.0f), m_view.rotation);
    float scale = 1.0f;
    if (const kesto::video::Driver* driver = kesto::System::GetDriver()) {
        const kesto::core::Recti& viewport = driver->GetViewport();
        // A viewport 2048 wide gives scale 2; without a driver it stays 1.
        scale = static_cast<float>(viewport.max.x - viewport.min.x) / 1024.0f;
    }
    const kesto::core::Matrix4& vp = m_view.viewProjection;
    const std::vector<Particle*>& particles = emitter.GetParticles();
    // The list is sorted farthest first, so walking it backwards lets the nearest particles claim
    // the coverage budget first.
    for (std::size_t i = particles.size(); i-- > 0;) {
        Particle& p = *particles[i];
        Vec3 clip;
        vp.TransformVect(clip, p.position);
        const float z = clip.z;
        if (z < m_nearLimit) {
            // Not killed outright: RenderLayer would recycle a dead particle while the emitter
            // still lists it. One millisecond short of its lifetime, it is dropped by the next
            // update that advances time.
            p.age = std::max(p.lifetime - 1, 0);
            continue;
        }
        Vec3 n = ApproxNormalize(camera - p.position);
        const Vec3 v = p.velocity;
        Vec3 up;
        Vec3 side;
        switch (def.orientation) {
            case ParticleDef::ORIENT_MOTION:
                // Turning the normal about the velocity rolls the quad around its direction of
                // motion. Without velocity, `up` and `side` are zero and the quad shrinks to a
                // point.
                n = Spin(n, v, p.angle);
                up = ApproxNormalize(v);
                side = n.Cross(up);
                break;
            case ParticleDef::ORIENT_ACROSS: {
                const Vec3 unit = ApproxNormalize(v);
                // Both edges end up perpendicular to the velocity, and the angle turns them about
                // it.
                side = Spin(unit.Cross(forward), unit, p.angle);
                up = unit.Cross(side);
                break;
            }
            default:
                up = Spin(n.Cross(right), n, p.angle);
                side = n.Cross(up);
                break;
        }
        const Keyframe& k = def.KeyframeAt(p.age);
        const Vec3 w = side * (scale * k.width);
        const Vec3 h = up * (scale * k.height);
        ParticleRenderData quad;
        // Corner 0 lies back from the particle by the pivot: width 2, pivotX 0.5 and scale 1 put
        // it one unit against `side`. The corner order must match the index pattern and the
        // texture coordinates below.
        quad.corners[0] = p.position - w * k.pivotX - h * k.pivotY;
        quad.corners[1] = quad.corners[0] + w;
        quad.corners[2] = quad.corners[0] + h;
        quad.corners[3] = quad.corners[0] + w + h;
        if (z < m_coverageDepth) {
            kesto::core::TVector4D<float> q[3];
            // Three corners give both edges; dividing by w puts them in normalised device units,
            // where the screen is 2 wide. Edges of 0.5 and 0.4 count as 0.2.
            for (int c = 0; c < 3; ++c) vp.TransformVect(q[c], quad.corners[c]);
            const float x0 = q[0].x / q[0].w, y0 = q[0].y / q[0].w;
            const float ex1 = q[1].x / q[1].w - x0, ey1 = q[1].y / q[1].w - y0;
            const float ex2 = q[2].x / q[2].w - x0, ey2 = q[2].y / q[2].w - y0;
            const float area = std::min(kesto::core::ApproxSqrt(ex1 * ex1 + ey1 * ey1) *
                                            kesto::core::ApproxSqrt(ex2 * ex2 + ey2 * ey2),
                                        1.0f);
            // With a budget of 1 and 0.85 used, another 0.2 is refused, but a smaller quad later
            // in the loop may still fit. AppendEmitter restarts the count for each emitter.
            if (m_coverageUsed + area >= m_coverageBudget) {
                p.age = std::max(p.lifetime - 1, 0);
                continue;
            }
            m_coverageUsed += area;
        }
        // Corner 0 takes u1 and v1, so the coordinates run from u1 to u0 along `side` and from v1
        // to v0 along `up`.
        const float uv[8] = {k.u1, k.v1, k.u0, k.v1, k.u1, k.v0, k.u0, k.v0};
        std::copy(uv, uv + 8, quad.texCoords);
        quad.color = SwapRedBlue(k.color);
        m_renderData.push_back(quad);
    }
}

bool ParticleMgr::InitGeometry() {
    kesto::video::Driver* driver = kesto::System::GetDriver();
    if (driver == nullptr) return false;
    // The objects belong to one driver and are rebuilt when it changes. After a failed creation
    // the flag stays false, so the next call frees what was made and tries again.
    if (m_geometryReady && driver == m_driver) return true;
    delete m_job;
    delete m_geometry;
    m_job = nullptr;
    m_geometry = nullptr;
    m_geometryReady = false;
    m_driver = driver;
    using kesto::video::Geometry;
    m_geometry = driver->CreateGeometry(Geometry::STORAGE_DYNAMIC, Geometry::STORAGE_DYNAMIC,
                                        Geometry::STORAGE_DYNAMIC, Geometry::STORAGE_DYNAMIC,
                                        Geometry::STORAGE_DYNAMIC);
    m_job = driver->CreateRenderJob();
    if (m_geometry == nullptr || m_job == nullptr) return false;
    m_geometry->SetArrays(Geometry::ARRAY_POSITIONS | Geometry::ARRAY_COLORS | Geometry::ARRAY_TEXCOORDS0);
    m_geometry->SetVertexCount(0);
    m_geometry->SetPrimitiveType(Geometry::PRIMITIVE_TRIANGLES);
    m_geometry->SetIndexType(Geometry::INDEX_LIST);
    m_geometry->SetIndexCount(kIndexCount);
    m_geometry->SetIndices(m_indices.data());
    m_geometry->Commit();
    m_job->SetTransform(nullptr);
    m_job->SetMaterial(nullptr);
    m_job->SetGeometry(m_geometry);
    m_job->Compile();
    m_geometryReady = true;
    return true;
}

void ParticleMgr::DrawBatch(const kesto::video::Material& material) {
    const std::uint32_t vertices = VertexCount();
    if (vertices < 1) return;
    if (InitGeometry()) {
        m_quadsDrawn += vertices / 4;
        ++m_batchesDrawn;
        m_largestBatch = std::max(m_largestBatch, vertices / 4);
        m_job->SetMaterial(&material);
        m_geometry->SetVertexCount(vertices);
        m_geometry->SetColors(m_colors.data());
        m_geometry->SetPositions(m_positions.data());
        m_geometry->SetTexCoords(0, m_texCoords.data());
        // Six indices per four vertices: 8 vertices give 12.
        m_geometry->SetIndexCount(vertices * 6 / 4);
        m_geometry->Unlock();
        m_job->Recompile();
        m_driver->SubmitRenderJob(m_job);
        // Flushed at once, because the material pointer is dropped and the arrays are refilled
        // right after.
        m_driver->FlushRenderJobs();
        m_job->SetMaterial(nullptr);
    }
    // Cleared even when nothing could be drawn, so the batch check in AppendEmitter starts from
    // zero again.
    ClearArrays();
}

}  // namespace ps
